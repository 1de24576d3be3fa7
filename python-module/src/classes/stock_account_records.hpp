/*
 * Specialises PyClass for thirteen stock account records. The class table reads each through its
 * static name and attribute list, plus a printed flag or a repr function where one is set.
 * Inventory holds InventoryOdd under odd, SettlementData holds Settlement under details, and
 * MaintenanceData holds MaintenanceSummary and MaintenanceDetail. The nested classes set no
 * printed flag. UnrealizedData prints through a text function defined in this file.
 */
#pragma once

// The stock account records as Python sees them: holdings, profit and loss, settlements, margin
// maintenance, the bank balance, margin quotas and day-trade information. All are read-only and
// none has a constructor; they reach Python as the results of the account queries.

#include <string>

#include "binding/class_table.hpp"
#include "classes/account_records.hpp"
#include "classes/enums.hpp"
#include "vemar/models/stock/bank_remain.hpp"
#include "vemar/models/stock/inventory.hpp"
#include "vemar/models/stock/maintenance.hpp"
#include "vemar/models/stock/margin_loan_quota.hpp"
#include "vemar/models/stock/realized.hpp"
#include "vemar/models/stock/settlement.hpp"
#include "vemar/models/stock/unrealized.hpp"
#include "vemar/record/print.hpp"

namespace vemar_lyx::binding {

namespace stock_models = sdk_core::vemar::models::stock;

template <>
struct PyClass<stock_models::Inventory> : RecordClass {
    static constexpr const char* name = "Inventory";
    static constexpr bool printed = true;
    // odd holds an InventoryOdd, whose nine attributes repeat the names here from lastday_qty to
    // sell_value.
    static constexpr Attribute attributes[] = {
        {"date"}, {"account"}, {"branch_no"}, {"stock_no"}, {"order_type"}, {"lastday_qty"}, {"buy_qty"},
        {"buy_filled_qty"}, {"buy_value"}, {"today_qty"}, {"tradable_qty"}, {"sell_qty"}, {"sell_filled_qty"},
        {"sell_value"}, {"odd"},
    };
};

// Printed only inside its inventory.
template <>
struct PyClass<stock_models::InventoryOdd> : RecordClass {
    static constexpr const char* name = "InventoryOdd";
    static constexpr Attribute attributes[] = {
        {"lastday_qty"}, {"buy_qty"}, {"buy_filled_qty"}, {"buy_value"}, {"today_qty"},
        {"tradable_qty"}, {"sell_qty"}, {"sell_filled_qty"}, {"sell_value"},
    };
};

// Declared inline so that every file including this header can define it without a duplicate
// symbol. It renders the fields listed in unrealized_data_printed through the core's
// print_multiline.
inline std::string unrealized_data_text(const stock_models::UnrealizedData& value) {
    return sdk_core::vemar::record::print_multiline<stock_models::unrealized_data_printed>(value);
}

template <>
struct PyClass<stock_models::UnrealizedData> : RecordClass {
    static constexpr const char* name = "UnrealizedData";
    // Prints through the function above instead of a printed flag, which this class does not set.
    // No str form is given.
    static constexpr TextForm<stock_models::UnrealizedData> repr = &unrealized_data_text;
    static constexpr Attribute attributes[] = {
        {"date"}, {"account"}, {"branch_no"}, {"stock_no"}, {"buy_sell"}, {"order_type"}, {"cost_price"},
        {"tradable_qty"}, {"today_qty"}, {"unrealized_profit"}, {"unrealized_loss"},
    };
};

template <>
struct PyClass<stock_models::Realized> : RecordClass {
    static constexpr const char* name = "Realized";
    static constexpr bool printed = true;
    // Keeps realized_profit and realized_loss as two attributes, whereas the summary below has a
    // single realized_profit_and_loss together with start_date and end_date.
    static constexpr Attribute attributes[] = {
        {"date"}, {"branch_no"}, {"account"}, {"stock_no"}, {"buy_sell"}, {"filled_qty"}, {"filled_price"},
        {"order_type"}, {"realized_profit"}, {"realized_loss"},
    };
};

template <>
struct PyClass<stock_models::RealizedSummary> : RecordClass {
    static constexpr const char* name = "RealizedSummary";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"start_date"}, {"end_date"}, {"branch_no"}, {"account"}, {"stock_no"}, {"buy_sell"}, {"order_type"},
        {"filled_qty"}, {"filled_avg_price"}, {"realized_profit_and_loss"},
    };
};

