/*
 * Turns condition, take-profit/stop-loss, time-slice, trail and day-trade orders into
 * `ContractOrder` records. Each public `new_*` function checks its input, then builds an
 * `OrderContent` item (`si1`/`si2`) from the order and the Subscriber's account. It also builds
 * condition texts (`sc1`/`sc2`), which are comma-separated fields joined by ';', and wraps the
 * items and texts under `contract_header` with the dates, stop sign, order-kind number and order
 * level. Every step returns a `Result` or `std::expected`, and the first failure is passed up
 * unchanged, so the order of the steps decides which error the caller sees. Stock and
 * futures/options orders share templates and branch through `is_stock` or `if constexpr` where
 * their fields differ.
 */
#include "vemar/models/contract/builders.hpp"

#include <type_traits>
#include <utility>

#include "util/number_text.hpp"
#include "vemar/models/contract/checks.hpp"
#include "vemar/models/contract/contract_symbol.hpp"
#include "vemar/models/utils/dates.hpp"

namespace sdk_core::vemar::models::contract {
namespace {

using constants::BSAction;
using constants::ConditionMarketType;
using constants::FutOptConditionMarketType;
using constants::Operator;
using constants::StopSign;
using constants::TimeInForce;
using constants::TradingType;
using constants::TriggerContent;

// True only for `ConditionOrder`; every other order type given to the templates takes the
// futures/options branch.
template <class Order>
constexpr bool is_stock = std::is_same_v<Order, ConditionOrder>;

// `opposite` flips the side for exit items: Buy with `opposite` true gives "S", and Sell gives
// "B". Any other side value fails with `UnsupportedUndefinedError`.
std::expected<std::string, ContractOrderError> side_code(BSAction side, bool opposite) {
    if (side == BSAction::Buy) return std::string(opposite ? "S" : "B");
    if (side == BSAction::Sell) return std::string(opposite ? "B" : "S");
    return std::unexpected(ContractOrderError(ContractOrderError::UnsupportedUndefinedError{}));
}

// ROD is sent as a single space, not an empty string. `UnSupported` and `UnDefined` leave the
// switch and reach the error below.
std::expected<std::string, ContractOrderError> time_in_force_code(TimeInForce value) {
    switch (value) {
        case TimeInForce::ROD: return std::string(" ");
        case TimeInForce::FOK: return std::string("1");
        case TimeInForce::IOC: return std::string("2");
        case TimeInForce::UnSupported:
        case TimeInForce::UnDefined: break;
    }
    return std::unexpected(ContractOrderError(ContractOrderError::UnsupportedUndefinedError{}));
}

// A price in hundredths under its price kind: only `Limit` carries one; `absent` stands for a
// missing price.
template <class PriceType>
std::expected<std::int32_t, ContractOrderError> price_hundredths(PriceType price_type,
                                                                  const std::optional<std::string>& price,
                                                                  std::string_view absent) {
    // A non-Limit kind yields 0 without reading `price`, so a price given with another kind is
    // ignored. For Limit with no price, `absent` is parsed instead: order items pass "", while
    // legs and day-trade items pass "0".
    if (price_type != PriceType::Limit) return 0;
    return limit_price_hundredths(price ? std::string_view(*price) : absent);
}

bool is_price_trigger(TriggerContent trigger) {
    return trigger == TriggerContent::BidPrice || trigger == TriggerContent::AskPrice ||
           trigger == TriggerContent::MatchedPrice;
}

// The value field of a condition text: a decimal price trigger in hundredths, anything else as given.
std::string written_value(const Condition& condition) {
    // Scheduled conditions keep their value as given, even for a price trigger. If
    // `condition_hundredths` yields nothing, the raw value is written unchanged.
    if (condition.market_type != TradingType::Scheduled && is_price_trigger(condition.trigger)) {
        if (auto hundredths = condition_hundredths(condition.trigger_value)) return std::move(*hundredths);
    }
    return condition.trigger_value;
}

std::string text_of(const Condition& condition, std::string_view market_letter, std::string_view symbol) {
    // A scheduled condition always writes letter "N" and place "TIME", whatever its symbol. The
    // result has five fields: letter, place, trigger code, value and comparison code.
    std::string_view letter = "N";
    std::string place = "TIME";
    if (condition.market_type != TradingType::Scheduled) {
        letter = constants::condition_text_letter(condition.market_type, market_letter);
        place = std::string(symbol);
    }
    std::string text;
    text.append(letter).append(",").append(place).append(",");
    text.append(request_code(condition.trigger)).append(",").append(written_value(condition)).append(",");
    text.append(request_code(condition.comparison));
    return text;
}

// The condition text of a condition from Python, refused where it would say something else than
// the caller meant: the symbol (unless the time is watched) and the value may not hold a separator,
// and the value may not be a number that is not finite once written. `value_parameter` names the
// value as the caller gave it.
template <class Order>
Result<std::string> checked_text(const Condition& condition, const Order& order, std::string_view value_parameter) {
    // The checks run in this order: symbol, then value, then finiteness. The first failure is
    // returned, so a bad symbol hides a bad value.
    if (condition.market_type != TradingType::Scheduled) {
        if (auto ok = check_spliced(condition.symbol, kConditionSeparators, "symbol"); !ok) {
            return fail(std::move(ok.error()));
        }
    }
    if (auto ok = check_spliced(condition.trigger_value, kConditionSeparators, value_parameter); !ok) {
        return fail(std::move(ok.error()));
    }
    // The finiteness check looks at the written value, after any conversion to hundredths, which
    // is the same text that goes into the condition text.
    if (util::is_non_finite_number(written_value(condition))) {
        return fail(OrderParamError::ParamError{std::string(value_parameter)});
    }
    return condition_text(condition, order);
}

template <class Order>
Result<std::string> joined_texts(const std::vector<Condition>& conditions, const Order& order) {
    std::string text;
    // ';' goes only between texts. One condition gives one text with no separator, and an empty
    // list gives an empty string. The first bad condition stops the loop.
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        auto one = checked_text(conditions[i], order, "trigger_value");
        if (!one) return one;
        if (i > 0) text += ';';
        text += *one;
    }
    return text;
}

void set_account(OrderContent& item, const Subscriber& who) {
    item.id = who.personal_id;
    item.acno = who.account.account;
    item.unit = who.account.branch_no;
    item.ip_address = who.ip_address;
}

// The fields every order item starts with.
OrderContent base_item(const Subscriber& who) {
    OrderContent item;
    item.convert_kind = "0";
    item.notify = "O";
    item.input_mark = "0";
    item.amount = 0;
    item.stock_nos_limit = 0;
    item.tel_no = 0;
    // The account fields are copied last here; each builder then overwrites the order-specific
    // fields on this base.
    set_account(item, who);
    return item;
}

Result<OrderContent> order_item(const ConditionOrder& order, const Subscriber& who) {
    OrderContent item = base_item(who);
    auto price = price_hundredths(order.price_type, order.price, "");
    if (!price) return fail(std::move(price.error()));
    item.price = *price;
    item.leading_code = std::string(request_code(order.market_type));
    // Integer division drops any odd lot: for a market that counts board lots, 2500 shares gives
    // 2.
    item.stock_nos = constants::counts_board_lots(order.market_type) ? order.quantity / 1000 : order.quantity;
    item.market_type = "T";
    // The price is checked before the side and the side before the time in force, so an invalid
    // price is reported first.
    auto side = side_code(order.buy_sell, false);
    if (!side) return fail(std::move(side.error()));
    item.buy_sell = std::move(*side);
    item.offset_type = " ";
    auto time = time_in_force_code(order.time_in_force);
    if (!time) return fail(std::move(time.error()));
    item.order_cond = std::move(*time);
    // Stock items set `order_kind` from the order type; the futures/options item sets
    // `open_offset_kind` instead.
    item.order_kind = std::string(request_code(order.order_type));
    item.price_mark = std::string(request_code(order.price_type));
    item.ticket_id = order.symbol;
    item.day_trade_id = "";
    item.diff = 0;
    return item;
}

Result<OrderContent> order_item(const FutOptConditionOrder& order, const Subscriber& who) {
    OrderContent item = base_item(who);
    auto price = price_hundredths(order.price_type, order.price, "");
    if (!price) return fail(std::move(price.error()));
    item.price = *price;
    // The lot is checked only after the price, so an invalid price is reported before a missing
    // lot.
    if (!order.lot) return fail(OrderParamError::ParamError{"lot"});
    item.stock_nos = *order.lot;
    // Futures/options items carry the market code in `market_type`, whereas stock items fix it to
    // "T" and put the market code in `leading_code`.
    item.market_type = std::string(request_code(order.market_type));
    auto side = side_code(order.buy_sell, false);
    if (!side) return fail(std::move(side.error()));
    item.buy_sell = std::move(*side);
    item.offset_type = " ";
    auto time = time_in_force_code(order.time_in_force);
    if (!time) return fail(std::move(time.error()));
    item.order_cond = std::move(*time);
    item.open_offset_kind = std::string(request_code(order.order_type));
    item.price_mark = std::string(request_code(order.price_type));
    item.ticket_id = futopt_ticket_symbol(order.symbol, order.market_type);
    item.day_trade_id = "";
    item.diff = 0;
    return item;
}

// The level strings used by this file are "0" for condition, stop, trail, time-slice and day-trade
// parent records, "1" for TP/SL, and "2" and "3" for stop exit and the day-trade follow-ups.
ContractOrder contract_header(const std::string& start, const std::string& end, StopSign stop_sign,
                              const Subscriber& who, std::string order_kind_no, std::string order_level) {
    ContractOrder record;
    record.st_date = start;
    record.end_date = end;
    record.subscribe_user = who.personal_id;
    record.stop_sign = stop_sign;
    record.order_kind_no = std::move(order_kind_no);
    record.order_level = std::move(order_level);
    return record;
}

// Each symbol is compared with the first. An empty list returns true without reading `front()`,
// because the loop body never runs.
bool all_same_symbol(const std::vector<Condition>& conditions) {
    for (const Condition& condition : conditions) {
        if (condition.symbol != conditions.front().symbol) return false;
    }
    return true;
}

template <class Order>
Result<ContractOrder> condition_record(const std::string& start, const std::string& end, StopSign stop_sign,
                                       const std::vector<Condition>& conditions, const Order& order,
                                       const Subscriber& who, std::string order_kind_no) {
    // The symbol check runs first. The night-time check runs only for futures/options orders, and
    // both run before the item is built.
    if (!all_same_symbol(conditions)) return fail(ContractOrderError::MultiConditionSymbolError{});
    if constexpr (!is_stock<Order>) {
        if (auto ok = check_night_time_condition(order, conditions); !ok) return fail(std::move(ok.error()));
    }
    auto item = order_item(order, who);
    if (!item) return fail(std::move(item.error()));
    auto texts = joined_texts(conditions, order);
    if (!texts) return fail(std::move(texts.error()));
    // The item is built before the texts, so an item fault is reported ahead of a text fault.
    ContractOrder record = contract_header(start, end, stop_sign, who, std::move(order_kind_no), "0");
    record.sc1 = std::move(*texts);
    record.si1 = std::move(*item);
    return record;
}

// The comparison of a leg: a take-profit leg waits for the price to move the order's way, a
// stop-loss leg for the other way.
Condition leg_condition(const std::string& symbol, BSAction side, const std::string& target_price,
                        std::optional<TriggerContent> trigger, bool take_profit) {
    // `take_profit == sell` chooses <=. A buy take-profit gives false == false, so <= is not
    // chosen and it waits for a price >= target; a sell take-profit (true == true) waits for <=. A
    // buy stop-loss waits for <= and a sell stop-loss for >=. A missing trigger defaults to the
    // matched price.
    const bool sell = side == BSAction::Sell;
    const Operator comparison = take_profit == sell ? Operator::LessThanOrEqual : Operator::GreaterThanOrEqual;
    return Condition{TradingType::Reference, symbol, trigger.value_or(TriggerContent::MatchedPrice), target_price,
                     comparison};
}

// The condition text of one leg, which carries the order's symbol and the leg's target.
template <class Order, class Leg>
Result<std::string> leg_text(const Order& order, const Leg& leg, bool take_profit) {
    return checked_text(leg_condition(order.symbol, order.buy_sell, leg.target_price, leg.trigger, take_profit), order,
                        "target_price");
}

template <class Order, class Leg>
Result<OrderContent> leg_item(const OrderContent& condition_item, const Order& order, const Leg& leg,
                              const Child<Leg>& child, const Subscriber& who) {
    // The copy keeps the parent's account, symbol, quantity and market fields; only price, time in
    // force, price mark, kind, side and offset fields are replaced below.
    OrderContent item = condition_item;
    // The placements that check the child have examined this price already; a day-trade child's
    // leg meets the same rule here, at its price step.
    if (auto ok = check_limit_price(leg); !ok) return fail(std::move(ok.error()));
    auto price = price_hundredths(leg.price_type, leg.price, "0");
    if (!price) return fail(std::move(price.error()));
    item.price = *price;
    auto time = time_in_force_code(leg.time_in_force);
    if (!time) return fail(std::move(time.error()));
    item.order_cond = std::move(*time);
    item.price_mark = std::string(request_code(leg.price_type));
    if constexpr (is_stock<Order>) {
        item.order_kind = std::string(request_code(leg.order_type));
    } else {
        // Futures/options legs send no `order_kind` at all, rather than an empty value.
        item.order_kind.reset();
    }
    // A leg trades against the parent order, so its side is the opposite one.
    auto side = side_code(order.buy_sell, true);
    if (!side) return fail(std::move(side.error()));
    item.buy_sell = std::move(*side);
    // For a stock account the offset is "0" when the child has no end date; otherwise it is "2" if
    // `intraday` is true and "1" if `intraday` is false or unset. Other account types keep the " "
    // copied from the condition item.
    if (who.account.account_type == "futopt") {
        item.open_offset_kind = "1";
        item.offset_type = "2";
    } else if (who.account.account_type == "stock") {
        item.offset_type = !child.end_date ? "0" : child.intraday.value_or(false) ? "2" : "1";
    }
    return item;
}

template <class Order, class Leg>
Result<ContractOrder> tpsl_record(const std::string& start, const std::string& end, const Order& order,
                                  const Subscriber& who, const Child<Leg>& child, std::string_view order_kind_no) {
    // The parent's item is built first, so its errors come before those of either leg.
    auto condition_item = order_item(order, who);
    if (!condition_item) return fail(std::move(condition_item.error()));
    // The child's end date, when set, replaces the record's `end`.
    ContractOrder record =
        contract_header(start, child.end_date.value_or(end), child.stop_sign, who, std::string(order_kind_no), "1");
    // Both items before either text, so a fault of an item is reported before one of a text.
    if (child.tp) {
        auto item = leg_item(*condition_item, order, *child.tp, child, who);
        if (!item) return fail(std::move(item.error()));
        record.si1 = std::move(*item);
    }
    if (child.sl) {
        auto item = leg_item(*condition_item, order, *child.sl, child, who);
        if (!item) return fail(std::move(item.error()));
        record.si2 = std::move(*item);
    }
    if (child.tp) {
        auto text = leg_text(order, *child.tp, true);
        if (!text) return fail(std::move(text.error()));
        record.sc1 = std::move(*text);
    }
    if (child.sl) {
        auto text = leg_text(order, *child.sl, false);
        if (!text) return fail(std::move(text.error()));
        record.sc2 = std::move(*text);
    }
    return record;
}

template <class Leg, class Wrapper>
Result<Child<Leg>> child_of(const Wrapper& wrapper) {
    // The end date starts empty and is filled only with a normalized date; a date that fails to
    // normalize fails the whole child.
    Child<Leg> child{wrapper.tp, wrapper.sl, std::nullopt, wrapper.stop_sign, wrapper.intraday};
    if (wrapper.end_date) {
        auto date = utils::normalize_date(*wrapper.end_date);
        if (!date) return fail(std::move(date.error()));
        child.end_date = std::move(*date);
    }
    return child;
}

SplitDescription split_wire(const SplitDescription& description, bool board_lots) {
    using enum constants::TimeSliceOrderType;
    SplitDescription wire = description;
    // Quantities in board lots are divided by 1000 except for Type5 and Type7: a single quantity
    // of 3000 becomes 3, and a total of 10000 becomes 10.
    const bool divide = board_lots && description.method != Type5 && description.method != Type7;
    if (divide) {
        wire.single_quantity /= 1000;
        if (wire.total_quantity) *wire.total_quantity /= 1000;
    }
    // Type4 and Type6 forbid a total and send 0; Type5 and Type7 require one and send it as given,
    // so the total the caller set is never replaced by 0.
    if (description.method == Type4 || description.method == Type6) wire.total_quantity = 0;
    return wire;
}

// As a scheduled condition, its text is "N,TIME,..." and `checked_text` skips the symbol check for
// it.
Condition time_condition(std::string value) {
    return Condition{TradingType::Scheduled, "TIME", TriggerContent::Time, std::move(value),
                     Operator::GreaterThanOrEqual};
}

// The condition text of a time of day given by the caller as `parameter`.
template <class Order>
Result<std::string> time_text(const std::string& time, std::string_view parameter, const Order& order) {
    return checked_text(time_condition(time), order, parameter);
}

// A price that does not convert to hundredths is written as "0".
std::string hundredths_text(const std::string& price) { return condition_hundredths(price).value_or("0"); }

template <class Trail>
Result<OrderContent> trail_item(const Trail& order, const Subscriber& who) {
    constexpr bool stock = std::is_same_v<Trail, trail::TrailOrder>;
    OrderContent item = base_item(who);
    auto side = side_code(order.buy_sell, false);
    if (!side) return fail(std::move(side.error()));
    item.buy_sell = std::move(*side);
    item.offset_type = "2";
    item.leading_code = "01";
    item.market_type = stock ? "T" : "F";
    auto time = time_in_force_code(order.time_in_force);
    if (!time) return fail(std::move(time.error()));
    item.order_cond = std::move(*time);
    if constexpr (stock) {
        item.order_kind = std::string(request_code(order.order_type));
        item.ticket_id = order.symbol;
        // Here the stock quantity is always divided by 1000, whatever the market: 5000 gives 5.
        item.stock_nos = order.quantity / 1000;
    } else {
        item.open_offset_kind = std::string(request_code(order.order_type));
        item.order_kind = "";
        item.ticket_id = to_contract_symbol(order.symbol);
        item.stock_nos = order.lot;
    }
    item.price_mark = std::string(request_code(order.price_type));
    // For a Market price kind, `diff` is left as `base_item` leaves it.
    if (order.price_type != decltype(order.price_type)::Market) item.diff = order.diff;
    return item;
}

template <class Trail>
Result<ContractOrder> trail_record(const std::string& start, const std::string& end, StopSign stop_sign,
                                   const Trail& order, const Subscriber& who, std::string_view order_kind_no) {
    // Only the symbol is checked against the trail separators; the trail text is built afterwards
    // without further checks.
    if (auto ok = check_spliced(order.symbol, kTrailSeparators, "symbol"); !ok) return fail(std::move(ok.error()));
    auto item = trail_item(order, who);
    if (!item) return fail(std::move(item.error()));
    ContractOrder record = contract_header(start, end, stop_sign, who, std::string(order_kind_no), "0");
    record.sc1 = trail_text(order);
    record.si1 = std::move(*item);
    return record;
}

Result<OrderContent> day_trade_item(const ConditionOrder& order, const Subscriber& who,
                                    const ConditionDayTrade& day_trade) {
    // The day-trade exit item starts from the parent's full item. It then takes its price and
    // price kind from `day_trade`, with "0" standing for a missing limit price, and gets the
    // opposite side, offset "0" and an exit order kind derived from the parent's order type.
    auto item = order_item(order, who);
    if (!item) return fail(std::move(item.error()));
    auto price = price_hundredths(day_trade.price_type, day_trade.price, "0");
    if (!price) return fail(std::move(price.error()));
    item->price = *price;
    item->offset_type = "0";
    item->price_mark = std::string(request_code(day_trade.price_type));
    auto side = side_code(order.buy_sell, true);
    if (!side) return fail(std::move(side.error()));
    item->buy_sell = std::move(*side);
    item->order_kind = std::string(constants::day_trade_exit_order_kind(order.order_type));
    return item;
}

}  // namespace

