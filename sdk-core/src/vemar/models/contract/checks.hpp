#pragma once

// The checks a conditional order passes before anything of it is built: each looks at one input
// record, stops at its first violation and reports it with the fixed text of its error kind.
//
// Beyond the field rules, a `Limit` price must come out as a whole number of hundredths that
// fits the wire's signed 32-bit field: a price that does not is refused here rather than sent as
// 0 or truncated. A day-trade order's closing price and its child's legs get this price rule and
// no other, and a futures and options order without a lot is refused since its order item has no
// quantity.
//
// The builders splice texts from Python into the service's comma-joined condition texts; a
// separator inside one would shift every field after it, and the signed request would say
// something else than the caller meant. `check_spliced` refuses such a text, for every builder
// that splices one. The value of a condition text, and the price of a trailing text, is read by
// the service as a number: one that a lenient reader takes as not finite (an infinite trigger
// holds at once) is refused as well, judged as it is written, after its scaling to hundredths.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/contract/child_order.hpp"
#include "vemar/models/contract/condition.hpp"
#include "vemar/models/contract/condition_order.hpp"
#include "vemar/models/contract/day_trade.hpp"
#include "vemar/models/contract/split_description.hpp"
#include "vemar/models/trail/trail_order.hpp"

namespace sdk_core::vemar::models::contract {

// Every character a digit or ".", at least one digit, at most one point and, with `two_decimals`,
// at most two characters after it: "12.", ".5" and "007" pass; "-1", " 1", "1e3" and "1,5" do not.
bool valid_price_text(std::string_view text, bool two_decimals);

// A `Limit` price in hundredths, its fraction dropped: "12.345" gives 1234. A text that is not a
// decimal number, or whose hundredths do not fit a signed 32-bit integer, is `PriceFormatError`.
std::expected<std::int32_t, ContractOrderError> limit_price_hundredths(std::string_view text);

// The account of a stock, respectively a futures and options, operation: `AccountTypeError`.
Result<void> require_stock_account(const auth::Account& account);
Result<void> require_futopt_account(const auth::Account& account);

Result<void> check(const ConditionOrder& order);
Result<void> check(const FutOptConditionOrder& order);
Result<void> check(const TPSLWrapper& child);
Result<void> check(const FutOptTPSLWrapper& child);
Result<void> check(const SplitDescription& description);
Result<void> check(const trail::TrailOrder& order);
Result<void> check(const trail::FutOptTrailOrder& order);
// A `Limit` price as it is sent, of a day-trade closing order or of a take-profit/stop-loss leg:
// present, in the text form of its market (stock prices with at most two decimals) and fitting the
// wire; other prices are not sent and not examined.
Result<void> check_limit_price(const ConditionDayTrade& day_trade);
Result<void> check_limit_price(const TPSLOrder& leg);
Result<void> check_limit_price(const FutOptTPSLOrder& leg);

// A decimal text as condition and trailing texts write it: times 100, ties to the even neighbour,
// in plain decimal ("1.245" gives "124"); nothing for a text that is not a decimal number.
std::optional<std::string> condition_hundredths(std::string_view text);

// The separators of the texts the builders splice: the fields of a condition text are joined by
// ",", several conditions by ";"; a trailing text also joins its price and step by "?", and sits
// in the same condition field, where ";" would start another condition.
inline constexpr std::string_view kConditionSeparators = ",;";
inline constexpr std::string_view kTrailSeparators = ",;?";

// A text spliced into a joined field holds none of its separators, else `ParamError` naming the
// parameter it came from ("Parameter symbol error, please check document").
Result<void> check_spliced(std::string_view text, std::string_view separators, std::string_view parameter);

// A night-market order may not watch the time of day.
Result<void> check_night_time_condition(const FutOptConditionOrder& order, const std::vector<Condition>& conditions);

}  // namespace sdk_core::vemar::models::contract
