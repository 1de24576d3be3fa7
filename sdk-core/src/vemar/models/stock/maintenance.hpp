#pragma once

// The margin maintenance of a stock account: the body keeps its "XPXFIAST" answer as it came; the
// answer holds the account's totals among its members and one row per position under
// "/XPXFSINSS/XPXFSINSS". Python sees the result as `MaintenanceData`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/models/utils/codes.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::stock {

struct MaintenanceNewResponse {
    std::optional<nlohmann::json> xpxfiast;
};

constexpr auto record_table(record::of<MaintenanceNewResponse>) {
    using namespace record;
    return describe("MaintenanceNewResponse", field("XPXFIAST", &MaintenanceNewResponse::xpxfiast, optional));
}

struct MaintenanceSummary {
    std::int64_t margin_value = 0;
    std::int64_t shortsell_value = 0;
    std::optional<std::int64_t> shortsell_margin;
    std::optional<std::int64_t> collateral;
    std::int64_t margin_loan_amt = 0;
    double maintenance_ratio = 0;
};

constexpr auto record_table(record::of<MaintenanceSummary>) {
    using namespace record;
    using S = MaintenanceSummary;
    return describe("MaintenanceSummary",
                    field("margin_value", &S::margin_value, key("dbor")),
                    field("shortsell_value", &S::shortsell_value, key("cror")),
                    field("shortsell_margin", &S::shortsell_margin, key("dbpr"), optional),
                    field("collateral", &S::collateral, key("dbba"), optional),
                    field("margin_loan_amt", &S::margin_loan_amt, key("crpr")),
                    field("maintenance_ratio", &S::maintenance_ratio, key("scrn")));
}

struct MaintenanceDetail {
    std::string stock_no;
    std::string order_no;
    std::optional<constants::OrderType> order_type;
    std::optional<std::int64_t> quantity;
    std::optional<double> price;
    std::optional<double> cost_price;
    std::optional<std::int64_t> shortsell_margin;
    std::optional<double> collateral;
    std::optional<std::int64_t> margin_loan_amt;
    std::optional<double> maintenance_ratio;
    std::optional<double> collateral_interest;
    std::optional<double> margin_interest;
    std::optional<double> shortsell_interest;
};

// "txtr" must be there, though it may hold null.
constexpr auto record_table(record::of<MaintenanceDetail>) {
    using namespace record;
    using D = MaintenanceDetail;
    return describe("MaintenanceDetail",
                    field("stock_no", &D::stock_no, key("symb")),
                    field("order_no", &D::order_no, key("cixx")),
                    field("order_type", &D::order_type, key("txtr"), read_with<&utils::deserialize_option_order_type>),
                    field("quantity", &D::quantity, key("txsh"), optional),
                    field("price", &D::price, key("m2mp"), optional),
                    field("cost_price", &D::cost_price, key("txpr"), optional),
                    field("shortsell_margin", &D::shortsell_margin, key("dbpr"), optional),
                    field("collateral", &D::collateral, key("dbba"), optional),
                    field("margin_loan_amt", &D::margin_loan_amt, key("crpr"), optional),
                    field("maintenance_ratio", &D::maintenance_ratio, key("m2tp"), optional),
                    field("collateral_interest", &D::collateral_interest, key("dbtx"), optional),
                    field("margin_interest", &D::margin_interest, key("crif"), optional),
                    field("shortsell_interest", &D::shortsell_interest, key("dbif"), optional));
}

struct MaintenanceData {
    std::string date;
    std::string branch_no;
    std::string account;
    MaintenanceSummary maintenance_summary;
    std::vector<MaintenanceDetail> maintenance_detail;

    // From the reply's "XPXFIAST" value: "scvd" (else `today`), "comp" in decimal (else
    // `branch_no`), "ptid" (else `account`), the value read as totals (zero totals when it does not
    // read) and the rows at "/XPXFSINSS/XPXFSINSS" (none when absent). No value:
    // `EmptyTargetResponseError`; rows that do not read, or "scvd", "ptid" or "comp" of the wrong
    // kind: `ResponseParseError` with the reader's text.
    static std::expected<MaintenanceData, SdkError> from_reply(const std::optional<nlohmann::json>& value,
                                                               std::string account, std::string branch_no,
                                                               std::string today);
};

constexpr auto record_table(record::of<MaintenanceData>) {
    using namespace record;
    using M = MaintenanceData;
    return describe("MaintenanceData",
                    field("date", &M::date, not_on_wire),
                    field("branch_no", &M::branch_no, not_on_wire),
                    field("account", &M::account, not_on_wire),
                    field("maintenance_summary", &M::maintenance_summary, not_on_wire),
                    field("maintenance_detail", &M::maintenance_detail, not_on_wire));
}

}  // namespace sdk_core::vemar::models::stock