// The IP is whatever follows the last "//" in `lmor`: "a//b" gives "b". A missing `lmor`, or one
// without "//", leaves the IP empty.
Subscriber Subscriber::of(const auth::PersonalInfo& info, const auth::Account& account) {
    std::string ip;
    if (info.lmor) {
        if (const std::size_t at = info.lmor->rfind("//"); at != std::string::npos) ip = info.lmor->substr(at + 2);
    }
    return Subscriber{info.ptid, std::move(ip), account};
}

Result<Child<TPSLOrder>> to_child(const TPSLWrapper& wrapper) { return child_of<TPSLOrder>(wrapper); }
Result<Child<FutOptTPSLOrder>> to_child(const FutOptTPSLWrapper& wrapper) {
    return child_of<FutOptTPSLOrder>(wrapper);
}

// Stock texts use the condition's own symbol and a letter chosen from the market type alone; the
// futures/options overload also passes the symbol to choose the letter and writes the contract
// symbol instead.
std::string condition_text(const Condition& condition, const ConditionOrder& order) {
    return text_of(condition, constants::condition_market_letter(order.market_type), condition.symbol);
}

std::string condition_text(const Condition& condition, const FutOptConditionOrder& order) {
    return text_of(condition, constants::condition_market_letter(order.market_type, condition.symbol),
                   to_contract_symbol(condition.symbol));
}

