/*
 * Specialises PyClass for the nine input records of conditional orders. Each sets from_fields as
 * its constructor, a text signature, the printed flag and an attribute list, and none sets a
 * settable flag. The signature is the call form shown to Python, and the parameters written there
 * with =None are optional. The futures and options TPSL order and wrapper reuse the stock classes'
 * signature strings, so both share one documented call form.
 */
#pragma once

// The input classes of conditional orders. Each holds the core record itself, so the methods that
// take one copy the record out of it and need no conversion. Every attribute is read-only: a
// record never changes after its constructor, which checks types only.

#include "binding/class_table.hpp"
#include "vemar/models/contract/child_order.hpp"
#include "vemar/models/contract/condition.hpp"
#include "vemar/models/contract/condition_order.hpp"
#include "vemar/models/contract/day_trade.hpp"
#include "vemar/models/contract/split_description.hpp"

namespace vemar_lyx::binding {

namespace contract = sdk_core::vemar::models::contract;

template <>
struct PyClass<contract::Condition> : RecordClass {
    static constexpr const char* name = "Condition";
    static constexpr const char* signature = "(market_type, symbol, trigger, trigger_value, comparison)";
    // Here the signature and the attribute list name the same five fields in the same order. In
    // several classes below the two orders differ, and the signature is the text a caller sees.
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"market_type"}, {"symbol"}, {"trigger"}, {"trigger_value"}, {"comparison"},
    };
};

template <>
struct PyClass<contract::TPSLOrder> : RecordClass {
    static constexpr const char* name = "TPSLOrder";
    // target_price comes first in the call but fourth among the attributes. price and trigger are
    // optional and are the last two in both lists.
    static constexpr const char* signature =
        "(target_price, time_in_force, price_type, order_type, price=None, trigger=None)";
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"time_in_force", "ROD/FOK/IOC"}, {"price_type", "價格別"}, {"order_type", "交易別"},
        {"target_price", "價格"},         {"price", "價格"},        {"trigger", "trigger"},
    };
};

template <>
struct PyClass<contract::FutOptTPSLOrder> : RecordClass {
    static constexpr const char* name = "FutOptTPSLOrder";
    // Points at TPSLOrder's signature, so editing that string changes the documented call of both
    // classes.
    static constexpr const char* signature = PyClass<contract::TPSLOrder>::signature;
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"time_in_force", "ROD/FOK/IOC"}, {"price_type", "價格別"}, {"order_type", "交易別"},
        {"target_price", "價格"},         {"price", "價格"},        {"trigger", "trigger"},
    };
};

template <>
struct PyClass<contract::TPSLWrapper> : RecordClass {
    static constexpr const char* name = "TPSLWrapper";
    // stop_sign is the only required parameter. end_date is second in the call but fourth among
    // the attributes.
    static constexpr const char* signature = "(stop_sign, end_date=None, tp=None, sl=None, intraday=None)";
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {{"stop_sign"}, {"tp"}, {"sl"}, {"end_date"}, {"intraday"}};
};

template <>
struct PyClass<contract::FutOptTPSLWrapper> : RecordClass {
    static constexpr const char* name = "FutOptTPSLWrapper";
    // Shares TPSLWrapper's signature string, just as FutOptTPSLOrder shares TPSLOrder's.
    static constexpr const char* signature = PyClass<contract::TPSLWrapper>::signature;
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {{"stop_sign"}, {"tp"}, {"sl"}, {"end_date"}, {"intraday"}};
};

template <>
struct PyClass<contract::ConditionOrder> : RecordClass {
    static constexpr const char* name = "ConditionOrder";
    // quantity is required here, while the futures and options class below makes lot optional.
    // price is optional in both.
    static constexpr const char* signature =
        "(buy_sell, symbol, market_type, price_type, time_in_force, order_type, quantity, price=None)";
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"buy_sell"},   {"symbol"},     {"price"},         {"quantity"},
        {"market_type"}, {"price_type"}, {"time_in_force"}, {"order_type"},
    };
};

template <>
struct PyClass<contract::FutOptConditionOrder> : RecordClass {
    static constexpr const char* name = "FutOptConditionOrder";
    // Its attribute docs are the same strings that FutOptOrder gives to its fields of the same
    // names.
    static constexpr const char* signature =
        "(buy_sell, symbol, market_type, price_type, time_in_force, order_type, lot=None, price=None)";
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"market_type", "盤別"}, {"buy_sell", "買賣別"},  {"symbol", "商品代碼"},          {"price_type", "價格別"},
        {"price", "價格"},       {"lot", "股/口數"},      {"time_in_force", "ROD/FOK/IOC"}, {"order_type", "交易別"},
    };
};

template <>
struct PyClass<contract::ConditionDayTrade> : RecordClass {
    static constexpr const char* name = "ConditionDayTrade";
    // price is optional while price_type is required, yet the attribute list puts price before
    // price_type.
    static constexpr const char* signature = "(day_trade_end_time, auto_cancel, price_type, price=None)";
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {{"day_trade_end_time"}, {"auto_cancel"}, {"price"}, {"price_type"}};
};

template <>
struct PyClass<contract::SplitDescription> : RecordClass {
    static constexpr const char* name = "SplitDescription";
    // total_quantity and end_time are optional and come last in the call. The attribute list keeps
    // total_quantity next to single_quantity and end_time after start_time.
    static constexpr const char* signature =
        "(method, interval, single_quantity, start_time, total_quantity=None, end_time=None)";
    static constexpr auto constructor = from_fields;
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"method"}, {"interval"}, {"single_quantity"}, {"total_quantity"}, {"start_time"}, {"end_time"},
    };
};

}  // namespace vemar_lyx::binding
