/*
 * Places, cancels and queries condition orders for stock accounts and for futures and options
 * accounts. Each placement checks the account and login, then the order and its other inputs, then
 * the date window, and then fetches the subscriber. It builds the parent record and any child,
 * exit or fixing record through the mc builders and joins them into one JSON request under keys
 * such as "sO_P" and "sO_C". Every request goes through smart_order_call with a SmartCall that
 * names the web API, the log prefix, the domain and the market; placement_result, cancel_result or
 * detail_result then turns the reply into the result. The templates place_condition and
 * place_time_slice serve both order types, with market_of giving no market for a stock order.
 */
#include "vemar/vemar_sdk/contract/contract.hpp"

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <utility>

#include "vemar/models/contract/builders.hpp"
#include "vemar/models/contract/checks.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/record/write.hpp"
#include "vemar/vemar_sdk/contract/smart_order.hpp"

namespace sdk_core::vemar::vemar_sdk::contract {
namespace {

namespace utils = models::utils;
using constants::StopSign;

// True only for mc::ConditionOrder; any other order type passed to the templates takes the futures
// and options path.
template <class Order>
constexpr bool is_stock = std::is_same_v<Order, mc::ConditionOrder>;

template <class Order>
Market market_of(const Order& order) {
    // With if constexpr, market_type is read only from orders that are not the stock type.
    if constexpr (is_stock<Order>) {
        return std::nullopt;
    } else {
        return order.market_type;
    }
}

template <class Order, class Wrapper>
Result<mc::ConditionOrderResult> place_condition(const Sdk& sdk, const Account& account, const std::string& start_date,
                                                 const std::string& end_date, StopSign stop_sign, const Order& order,
                                                 const std::vector<mc::Condition>& conditions,
                                                 const std::optional<Wrapper>& child_info) {
    // Account and login are checked before any input, so a wrong account is reported even when the
    // order is also faulty.
    if (auto ok = require_account_and_login(sdk, account, market_of(order)); !ok) return fail(std::move(ok.error()));
    if (auto ok = mc::check(order); !ok) return fail(std::move(ok.error()));
    if (child_info) {
        // The child is checked before the dates, so a fault in the child is reported ahead of a
        // date fault.
        if (auto ok = mc::check(*child_info); !ok) return fail(std::move(ok.error()));
    }
    auto dates = placement_dates(start_date, end_date, kConditionWindowDays, kConditionWindowName);
    if (!dates) return fail(std::move(dates.error()));
    // The subscriber is fetched only after every input has passed its check.
    auto who = subscriber(sdk, account);
    if (!who) return fail(std::move(who.error()));
    auto parent = mc::new_condition(dates->start, dates->end, stop_sign, conditions, order, *who);
    if (!parent) return fail(std::move(parent.error()));
    // Computed once from the conditions and the order, and reused as the child record's kind
    // number.
    const std::string order_kind_no = mc::order_kind_no(conditions, order);
    nlohmann::json request = record::to_json(*parent);
    std::string_view webapi = "Subscribe";
    if (child_info) {
        auto child = mc::to_child(*child_info);
        if (!child) return fail(std::move(child.error()));
        auto record = mc::new_tpsl(dates->start, dates->end, order, *who, *child, order_kind_no);
        if (!record) return fail(std::move(record.error()));
        // With a child, the request becomes {"sO_C": child, "sO_P": parent} and goes to
        // "Subscribe2"; without one, the parent record alone is the request, sent to "Subscribe".
        request = nlohmann::json{{"sO_C", record::to_json(*record)}, {"sO_P", std::move(request)}};
        webapi = "Subscribe2";
    }
    // The domain and the market both come from the order's market, which is none for a stock
    // order.
    const SmartCall call{false, webapi, "[place_contract_order]: ", domain_of(market_of(order)), market_of(order)};
    return placement_result(smart_order_call(sdk, call, request));
}

template <class Order>
Result<mc::ConditionOrderResult> place_time_slice(const Sdk& sdk, const Account& account,
                                                  const std::string& start_date, const std::string& end_date,
                                                  StopSign stop_sign, const Order& order,
                                                  const mc::SplitDescription& split_description) {
    if (auto ok = require_account_and_login(sdk, account, market_of(order)); !ok) return fail(std::move(ok.error()));
    if (auto ok = mc::check(order); !ok) return fail(std::move(ok.error()));
    if (auto ok = mc::check(split_description); !ok) return fail(std::move(ok.error()));
    // The description is checked in the caller's form and then converted; the converted form is
    // built into the parent and also sent as "Description".
    const mc::SplitDescription wire = mc::split_to_wire(split_description, order);
    // Time-slice orders use their own window of 180 days and their own name in date errors,
    // instead of kConditionWindowDays.
    auto dates = placement_dates(start_date, end_date, 180, "Time Slice Order condition orders");
    if (!dates) return fail(std::move(dates.error()));
    auto who = subscriber(sdk, account);
    if (!who) return fail(std::move(who.error()));
    auto parent = mc::new_time_slice(dates->start, dates->end, stop_sign, wire, order, *who);
    if (!parent) return fail(std::move(parent.error()));
    // Sent as {"pso": {"Description": description, "po": parent}} to "SplitSmartOrder".
    const nlohmann::json request{
        {"pso", nlohmann::json{{"Description", record::to_json(wire)}, {"po", record::to_json(*parent)}}}};
    const SmartCall call{false, "SplitSmartOrder", "[condition_single]: ", domain_of(market_of(order)),
                         market_of(order)};
    return placement_result(smart_order_call(sdk, call, request));
}

// Keeps, in order, the records of `account` only.
std::vector<mc::ConditionDetail> of_account(std::vector<mc::ConditionDetail> details, const std::string& account) {
    // Keeps a record only when its account text equals the account number exactly; an empty list
    // stays empty.
    std::erase_if(details, [&](const mc::ConditionDetail& detail) { return detail.account != account; });
    return details;
}

Result<std::vector<mc::ConditionDetail>> filtered(Result<std::vector<mc::ConditionDetail>> details,
                                                  const Account& account) {
    // A failed query passes through unchanged; only a successful list is filtered.
    if (!details) return details;
    return of_account(std::move(*details), account.account);
}

}  // namespace

Result<mc::ConditionOrderResult> place_contract_order(const Sdk& sdk, const Account& account,
                                                      const std::string& start_date, const std::string& end_date,
                                                      StopSign stop_sign, const mc::ConditionOrder& order,
                                                      const std::vector<mc::Condition>& conditions,
                                                      const std::optional<mc::TPSLWrapper>& child_info) {
    // Selects the template for stock orders; the overload below does the same for futures and
    // options orders with their own child type.
    return place_condition(sdk, account, start_date, end_date, stop_sign, order, conditions, child_info);
}

Result<mc::ConditionOrderResult> place_contract_order(const Sdk& sdk, const Account& account,
                                                      const std::string& start_date, const std::string& end_date,
                                                      StopSign stop_sign, const mc::FutOptConditionOrder& order,
                                                      const std::vector<mc::Condition>& conditions,
                                                      const std::optional<mc::FutOptTPSLWrapper>& child_info) {
    return place_condition(sdk, account, start_date, end_date, stop_sign, order, conditions, child_info);
}

Result<mc::ConditionOrderResult> place_time_slice_order(const Sdk& sdk, const Account& account,
                                                        const std::string& start_date, const std::string& end_date,
                                                        StopSign stop_sign, const mc::ConditionOrder& order,
                                                        const mc::SplitDescription& split_description) {
    return place_time_slice(sdk, account, start_date, end_date, stop_sign, order, split_description);
}

Result<mc::ConditionOrderResult> place_time_slice_order(const Sdk& sdk, const Account& account,
                                                        const std::string& start_date, const std::string& end_date,
                                                        StopSign stop_sign, const mc::FutOptConditionOrder& order,
                                                        const mc::SplitDescription& split_description) {
    return place_time_slice(sdk, account, start_date, end_date, stop_sign, order, split_description);
}

Result<mc::ConditionOrderResult> condition_stop_order(
    const Sdk& sdk, const Account& account, const std::string& start_date, const std::string& end_date,
    StopSign stop_sign, const mc::ConditionOrder& order, const std::vector<mc::Condition>& conditions,
    const std::vector<mc::Condition>& stop_conditions,
    const std::optional<std::vector<mc::Condition>>& second_stop_conditions,
    const std::optional<mc::TPSLWrapper>& child_info) {
    // No market is given, so only the stock path of the account check applies.
    if (auto ok = require_account_and_login(sdk, account, std::nullopt); !ok) return fail(std::move(ok.error()));
    if (auto ok = mc::check(order); !ok) return fail(std::move(ok.error()));
    auto dates = placement_dates(start_date, end_date, kConditionWindowDays, kConditionWindowName);
    if (!dates) return fail(std::move(dates.error()));
    auto who = subscriber(sdk, account);
    if (!who) return fail(std::move(who.error()));
    auto parent = mc::new_stop(dates->start, dates->end, stop_sign, conditions, order, *who);
    if (!parent) return fail(std::move(parent.error()));
    nlohmann::json request = nlohmann::json::object();
    request["sO_P"] = record::to_json(*parent);
    if (child_info) {
        // Here the child is checked only after the dates, the subscriber and the parent have
        // passed, so their faults are reported first.
        if (auto ok = mc::check(*child_info); !ok) return fail(std::move(ok.error()));
        auto child = mc::to_child(*child_info);
        if (!child) return fail(std::move(child.error()));
        // The kind number comes from the entry conditions, not from the stop conditions.
        auto record = mc::new_tpsl(dates->start, dates->end, order, *who, *child, mc::order_kind_no(conditions, order));
        if (!record) return fail(std::move(record.error()));
        request["sO_C"] = record::to_json(*record);
    }
    // The exit record carries the stop conditions and, when given, the second stop conditions; it
    // is added as "sO_PEO" after any child.
    auto exit = mc::new_stop_exit(dates->start, dates->end, stop_sign, stop_conditions, second_stop_conditions, order,
                                  *who);
    if (!exit) return fail(std::move(exit.error()));
    request["sO_PEO"] = record::to_json(*exit);
    // Sent to "SubscribeAPI" with domain "1" and no market, whatever the order.
    const SmartCall call{false, "SubscribeAPI", "[condition_stop_order]: ", "1", std::nullopt};
    return placement_result(smart_order_call(sdk, call, request));
}

Result<mc::ConditionOrderResult> condition_daytrade(const Sdk& sdk, const Account& account, StopSign stop_sign,
                                                    const std::string& end_time,
                                                    const std::vector<mc::Condition>& conditions,
                                                    const mc::ConditionOrder& order,
                                                    const mc::ConditionDayTrade& day_trade,
                                                    const std::optional<mc::TPSLWrapper>& child_info,
                                                    std::optional<bool> fix_session) {
    if (auto ok = require_account_and_login(sdk, account, std::nullopt); !ok) return fail(std::move(ok.error()));
    if (auto ok = mc::check(order); !ok) return fail(std::move(ok.error()));
    // Beyond the order check, only the Limit prices of the closing orders are examined: the child's
    // legs at the price step of each leg's item, the closing price just before its record, so that
    // a fault of an earlier record or step is reported first. The builders refuse, besides, a
    // separator in a text they splice into a condition text (each condition's symbol and value, the
    // order's symbol and each leg's target in the child, the day-trade end time), and such a value,
    // target or end time that is written as a number that is not finite.
    const std::string today = utils::format_date(
        utils::date_at_offset(std::chrono::system_clock::now(), utils::utc_plus_8), utils::DatePattern::Slashed);
    auto who = subscriber(sdk, account);
    if (!who) return fail(std::move(who.error()));
    // The parent takes today's date (UTC+8, slashed form) together with the caller's end time; the
    // same value of today is the start and end of every record below, so all parts carry one day
    // even across midnight.
    auto parent = mc::new_day_trade_parent(today, end_time, stop_sign, conditions, order, *who, day_trade.auto_cancel);
    if (!parent) return fail(std::move(parent.error()));
    nlohmann::json request = nlohmann::json::object();
    request["sO_P"] = record::to_json(*parent);
    if (child_info) {
        auto child = mc::to_child(*child_info);
        if (!child) return fail(std::move(child.error()));
        // The child's kind number is the fixed "1309" here, unlike the number computed from the
        // conditions in the other placements.
        auto record = mc::new_tpsl(today, today, order, *who, *child, "1309");
        if (!record) return fail(std::move(record.error()));
        request["sO_C"] = record::to_json(*record);
    }
    if (auto ok = mc::check_limit_price(day_trade); !ok) return fail(std::move(ok.error()));
    auto exit = mc::new_day_trade_exit(today, order, *who, day_trade);
    if (!exit) return fail(std::move(exit.error()));
    request["sO_DT"] = record::to_json(*exit);
    // When fix_session is absent or false, no "sO_DTF" record is added.
    if (fix_session.value_or(false)) {
        auto fixing = mc::new_day_trade_fix_session(today, order, *who, day_trade);
        if (!fixing) return fail(std::move(fixing.error()));
        request["sO_DTF"] = record::to_json(*fixing);
    }
    // Sent to "SubscribeDT" with domain "1" and no market.
    const SmartCall call{false, "SubscribeDT", "[condition_daytrade]: ", "1", std::nullopt};
    return placement_result(smart_order_call(sdk, call, request));
}

Result<std::string> cancel_condition_order(const Sdk& sdk, const Account& account, const std::string& guid,
                                           Market market) {
    if (auto ok = require_account_and_login(sdk, account, market); !ok) return fail(std::move(ok.error()));
    auto who = subscriber(sdk, account);
    if (!who) return fail(std::move(who.error()));
    // All the request fields are texts; "cancelCH" is the fixed "32802" and "cancelUser" is the
    // subscriber's personal ID.
    const nlohmann::json request =
        text_object({{"cancelCH", "32802"}, {"cancelUser", who->personal_id}, {"guid", guid}});
    const SmartCall call{false, "CancelSubScribe", "[cancel_condition_order]: ", domain_of(market), market};
    return cancel_result(smart_order_call(sdk, call, request));
}

Result<std::vector<mc::ConditionDetail>> query_condition_order(const Sdk& sdk, const Account& account, Market market,
                                                               std::optional<constants::ConditionStatus> status) {
    if (auto ok = require_account_and_login(sdk, account, market); !ok) return fail(std::move(ok.error()));
    const nlohmann::json request = text_object({{"acno", account.account},
                                                {"marketType", std::string(constants::query_market_type(market))},
                                                {"orderBy", ""},
                                                {"orderKindNo", "0"},
                                                {"telno", "0"},
                                                {"unit", account.branch_no}});
    // The status picks the web API through request_code; without a status the query uses
    // ConditionStatus::Type1.
    const std::string_view webapi = request_code(status.value_or(constants::ConditionStatus::Type1));
    const SmartCall call{true, webapi, "[query_condition_order]: ", domain_of(market), market};
    return detail_result(smart_order_call(sdk, call, request));
}

Result<std::vector<mc::ConditionDetail>> query_condition_history_all(const Sdk& sdk, const Account& account,
                                                                     const std::string& start_date,
                                                                     const std::string& end_date, Market market,
                                                                     std::optional<constants::HistoryStatus> status) {
    if (auto ok = require_account_and_login(sdk, account, market); !ok) return fail(std::move(ok.error()));
    // The start date is normalized and checked first, so a bad start is reported before a bad end.
    auto start = utils::normalize_date(start_date);
    if (!start) return fail(std::move(start.error()));
    auto end = utils::normalize_date(end_date);
    if (!end) return fail(std::move(end.error()));
    const nlohmann::json request = text_object({{"acno", account.account},
                                                {"endDate", std::move(*end)},
                                                {"marketType", std::string(constants::query_market_type(market))},
                                                {"orderBy", ""},
                                                {"stDate", std::move(*start)},
                                                {"telno", "0"},
                                                {"unit", account.branch_no}});
    // The history status picks the web API the same way, with HistoryStatus::Type1 when none is
    // given.
    const std::string_view webapi = request_code(status.value_or(constants::HistoryStatus::Type1));
    const SmartCall call{true, webapi, "[query_condition_history_all]: ", domain_of(market), market};
    return detail_result(smart_order_call(sdk, call, request));
}

Result<std::vector<mc::ConditionDetail>> query_condition_by_guid(const Sdk& sdk, const Account& account,
                                                                 const std::string& guid, Market market) {
    // "dtfguid" and "dtguid" are sent as the text "null", not as JSON null.
    const nlohmann::json request = text_object({{"dtfguid", "null"}, {"dtguid", "null"}, {"guid", guid}});
    // The domain follows the account type ("2" for "futopt", "1" otherwise), while the market is
    // passed to the call as given.
    const std::string_view domain = account.account_type == "futopt" ? "2" : "1";
    const SmartCall call{true, "QByGuid", "[query by guid]: ", domain, market};
    // The server's records are cut down to those whose account matches, in their original order.
    return filtered(detail_result(smart_order_call(sdk, call, request)), account);
}

Result<std::vector<mc::ConditionDetail>> query_condition_daytrade_by_guid(const Sdk& sdk, const Account& account,
                                                                          const std::string& guid) {
    const nlohmann::json request = text_object({{"guid", guid}});
    // Day-trade lookups use domain "1" and no market, whatever the account.
    const SmartCall call{true, "QByGuidDT", "[query_condition_order]: ", "1", std::nullopt};
    return filtered(detail_result(smart_order_call(sdk, call, request)), account);
}

Result<std::vector<mc::ConditionDetail>> query_time_slice_order(const Sdk& sdk, const Account& account,
                                                                const std::string& batch_no, Market market) {
    const nlohmann::json request = text_object({{"batchNo", batch_no}});
    // The domain and the market come from the given market, not from the account type.
    const SmartCall call{true, "QByBatchNo", "[query_time_slice_order]: ", domain_of(market), market};
    return filtered(detail_result(smart_order_call(sdk, call, request)), account);
}

}  // namespace sdk_core::vemar::vemar_sdk::contract