// Exactly one condition selects the single-condition kind number; any other count, including zero,
// selects the multi-condition one.
std::string order_kind_no(const std::vector<Condition>& conditions, const ConditionOrder& order) {
    return std::string(conditions.size() == 1 ? constants::single_condition_order_kind_no(order.market_type)
                                              : constants::multi_condition_order_kind_no(order.market_type));
}

// For futures/options, the single-condition kind number also depends on the first condition's
// trigger.
std::string order_kind_no(const std::vector<Condition>& conditions, const FutOptConditionOrder& order) {
    return std::string(conditions.size() == 1
                           ? constants::single_condition_order_kind_no(order.market_type, conditions.front().trigger)
                           : constants::multi_condition_order_kind_no(order.market_type));
}

Result<ContractOrder> new_condition(const std::string& start, const std::string& end, StopSign stop_sign,
                                    const std::vector<Condition>& conditions, const ConditionOrder& order,
                                    const Subscriber& who) {
    return condition_record(start, end, stop_sign, conditions, order, who, order_kind_no(conditions, order));
}

Result<ContractOrder> new_condition(const std::string& start, const std::string& end, StopSign stop_sign,
                                    const std::vector<Condition>& conditions, const FutOptConditionOrder& order,
                                    const Subscriber& who) {
    return condition_record(start, end, stop_sign, conditions, order, who, order_kind_no(conditions, order));
}

