#pragma once

// The builders that turn checked input records into the smart-order service's request records:
// condition texts, order items, and the contract orders of every kind of conditional order. They
// run after the checks (checks.hpp) and after the placement has normalized its dates; they keep
// no state and send nothing. Where stocks and futures and options differ, overloads on the order
// record choose the form.
//
// A record builder that splices a text from Python into a condition text refuses it with
// `ParamError` ("Parameter <name> error, please check document") when it holds a separator of that
// text (`check_spliced`), and refuses a condition value, leg target or time of day that is written
// as a number that is not finite; each builder below names the texts it refuses so. A text that is
// no number at all is written as given.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/contract/child_order.hpp"
#include "vemar/models/contract/condition.hpp"
#include "vemar/models/contract/condition_order.hpp"
#include "vemar/models/contract/contract_order.hpp"
#include "vemar/models/contract/day_trade.hpp"
#include "vemar/models/contract/split_description.hpp"
#include "vemar/models/trail/trail_order.hpp"

namespace sdk_core::vemar::models::contract {

// Who places an order: the personal ID and login address of the session, and the account.
struct Subscriber {
    std::string personal_id;
    std::string ip_address;  // the text after the last "//" of the login's `lmor`, or empty
    auth::Account account;

    static Subscriber of(const auth::PersonalInfo& info, const auth::Account& account);
};

// A take-profit/stop-loss child as the child builder takes it: its end date normalized.
template <class Leg>
struct Child {
    std::optional<Leg> tp;
    std::optional<Leg> sl;
    std::optional<std::string> end_date;
    constants::StopSign stop_sign = constants::StopSign::Full;
    std::optional<bool> intraday;
};

// Normalizes the child's end date ("%Y/%m/%d" or "%Y%m%d", written "%Y/%m/%d"): DateFormatError.
Result<Child<TPSLOrder>> to_child(const TPSLWrapper& wrapper);
Result<Child<FutOptTPSLOrder>> to_child(const FutOptTPSLWrapper& wrapper);

// Five fields joined by commas: the kind letter, the symbol (or "TIME"), the trigger code, the
// trigger value (price triggers in hundredths, ties to even) and the operator code.
std::string condition_text(const Condition& condition, const ConditionOrder& order);
std::string condition_text(const Condition& condition, const FutOptConditionOrder& order);

// The "orderKindNo" of a condition order with these conditions: the single-condition code for
// exactly one, the multi-condition code otherwise.
std::string order_kind_no(const std::vector<Condition>& conditions, const ConditionOrder& order);
std::string order_kind_no(const std::vector<Condition>& conditions, const FutOptConditionOrder& order);

// A single- or multi-condition order: MultiConditionSymbolError when the conditions name
// different symbols; a night-market futures and options order may not watch the time. Refuses each
// condition's `symbol` (unless it watches the time) and `trigger_value` as spliced texts, and a
// `trigger_value` written as a number that is not finite.
Result<ContractOrder> new_condition(const std::string& start, const std::string& end, constants::StopSign stop_sign,
                                    const std::vector<Condition>& conditions, const ConditionOrder& order,
                                    const Subscriber& who);
Result<ContractOrder> new_condition(const std::string& start, const std::string& end, constants::StopSign stop_sign,
                                    const std::vector<Condition>& conditions, const FutOptConditionOrder& order,
                                    const Subscriber& who);

// The take-profit/stop-loss child of an order, under the parent's `order_kind_no`: both leg items
// (each its `Limit` price as `check_limit_price`, then its time in force, then the rest), then both
// leg texts, which refuse the order's `symbol` and the leg's `target_price` as spliced texts and a
// `target_price` written as a number that is not finite.
Result<ContractOrder> new_tpsl(const std::string& start, const std::string& end, const ConditionOrder& order,
                               const Subscriber& who, const Child<TPSLOrder>& child, std::string_view order_kind_no);
Result<ContractOrder> new_tpsl(const std::string& start, const std::string& end, const FutOptConditionOrder& order,
                               const Subscriber& who, const Child<FutOptTPSLOrder>& child,
                               std::string_view order_kind_no);

// A stop order: the parent of the entry conditions ("1310"), and the stop record of the stop
// conditions, whose item notifies "C", at level "2", with the second stop conditions when given.
// Every condition's texts are refused as `new_condition` refuses them.
Result<ContractOrder> new_stop(const std::string& start, const std::string& end, constants::StopSign stop_sign,
                               const std::vector<Condition>& conditions, const ConditionOrder& order,
                               const Subscriber& who);
Result<ContractOrder> new_stop_exit(const std::string& start, const std::string& end, constants::StopSign stop_sign,
                                    const std::vector<Condition>& stop_conditions,
                                    const std::optional<std::vector<Condition>>& second_stop_conditions,
                                    const ConditionOrder& order, const Subscriber& who);

// The "Description" of a time-slice order: quantities in the order's units.
SplitDescription split_to_wire(const SplitDescription& description, const ConditionOrder& order);
SplitDescription split_to_wire(const SplitDescription& description, const FutOptConditionOrder& order);

// A time-slice order: refuses the description's `start_time`, when it is written (methods Type1 to
// Type3), as a spliced text and as a number that is not finite.
Result<ContractOrder> new_time_slice(const std::string& start, const std::string& end, constants::StopSign stop_sign,
                                     const SplitDescription& description, const ConditionOrder& order,
                                     const Subscriber& who);
Result<ContractOrder> new_time_slice(const std::string& start, const std::string& end, constants::StopSign stop_sign,
                                     const SplitDescription& description, const FutOptConditionOrder& order,
                                     const Subscriber& who);

// The trailing text: symbol, price in hundredths, percentage or tick number, direction. Its price
// is judged by the trailing check (checks.hpp), before the dates.
std::string trail_text(const trail::TrailOrder& order);
std::string trail_text(const trail::FutOptTrailOrder& order);

// A trailing order: refuses its `symbol` when it holds a separator of the trailing text.
Result<ContractOrder> new_trail(const std::string& start, const std::string& end, constants::StopSign stop_sign,
                                const trail::TrailOrder& order, const Subscriber& who);
Result<ContractOrder> new_trail(const std::string& start, const std::string& end, constants::StopSign stop_sign,
                                const trail::FutOptTrailOrder& order, const Subscriber& who);

// The three records of a day-trade order, all dated `today`: the parent with its conditions (their
// texts refused as `new_condition` refuses them), the closing order at the day-trade end time
// (refusing `day_trade_end_time` as a spliced text and as a number that is not finite), and the
// closing order of the fixing session. The closing item's `Limit` price is examined by the
// placement (`check_limit_price`) before the closing record is built.
Result<ContractOrder> new_day_trade_parent(const std::string& today, const std::string& end_time,
                                           constants::StopSign stop_sign, const std::vector<Condition>& conditions,
                                           const ConditionOrder& order, const Subscriber& who, bool auto_cancel);
Result<ContractOrder> new_day_trade_exit(const std::string& today, const ConditionOrder& order, const Subscriber& who,
                                         const ConditionDayTrade& day_trade);
Result<ContractOrder> new_day_trade_fix_session(const std::string& today, const ConditionOrder& order,
                                                const Subscriber& who, const ConditionDayTrade& day_trade);

}  // namespace sdk_core::vemar::models::contract
