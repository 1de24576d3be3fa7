/*
 * Places trailing-profit orders at the smart-order service and queries the current and past ones.
 * Stock and futures-option placements share one template and differ only in the domain they send.
 * The two queries build a request object of text values and send it through smart_order_call,
 * whose reply detail_result turns into a list.
 */
#include "vemar/vemar_sdk/trail_profit/trail_profit.hpp"

#include <type_traits>
#include <utility>

#include "vemar/models/contract/builders.hpp"
#include "vemar/models/contract/checks.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/record/write.hpp"
#include "vemar/vemar_sdk/contract/smart_order.hpp"

namespace sdk_core::vemar::vemar_sdk::trail_profit {
namespace {

namespace mc = models::contract;
namespace utils = models::utils;
using contract::SmartCall;

// The checks run in a fixed order: login, the order's own fields, the date window, then the
// subscriber for the account. The first failure is returned and nothing is sent. The account is
// used only to find the subscriber.
template <class Trail>
Result<ConditionOrderResult> place(const Sdk& sdk, const Account& account, const std::string& start_date,
                                   const std::string& end_date, constants::StopSign stop_sign, const Trail& order) {
    // Chosen at compile time from the order type: TrailOrder sends domain "1", FutOptTrailOrder
    // sends "2".
    constexpr bool stock = std::is_same_v<Trail, models::trail::TrailOrder>;
    if (auto ok = contract::require_login(sdk); !ok) return fail(std::move(ok.error()));
    if (auto ok = mc::check(order); !ok) return fail(std::move(ok.error()));
    // Both dates must fall within the condition window; the normalized start and end go into the
    // record.
    auto dates =
        contract::placement_dates(start_date, end_date, contract::kConditionWindowDays, contract::kConditionWindowName);
    if (!dates) return fail(std::move(dates.error()));
    auto who = contract::subscriber(sdk, account);
    if (!who) return fail(std::move(who.error()));
    auto record = mc::new_trail(dates->start, dates->end, stop_sign, order, *who);
    if (!record) return fail(std::move(record.error()));
    // Placement goes out without a market, unlike the queries, which pass theirs.
    const SmartCall call{false, "Subscribe", "[trail_profit_order]: ", stock ? "1" : "2", std::nullopt};
    return contract::placement_result(contract::smart_order_call(sdk, call, record::to_json(*record)));
}

}  // namespace

Result<ConditionOrderResult> trail_profit_order(const Sdk& sdk, const Account& account, const std::string& start_date,
                                                const std::string& end_date, constants::StopSign stop_sign,
                                                const models::trail::TrailOrder& trail_order) {
    return place(sdk, account, start_date, end_date, stop_sign, trail_order);
}

Result<ConditionOrderResult> trail_profit_order(const Sdk& sdk, const Account& account, const std::string& start_date,
                                                const std::string& end_date, constants::StopSign stop_sign,
                                                const models::trail::FutOptTrailOrder& trail_order) {
    return place(sdk, account, start_date, end_date, stop_sign, trail_order);
}

Result<std::vector<ConditionDetail>> query_trail_order(const Sdk& sdk, const Account& account, Market market) {
    if (auto ok = contract::require_account_and_login(sdk, account, market); !ok) return fail(std::move(ok.error()));
    // The order kind follows the account's type text: exactly "stock" picks one code, and any
    // other type, an empty one included, picks the other.
    const nlohmann::json request =
        contract::text_object({{"acno", account.account},
                               {"marketType", std::string(constants::query_market_type(market))},
                               {"orderKindNo", account.account_type == "stock" ? "1308" : "2305"},
                               {"telno", "0"},
                               {"unit", account.branch_no}});
    const SmartCall call{true, "QMT01", "[query_trail_order]: ", contract::domain_of(market), market};
    return contract::detail_result(contract::smart_order_call(sdk, call, request));
}

Result<std::vector<ConditionDetail>> query_trail_order_history(const Sdk& sdk, const Account& account,
                                                               const std::string& start_date,
                                                               const std::string& end_date, Market market) {
    if (auto ok = contract::require_account_and_login(sdk, account, market); !ok) return fail(std::move(ok.error()));
    // Each date is normalized on its own; unlike placement, no window and no order between the two
    // dates is checked here.
    auto start = utils::normalize_date(start_date);
    if (!start) return fail(std::move(start.error()));
    auto end = utils::normalize_date(end_date);
    if (!end) return fail(std::move(end.error()));
    // Every value is a string here, telno included.
    const nlohmann::json request =
        contract::text_object({{"acno", account.account},
                               {"endDate", std::move(*end)},
                               {"marketType", std::string(constants::query_market_type(market))},
                               {"stDate", std::move(*start)},
                               {"telno", "0"},
                               {"unit", account.branch_no}});
    // The same service call as the current-orders query, apart from its name and log text.
    const SmartCall call{true, "QMH01", "[query_trail_order_history]: ", contract::domain_of(market), market};
    return contract::detail_result(contract::smart_order_call(sdk, call, request));
}

}  // namespace sdk_core::vemar::vemar_sdk::trail_profit