Result<ContractOrder> new_tpsl(const std::string& start, const std::string& end, const ConditionOrder& order,
                               const Subscriber& who, const Child<TPSLOrder>& child, std::string_view order_kind_no) {
    return tpsl_record(start, end, order, who, child, order_kind_no);
}

Result<ContractOrder> new_tpsl(const std::string& start, const std::string& end, const FutOptConditionOrder& order,
                               const Subscriber& who, const Child<FutOptTPSLOrder>& child,
                               std::string_view order_kind_no) {
    return tpsl_record(start, end, order, who, child, order_kind_no);
}

Result<ContractOrder> new_stop(const std::string& start, const std::string& end, StopSign stop_sign,
                               const std::vector<Condition>& conditions, const ConditionOrder& order,
                               const Subscriber& who) {
    // Stop records always use the kind number "1310", whatever the market type.
    return condition_record(start, end, stop_sign, conditions, order, who, "1310");
}

Result<ContractOrder> new_stop_exit(const std::string& start, const std::string& end, StopSign stop_sign,
                                    const std::vector<Condition>& stop_conditions,
                                    const std::optional<std::vector<Condition>>& second_stop_conditions,
                                    const ConditionOrder& order, const Subscriber& who) {
    // The stop exit is an ordinary condition record with notify "C" and level "2". With a second
    // set of conditions, `si2` copies `si1` after that change, so both items carry "C", and `sc2`
    // holds the second set's joined text.
    auto record = new_condition(start, end, stop_sign, stop_conditions, order, who);
    if (!record) return record;
    record->si1->notify = "C";
    record->order_level = "2";
    if (second_stop_conditions) {
        auto texts = joined_texts(*second_stop_conditions, order);
        if (!texts) return fail(std::move(texts.error()));
        record->si2 = record->si1;
        record->sc2 = std::move(*texts);
    }
    return record;
}

