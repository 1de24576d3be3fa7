#pragma once

// The unrealized profit and loss of a stock account: the body keeps its "XBBASLDRS" block as it
// came, and each row of the block is one open position. The row record is the one Python sees;
// only its printed form lists `branch_no` before `account`.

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

struct UnrealizedResponse {
    std::optional<nlohmann::json> xbbasldrs;
};

constexpr auto record_table(record::of<UnrealizedResponse>) {
    using namespace record;
    return describe("UnrealizedResponse", field("XBBASLDRS", &UnrealizedResponse::xbbasldrs, optional));
}

struct UnrealizedData {
    std::string date;
    std::string account;
    std::string branch_no;
    std::string stock_no;
    constants::BSAction buy_sell = constants::BSAction::UnDefined;
    constants::OrderType order_type = constants::OrderType::UnDefined;
    double cost_price = 0;
    std::int64_t tradable_qty = 0;
    std::int64_t today_qty = 0;
    std::int32_t unrealized_profit = 0;
    std::int32_t unrealized_loss = 0;

    // The rows at "/XBBASLDRS/0/XBBASSETS/XBBASSETS" of the reply's "XBBASLDRS" value, in order.
    // No value or no rows there: an empty list; a row that does not read (or rows that are no
    // array): `ResponseParseError` with the reader's text.
    static std::expected<std::vector<UnrealizedData>, SdkError> list_from_reply(
        const std::optional<nlohmann::json>& value);
};

// The wire row: its reader's texts call it "Unrealized".
constexpr auto record_table(record::of<UnrealizedData>) {
    using namespace record;
    using namespace utils;
    using U = UnrealizedData;
    return describe("Unrealized",
                    field("date", &U::date),
                    field("account", &U::account, key("sett")),
                    field("branch_no", &U::branch_no, key("comp"), number_as_text),
                    field("stock_no", &U::stock_no, key("symb")),
                    field("buy_sell", &U::buy_sell, key("losh"), read_with<&deserialize_bs_action>),
                    field("order_type", &U::order_type, key("astr"), read_with<&deserialize_order_type>),
                    field("cost_price", &U::cost_price, key("aspr")),
                    field("tradable_qty", &U::tradable_qty, key("asvs")),
                    field("today_qty", &U::today_qty, key("assh")),
                    field("unrealized_profit", &U::unrealized_profit, key("jodo30060")),
                    field("unrealized_loss", &U::unrealized_loss, key("joco30060")));
}

// The printed form.
inline constexpr auto unrealized_data_printed = [] {
    using namespace record;
    using U = UnrealizedData;
    return describe("UnrealizedData",
                    field("date", &U::date),
                    field("branch_no", &U::branch_no),
                    field("account", &U::account),
                    field("stock_no", &U::stock_no),
                    field("buy_sell", &U::buy_sell),
                    field("order_type", &U::order_type),
                    field("cost_price", &U::cost_price),
                    field("tradable_qty", &U::tradable_qty),
                    field("today_qty", &U::today_qty),
                    field("unrealized_profit", &U::unrealized_profit),
                    field("unrealized_loss", &U::unrealized_loss));
}();

}  // namespace sdk_core::vemar::models::stock
