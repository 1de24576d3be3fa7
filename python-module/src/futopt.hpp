/*
 * Declares the Futopt type, its order, change-object and batch functions and their help texts, and
 * registers them with the binding as the Python class Futopt. Futopt carries only a session
 * handle, and every function declared here takes it as self. The method table also pulls in query
 * and conditional-order functions from futopt_queries and futopt_conditions under the same class.
 * Help strings are passed to method<> as docstrings. The conditional entries instead pass
 * name-and-signature constants and no help.
 */
#pragma once

// `Futopt`: the futures and options orders and queries of one session, reached through
// `CoreSDK.futopt`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binding/class_table.hpp"
#include "classes/futopt_records.hpp"
#include "classes/input_futopt_order.hpp"
#include "classes/stock_records.hpp"
#include "futopt_conditions.hpp"
#include "futopt_queries.hpp"
#include "method_frame.hpp"
#include "py_model.hpp"

namespace vemar_lyx {

// Holds nothing but the session handle. CoreSDK.futopt builds a new Futopt on every read, and all
// of them, along with the other trading classes of the same CoreSDK, act on one session.
struct Futopt {
    // The same handle CoreSDK keeps; the functions dereference it to reach the SessionLock through
    // which the core Sdk is reached.
    SessionShare session;
};

namespace futopt {

namespace models = sdk_core::vemar::models;
using FutOptPriceType = sdk_core::vemar::constants::FutOptPriceType;

// The four single order actions run without the interpreter lock and give a `CustomReturnType`
// holding the reported `FutOptOrderResult`.
PyObject* place_order(const Futopt& self, py_model::Account account, models::futopt::FutOptOrder py_order,
                      bool unblock);
// Takes a whole FutOptOrderResult, as returned by an order action, rather than a change object,
// and hands it unchanged to the core cancel_order.
PyObject* cancel_order(const Futopt& self, py_model::Account account, models::futopt::FutOptOrderResult order_res,
                       bool unblock);
// Expects the FutOptModifyPrice that make_modify_price_obj builds from an earlier order result.
PyObject* modify_price(const Futopt& self, py_model::Account account, models::futopt::FutOptModifyPrice order_res,
                       bool unblock);
// Same pattern, with the FutOptModifyLot that make_modify_lot_obj builds.
PyObject* modify_lot(const Futopt& self, py_model::Account account, models::futopt::FutOptModifyLot order_res,
                     bool unblock);

// The change objects: the object itself, or ValueError when the order result lacks what it needs.
PyObject* make_modify_price_obj(const Futopt& self, models::futopt::FutOptOrderResult order,
                                std::optional<std::string> price, std::optional<FutOptPriceType> price_type);
// Any check on lot is made in FutOptModifyLot::from_order_result; this layer passes the value on
// unchanged.
PyObject* make_modify_lot_obj(const Futopt& self, models::futopt::FutOptOrderResult order, std::int64_t lot);

// The four batch actions run without the interpreter lock and give a list of `FutOptOrderResult`.
PyObject* batch_place_order(const Futopt& self, py_model::Account account,
                            std::vector<models::futopt::FutOptOrder> orders);
// Each batch function hands its whole vector to one core call inside a single order_action call,
// not one call per order.
PyObject* batch_modify_lot(const Futopt& self, py_model::Account account,
                           std::vector<models::futopt::FutOptModifyLot> orders);
PyObject* batch_modify_price(const Futopt& self, py_model::Account account,
                             std::vector<models::futopt::FutOptModifyPrice> orders);
// Cancels take full order results, as cancel_order does, not change objects.
PyObject* batch_cancel_order(const Futopt& self, py_model::Account account,
                             std::vector<models::futopt::FutOptOrderResult> orders);

// A query rather than an action, so it goes through account_call and its result takes
// account_call's form, not a list of FutOptOrderResult.
PyObject* batch_order_lists(const Futopt& self, py_model::Account account);
// batch is the stock BatchResult record, the kind the help for batch_order_lists says it returns,
// so elements of that list can be passed back here.
PyObject* batch_order_detail(const Futopt& self, py_model::Account account, models::stock::BatchResult batch);

// Docstring for place_order. Its example builds a FutOptOrder from keyword fields and sends it
// with unblock left at its default.
inline constexpr std::string_view kPlaceOrderHelp =
    "Send in a new order\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  order (OrderObject): The order content\n"
    "  unblock (bool, optional): Using unblock mode; default: False\n"
    "\n"
    "Returns:\n"
    "  An object contains order information. (If using unblock mode, the order result may not contain whole "
    "information.)\n"
    "\n"
    "For example:\n"
    "  order = FutOptOrder(buy_sell=BSAction.Buy, symbol=\"TXFF5\", price=\"17500\", lot=1,\n"
    "                      market_type=FutOptMarketType.Future, price_type=FutOptPriceType.Limit,\n"
    "                      time_in_force=TimeInForce.ROD, order_type=FutOptOrderType.Auto, user_def=\"From_Py\")\n"
    "  sdk.futopt.place_order(account, order)";

// The example passes an order result straight back, matching cancel_order's FutOptOrderResult
// parameter.
inline constexpr std::string_view kCancelOrderHelp =
    "Cancel an active order\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  target_order (FutOptOrderResult): Order to be deleted\n"
    "  unblock (bool, optional): Using unblock mode; default: False\n"
    "\n"
    "Returns:\n"
    "  An object contains modified order information\n"
    "\n"
    "For example:\n"
    "  sdk.futopt.cancel_order(account, order_result)";

// Help for make_modify_price_obj; its example gives only a price and leaves price_type at None.
inline constexpr std::string_view kMakeModifyPriceHelp =
    "Set price change for order\n"
    "\n"
    "Args:\n"
    "  target_order (FutOptOrderResult): Order to be modified\n"
    "  price (str, optional): Modify price (If the 'priceType' field is entered, this field should be None or "
    "empty)\n"
    "  priceType (FutOptPriceType, optional): Modify price type (If the 'price' field is entered, this field "
    "should be None or empty)\n"
    "\n"
    "Returns:\n"
    "  An object contains the order are prepared modify price\n"
    "\n"
    "For example:\n"
    "  change = sdk.futopt.make_modify_price_obj(order_result, \"17550\")";

// Help for make_modify_lot_obj; its example asks for a change object with lot 1 built from an
// existing order result.
inline constexpr std::string_view kMakeModifyLotHelp =
    "Set lot change for order\n"
    "\n"
    "Args:\n"
    "  target_order (FutOptOrderResult): Order for lot adjustment\n"
    "  lot (int): Modify lot\n"
    "\n"
    "Returns:\n"
    "  An object contains the order are prepared modify lot\n"
    "\n"
    "For example:\n"
    "  change = sdk.futopt.make_modify_lot_obj(order_result, 1)";

// The example chains the two steps: the object from make_modify_price_obj is passed directly as
// modify_price's change argument.
inline constexpr std::string_view kModifyPriceHelp =
    "Modify order price\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  FutOptModifyPrice (object): Object for price adjustment\n"
    "  unblock (bool, optional): Using unblock mode; default: False\n"
    "\n"
    "Returns:\n"
    "  An object contains modified order information\n"
    "\n"
    "For example:\n"
    "  sdk.futopt.modify_price(account, sdk.futopt.make_modify_price_obj(order_result, \"17550\"))";

// Same chaining as kModifyPriceHelp, with make_modify_lot_obj feeding modify_lot.
inline constexpr std::string_view kModifyLotHelp =
    "Modify order lot\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  FutOptModifyLot (object): Object for lot adjustment\n"
    "  unblock (bool, optional): Using unblock mode; default: False\n"
    "\n"
    "Returns:\n"
    "  An object contains modified order information\n"
    "\n"
    "For example:\n"
    "  sdk.futopt.modify_lot(account, sdk.futopt.make_modify_lot_obj(order_result, 1))";

// The batch help texts mention no unblock argument, and the batch functions take none.
inline constexpr std::string_view kBatchPlaceOrderHelp =
    "Send in a new batch order\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  order_object (list of OrderObject): The order list content\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more order result objects\n"
    "\n"
    "For example:\n"
    "  sdk.futopt.batch_place_order(account, [order1, order2])";

// Expects a list of FutOptModifyLot, the objects make_modify_lot_obj returns.
inline constexpr std::string_view kBatchModifyLotHelp =
    "Batch modify order lot\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  FutOptModifyLot (list of object): Object list for lot adjustment\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more modified order information\n"
    "\n"
    "For example:\n"
    "  sdk.futopt.batch_modify_lot(account, [change1, change2])";

// Expects a list of FutOptModifyPrice, the objects make_modify_price_obj returns.
inline constexpr std::string_view kBatchModifyPriceHelp =
    "Batch Modify order price\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  FutOptModifyPrice (list of object): Object list for price adjustment\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more modified order information\n"
    "\n"
    "For example:\n"
    "  sdk.futopt.batch_modify_price(account, [change1, change2])";

// Takes full order results, the list counterpart of kCancelOrderHelp.
inline constexpr std::string_view kBatchCancelOrderHelp =
    "Batch cancel active order\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  target_order (list of FutOptOrderResult): Order list to be cancel\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more modified order information\n"
    "\n"
    "For example:\n"
    "  sdk.futopt.batch_cancel_order(account, [order_result1, order_result2])";

// The example reads .data from the returned object, and the elements of that list are what
// batch_order_detail accepts as its batch.
inline constexpr std::string_view kBatchOrderListsHelp =
    "Get batch order record list\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more BatchResult objects\n"
    "\n"
    "For example:\n"
    "  batches = sdk.futopt.batch_order_lists(account).data";

// The example feeds the first element from batch_order_lists back in as the batch.
inline constexpr std::string_view kBatchOrderDetailHelp =
    "Check execution status of batch list\n"
    "\n"
    "Args:\n"
    "  account (Account): Ordering account\n"
    "  Batch order list (BatchResult): Query batch result\n"
    "\n"
    "Returns:\n"
    "  A list contains one or more BatchResult objects\n"
    "\n"
    "For example:\n"
    "  sdk.futopt.batch_order_detail(account, batches[0])";

}  // namespace futopt
}  // namespace vemar_lyx