SplitDescription split_to_wire(const SplitDescription& description, const ConditionOrder& order) {
    // Futures/options descriptions never divide by 1000; stock ones do so only for markets that
    // count board lots.
    return split_wire(description, constants::counts_board_lots(order.market_type));
}

SplitDescription split_to_wire(const SplitDescription& description, const FutOptConditionOrder&) {
    return split_wire(description, false);
}

namespace {

template <class Order>
Result<ContractOrder> time_slice_record(const std::string& start, const std::string& end, StopSign stop_sign,
                                        const SplitDescription& description, const Order& order,
                                        const Subscriber& who, std::string_view order_kind_no) {
    using enum constants::TimeSliceOrderType;
    auto item = order_item(order, who);
    if (!item) return fail(std::move(item.error()));
    // Type1 to Type3 start at the caller's `start_time`; every other method uses the fixed text
    // "091000", which `time_text` still checks.
    const bool from_start = description.method == Type1 || description.method == Type2 || description.method == Type3;
    auto text = time_text(from_start ? description.start_time : "091000", "start_time", order);
    if (!text) return fail(std::move(text.error()));
    ContractOrder record = contract_header(start, end, stop_sign, who, std::string(order_kind_no), "0");
    record.sc1 = std::move(*text);
    record.si1 = std::move(*item);
    return record;
}

}  // namespace

