/*
 * Specialises PyClass for five futures and options order records, which the class table reads
 * through their static name, printed, settable and attribute fields. In an entry with a second
 * string, that string is the attribute's doc. FutOptOrderResult holds its FutOptOrderDetail steps
 * under details. Both modify requests start with txse, order_no, date, asty and market_type and
 * then give their new values.
 */
#pragma once

// The futures and options order records as Python sees them: order results with their steps, fills
// and the two change requests (the only ones Python may assign to, with the order result). None
// has a constructor; they reach Python as the results of calls and reports.

#include "binding/class_table.hpp"
#include "classes/enums.hpp"
#include "vemar/models/futopt/filled.hpp"
#include "vemar/models/futopt/modify.hpp"
#include "vemar/models/futopt/order_result.hpp"

namespace vemar_lyx::binding {

template <>
struct PyClass<sdk_core::vemar::models::futopt::FutOptOrderResult> : RecordClass {
    static constexpr const char* name = "FutOptOrderResult";
    static constexpr bool printed = true;
    // Lets Python assign to the order result's attributes; the fill and detail records in this
    // file do not set it.
    static constexpr bool settable = true;
    // The attributes ending in _leg2 mirror the first leg's symbol, expiry_date, strike_price,
    // call_put and buy_sell.
    static constexpr Attribute attributes[] = {
        {"function_type"},
        {"date", "日期 v"},
        {"seq_no"},
        {"branch_no", "帳號"},
        {"account", "帳號"},
        {"order_no", "委託書號 v"},
        {"asset_type", "資產類別"},
        {"market", "市場 v"},
        {"market_type", "市場"},
        {"symbol", "商品代碼 v"},
        {"unit", "交易單位"},
        {"currency", "幣別"},
        {"expiry_date", "到期日"},
        {"strike_price", "履約價"},
        {"call_put"},
        {"buy_sell", "買賣別  v"},
        {"symbol_leg2", "商品代碼2"},
        {"expiry_date_leg2", "到期月份2"},
        {"strike_price_leg2", "履約價2"},
        {"call_put_leg2", "買賣權2"},
        {"buy_sell_leg2", "買賣別2"},
        {"price_type"},
        {"price", "價格 v"},
        {"after_price", "有效價格"},
        {"lot"},
        {"after_lot", "有效股數"},
        {"time_in_force", "條件別 v"},
        {"order_type", "交易別"},
        {"status", "狀態"},
        {"is_pre_order", "是否預約單"},
        {"after_price_type", "異動後委託價格別"},
        {"filled_lot", "成交股/口數 v"},
        {"filled_money", "成交價金"},
        {"before_lot", "原始有效股數"},
        {"before_price", "原始有效價格"},
        {"user_def"},
        {"last_time", "異動時間"},
        {"details"},
        {"error_message"},
    };
};

// Printed only inside its order result.
template <>
struct PyClass<sdk_core::vemar::models::futopt::FutOptOrderDetail> : RecordClass {
    // Holds one modification step with its before and after lot and price. It is reached through
    // the order result's details.
    static constexpr const char* name = "FutOptOrderDetail";
    static constexpr Attribute attributes[] = {
        {"function_type"}, {"modified_time"}, {"before_lot"}, {"after_lot"}, {"before_price"},
        {"after_price"}, {"filled_money"}, {"error_message"}, {"status"}, {"err_msg"},
    };
};

template <>
struct PyClass<sdk_core::vemar::models::futopt::FutOptFilledData> : RecordClass {
    // Shares the _leg2 attributes with the order result. Alongside filled_price it gives
    // filled_avg_price, and it names the quantity filled_lot.
    static constexpr const char* name = "FutOptFilledData";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"date"},
        {"branch_no"},
        {"account"},
        {"order_no"},
        {"symbol"},
        {"buy_sell"},
        {"order_type"},
        {"seq_no"},
        {"user_def"},
        {"filled_no"},
        {"filled_avg_price"},
        {"filled_lot"},
        {"filled_price"},
        {"filled_time"},
        {"expiry_date", "到期日"},
        {"strike_price", "履約價"},
        {"call_put"},
        {"symbol_leg2", "商品代碼2"},
        {"expiry_date_leg2", "到期月份2"},
        {"strike_price_leg2", "履約價2"},
        {"call_put_leg2", "買賣權2"},
        {"buy_sell_leg2", "買賣別2"},
    };
};

template <>
struct PyClass<sdk_core::vemar::models::futopt::FutOptModifyPrice> : RecordClass {
    static constexpr const char* name = "FutOptModifyPrice";
    // Settable, so Python may assign any listed attribute, new_price and new_price_type included.
    static constexpr bool settable = true;
    static constexpr Attribute attributes[] = {
        {"txse", "委託單號"},
        {"order_no", "委託書號"},
        {"date", "日期"},
        {"asty", "資產類別"},
        {"market_type"},
        {"price_type"},
        {"stock_no", "商品代碼"},
        {"new_price", "異動後有效價格"},
        {"new_price_type", "價格別異動"},
    };
};

template <>
struct PyClass<sdk_core::vemar::models::futopt::FutOptModifyLot> : RecordClass {
    static constexpr const char* name = "FutOptModifyLot";
    // Unlike the price request, this one names the product symbol instead of stock_no and has no
    // price_type. new_quantity is its only new value.
    static constexpr bool settable = true;
    static constexpr Attribute attributes[] = {
        {"txse", "委託單號"},
        {"order_no", "委託書號"},
        {"date", "日期"},
        {"asty", "資產類別"},
        {"market_type"},
        {"symbol", "商品代碼"},
        {"new_quantity", "異動後有效總量"},
    };
};

}  // namespace vemar_lyx::binding
