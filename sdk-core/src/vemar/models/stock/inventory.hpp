#pragma once

// The stock inventory reply: the body keeps its "XBFTXACC" block as it came; each row of the block
// holds five own keys and two groups of nine quantities (whole units and odd shares) side by side
// in the row object. A row becomes the `Inventory` that Python sees.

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

struct InventoryResponse {
    std::optional<nlohmann::json> xbftxacc;
};

constexpr auto record_table(record::of<InventoryResponse>) {
    using namespace record;
    return describe("InventoryResponse", field("XBFTXACC", &InventoryResponse::xbftxacc, optional));
}

// The whole-unit quantities of a row.
struct InventoryStock {
    std::int32_t lastday_qty = 0;
    std::int32_t buy_qty = 0;
    std::int32_t buy_filled_qty = 0;
    std::int32_t buy_value = 0;
    std::int32_t today_qty = 0;
    std::int32_t tradable_qty = 0;
    std::int32_t sell_qty = 0;
    std::int32_t sell_filled_qty = 0;
    std::int32_t sell_value = 0;
};

constexpr auto record_table(record::of<InventoryStock>) {
    using namespace record;
    using S = InventoryStock;
    return describe("InventoryStock",
                    field("lastday_qty", &S::lastday_qty, key("fsda")),
                    field("buy_qty", &S::buy_qty, key("fsdo")),
                    field("buy_filled_qty", &S::buy_filled_qty, key("fsdr")),
                    field("buy_value", &S::buy_value, key("fsdm")),
                    field("today_qty", &S::today_qty, key("fsdz")),
                    field("tradable_qty", &S::tradable_qty, key("fsca")),
                    field("sell_qty", &S::sell_qty, key("fsco")),
                    field("sell_filled_qty", &S::sell_filled_qty, key("fscr")),
                    field("sell_value", &S::sell_value, key("fscm")));
}

// The odd-share quantities of a row; also `Inventory.odd`.
struct InventoryOdd {
    std::int32_t lastday_qty = 0;
    std::int32_t buy_qty = 0;
    std::int32_t buy_filled_qty = 0;
    std::int32_t buy_value = 0;
    std::int32_t today_qty = 0;
    std::int32_t tradable_qty = 0;
    std::int32_t sell_qty = 0;
    std::int32_t sell_filled_qty = 0;
    std::int32_t sell_value = 0;
};

constexpr auto record_table(record::of<InventoryOdd>) {
    using namespace record;
    using O = InventoryOdd;
    return describe("InventoryOdd",
                    field("lastday_qty", &O::lastday_qty, key("fsde")),
                    field("buy_qty", &O::buy_qty, key("fsdb")),
                    field("buy_filled_qty", &O::buy_filled_qty, key("fsdv")),
                    field("buy_value", &O::buy_value, key("fsdn")),
                    field("today_qty", &O::today_qty, key("fsdw")),
                    field("tradable_qty", &O::tradable_qty, key("fsce")),
                    field("sell_qty", &O::sell_qty, key("fscb")),
                    field("sell_filled_qty", &O::sell_filled_qty, key("fscv")),
                    field("sell_value", &O::sell_value, key("fscn")));
}

// One inventory row, read from an object only: its own keys first, then the whole-unit group,
// then the odd-share group, so a bad quantity is never reported while an own key is wrong.
struct InventoryInner {
    std::string date;
    std::string account;
    std::string branch_no;
    std::string stock_no;
    constants::OrderType order_type = constants::OrderType::UnDefined;
    InventoryStock stock_part;
    InventoryOdd odd_part;
};

constexpr auto record_table(record::of<InventoryInner>) {
    using namespace record;
    using I = InventoryInner;
    return describe("InventoryInner",
                    field("date", &I::date),
                    field("account", &I::account, key("ptid")),
                    field("branch_no", &I::branch_no, key("comp"), number_as_text),
                    field("stock_no", &I::stock_no, key("symb")),
                    field("order_type", &I::order_type, key("fsno"), read_with<&utils::deserialize_order_type>),
                    field("stock_part", &I::stock_part, flatten),
                    field("odd_part", &I::odd_part, flatten));
}

// One stock position as Python sees it.
struct Inventory {
    std::string date;
    std::string account;
    std::string branch_no;
    std::string stock_no;
    constants::OrderType order_type = constants::OrderType::UnDefined;
    std::int32_t lastday_qty = 0;
    std::int32_t buy_qty = 0;
    std::int32_t buy_filled_qty = 0;
    std::int32_t buy_value = 0;
    std::int32_t today_qty = 0;
    std::int32_t tradable_qty = 0;
    std::int32_t sell_qty = 0;
    std::int32_t sell_filled_qty = 0;
    std::int32_t sell_value = 0;
    InventoryOdd odd;

    // The row's values; only a position held as `Stock` keeps its odd shares, any other has them 0.
    static Inventory from_inner(InventoryInner inner);

    // The rows at "/XBBACCFSS/XBBACCFSS" of the reply's "XBFTXACC" value, in order. No value or no
    // rows there: an empty list; a row that does not read (or rows that are no array):
    // `ResponseParseError` with the reader's text.
    static std::expected<std::vector<Inventory>, SdkError> list_from_reply(const std::optional<nlohmann::json>& value);
};

constexpr auto record_table(record::of<Inventory>) {
    using namespace record;
    using I = Inventory;
    return describe("Inventory",
                    field("date", &I::date, not_on_wire),
                    field("account", &I::account, not_on_wire),
                    field("branch_no", &I::branch_no, not_on_wire),
                    field("stock_no", &I::stock_no, not_on_wire),
                    field("order_type", &I::order_type, not_on_wire),
                    field("lastday_qty", &I::lastday_qty, not_on_wire),
                    field("buy_qty", &I::buy_qty, not_on_wire),
                    field("buy_filled_qty", &I::buy_filled_qty, not_on_wire),
                    field("buy_value", &I::buy_value, not_on_wire),
                    field("today_qty", &I::today_qty, not_on_wire),
                    field("tradable_qty", &I::tradable_qty, not_on_wire),
                    field("sell_qty", &I::sell_qty, not_on_wire),
                    field("sell_filled_qty", &I::sell_filled_qty, not_on_wire),
                    field("sell_value", &I::sell_value, not_on_wire),
                    field("odd", &I::odd, not_on_wire));
}

}  // namespace sdk_core::vemar::models::stock