Result<ContractOrder> new_time_slice(const std::string& start, const std::string& end, StopSign stop_sign,
                                     const SplitDescription& description, const ConditionOrder& order,
                                     const Subscriber& who) {
    return time_slice_record(start, end, stop_sign, description, order, who,
                             constants::time_slice_order_kind_no(order.market_type));
}

Result<ContractOrder> new_time_slice(const std::string& start, const std::string& end, StopSign stop_sign,
                                     const SplitDescription& description, const FutOptConditionOrder& order,
                                     const Subscriber& who) {
    return time_slice_record(start, end, stop_sign, description, order, who,
                             constants::time_slice_order_kind_no(order.market_type));
}

std::string trail_text(const trail::TrailOrder& order) {
    // The text has the form "A,<symbol>,MP,<price in hundredths>?<percentage * 100>,<direction
    // code>", with the price falling back to "0".
    return "A," + order.symbol + ",MP," + hundredths_text(order.price) + "?" + std::to_string(order.percentage * 100) +
           "," + std::string(constants::stock_trail_code(order.direction));
}

std::string trail_text(const trail::FutOptTrailOrder& order) {
    // Futures/options trail texts start with "B", use the contract symbol, and carry `tick_num` in
    // place of the percentage.
    return "B," + to_contract_symbol(order.symbol) + ",MP," + hundredths_text(order.price) + "?" +
           std::to_string(order.tick_num) + "," + std::string(constants::futopt_trail_code(order.direction));
}