namespace vemar_lyx::binding {

// There is no constructor entry, unlike CoreSDK's class, so Futopt objects reach Python only
// through CoreSDK.futopt. The table gathers functions from futopt, futopt_queries and
// futopt_conditions under one class.
template <>
struct PyClass<Futopt> : MainClass {
    // The class name Python shows for the objects CoreSDK.futopt returns.
    static constexpr const char* name = "Futopt";
    // Left empty; the description users see is the docstring on CoreSDK's futopt attribute.
    static constexpr const char* doc = "";
    // In class order; the conditional orders stand where the comment says.
    static constexpr MethodDef methods[] = {
        method<&futopt::place_order, "place_order($self, account, py_order, unblock=None)">(futopt::kPlaceOrderHelp),
        method<&futopt::cancel_order, "cancel_order($self, account, order_res, unblock=None)">(
            futopt::kCancelOrderHelp),
        method<&futopt::make_modify_price_obj, "make_modify_price_obj($self, order, price=None, price_type=None)">(
            futopt::kMakeModifyPriceHelp),
        method<&futopt::make_modify_lot_obj, "make_modify_lot_obj($self, order, lot)">(futopt::kMakeModifyLotHelp),
        method<&futopt::modify_price, "modify_price($self, account, order_res, unblock=None)">(
            futopt::kModifyPriceHelp),
        method<&futopt::modify_lot, "modify_lot($self, account, order_res, unblock=None)">(futopt::kModifyLotHelp),
        method<&futopt_queries::get_order_results, "get_order_results($self, account, market_type=None)">(
            futopt_queries::kGetOrderResultsHelp),
        method<&futopt_queries::get_order_results_detail,
               "get_order_results_detail($self, account, market_type=None)">(
            futopt_queries::kGetOrderResultsDetailHelp),
        method<&futopt_queries::order_history,
               "order_history($self, account, start_date, end_date, market_type=None)">(
            futopt_queries::kOrderHistoryHelp),
        method<&futopt_queries::filled_history,
               "filled_history($self, account, market_type, start_date, end_date=None)">(
            futopt_queries::kFilledHistoryHelp),
        method<&futopt::batch_place_order, "batch_place_order($self, account, orders)">(
            futopt::kBatchPlaceOrderHelp),
        method<&futopt::batch_modify_lot, "batch_modify_lot($self, account, orders)">(futopt::kBatchModifyLotHelp),
        method<&futopt::batch_modify_price, "batch_modify_price($self, account, orders)">(
            futopt::kBatchModifyPriceHelp),
        method<&futopt::batch_cancel_order, "batch_cancel_order($self, account, orders)">(
            futopt::kBatchCancelOrderHelp),
        method<&futopt::batch_order_lists, "batch_order_lists($self, account)">(futopt::kBatchOrderListsHelp),
        method<&futopt::batch_order_detail, "batch_order_detail($self, account, batch)">(
            futopt::kBatchOrderDetailHelp),
        method<&futopt_queries::query_estimate_margin, "query_estimate_margin($self, account, order)">(
            futopt_queries::kQueryEstimateMarginHelp),
        method<&futopt_queries::convert_symbol,
               "convert_symbol($self, stock_symbol, expiry_date, strike_price=None, call_put=None)">(
            futopt_queries::kConvertSymbolHelp),
        method<&futopt_conditions::single_condition, futopt_conditions::kSingleCondition>(),
        method<&futopt_conditions::multi_condition, futopt_conditions::kMultiCondition>(),
        method<&futopt_conditions::time_slice_order, futopt_conditions::kTimeSliceOrder>(),
        method<&futopt_conditions::get_time_slice_order, futopt_conditions::kGetTimeSliceOrder>(),
        method<&futopt_conditions::get_condition_history, futopt_conditions::kGetConditionHistory>(),
        method<&futopt_conditions::get_condition_order, futopt_conditions::kGetConditionOrder>(),
        method<&futopt_conditions::cancel_condition_orders, futopt_conditions::kCancelConditionOrders>(),
        method<&futopt_conditions::trail_profit, futopt_conditions::kTrailProfit>(),
        method<&futopt_conditions::get_trail_order, futopt_conditions::kGetTrailOrder>(),
        method<&futopt_conditions::get_trail_history, futopt_conditions::kGetTrailHistory>(),
        method<&futopt_conditions::get_condition_order_by_id, futopt_conditions::kGetConditionOrderById>(),
    };
};

}  // namespace vemar_lyx::binding
