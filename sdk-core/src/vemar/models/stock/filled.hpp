/*
 * Declares one fill as a table-read record plus the wrapper of the filled-history reply. Each
 * member is tied to a short reply key by `record_table`; the side and order kind pass through the
 * code helpers, while the sequence number and the user text may be absent. The reply wrapper does
 * not read its rows: it keeps the "XBFTXFILS" block as plain JSON, and that block is read later
 * with the same `FilledData` table.
 */
#pragma once

// One stock fill: the row of the filled-history reply and the body of a fill notification, read by
// the same table, and the object Python sees as `FilledData`.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/models/utils/codes.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::stock {

struct FilledData {
    std::string date;
    std::string branch_no;
    std::string account;
    std::string order_no;
    std::string stock_no;
    // Starts as `UnDefined`, so a value built without the table never holds a real side.
    constants::BSAction buy_sell = constants::BSAction::UnDefined;
    constants::OrderType order_type = constants::OrderType::UnDefined;
    // Optional because the table marks "txse" as optional; every member without `optional` must be
    // in the row.
    std::optional<std::string> seq_no;
    std::string filled_no;
    double filled_avg_price = 0;
    std::int32_t filled_qty = 0;
    double filled_price = 0;
    std::string filled_time;
    std::optional<std::string> user_def;
};

constexpr auto record_table(record::of<FilledData>) {
    using namespace record;
    using namespace utils;
    using F = FilledData;
    // A field with no `key` is read under its own name, so the date comes from "date".
    // `number_as_text` fills the text member `branch_no` from "comp". `read_with` decodes "losh"
    // and "txtr" with the code helpers.
    return describe("FilledData",
                    field("date", &F::date),
                    field("branch_no", &F::branch_no, key("comp"), number_as_text),
                    field("account", &F::account, key("sett")),
                    field("order_no", &F::order_no, key("comm")),
                    field("stock_no", &F::stock_no, key("symb")),
                    field("buy_sell", &F::buy_sell, key("losh"), read_with<&deserialize_bs_action>),
                    field("order_type", &F::order_type, key("txtr"), read_with<&deserialize_order_type>),
                    field("seq_no", &F::seq_no, key("txse"), optional),
                    field("filled_no", &F::filled_no, key("fxse")),
                    field("filled_avg_price", &F::filled_avg_price, key("agpr")),
                    field("filled_qty", &F::filled_qty, key("agsh")),
                    field("filled_price", &F::filled_price, key("fxpr")),
                    field("filled_time", &F::filled_time, key("fxtm")),
                    field("user_def", &F::user_def, key("clor"), optional));
}

// The filled-history reply: its "XBFTXFILS" holds the rows under a second "XBFTXFILS".
struct FilledResponse {
    // Absent when the reply has no "XBFTXFILS"; otherwise kept as it came, unread.
    std::optional<nlohmann::json> xbftxfils;
};

constexpr auto record_table(record::of<FilledResponse>) {
    using namespace record;
    return describe("FilledResponse", field("XBFTXFILS", &FilledResponse::xbftxfils, optional));
}

}  // namespace sdk_core::vemar::models::stock