Result<ContractOrder> new_trail(const std::string& start, const std::string& end, StopSign stop_sign,
                                const trail::TrailOrder& order, const Subscriber& who) {
    // Kind number "1308" is used for stock trails and "2305" for futures/options trails.
    return trail_record(start, end, stop_sign, order, who, "1308");
}

Result<ContractOrder> new_trail(const std::string& start, const std::string& end, StopSign stop_sign,
                                const trail::FutOptTrailOrder& order, const Subscriber& who) {
    return trail_record(start, end, stop_sign, order, who, "2305");
}

Result<ContractOrder> new_day_trade_parent(const std::string& today, const std::string& end_time, StopSign stop_sign,
                                           const std::vector<Condition>& conditions, const ConditionOrder& order,
                                           const Subscriber& who, bool auto_cancel) {
    auto item = order_item(order, who);
    if (!item) return fail(std::move(item.error()));
    auto texts = joined_texts(conditions, order);
    if (!texts) return fail(std::move(texts.error()));
    // The day-trade parent starts and ends today, with `end_time` carried separately. It skips the
    // same-symbol check that `condition_record` applies.
    ContractOrder record = contract_header(today, today, stop_sign, who, "1309", "0");
    record.sc1 = std::move(*texts);
    record.end_time = end_time;
    record.auto_cancel_mark = auto_cancel ? "Y" : "N";
    record.si1 = std::move(*item);
    return record;
}

