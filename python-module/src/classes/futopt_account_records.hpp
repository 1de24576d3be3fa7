/*
 * Specialises PyClass for five futures and options account records. The class table reads each one
 * through its static name, printed flag and attribute list, and for Equity through its own text
 * forms. A hybrid position holds its legs under spreads, and the leg class sets no printed flag.
 * No specialisation here declares a constructor or a settable flag, so every instance comes from a
 * query result that has been converted to Python.
 */
#pragma once

// The futures and options account records as Python sees them: positions (single, hybrid and the
// legs of a spread), margin equity and closed positions. All are read-only, undocumented by
// attribute and without a constructor; they reach Python as the results of the account queries.

#include "binding/class_table.hpp"
#include "classes/enums.hpp"
#include "vemar/models/futopt/close_record.hpp"
#include "vemar/models/futopt/equity.hpp"
#include "vemar/models/futopt/hybrid_position.hpp"
#include "vemar/models/futopt/position.hpp"

namespace vemar_lyx::binding {

// Each entry names one read-only Python attribute, so a field that Python should read needs an
// entry here.
template <>
struct PyClass<sdk_core::vemar::models::futopt::Position> : RecordClass {
    static constexpr const char* name = "Position";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"date"}, {"branch_no"}, {"account"}, {"position_kind"}, {"order_no"}, {"symbol"}, {"expiry_date"},
        {"strike_price"}, {"call_put"}, {"buy_sell"}, {"price"}, {"orig_lots"}, {"tradable_lot"},
        {"order_type"}, {"currency"}, {"profit_or_loss"}, {"market_price"}, {"initial_margin"},
        {"maintenance_margin"}, {"clearing_margin"}, {"premium"},
    };
};

// Has the attributes of Position, minus order_no, plus is_spread, the option value fields and
// initial_margin_all_single. spreads holds the SpreadPosition legs.
template <>
struct PyClass<sdk_core::vemar::models::futopt::HybridPosition> : RecordClass {
    static constexpr const char* name = "HybridPosition";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"date"}, {"branch_no"}, {"account"}, {"is_spread"}, {"position_kind"}, {"symbol"}, {"expiry_date"},
        {"strike_price"}, {"call_put"}, {"buy_sell"}, {"price"}, {"orig_lots"}, {"tradable_lot"},
        {"order_type"}, {"currency"}, {"market_price"}, {"initial_margin"}, {"maintenance_margin"},
        {"clearing_margin"}, {"initial_margin_all_single"}, {"opt_value"}, {"opt_long_value"},
        {"opt_short_value"}, {"profit_or_loss"}, {"premium"}, {"spreads"},
    };
};

// Printed only inside its hybrid position.
template <>
struct PyClass<sdk_core::vemar::models::futopt::SpreadPosition> : RecordClass {
    // Has the same attributes as HybridPosition minus is_spread and spreads, so a leg holds no
    // further legs.
    static constexpr const char* name = "SpreadPosition";
    static constexpr Attribute attributes[] = {
        {"date"}, {"branch_no"}, {"account"}, {"position_kind"}, {"symbol"}, {"expiry_date"}, {"strike_price"},
        {"call_put"}, {"buy_sell"}, {"price"}, {"orig_lots"}, {"tradable_lot"}, {"order_type"}, {"currency"},
        {"market_price"}, {"initial_margin"}, {"maintenance_margin"}, {"clearing_margin"},
        {"initial_margin_all_single"}, {"opt_value"}, {"opt_long_value"}, {"opt_short_value"},
        {"profit_or_loss"}, {"premium"},
    };
};

// Prints as JSON: compact for str(), indented inside "Equity(...)" for repr().
template <>
struct PyClass<sdk_core::vemar::models::futopt::Equity> : RecordClass {
    static constexpr const char* name = "Equity";
    // Sets no printed flag, because repr and str are given directly. Each is a TextForm that
    // points at a core function taking the equity record.
    static constexpr TextForm<sdk_core::vemar::models::futopt::Equity> repr =
        &sdk_core::vemar::models::futopt::equity_indented_text;
    static constexpr TextForm<sdk_core::vemar::models::futopt::Equity> str =
        &sdk_core::vemar::models::futopt::equity_compact_text;
    static constexpr Attribute attributes[] = {
        {"date"}, {"branch_no"}, {"account"}, {"currency"}, {"yesterday_balance"}, {"today_balance"},
        {"initial_margin"}, {"maintenance_margin"}, {"clearing_margin"}, {"today_equity"}, {"today_deposit"},
        {"today_withdrawal"}, {"today_trading_fee"}, {"today_trading_tax"}, {"receivable_premium"},
        {"payable_premium"}, {"excess_margin"}, {"available_margin"}, {"disgorgement"}, {"opt_pnl"},
        {"opt_value"}, {"opt_long_value"}, {"opt_short_value"}, {"fut_realized_pnl"}, {"fut_unrealized_pnl"},
        {"buy_lot"}, {"sell_lot"},
    };
};

// Unlike the position classes above, a closed position carries transaction_fee and tax but no
// margin or value fields.
template <>
struct PyClass<sdk_core::vemar::models::futopt::CloseRecord> : RecordClass {
    static constexpr const char* name = "CloseRecord";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"date"}, {"branch_no"}, {"account"}, {"position_kind"}, {"order_no"}, {"order_type"}, {"market"},
        {"symbol"}, {"expiry_date"}, {"strike_price"}, {"call_put"}, {"buy_sell"}, {"price"}, {"orig_lots"},
        {"transaction_fee"}, {"tax"},
    };
};

}  // namespace vemar_lyx::binding
