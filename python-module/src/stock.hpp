/*
 * Declares the `Stock` Python type, whose only state is the shared session, along with the free
 * functions behind its order, query and batch methods, their docstrings, and the `PyClass<Stock>`
 * table that binds them. The method table draws on three sources: the order functions declared
 * here, the account queries from stock_account_queries.hpp, and the conditional orders from
 * stock_conditions.hpp. That is why both headers are included above. Every bound function takes
 * `const Stock&` first. The `make_modify_*_obj` functions build the change records that
 * `modify_price`, `modify_quantity` and their batch forms take, so a caller builds a record first
 * and sends it second.
 */
#pragma once

// `Stock`: the stock orders and queries of one session, reached through `CoreSDK.stock`. Every
// method that talks to the server gives up the interpreter lock while it waits; the order actions
// (single and batch) also give up the session lock once sent, the queries keep it for their whole
// exchange.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binding/class_table.hpp"
#include "classes/stock_records.hpp"
#include "method_frame.hpp"
#include "py_model.hpp"
#include "stock_account_queries.hpp"
#include "stock_conditions.hpp"

namespace vemar_lyx {

struct Stock {
    // This is the only state a `Stock` carries. Every bound function receives the object as `const
    // Stock&`, so none of them can replace this field; they can only use it.
    SessionShare session;
};

namespace stock_methods {

namespace models = sdk_core::vemar::models;

// This is the one placement here that takes the Python model `py_model::Order` rather than a core
// model, and `batch_place_order` takes a list of the same type. With `unblock` true, the docstring
// warns that the returned result may be incomplete.
PyObject* place_order(const Stock& self, py_model::Account account, py_model::Order py_order, bool unblock);
// Both queries need only the account. The detail form differs in what each returned item carries,
// not in its inputs.
PyObject* get_order_results(const Stock& self, py_model::Account account);
PyObject* get_order_results_detail(const Stock& self, py_model::Account account);
// Takes the core result record of the order to cancel, the same type `make_modify_*_obj` reads
// from. `batch_cancel_order` takes a list of these records.
PyObject* cancel_order(const Stock& self, py_model::Account account, models::stock::OrderResult order_res, bool unblock);
// Takes a record built by `make_modify_price_obj`, not a bare price. The parameter is called
// `order_res` both here and in the text signature.
PyObject* modify_price(const Stock& self, py_model::Account account, models::stock::ModifyPrice order_res,
                       bool unblock);
// Mirrors `modify_price`, but the record comes from `make_modify_quantity_obj`.
PyObject* modify_quantity(const Stock& self, py_model::Account account, models::stock::ModifyQuantity order_res,
                          bool unblock);
// `start_date` is required and `end_date` may be None. The dates are passed as strings, as in the
// docstring example.
PyObject* order_history(const Stock& self, py_model::Account account, std::string start_date,
                        std::optional<std::string> end_date);
// These two raise ValueError when the order result cannot be changed, and return the change
// record itself.
PyObject* make_modify_price_obj(const Stock& self, models::stock::OrderResult order, std::optional<std::string> price,
                                std::optional<sdk_core::vemar::constants::PriceType> price_type);
// Unlike the price form, the quantity is required, so its text signature gives it no default.
PyObject* make_modify_quantity_obj(const Stock& self, models::stock::OrderResult order, std::int64_t quantity);
// Sends the whole list as one batch. Each element is the same model that `place_order` takes, but
// there is no `unblock` flag.
PyObject* batch_place_order(const Stock& self, py_model::Account account, std::vector<py_model::Order> orders);
// The batch forms take lists of the same records as their single forms and have no `unblock`
// parameter.
PyObject* batch_modify_quantity(const Stock& self, py_model::Account account,
                                std::vector<models::stock::ModifyQuantity> orders);
PyObject* batch_modify_price(const Stock& self, py_model::Account account,
                             std::vector<models::stock::ModifyPrice> orders);
PyObject* batch_cancel_order(const Stock& self, py_model::Account account,
                             std::vector<models::stock::OrderResult> orders);
// Each `BatchResult` returned here is the input `batch_order_detail` expects, which is the order
// shown in that method's docstring example.
PyObject* batch_order_lists(const Stock& self, py_model::Account account);
PyObject* batch_order_detail(const Stock& self, py_model::Account account, models::stock::BatchResult batch);

}  // namespace stock_methods

namespace stock_docs {

// These are Python docstrings, given as the runtime argument of each `method<>` entry below. The
// text signatures are passed separately, as template arguments.
inline constexpr std::string_view kPlaceOrder =
    "Send in a new order\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "order ( OrderObject ) : The order content\n"
    "unblock  ( bool ) ( optional ) : Using unblock mode ;   default : False\n"
    "\n"
    "Return:\n"
    "An object contains order information. ( if using unblock mode, the order result may not contain whole "
    "information.)\n"
    "\n"
    "For example :\n"
    "order = Order(BSAction.Buy, \"2881\", 2000, MarketType.Common, PriceType.Limit, TimeInForce.ROD, "
    "OrderType.Stock, \"66\")\n"
    "sdk.stock.place_order(account, order)";

inline constexpr std::string_view kGetOrderResults =
    "Get today\u2019s all orders; active, canceled, or filled.\n"
    "\n"
    "Args:\n"
    "account ( Account ) : The account want to query\n"
    "\n"
    "Return:\n"
    "A list contains one or more result objects\n"
    "\n"
    "For example :\n"
    "sdk.stock.get_order_results(account)";

inline constexpr std::string_view kGetOrderResultsDetail =
    "Get today\u2019s all orders; active, canceled, or filled (include order process).\n"
    "\n"
    "Args:\n"
    "account ( Account ) : The account want to query\n"
    "\n"
    "Return:\n"
    "A list contains one or more result objects\n"
    "\n"
    "For example :\n"
    "sdk.stock.get_order_results_detail(account)";

inline constexpr std::string_view kCancelOrder =
    "Cancel an active order\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "target_order ( OrderResult ) : Order to be deleted\n"
    "unblock ( bool ) ( optional ) : Using unblock mode ; default : False\n"
    "\n"
    "Return:\n"
    "An object contains modified order information\n"
    "\n"
    "For example :\n"
    "sdk.stock.cancel_order(account, order_result)";

inline constexpr std::string_view kModifyPrice =
    "Modify order price\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "ModifyPriceObj  ( object ) : Object for price adjustment\n"
    "unblock ( bool ) ( optional ) : Using unblock mode ; default : False\n"
    "\n"
    "Return:\n"
    "An object contains modified order information\n"
    "\n"
    "For example :\n"
    "modify = sdk.stock.make_modify_price_obj(order_result, \"66.5\")\n"
    "sdk.stock.modify_price(account, modify)";

// The tabs inside this text and a few others become part of the docstring exactly as written.
inline constexpr std::string_view kModifyQuantity =
    "Modify order quantity\n"
    "\n"
    "\tArgs:\n"
    "\taccount ( Account ) : Ordering account\n"
    "ModifyQuantityObj  ( object ) : Object for quantity adjustment\n"
    "unblock ( bool ) ( optional ) : Using unblock mode ; default : False\n"
    "\n"
    "Return:\n"
    "An object contains modified order information\n"
    "\n"
    "For example :\n"
    "modify = sdk.stock.make_modify_quantity_obj(order_result, 1000)\n"
    "sdk.stock.modify_quantity(account, modify)";

inline constexpr std::string_view kOrderHistory =
    "Retrieve order in the record\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "start_date ( string ) :  Query record start date\n"
    "end_date ( string )  ( optional ) : Query record end date ( if empty will fill in today automatically)\n"
    "\n"
    "Return:\n"
    "A list contains one or more result objects\n"
    "\n"
    "For example :\n"
    "sdk.stock.order_history(account, \"20240101\", \"20240105\")";

// Describes the two ways of stating the new price. The text names the second one `priceType`,
// while the bound parameter is `price_type`.
inline constexpr std::string_view kMakeModifyPriceObj =
    "Set price change for order\n"
    "\n"
    "Args:\n"
    "target_order ( OrderResult ) : Order to be modified\n"
    "price ( string ) ( optional ) : Modify price ( If the 'priceType' field is entered, this field should be None "
    "or empty)\n"
    "priceType ( priceType ) ( optional ) : Modify price type  ( If the 'price' field is entered, this field should "
    "be None or empty )\n"
    "\n"
    "Return:\n"
    "An object contains the order are prepared modify price\n"
    "\n"
    "For example :\n"
    "sdk.stock.make_modify_price_obj(order_result, \"66.5\")\n"
    "sdk.stock.make_modify_price_obj(order_result, None, PriceType.LimitUp)";

inline constexpr std::string_view kMakeModifyQuantityObj =
    "Set quantity change for order\n"
    "\n"
    "\tArgs:\n"
    "\ttarget_order ( OrderResult ) : Order for quantity adjustment\n"
    "quantity ( int )  : Modify quantity\n"
    "\n"
    "Return:\n"
    "An object contains the order are prepared modify quantity\n"
    "\n"
    "For example :\n"
    "sdk.stock.make_modify_quantity_obj(order_result, 1000)";

inline constexpr std::string_view kBatchPlaceOrder =
    "Send in a new batch order\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "order_object ( OrderObject list ) :  The order list content\n"
    "\n"
    "Return:\n"
    "\tA list contains one or more order result objects\n"
    "\n"
    "For example :\n"
    "sdk.stock.batch_place_order(account, [order1, order2])";

inline constexpr std::string_view kBatchModifyQuantity =
    "Batch modify order quantity\n"
    "\n"
    "\tArgs:\n"
    "\taccount ( Account ) : Ordering account\n"
    "ModifyQuantityObj  ( list of object ) : Object list for quantity adjustment\n"
    "\n"
    "Return:\n"
    "A list contains one or more modified order information\n"
    "\n"
    "For example :\n"
    "sdk.stock.batch_modify_quantity(account, [modify1, modify2])";

inline constexpr std::string_view kBatchModifyPrice =
    "Batch Modify order price\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "ModifyPriceObj  ( list of object ) : Object list for price adjustment\n"
    "\n"
    "Return:\n"
    "A list contains one or more modified order information\n"
    "\n"
    "For example :\n"
    "sdk.stock.batch_modify_price(account, [modify1, modify2])";

inline constexpr std::string_view kBatchCancelOrder =
    "Batch cancel  active order\n"
    "\n"
    "Args:\n"
    "account ( Account ) : Ordering account\n"
    "target_order ( OrderResult list ) : Order list to be cancel\n"
    "\n"
    "Return:\n"
    "A list contains one or more modified order information\n"
    "\n"
    "For example :\n"
    "sdk.stock.batch_cancel_order(account, [order_result1, order_result2])";

// Unlike most docstrings here, the example shows the shape of the returned `Result` rather than a
// call.
inline constexpr std::string_view kBatchOrderLists =
    "Get batch order record list\n"
    "\n"
    "Args:\n"
    "account ( Account ) :   Ordering account\n"
    "\n"
    "Return:\n"
    "A list contains one or more BatchResult objects\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [BatchResult {\n"
    "    function_type: 0,\n"
    "    date: \"2024/01/05\",\n"
    "    branch_no: \"6460\",\n"
    "    account: \"26\",\n"
    "    batch_seq_no: \"11EA8D5A3FE9\",\n"
    "}]\n"
    "}";

// The example chains `batch_order_lists` into this method, passing one element of the returned
// `data` list.
inline constexpr std::string_view kBatchOrderDetail =
    "Check execution status of  batch list\n"
    "\n"
    "Args\n"
    "account ( Account ) : Ordering account\n"
    "Batch order list ( BatchResult ) : Query batch result\n"
    "\n"
    "Return\n"
    "A list contains one or more BatchResult objects\n"
    "\n"
    "For example :\n"
    "batches = sdk.stock.batch_order_lists(account)\n"
    "sdk.stock.batch_order_detail(account, batches.data[0])";

}  // namespace stock_docs
}  // namespace vemar_lyx