Result<ContractOrder> new_day_trade_exit(const std::string& today, const ConditionOrder& order, const Subscriber& who,
                                         const ConditionDayTrade& day_trade) {
    auto item = day_trade_item(order, who, day_trade);
    if (!item) return fail(std::move(item.error()));
    auto text = time_text(day_trade.day_trade_end_time, "day_trade_end_time", order);
    if (!text) return fail(std::move(text.error()));
    // The exit always uses `StopSign::Full` and level "2", and its only condition is the time
    // `day_trade_end_time`.
    ContractOrder record = contract_header(today, today, StopSign::Full, who, "1309", "2");
    record.sc1 = std::move(*text);
    record.si1 = std::move(*item);
    return record;
}

Result<ContractOrder> new_day_trade_fix_session(const std::string& today, const ConditionOrder& order,
                                                const Subscriber& who, const ConditionDayTrade& day_trade) {
    auto item = day_trade_item(order, who, day_trade);
    if (!item) return fail(std::move(item.error()));
    // The fix-session item overrides the day-trade price with kind "A" and price 0. Its fixed time
    // condition goes through `condition_text` directly, so no separator or finiteness check runs
    // on it.
    item->price_mark = "A";
    item->price = 0;
    ContractOrder record = contract_header(today, today, StopSign::Full, who, "1309", "3");
    record.sc1 = condition_text(time_condition("134000"), order);
    record.si1 = std::move(*item);
    return record;
}

}  // namespace sdk_core::vemar::models::contract
