/*
 * Declares the conditional-order operations as free functions over an Sdk and an Account, each
 * returning a Result: placements give a ConditionOrderResult, the cancellation gives a string, and
 * the queries give a list of ConditionDetail. Stock and futures-and-options placements are
 * overloads told apart by the order type (ConditionOrder or FutOptConditionOrder) and the matching
 * child wrapper. Market is the optional market type that domain_of and require_account_for in
 * smart_order take, where no value means the stock side and any value means the
 * futures-and-options side.
 */
#pragma once

// Conditional orders at the smart-order service: condition, multi-condition, time-slice, stop and
// day-trade placements, their cancellation and the condition-order queries. Each operation checks
// the account, the login and its inputs in a fixed order, builds every record before anything is
// sent, makes one call under the connector lock and writes one timing line under "client".

#include <optional>
#include <string>
#include <vector>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/contract/child_order.hpp"
#include "vemar/models/contract/condition.hpp"
#include "vemar/models/contract/condition_order.hpp"
#include "vemar/models/contract/day_trade.hpp"
#include "vemar/models/contract/response.hpp"
#include "vemar/models/contract/result.hpp"
#include "vemar/models/contract/split_description.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::contract {

namespace mc = models::contract;
using models::auth::Account;
using Market = std::optional<constants::FutOptConditionMarketType>;

// One condition, or several on one symbol; with a child the take-profit/stop-loss legs go along.
Result<mc::ConditionOrderResult> place_contract_order(const Sdk& sdk, const Account& account,
                                                      const std::string& start_date, const std::string& end_date,
                                                      constants::StopSign stop_sign, const mc::ConditionOrder& order,
                                                      const std::vector<mc::Condition>& conditions,
                                                      const std::optional<mc::TPSLWrapper>& child_info);
// Futures-and-options form, chosen whenever the order is a FutOptConditionOrder; its
// take-profit/stop-loss child must then be a FutOptTPSLWrapper, so a stock TPSLWrapper does not
// fit this overload.
Result<mc::ConditionOrderResult> place_contract_order(const Sdk& sdk, const Account& account,
                                                      const std::string& start_date, const std::string& end_date,
                                                      constants::StopSign stop_sign,
                                                      const mc::FutOptConditionOrder& order,
                                                      const std::vector<mc::Condition>& conditions,
                                                      const std::optional<mc::FutOptTPSLWrapper>& child_info);

// Splits one order by a SplitDescription instead of trigger conditions; unlike the condition
// placements it takes no take-profit/stop-loss child, though it still carries a start and end
// date.
Result<mc::ConditionOrderResult> place_time_slice_order(const Sdk& sdk, const Account& account,
                                                        const std::string& start_date, const std::string& end_date,
                                                        constants::StopSign stop_sign, const mc::ConditionOrder& order,
                                                        const mc::SplitDescription& split_description);
// Futures-and-options form of the time-slice placement, chosen by the FutOptConditionOrder type;
// the SplitDescription type is the same one the stock form takes.
Result<mc::ConditionOrderResult> place_time_slice_order(const Sdk& sdk, const Account& account,
                                                        const std::string& start_date, const std::string& end_date,
                                                        constants::StopSign stop_sign,
                                                        const mc::FutOptConditionOrder& order,
                                                        const mc::SplitDescription& split_description);

// Stock only, since no futures-and-options overload is declared. The first stop list is always
// required; the second may be std::nullopt, which is a different value from an empty vector.
Result<mc::ConditionOrderResult> condition_stop_order(
    const Sdk& sdk, const Account& account, const std::string& start_date, const std::string& end_date,
    constants::StopSign stop_sign, const mc::ConditionOrder& order, const std::vector<mc::Condition>& conditions,
    const std::vector<mc::Condition>& stop_conditions,
    const std::optional<std::vector<mc::Condition>>& second_stop_conditions,
    const std::optional<mc::TPSLWrapper>& child_info);

// Dated today at UTC+8; the fixing-session closing order only when `fix_session` is true.
Result<mc::ConditionOrderResult> condition_daytrade(const Sdk& sdk, const Account& account,
                                                    constants::StopSign stop_sign, const std::string& end_time,
                                                    const std::vector<mc::Condition>& conditions,
                                                    const mc::ConditionOrder& order,
                                                    const mc::ConditionDayTrade& day_trade,
                                                    const std::optional<mc::TPSLWrapper>& child_info,
                                                    std::optional<bool> fix_session);

// The service's advisory text on success.
Result<std::string> cancel_condition_order(const Sdk& sdk, const Account& account, const std::string& guid,
                                           Market market);

// Takes no dates, unlike the history query below; both the market and the ConditionStatus may be
// std::nullopt.
Result<std::vector<mc::ConditionDetail>> query_condition_order(const Sdk& sdk, const Account& account, Market market,
                                                               std::optional<constants::ConditionStatus> status);
// History over a start and end date, filtered by its own HistoryStatus type rather than the
// ConditionStatus of the open-order query.
Result<std::vector<mc::ConditionDetail>> query_condition_history_all(const Sdk& sdk, const Account& account,
                                                                     const std::string& start_date,
                                                                     const std::string& end_date, Market market,
                                                                     std::optional<constants::HistoryStatus> status);
// The three queries by identifier check neither account nor login and keep only the records of
// the given account.
Result<std::vector<mc::ConditionDetail>> query_condition_by_guid(const Sdk& sdk, const Account& account,
                                                                 const std::string& guid, Market market);
// The only query with no Market parameter, so a day-trade order is named by its identifier alone.
Result<std::vector<mc::ConditionDetail>> query_condition_daytrade_by_guid(const Sdk& sdk, const Account& account,
                                                                          const std::string& guid);
// Names a time-slice placement by its batch number rather than by a condition identifier.
Result<std::vector<mc::ConditionDetail>> query_time_slice_order(const Sdk& sdk, const Account& account,
                                                                const std::string& batch_no, Market market);

}  // namespace sdk_core::vemar::vemar_sdk::contract
