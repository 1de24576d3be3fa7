/*
 * Describes one futures or options fill with a single record table. The table maps each short wire
 * key (such as "comm", "symb" or "fxpr") to a named member, so history rows and fill notifications
 * are read the same way. `FilledDataResponse` keeps only the reply's outer "XBFTXFILS" as raw
 * JSON, and the rows inside it are read with the `FutOptFilledData` table.
 */
#pragma once

// One futures or options fill: the row of the filled-history reply and the body of a fill
// notification, read by the same table, and the object Python sees as `FutOptFilledData`.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/models/utils/codes.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

// Expiry months arrive as numbers and are kept as their digits; strike prices arrive in tenths.
struct FutOptFilledData {
    std::string date;
    // Read from the wire key "comp" with number_as_text, so a numeric value is kept as its digits.
    // `account` comes from "sett".
    std::string branch_no;
    std::string account;
    std::string order_no;
    std::string symbol;
    // Both enums start at UnDefined. The table reads them through deserialize_bs_action ("losh")
    // and deserialize_futopt_order_type ("txtr").
    constants::BSAction buy_sell = constants::BSAction::UnDefined;
    constants::FutOptOrderType order_type = constants::FutOptOrderType::UnDefined;
    // `seq_no` ("txse") and `user_def` ("clor") are optional, so a row without them leaves them
    // empty.
    std::optional<std::string> seq_no;
    std::optional<std::string> user_def;
    std::string filled_no;
    // `filled_avg_price` is read from "agpr", and `filled_price` from "fxpr" holds the price of
    // this fill.
    double filled_avg_price = 0;
    // Read from "agsh" into a 32-bit integer, not a double like the prices.
    std::int32_t filled_lot = 0;
    double filled_price = 0;
    std::string filled_time;
    // Read with optional_integer_as_text: a numeric expiry such as 202503 is kept as the text
    // "202503". Like the other option and leg-2 fields, it is marked defaulted.
    std::optional<std::string> expiry_date;
    // Read with tenths: a "stpr" of 175000 becomes 17500.0.
    std::optional<double> strike_price;
    std::optional<constants::CallPut> call_put;
    std::optional<std::string> symbol_leg2;
    std::optional<std::string> expiry_date_leg2;
    std::optional<double> strike_price_leg2;
    std::optional<constants::CallPut> call_put_leg2;
    // Read with deserialize_option_bs_action, a different reader from the deserialize_bs_action
    // used for leg 1's "losh".
    std::optional<constants::BSAction> buy_sell_leg2;
};

// Member names become the field names, and key(...) gives the wire key wherever the two differ.
// `date` is the only field read under its own name.
constexpr auto record_table(record::of<FutOptFilledData>) {
    using namespace record;
    using namespace utils;
    using F = FutOptFilledData;
    return describe("FutOptFilledData",
                    field("date", &F::date),
                    field("branch_no", &F::branch_no, key("comp"), number_as_text),
                    field("account", &F::account, key("sett")),
                    field("order_no", &F::order_no, key("comm")),
                    field("symbol", &F::symbol, key("symb")),
                    field("buy_sell", &F::buy_sell, key("losh"), read_with<&deserialize_bs_action>),
                    field("order_type", &F::order_type, key("txtr"), read_with<&deserialize_futopt_order_type>),
                    field("seq_no", &F::seq_no, key("txse"), optional),
                    field("user_def", &F::user_def, key("clor"), optional),
                    field("filled_no", &F::filled_no, key("fxse")),
                    field("filled_avg_price", &F::filled_avg_price, key("agpr")),
                    field("filled_lot", &F::filled_lot, key("agsh")),
                    field("filled_price", &F::filled_price, key("fxpr")),
                    field("filled_time", &F::filled_time, key("fxtm")),
                    field("expiry_date", &F::expiry_date, key("exdt"), optional_integer_as_text, defaulted),
                    field("strike_price", &F::strike_price, key("stpr"), tenths, defaulted),
                    field("call_put", &F::call_put, key("capu"), read_with<&deserialize_option_call_put>, defaulted),
                    field("symbol_leg2", &F::symbol_leg2, key("sesy"), optional),
                    field("expiry_date_leg2", &F::expiry_date_leg2, key("seed"), optional_integer_as_text, defaulted),
                    field("strike_price_leg2", &F::strike_price_leg2, key("sesp"), tenths, defaulted),
                    field("call_put_leg2", &F::call_put_leg2, key("secp"), read_with<&deserialize_option_call_put>,
                          defaulted),
                    field("buy_sell_leg2", &F::buy_sell_leg2, key("sels"), read_with<&deserialize_option_bs_action>,
                          defaulted));
}

// The filled-history reply: its "XBFTXFILS" holds the rows under a second "XBFTXFILS".
struct FilledDataResponse {
    // Kept as raw JSON and marked optional. A reply without "XBFTXFILS" still reads, and the rows
    // inside it are not read by this table.
    std::optional<nlohmann::json> xbftxfils;
};

constexpr auto record_table(record::of<FilledDataResponse>) {
    using namespace record;
    // The table's key is the upper-case wire name "XBFTXFILS", not the member's name.
    return describe("FilledDataResponse", field("XBFTXFILS", &FilledDataResponse::xbftxfils, optional));
}

}  // namespace sdk_core::vemar::models::futopt
