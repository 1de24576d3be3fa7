/*
 * Declares the two request records and their JSON key tables; the builders in builders.hpp fill
 * them. A `ContractOrder` carries its order items in `si1`/`si2` as `OrderContent` values and
 * their condition texts in `sc1`/`sc2`. The same header type serves a parent order, a
 * take-profit/stop-loss child and a stop record.
 */
#pragma once

// The request records of the smart-order service. A `ContractOrder` is the header of one
// conditional order (validity, subscriber, kind, up to two condition texts and two order items);
// an `OrderContent` is the order the service submits once the condition holds. Both are written
// as JSON objects whose members come out in byte order of their keys; each optional member is
// either left out or written as null, as its field says.

#include <cstdint>
#include <optional>
#include <string>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::contract {

struct OrderContent {
    std::string id;
    std::string acno;
    std::string buy_sell;
    std::string convert_kind;
    std::int32_t convert_value = 0;
    std::optional<std::string> offset_type;
    std::optional<std::int32_t> diff;
    std::optional<std::string> leading_code;
    std::string market_type;
    std::string notify;
    std::optional<std::string> open_offset_kind;
    std::optional<std::string> order_cond;
    std::optional<std::string> order_kind;
    // This field is not optional: an item whose price type sends no price still writes it, as 0
    // unless a builder sets it. A `Limit` price arrives here through `limit_price_hundredths`,
    // whose int32 result matches the field.
    std::int32_t price = 0;  // hundredths
    std::string price_mark;
    std::optional<std::int32_t> amount;
    // A 64-bit count, like the `quantity` and `lot` of the input orders.
    std::int64_t stock_nos = 0;
    std::optional<std::int32_t> stock_nos_limit;
    std::optional<std::int32_t> tel_no;
    std::string ticket_id;
    std::string unit;
    std::optional<std::string> day_trade_id;
    std::string ip_address;
    std::string input_mark;
};

constexpr auto record_table(record::of<OrderContent>) {
    using namespace record;
    using R = OrderContent;
    // Members without `key(...)` keep their own names: "acno", "diff", "notify", "price", "amount"
    // and "unit". Of the optional members, `order_cond`, `order_kind`, `amount`,
    // `stock_nos_limit`, `tel_no` and `day_trade_id` are written as null when empty, while
    // `offset_type`, `diff`, `leading_code` and `open_offset_kind` are left out.
    return describe("OrderContent",
                    field("id", &R::id, key("ID")),
                    field("acno", &R::acno),
                    field("buy_sell", &R::buy_sell, key("buySell")),
                    field("convert_kind", &R::convert_kind, key("convertKind")),
                    field("convert_value", &R::convert_value, key("convertValue")),
                    field("offset_type", &R::offset_type, key("offsetType")),
                    field("diff", &R::diff),
                    field("leading_code", &R::leading_code, key("leadingCode")),
                    field("market_type", &R::market_type, key("marketType")),
                    field("notify", &R::notify),
                    field("open_offset_kind", &R::open_offset_kind, key("openOffsetKind")),
                    field("order_cond", &R::order_cond, key("orderCond"), null_if_absent),
                    field("order_kind", &R::order_kind, key("orderKind"), null_if_absent),
                    field("price", &R::price),
                    field("price_mark", &R::price_mark, key("priceMark")),
                    field("amount", &R::amount, null_if_absent),
                    field("stock_nos", &R::stock_nos, key("stockNos")),
                    field("stock_nos_limit", &R::stock_nos_limit, key("stockNosLimit"), null_if_absent),
                    field("tel_no", &R::tel_no, key("telNo"), null_if_absent),
                    field("ticket_id", &R::ticket_id, key("ticketID")),
                    field("unit", &R::unit),
                    field("day_trade_id", &R::day_trade_id, key("dayTradeID"), null_if_absent),
                    field("ip_address", &R::ip_address, key("IPAddress")),
                    field("input_mark", &R::input_mark, key("InputMark")));
}

// `order_kind_no` and `order_level` stay empty unless a builder sets them; a stop record sets the
// level to "2".
struct ContractOrder {
    std::string st_date;
    std::string end_date;
    std::string end_time;
    std::string auto_cancel_mark;
    // This is the only string member with a non-empty default, so every record carries it unless a
    // builder overwrites it.
    std::string subscribe_ch = "32802";
    std::string subscribe_user;
    constants::StopSign stop_sign = constants::StopSign::Full;
    std::string order_kind_no;
    std::string order_level;
    // Condition texts as `condition_text` or `trail_text` write them; several conditions in one
    // field are joined by ";".
    std::optional<std::string> sc1;
    std::optional<std::string> sc2;
    // The order items the service submits once the condition holds.
    std::optional<OrderContent> si1;
    std::optional<OrderContent> si2;
};

// None of the four optional members is marked `null_if_absent`, so an absent `sc2` or `si2` is
// left out rather than written as null. Every key except `sc1`, `sc2`, `si1` and `si2` is renamed
// to camel case.
constexpr auto record_table(record::of<ContractOrder>) {
    using namespace record;
    using R = ContractOrder;
    return describe("ContractOrder",
                    field("st_date", &R::st_date, key("stDate")),
                    field("end_date", &R::end_date, key("endDate")),
                    field("end_time", &R::end_time, key("endTime")),
                    field("auto_cancel_mark", &R::auto_cancel_mark, key("autoCancelMark")),
                    field("subscribe_ch", &R::subscribe_ch, key("subscribeCh")),
                    field("subscribe_user", &R::subscribe_user, key("subscribeUser")),
                    field("stop_sign", &R::stop_sign, key("stopSign")),
                    field("order_kind_no", &R::order_kind_no, key("orderKindNo")),
                    field("order_level", &R::order_level, key("orderLevel")),
                    field("sc1", &R::sc1),
                    field("sc2", &R::sc2),
                    field("si1", &R::si1),
                    field("si2", &R::si2));
}

}  // namespace sdk_core::vemar::models::contract