namespace vemar_lyx::binding {

// Specialization that makes `Stock` a Python class. `name` and `doc` give the type's name and
// docstring, and `methods` lists what the type exposes.
template <>
struct PyClass<Stock> : MainClass {
    static constexpr const char* name = "Stock";
    static constexpr const char* doc =
        "Stock trading function\n\nFunction include : place_order() ,  modify_price(), cancel_order() \u2026etc";
    // Each entry pairs a function pointer with a CPython text signature, where `$self` stands for
    // the bound object, plus a docstring when one is given. The parameter names after `$self`
    // match the C++ parameters after `self`, so a renamed C++ parameter should be renamed here
    // too. The condition entries pass no docstring, so their signature constant is their only
    // text.
    static constexpr MethodDef methods[] = {
        method<&stock_methods::place_order, "place_order($self, account, py_order, unblock=None)">(
            stock_docs::kPlaceOrder),
        method<&stock_methods::get_order_results, "get_order_results($self, account)">(stock_docs::kGetOrderResults),
        method<&stock_methods::get_order_results_detail, "get_order_results_detail($self, account)">(
            stock_docs::kGetOrderResultsDetail),
        method<&stock_methods::cancel_order, "cancel_order($self, account, order_res, unblock=None)">(
            stock_docs::kCancelOrder),
        method<&stock_methods::modify_price, "modify_price($self, account, order_res, unblock=None)">(
            stock_docs::kModifyPrice),
        method<&stock_methods::modify_quantity, "modify_quantity($self, account, order_res, unblock=None)">(
            stock_docs::kModifyQuantity),
        method<&stock_methods::order_history, "order_history($self, account, start_date, end_date=None)">(
            stock_docs::kOrderHistory),
        method<&account_queries::filled_history, "filled_history($self, account, start_date=None, end_date=None)">(
            account_queries::kFilledHistoryHelp),
        method<&stock_methods::make_modify_price_obj, "make_modify_price_obj($self, order, price=None, price_type=None)">(
            stock_docs::kMakeModifyPriceObj),
        method<&stock_methods::make_modify_quantity_obj, "make_modify_quantity_obj($self, order, quantity)">(
            stock_docs::kMakeModifyQuantityObj),
        method<&stock_methods::batch_place_order, "batch_place_order($self, account, orders)">(
            stock_docs::kBatchPlaceOrder),
        method<&stock_methods::batch_modify_quantity, "batch_modify_quantity($self, account, orders)">(
            stock_docs::kBatchModifyQuantity),
        method<&stock_methods::batch_modify_price, "batch_modify_price($self, account, orders)">(
            stock_docs::kBatchModifyPrice),
        method<&stock_methods::batch_cancel_order, "batch_cancel_order($self, account, orders)">(
            stock_docs::kBatchCancelOrder),
        method<&stock_methods::batch_order_lists, "batch_order_lists($self, account)">(stock_docs::kBatchOrderLists),
        method<&stock_methods::batch_order_detail, "batch_order_detail($self, account, batch)">(
            stock_docs::kBatchOrderDetail),
        method<&account_queries::margin_quota, "margin_quota($self, account, symbol)">(
            account_queries::kMarginQuotaHelp),
        method<&account_queries::daytrade_and_stock_info, "daytrade_and_stock_info($self, account, symbol)">(
            account_queries::kDaytradeAndStockInfoHelp),
        method<&stock_conditions::single_condition, stock_conditions::kSingleCondition>(),
        method<&stock_conditions::multi_condition, stock_conditions::kMultiCondition>(),
        method<&stock_conditions::time_slice_order, stock_conditions::kTimeSliceOrder>(),
        method<&stock_conditions::get_time_slice_order, stock_conditions::kGetTimeSliceOrder>(),
        method<&stock_conditions::get_condition_history, stock_conditions::kGetConditionHistory>(),
        method<&stock_conditions::get_condition_order, stock_conditions::kGetConditionOrder>(),
        method<&stock_conditions::cancel_condition_orders, stock_conditions::kCancelConditionOrders>(),
        method<&stock_conditions::trail_profit, stock_conditions::kTrailProfit>(),
        method<&stock_conditions::get_trail_order, stock_conditions::kGetTrailOrder>(),
        method<&stock_conditions::get_trail_history, stock_conditions::kGetTrailHistory>(),
        method<&stock_conditions::get_condition_order_by_id, stock_conditions::kGetConditionOrderById>(),
        method<&stock_conditions::get_condition_daytrade_by_id, stock_conditions::kGetConditionDaytradeById>(),
        method<&stock_conditions::single_condition_day_trade, stock_conditions::kSingleConditionDayTrade>(),
        method<&stock_conditions::multi_condition_day_trade, stock_conditions::kMultiConditionDayTrade>(),
        method<&stock_conditions::single_condition_stop, stock_conditions::kSingleConditionStop>(),
        method<&stock_conditions::multi_condition_stop, stock_conditions::kMultiConditionStop>(),
    };
};

}  // namespace vemar_lyx::binding
