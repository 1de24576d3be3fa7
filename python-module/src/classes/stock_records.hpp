/*
 * Describes six core stock models to the binding layer as Python record classes. Each PyClass
 * specialization derives from RecordClass and gives the Python class name, optional printed and
 * settable flags, and an attributes table of field names, some paired with a second text. The
 * flags are the only behaviour the file sets; the tables choose which fields Python sees and the
 * text attached to them. OrderDetail and BatchResult also serve other classes: the first through
 * OrderResult.details, the second as the batch argument of Futopt.batch_order_detail.
 */
#pragma once

// The stock order records as Python sees them: order results with their steps, fills, the two
// change requests (the only ones Python may assign to, with the order result) and order batches.
// None has a constructor; they reach Python as the results of calls and reports.

#include "binding/class_table.hpp"
#include "classes/enums.hpp"
#include "vemar/models/stock/batch.hpp"
#include "vemar/models/stock/filled.hpp"
#include "vemar/models/stock/modify.hpp"
#include "vemar/models/stock/modify_quantity.hpp"
#include "vemar/models/stock/order_result.hpp"

namespace vemar_lyx::binding {

// The only specialization here that carries both flags, so Python can print an order result and
// also assign to its fields.
template <>
struct PyClass<sdk_core::vemar::models::stock::OrderResult> : RecordClass {
    static constexpr const char* name = "OrderResult";
    static constexpr bool printed = true;
    static constexpr bool settable = true;
    // Each entry's first string names an attribute as Python sees it. A second string, where
    // present, fills the slot that holds docstring text in CoreSDK's attribute table. Entries
    // without one, such as function_type and details, get no text.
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
        {"stock_no", "商品代碼 v"},
        {"buy_sell", "買賣別  v"},
        {"price_type"},
        {"price", "價格 v"},
        {"quantity"},
        {"time_in_force", "條件別 v"},
        {"order_type", "交易別"},
        {"is_pre_order", "是否預約單"},
        {"status", "狀態"},
        {"after_price_type", "異動後委託價格別"},
        {"after_price", "有效價格"},
        {"unit", "交易單位"},
        {"after_qty", "有效股數"},
        {"filled_qty", "成交股/口數 v"},
        {"filled_money", "成交價金"},
        {"before_qty", "原始有效股數"},
        {"before_price", "原始有效價格"},
        {"user_def"},
        {"last_time", "異動時間"},
        {"details"},
        {"error_message"},
    };
};

// Printed only inside its order result.
template <>
struct PyClass<sdk_core::vemar::models::stock::OrderDetail> : RecordClass {
    // Neither flag is given, which keeps it out of the printed and settable groups named at the
    // top of the file.
    static constexpr const char* name = "OrderDetail";
    // Bare names only, so every field reaches Python with no attached text.
    static constexpr Attribute attributes[] = {
        {"function_type"}, {"modified_time"}, {"before_qty"}, {"after_qty"}, {"before_price"},
        {"after_price"}, {"filled_money"}, {"status"}, {"err_msg"},
    };
};

template <>
struct PyClass<sdk_core::vemar::models::stock::FilledData> : RecordClass {
    static constexpr const char* name = "FilledData";
    // Printed on its own, unlike OrderDetail, but not settable, so Python can read a fill's fields
    // but not assign to them.
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"date"}, {"branch_no"}, {"account"}, {"order_no"}, {"stock_no"}, {"buy_sell"}, {"order_type"},
        {"seq_no"}, {"filled_no"}, {"filled_avg_price"}, {"filled_qty"}, {"filled_price"}, {"filled_time"},
        {"user_def"},
    };
};

template <>
struct PyClass<sdk_core::vemar::models::stock::ModifyPrice> : RecordClass {
    static constexpr const char* name = "ModifyPrice";
    // Settable so Python code can change a request's fields after receiving it; it has no printed
    // flag.
    static constexpr bool settable = true;
    static constexpr Attribute attributes[] = {
        {"txse", "委託單號"},
        {"order_no", "委託書號"},
        {"date", "日期"},
        {"asty", "資產類別"},
        {"price_type"},
        {"stock_no", "商品代碼"},
        {"new_price", "異動後有效價格"},
        {"new_price_type", "價格別異動"},
    };
};

// Shares the fields txse, order_no, date, asty and stock_no with ModifyPrice. It has market_type
// where ModifyPrice has price_type, and a single new_quantity in place of the two new-price
// fields.
template <>
struct PyClass<sdk_core::vemar::models::stock::ModifyQuantity> : RecordClass {
    static constexpr const char* name = "ModifyQuantity";
    static constexpr bool settable = true;
    static constexpr Attribute attributes[] = {
        {"txse", "委託單號"},
        {"order_no", "委託書號"},
        {"date", "日期"},
        {"asty", "資產類別"},
        {"market_type"},
        {"stock_no", "商品代碼"},
        {"new_quantity", "異動後有效總量"},
    };
};

// This record type also serves the futures side: Futopt.batch_order_detail takes a
// models::stock::BatchResult as its batch.
template <>
struct PyClass<sdk_core::vemar::models::stock::BatchResult> : RecordClass {
    static constexpr const char* name = "BatchResult";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"function_type"}, {"date"}, {"branch_no", "帳號"}, {"account", "帳號"}, {"batch_seq_no"},
    };
};

}  // namespace vemar_lyx::binding
