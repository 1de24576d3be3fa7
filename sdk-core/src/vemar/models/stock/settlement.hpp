#pragma once

// The settlement amounts of a stock account. The body keeps its "XBBOPACCS" block as it came; the
// block names the account and lists the trading days, each with its settlement values one level
// further down. Python sees the result as `SettlementData` with one `Settlement` per day.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/errors/json_error.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::stock {

struct SettlementResponse {
    std::optional<nlohmann::json> xbbopaccs;
};

constexpr auto record_table(record::of<SettlementResponse>) {
    using namespace record;
    return describe("SettlementResponse", field("XBBOPACCS", &SettlementResponse::xbbopaccs, optional));
}

struct SettlementValue {
    std::string settlement_date;
    std::optional<std::int64_t> buy_value;
    std::optional<std::int64_t> buy_fee;
    std::optional<std::int64_t> buy_settlement;
    std::optional<std::int64_t> buy_tax;
    std::optional<std::int64_t> sell_value;
    std::optional<std::int64_t> sell_fee;
    std::optional<std::int64_t> sell_settlement;
    std::optional<std::int64_t> sell_tax;
    std::optional<std::string> currency;
};

constexpr auto record_table(record::of<SettlementValue>) {
    using namespace record;
    using V = SettlementValue;
    return describe("SettlementValue",
                    field("settlement_date", &V::settlement_date, key("setd")),
                    field("buy_value", &V::buy_value, key("cror1"), optional),
                    field("buy_fee", &V::buy_fee, key("crtx10"), optional),
                    field("buy_settlement", &V::buy_settlement, key("cror1000"), optional),
                    field("buy_tax", &V::buy_tax, key("crtx20"), optional),
                    field("sell_value", &V::sell_value, key("dbor1"), optional),
                    field("sell_fee", &V::sell_fee, key("crmx10"), optional),
                    field("sell_settlement", &V::sell_settlement, key("dbor1000"), optional),
                    field("sell_tax", &V::sell_tax, key("crmx20"), optional),
                    field("currency", &V::currency, key("curr"), optional));
}

namespace settlement {

// The holder of a day's values.
struct Wrapper {
    std::optional<std::vector<SettlementValue>> values;
};

constexpr auto record_table(record::of<Wrapper>) {
    using namespace record;
    return describe("Wrapper", field("XBBOPLDRS", &Wrapper::values, optional));
}

}  // namespace settlement

// A day's values read through their wrapper; a wrapper that does not read leaves them absent.
std::expected<std::optional<std::vector<SettlementValue>>, JsonError> deserialize_settlement_values(
    const nlohmann::json& value);

struct SettlementHidden {
    std::string date;
    std::optional<std::vector<SettlementValue>> values;
};

constexpr auto record_table(record::of<SettlementHidden>) {
    using namespace record;
    return describe("SettlementHidden",
                    field("date", &SettlementHidden::date),
                    field("XBBOPLDRS", &SettlementHidden::values, defaulted,
                          read_with<&deserialize_settlement_values>));
}

struct Settlement {
    std::string date;
    std::optional<std::string> settlement_date;
    std::optional<std::int64_t> buy_value;
    std::optional<std::int64_t> buy_fee;
    std::optional<std::int64_t> buy_settlement;
    std::optional<std::int64_t> buy_tax;
    std::optional<std::int64_t> sell_value;
    std::optional<std::int64_t> sell_fee;
    std::optional<std::int64_t> sell_settlement;
    std::optional<std::int64_t> sell_tax;
    std::optional<std::int64_t> total_bs_value;
    std::optional<std::int64_t> total_fee;
    std::optional<std::int64_t> total_tax;
    std::optional<std::int64_t> total_settlement_amount;
    std::optional<std::string> currency;

    // The day's first value, the amount payable turned negative and the four totals added (an
    // absent amount counting 0, sums wrapping at 64 bits); a day without values has its date alone.
    static Settlement from_hidden(SettlementHidden hidden);
};

constexpr auto record_table(record::of<Settlement>) {
    using namespace record;
    using S = Settlement;
    return describe("Settlement",
                    field("date", &S::date, not_on_wire),
                    field("settlement_date", &S::settlement_date, not_on_wire),
                    field("buy_value", &S::buy_value, not_on_wire),
                    field("buy_fee", &S::buy_fee, not_on_wire),
                    field("buy_settlement", &S::buy_settlement, not_on_wire),
                    field("buy_tax", &S::buy_tax, not_on_wire),
                    field("sell_value", &S::sell_value, not_on_wire),
                    field("sell_fee", &S::sell_fee, not_on_wire),
                    field("sell_settlement", &S::sell_settlement, not_on_wire),
                    field("sell_tax", &S::sell_tax, not_on_wire),
                    field("total_bs_value", &S::total_bs_value, not_on_wire),
                    field("total_fee", &S::total_fee, not_on_wire),
                    field("total_tax", &S::total_tax, not_on_wire),
                    field("total_settlement_amount", &S::total_settlement_amount, not_on_wire),
                    field("currency", &S::currency, not_on_wire));
}

struct SettlementData {
    auth::AccountRes account;
    std::optional<std::vector<Settlement>> details;

    // From the reply's "XBBOPACCS" value: "ptid" the account, "comp" the branch in decimal, and one
    // settlement per day of its "XBBOPACCS" list. No value, or any of the three missing:
    // `EmptyTargetResponseError`; one of them of the wrong kind, or a day that does not read:
    // `ResponseParseError` with the reader's text.
    static std::expected<SettlementData, SdkError> from_reply(const std::optional<nlohmann::json>& value);
};

constexpr auto record_table(record::of<SettlementData>) {
    using namespace record;
    return describe("SettlementData",
                    field("account", &SettlementData::account, not_on_wire),
                    field("details", &SettlementData::details, not_on_wire));
}

}  // namespace sdk_core::vemar::models::stock
