/*
 * Declares the account queries, their help texts and the binding table that makes them Python
 * methods. The functions are free functions that take the owner as their first argument.
 * PyClass<FutoptAccounting> lists each one with a text signature and one of the help strings
 * below, so a Python call reaches the function with self bound to the wrapped struct.
 */
#pragma once

// `FutoptAccounting`: the futures and options account's queries of one session, reached through
// `CoreSDK.futopt_accounting`. Each method returns a `CustomReturnType` holding a list of records.

#include <optional>
#include <string>
#include <string_view>

#include "binding/class_table.hpp"
#include "method_frame.hpp"
#include "py_model.hpp"

namespace vemar_lyx {

// The session is the only state the four query functions can read from self, so every query made
// through one object goes to that same session.
struct FutoptAccounting {
    SessionShare session;
};

PyObject* query_margin_equity(const FutoptAccounting& self, py_model::Account account);
// start_date is required and end_date is optional; the binding table gives end_date a None default
// to match.
PyObject* close_position_record(const FutoptAccounting& self, py_model::Account account, std::string start_date,
                                std::optional<std::string> end_date);
PyObject* query_hybrid_position(const FutoptAccounting& self, py_model::Account account);
PyObject* query_single_position(const FutoptAccounting& self, py_model::Account account);

// Used only as the help argument of method<> in the table below; the sample Result inside it is
// documentation, and nothing in these files reads its fields.
inline constexpr std::string_view kQueryMarginEquityHelp =
    "Check account margin equity's amount\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more Equity objects\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [Equity({\n"
    "  \"date\": \"2024/01/05\",\n"
    "  \"branch_no\": \"15901\",\n"
    "  \"account\": \"1234567\",\n"
    "  \"currency\": \"TWD\",\n"
    "  \"yesterday_balance\": 22435152.4,\n"
    "  \"today_balance\": 22434910.4,\n"
    "  ...\n"
    "  \"buy_lot\": 22.0,\n"
    "  \"sell_lot\": 7.0\n"
    "})]\n"
    "}";

// Its Args section must stay in step with close_position_record's parameters and with the
// end_date=None default in the table.
inline constexpr std::string_view kClosePositionRecordHelp =
    "Check account closing position record\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  start_date (str): Query record start date\n"
    "  end_date (str, optional): Query record end date (if empty will fill in today automatically)\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more CloseRecord objects\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [CloseRecord {\n"
    "    date: \"2024/04/08\",\n"
    "    branch_no: \"15901\",\n"
    "    account: \"1234567\",\n"
    "    position_kind: 1,\n"
    "    order_no: \"C0001\",\n"
    "    order_type: New,\n"
    "    market: \"TAIMEX\",\n"
    "    symbol: \"FITX\",\n"
    "    expiry_date: \"202404\",\n"
    "    strike_price: None,\n"
    "    call_put: None,\n"
    "    buy_sell: Buy,\n"
    "    price: 20847.0,\n"
    "    orig_lots: 1,\n"
    "    transaction_fee: 40,\n"
    "    tax: 83,\n"
    "}]\n"
    "}";

inline constexpr std::string_view kQueryHybridPositionHelp =
    "Check account position contain spread and single\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more Position objects\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [HybridPosition {\n"
    "    date: \"2024/04/08\",\n"
    "    branch_no: \"15901\",\n"
    "    account: \"1234567\",\n"
    "    is_spread: false,\n"
    "    position_kind: 1,\n"
    "    symbol: \"FITX\",\n"
    "    expiry_date: \"202404\",\n"
    "    ...\n"
    "    spreads: None,\n"
    "}]\n"
    "}";

inline constexpr std::string_view kQuerySinglePositionHelp =
    "Check account position in single\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more Position objects\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [Position {\n"
    "    date: \"2024/04/08\",\n"
    "    branch_no: \"15901\",\n"
    "    account: \"1234567\",\n"
    "    position_kind: 1,\n"
    "    order_no: \"C0001\",\n"
    "    symbol: \"FITX\",\n"
    "    expiry_date: \"202404\",\n"
    "    ...\n"
    "    premium: 0.0,\n"
    "}]\n"
    "}";

}  // namespace vemar_lyx

namespace vemar_lyx::binding {

// Specializing PyClass registers FutoptAccounting with the binding layer as a MainClass; name
// becomes the Python type name and doc its class docstring.
template <>
struct PyClass<FutoptAccounting> : MainClass {
    static constexpr const char* name = "FutoptAccounting";
    static constexpr const char* doc = "Futopt account data query\n";
    // Each entry pairs a function pointer with a text signature in which $self names the receiver.
    // The parameters after it must match the function's C++ parameters after self in count and
    // order. A default such as end_date=None belongs only on a std::optional parameter.
    static constexpr MethodDef methods[] = {
        method<&query_margin_equity, "query_margin_equity($self, account)">(kQueryMarginEquityHelp),
        method<&close_position_record, "close_position_record($self, account, start_date, end_date=None)">(
            kClosePositionRecordHelp),
        method<&query_hybrid_position, "query_hybrid_position($self, account)">(kQueryHybridPositionHelp),
        method<&query_single_position, "query_single_position($self, account)">(kQuerySinglePositionHelp),
    };
};

}  // namespace vemar_lyx::binding