template <>
struct PyClass<stock_models::SettlementData> : RecordClass {
    static constexpr const char* name = "SettlementData";
    static constexpr bool printed = true;
    // account holds the record that Python also calls Account. It is a class of its own, kept
    // separate from the login's Account.
    static constexpr Attribute attributes[] = {{"account"}, {"details"}};
};

// Printed only inside its settlement answer.
template <>
struct PyClass<stock_models::Settlement> : RecordClass {
    static constexpr const char* name = "Settlement";
    static constexpr Attribute attributes[] = {
        {"date"}, {"settlement_date"}, {"buy_value"}, {"buy_fee"}, {"buy_settlement"}, {"buy_tax"},
        {"sell_value"}, {"sell_fee"}, {"sell_settlement"}, {"sell_tax"}, {"total_bs_value"}, {"total_fee"},
        {"total_tax"}, {"total_settlement_amount"}, {"currency"},
    };
};

template <>
struct PyClass<stock_models::MaintenanceData> : RecordClass {
    static constexpr const char* name = "MaintenanceData";
    static constexpr bool printed = true;
    // maintenance_summary and maintenance_detail hold the two nested classes below, and each of
    // those carries its own maintenance_ratio.
    static constexpr Attribute attributes[] = {
        {"date"}, {"branch_no"}, {"account"}, {"maintenance_summary"}, {"maintenance_detail"},
    };
};

// Printed only inside its maintenance answer.
template <>
struct PyClass<stock_models::MaintenanceSummary> : RecordClass {
    static constexpr const char* name = "MaintenanceSummary";
    static constexpr Attribute attributes[] = {
        {"margin_value"}, {"shortsell_value"}, {"shortsell_margin"}, {"collateral"}, {"margin_loan_amt"},
        {"maintenance_ratio"},
    };
};

// Printed only inside its maintenance answer.
template <>
struct PyClass<stock_models::MaintenanceDetail> : RecordClass {
    static constexpr const char* name = "MaintenanceDetail";
    static constexpr Attribute attributes[] = {
        {"stock_no"}, {"order_no"}, {"order_type"}, {"quantity"}, {"price"}, {"cost_price"},
        {"shortsell_margin"}, {"collateral"}, {"margin_loan_amt"}, {"maintenance_ratio"},
        {"collateral_interest"}, {"margin_interest"}, {"shortsell_interest"},
    };
};

template <>
struct PyClass<stock_models::BankRemain> : RecordClass {
    static constexpr const char* name = "BankRemain";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"branch_no"}, {"account"}, {"currency"}, {"balance"}, {"available_balance"},
    };
};

template <>
struct PyClass<stock_models::MarginShortQuota> : RecordClass {
    static constexpr const char* name = "MarginShortQuota";
    static constexpr bool printed = true;
    // The quotas come in pairs, original and tradable, first for short selling and then for
    // margin, followed by the two ratios.
    static constexpr Attribute attributes[] = {
        {"stock_no"}, {"date"}, {"shortsell_orig_quota"}, {"shortsell_tradable_quota"}, {"margin_orig_quota"},
        {"margin_tradable_quota"}, {"margin_ratio"}, {"short_ratio"},
    };
};

template <>
struct PyClass<stock_models::DayTradeStockInfo> : RecordClass {
    static constexpr const char* name = "DayTradeStockInfo";
    static constexpr bool printed = true;
    // Like MarginShortQuota, it pairs an original and a tradable quota, here for day trading, and
    // adds the two precollect attributes and a status.
    static constexpr Attribute attributes[] = {
        {"stock_no"}, {"date"}, {"daytrade_orig_quota"}, {"daytrade_tradable_quota"}, {"precollect_single"},
        {"precollect_accumulate"}, {"status"},
    };
};

}  // namespace vemar_lyx::binding
