#pragma once

// The realized profit and loss of a stock account: the body keeps its "XBBOPACCS" block as it
// came; each row of the block is one realized trade with its profit and loss details. Python sees
// a row as `Realized`, or the rows summed per stock, side and order type as `RealizedSummary`.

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

struct RealizedResponse {
    std::optional<nlohmann::json> xbbopaccs;
};

constexpr auto record_table(record::of<RealizedResponse>) {
    using namespace record;
    return describe("RealizedResponse", field("XBBOPACCS", &RealizedResponse::xbbopaccs, optional));
}

struct DetailInner {
    std::optional<std::int32_t> realized_profit;
    std::optional<std::int32_t> realized_loss;
};

constexpr auto record_table(record::of<DetailInner>) {
    using namespace record;
    return describe("DetailInner",
                    field("realized_profit", &DetailInner::realized_profit, key("jodo10060"), optional),
                    field("realized_loss", &DetailInner::realized_loss, key("joco10060"), optional));
}

struct RealizedInner {
    std::string date;
    std::string branch_no;
    std::string account;
    std::string stock_no;
    constants::BSAction buy_sell = constants::BSAction::UnDefined;
    std::int32_t filled_qty = 0;
    double filled_price = 0;
    constants::OrderType order_type = constants::OrderType::UnDefined;
    std::vector<DetailInner> details;
};

constexpr auto record_table(record::of<RealizedInner>) {
    using namespace record;
    using namespace utils;
    using R = RealizedInner;
    return describe("RealizedInner",
                    field("date", &R::date),
                    field("branch_no", &R::branch_no, key("comp"), number_as_text),
                    field("account", &R::account, key("sett")),
                    field("stock_no", &R::stock_no, key("symb")),
                    field("buy_sell", &R::buy_sell, key("losh"), read_with<&deserialize_bs_action>),
                    field("filled_qty", &R::filled_qty, key("opsh")),
                    field("filled_price", &R::filled_price, key("oppr")),
                    field("order_type", &R::order_type, key("astr"), read_with<&deserialize_order_type>),
                    field("details", &R::details, key("XBBOPAST")));
}

struct Realized {
    std::string date;
    std::string branch_no;
    std::string account;
    std::string stock_no;
    constants::BSAction buy_sell = constants::BSAction::UnDefined;
    std::int32_t filled_qty = 0;
    double filled_price = 0;
    constants::OrderType order_type = constants::OrderType::UnDefined;
    std::int32_t realized_profit = 0;
    std::int32_t realized_loss = 0;

    // The row's values; profit and loss from its first detail, 0 where that detail has none (or
    // the row has no detail at all).
    static Realized from_inner(RealizedInner inner);

    // The rows at "/XBBOPACCS/0/XBBOPRNSS/XBBOPRNSS" of the reply's "XBBOPACCS" value, in order.
    // No value or no rows there: an empty list; a row that does not read (or rows that are no
    // array): `ResponseParseError` with the reader's text.
    static std::expected<std::vector<Realized>, SdkError> list_from_reply(const std::optional<nlohmann::json>& value);
};

constexpr auto record_table(record::of<Realized>) {
    using namespace record;
    using R = Realized;
    return describe("Realized",
                    field("date", &R::date, not_on_wire),
                    field("branch_no", &R::branch_no, not_on_wire),
                    field("account", &R::account, not_on_wire),
                    field("stock_no", &R::stock_no, not_on_wire),
                    field("buy_sell", &R::buy_sell, not_on_wire),
                    field("filled_qty", &R::filled_qty, not_on_wire),
                    field("filled_price", &R::filled_price, not_on_wire),
                    field("order_type", &R::order_type, not_on_wire),
                    field("realized_profit", &R::realized_profit, not_on_wire),
                    field("realized_loss", &R::realized_loss, not_on_wire));
}

struct RealizedSummary {
    std::string start_date;
    std::string end_date;
    std::string branch_no;
    std::string account;
    std::string stock_no;
    constants::BSAction buy_sell = constants::BSAction::UnDefined;
    constants::OrderType order_type = constants::OrderType::UnDefined;
    std::int32_t filled_qty = 0;
    double filled_avg_price = 0;
    std::int64_t realized_profit_and_loss = 0;

    // The realized rows grouped by stock, side and order type, in the order of each group's first
    // row: quantities summed (wrapping at 32 bits), the price averaged by quantity (0/0 is NaN),
    // profit less loss summed. No value or no rows there: `EmptyTargetResponseError`; rows that do
    // not read: as for `Realized::list_from_reply`.
    static std::expected<std::vector<RealizedSummary>, SdkError> list_from_reply(
        const std::optional<nlohmann::json>& value, const std::string& start_date, const std::string& end_date);
};

constexpr auto record_table(record::of<RealizedSummary>) {
    using namespace record;
    using S = RealizedSummary;
    return describe("RealizedSummary",
                    field("start_date", &S::start_date, not_on_wire),
                    field("end_date", &S::end_date, not_on_wire),
                    field("branch_no", &S::branch_no, not_on_wire),
                    field("account", &S::account, not_on_wire),
                    field("stock_no", &S::stock_no, not_on_wire),
                    field("buy_sell", &S::buy_sell, not_on_wire),
                    field("order_type", &S::order_type, not_on_wire),
                    field("filled_qty", &S::filled_qty, not_on_wire),
                    field("filled_avg_price", &S::filled_avg_price, not_on_wire),
                    field("realized_profit_and_loss", &S::realized_profit_and_loss, not_on_wire));
}

}  // namespace sdk_core::vemar::models::stock
