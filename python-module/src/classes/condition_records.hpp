/*
 * Specialises PyClass for the three result records of conditional orders. Each is a RecordClass
 * that supplies the class table with a Python class name, a printed flag and its attributes, which
 * Python sees in the order listed. None of them declares a constructor, a signature or a settable
 * flag, so Python code only receives and reads them.
 */
#pragma once

// The result classes of conditional orders: the placement's `ConditionOrderResult`, and the
// `ConditionDetail` of the queries with its `ParentChildRecord`s. Read-only, no constructor: they
// are made only from the service's replies.

#include "binding/class_table.hpp"
#include "vemar/models/contract/response.hpp"
#include "vemar/models/contract/result.hpp"

namespace vemar_lyx::binding {

namespace contract = sdk_core::vemar::models::contract;

// Has a single attribute, the guid that the placement returns.
template <>
struct PyClass<contract::ConditionOrderResult> : RecordClass {
    static constexpr const char* name = "ConditionOrderResult";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {{"guid"}};
};

template <>
struct PyClass<contract::ParentChildRecord> : RecordClass {
    static constexpr const char* name = "ParentChildRecord";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"guid"},           {"account"},          {"condition_content"}, {"action"},
        {"condition_buy_sell"}, {"condition_symbol"}, {"condition_price"},   {"condition_volume"},
        {"condition_filled_volume"}, {"start_date"}, {"status"},            {"error_message"},
    };
};

// Each name string is the Python attribute name as written, so TPSLCount and TPSLRecord keep their
// mixed case. The detail records sit beside their count in detail_records_count.
template <>
struct PyClass<contract::ConditionDetail> : RecordClass {
    static constexpr const char* name = "ConditionDetail";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"guid"},
        {"batch_no"},
        {"order_level"},
        {"last_time"},
        {"condition_type"},
        {"parent_guid"},
        {"symbol"},
        {"order_amount"},
        {"child_batch_no"},
        {"account"},
        {"condition_content"},
        {"action"},
        {"condition_buy_sell"},
        {"condition_symbol"},
        {"condition_price"},
        {"condition_volume"},
        {"condition_filled_volume"},
        {"create_time"},
        {"start_date"},
        {"status"},
        {"error_message"},
        {"detail_records_count"},
        {"detail_records"},
        {"TPSLCount"},
        {"TPSLRecord"},
    };
};

}  // namespace vemar_lyx::binding
