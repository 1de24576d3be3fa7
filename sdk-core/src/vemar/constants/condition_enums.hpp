#pragma once

// The choices of a conditional order. Python code picks variants; the smart-order service takes
// short texts, which the request builders take from here. None of these enums is ever read back
// from a reply, so none has `UnSupported` or `UnDefined`, and none converts into an order enum of
// order_enums.hpp even where variant names coincide.
//
// Where a variant has one code, the table holds it and `request_code` gives it; codes that depend
// on a second input (the kind of placement, the trigger, the symbol) are functions below.

#include <cstdint>
#include <optional>
#include <string_view>

#include "vemar/constants/enum_table.hpp"

namespace sdk_core::vemar::constants {

// ---------------------------------------------------------------------------------------------
// Conditions

// The kind of a condition: the first field of its condition text is the order's market letter
// for `Reference`, "I" for `Index` and "N" for `Scheduled`.
enum class TradingType : std::uint8_t { Reference, Index, Scheduled };

constexpr auto enum_table(enum_of<TradingType>) {
    using enum TradingType;
    return named_enum<TradingType>("TradingType",
                                   {{Reference, "Reference", ""}, {Index, "Index", ""}, {Scheduled, "Scheduled", ""}});
}

constexpr std::string_view condition_text_letter(TradingType value, std::string_view market_letter) {
    switch (value) {
        case TradingType::Reference: return market_letter;
        case TradingType::Index: return "I";
        case TradingType::Scheduled: break;
    }
    return "N";
}

// The comparison, the fifth field of a condition text. The codes skip 3 and 4.
enum class Operator : std::uint8_t { GreaterThanOrEqual, LessThanOrEqual, GreaterThan, LessThan };

constexpr auto enum_table(enum_of<Operator>) {
    using enum Operator;
    return coded_enum<Operator>("Operator", {{GreaterThanOrEqual, "GreaterThanOrEqual", "1"},
                                             {LessThanOrEqual, "LessThanOrEqual", "2"},
                                             {GreaterThan, "GreaterThan", "5"},
                                             {LessThan, "LessThan", "6"}});
}

// What a condition watches, the third field of a condition text.
enum class TriggerContent : std::uint8_t { BidPrice, AskPrice, MatchedPrice, TotalQuantity, TotalValue, Time };

constexpr auto enum_table(enum_of<TriggerContent>) {
    using enum TriggerContent;
    return coded_enum<TriggerContent>("TriggerContent", {{BidPrice, "BidPrice", "BP"},
                                                         {AskPrice, "AskPrice", "SP"},
                                                         {MatchedPrice, "MatchedPrice", "MP"},
                                                         {TotalQuantity, "TotalQuantity", "TQ"},
                                                         {TotalValue, "TotalValue", "TV"},
                                                         {Time, "Time", "TT"}});
}

// The "method" of a time-slice split description.
enum class TimeSliceOrderType : std::uint8_t { Type1, Type2, Type3, Type4, Type5, Type6, Type7 };

constexpr auto enum_table(enum_of<TimeSliceOrderType>) {
    using enum TimeSliceOrderType;
    return coded_enum<TimeSliceOrderType>("TimeSliceOrderType", {{Type1, "Type1", "41"},
                                                                 {Type2, "Type2", "46"},
                                                                 {Type3, "Type3", "47"},
                                                                 {Type4, "Type4", "16"},
                                                                 {Type5, "Type5", "17"},
                                                                 {Type6, "Type6", "18"},
                                                                 {Type7, "Type7", "19"}});
}

// The "stopSign" of every contract order of a placement.
enum class StopSign : std::uint8_t { Full, Partial, UntilEnd };

constexpr auto enum_table(enum_of<StopSign>) {
    using enum StopSign;
    return coded_enum<StopSign>("StopSign",
                                {{Full, "Full", "F"}, {Partial, "Partial", "P"}, {UntilEnd, "UntilEnd", "N"}});
}

// The web-API name of the condition-order list query.
enum class ConditionStatus : std::uint8_t {
    Type1,
    Type2,
    Type3,
    Type4,
    Type5,
    Type6,
    Type7,
    Type8,
    Type9,
    Type10,
    Type11,
};

constexpr auto enum_table(enum_of<ConditionStatus>) {
    using enum ConditionStatus;
    return coded_enum<ConditionStatus>("ConditionStatus", {{Type1, "Type1", "QCT01"},
                                                           {Type2, "Type2", "QCT02"},
                                                           {Type3, "Type3", "QCT03"},
                                                           {Type4, "Type4", "QCT04"},
                                                           {Type5, "Type5", "QCT05"},
                                                           {Type6, "Type6", "QCT06"},
                                                           {Type7, "Type7", "QCT07"},
                                                           {Type8, "Type8", "QCT08"},
                                                           {Type9, "Type9", "QCT09"},
                                                           {Type10, "Type10", "QCT10"},
                                                           {Type11, "Type11", "QCT11"}});
}

// The web-API name of the condition-history query.
enum class HistoryStatus : std::uint8_t { Type1, Type2, Type3, Type4, Type5, Type6 };

constexpr auto enum_table(enum_of<HistoryStatus>) {
    using enum HistoryStatus;
    return coded_enum<HistoryStatus>("HistoryStatus", {{Type1, "Type1", "QCH01"},
                                                       {Type2, "Type2", "QCH02"},
                                                       {Type3, "Type3", "QCH03"},
                                                       {Type4, "Type4", "QCH04"},
                                                       {Type5, "Type5", "QCH05"},
                                                       {Type6, "Type6", "QCH06"}});
}

// ---------------------------------------------------------------------------------------------
// Stock orders

// The market of a stock conditional order; its code is the "leadingCode" of the order content,
// which `Fixing` shares with `Common`.
enum class ConditionMarketType : std::uint8_t { Common, Fixing, Odd, IntradayOdd };

constexpr auto enum_table(enum_of<ConditionMarketType>) {
    using enum ConditionMarketType;
    return coded_enum<ConditionMarketType>("ConditionMarketType", {{Common, "Common", "01"},
                                                                   {Fixing, "Fixing", "01"},
                                                                   {Odd, "Odd", "02"},
                                                                   {IntradayOdd, "IntradayOdd", "03"}});
}

// Whether the order's quantities are sent in board lots (shares divided by 1000) rather than shares.
constexpr bool counts_board_lots(ConditionMarketType value) {
    return value == ConditionMarketType::Common || value == ConditionMarketType::Fixing;
}

// The first field of a `Reference` condition text of a stock order.
constexpr std::string_view condition_market_letter(ConditionMarketType value) {
    return counts_board_lots(value) ? "T" : "S";
}

// The "orderKindNo" of the three kinds of stock placement.
constexpr std::string_view single_condition_order_kind_no(ConditionMarketType value) {
    return value == ConditionMarketType::IntradayOdd ? "1305" : "1301";
}
constexpr std::string_view multi_condition_order_kind_no(ConditionMarketType value) {
    return value == ConditionMarketType::IntradayOdd ? "1305" : "1304";
}
constexpr std::string_view time_slice_order_kind_no(ConditionMarketType value) {
    return value == ConditionMarketType::IntradayOdd ? "1305" : "1303";
}

// The kind of a stock conditional order; its code is the "orderKind" of the order content.
enum class ConditionOrderType : std::uint8_t { Stock, Margin, Short, DayTrade };

constexpr auto enum_table(enum_of<ConditionOrderType>) {
    using enum ConditionOrderType;
    return coded_enum<ConditionOrderType>(
        "ConditionOrderType",
        {{Stock, "Stock", "0"}, {Margin, "Margin", "1"}, {Short, "Short", "2"}, {DayTrade, "DayTrade", "9"}});
}

// The "orderKind" of a day-trade exit order whose parent order has this kind: the exit closes
// the parent's position, so margin and short selling swap.
constexpr std::string_view day_trade_exit_order_kind(ConditionOrderType parent) {
    switch (parent) {
        case ConditionOrderType::Margin: return "2";
        case ConditionOrderType::Short: return "1";
        case ConditionOrderType::Stock:
        case ConditionOrderType::DayTrade: break;
    }
    return "0";
}

// The "priceMark" of a stock order: the ordinal as one digit.
enum class ConditionPriceType : std::uint8_t {
    Limit,
    Market,
    BidPrice,
    AskPrice,
    MatchedPrice,
    LimitUp,
    LimitDown,
    Reference,
};

constexpr auto enum_table(enum_of<ConditionPriceType>) {
    using enum ConditionPriceType;
    return coded_enum<ConditionPriceType>("ConditionPriceType", {{Limit, "Limit", "0"},
                                                                 {Market, "Market", "1"},
                                                                 {BidPrice, "BidPrice", "2"},
                                                                 {AskPrice, "AskPrice", "3"},
                                                                 {MatchedPrice, "MatchedPrice", "4"},
                                                                 {LimitUp, "LimitUp", "5"},
                                                                 {LimitDown, "LimitDown", "6"},
                                                                 {Reference, "Reference", "7"}});
}

// ---------------------------------------------------------------------------------------------
// Futures and options orders

// The market of a futures and options conditional order; its code is the "marketType" of the
// order content and of the queries.
enum class FutOptConditionMarketType : std::uint8_t { Future, Option, FutureNight, OptionNight };

constexpr auto enum_table(enum_of<FutOptConditionMarketType>) {
    using enum FutOptConditionMarketType;
    return coded_enum<FutOptConditionMarketType>(
        "FutOptConditionMarketType",
        {{Future, "Future", "F"},
         {Option, "Option", "O"},
         {FutureNight, "FutureNight", "G"},
         {OptionNight, "OptionNight", "P"}});
}

constexpr bool is_night(FutOptConditionMarketType value) {
    return value == FutOptConditionMarketType::FutureNight || value == FutOptConditionMarketType::OptionNight;
}

// The "marketType" of a query object: no market is the stock form of the query.
constexpr std::string_view query_market_type(std::optional<FutOptConditionMarketType> value) {
    return value ? request_code(*value) : "T";
}

// The "lino" of a smart-order call: only the night markets have one.
constexpr std::optional<std::string_view> call_lino(std::optional<FutOptConditionMarketType> value) {
    if (value == FutOptConditionMarketType::FutureNight) return "31";
    if (value == FutOptConditionMarketType::OptionNight) return "32";
    return std::nullopt;
}

// The first field of a `Reference` condition text of a futures and options order: it follows the
// byte length of the condition's symbol (options symbols have 8 bytes or more, the length that also
// chooses the symbol's contract form), not the order's market; the night markets turn it into its
// night form.
constexpr std::string_view condition_market_letter(FutOptConditionMarketType market, std::string_view symbol) {
    const bool option = symbol.size() >= 8;
    if (is_night(market)) return option ? "P" : "G";
    return option ? "O" : "F";
}

namespace detail {
constexpr bool is_option_market(FutOptConditionMarketType value) {
    return value == FutOptConditionMarketType::Option || value == FutOptConditionMarketType::OptionNight;
}
}  // namespace detail

// The "orderKindNo" of a single-condition placement depends on the trigger of its one condition;
// a trigger on the total value or on time has none (the empty text).
constexpr std::string_view single_condition_order_kind_no(FutOptConditionMarketType market, TriggerContent trigger) {
    const bool option = detail::is_option_market(market);
    switch (trigger) {
        case TriggerContent::BidPrice:
        case TriggerContent::AskPrice:
        case TriggerContent::MatchedPrice: return option ? "3301" : "2301";
        case TriggerContent::TotalQuantity: return option ? "3302" : "2302";
        case TriggerContent::TotalValue:
        case TriggerContent::Time: break;
    }
    return "";
}
constexpr std::string_view multi_condition_order_kind_no(FutOptConditionMarketType market) {
    return detail::is_option_market(market) ? "3304" : "2304";
}
constexpr std::string_view time_slice_order_kind_no(FutOptConditionMarketType market) {
    return detail::is_option_market(market) ? "3303" : "2303";
}

// The "openOffsetKind" of the order content.
enum class FutOptConditionOrderType : std::uint8_t { New, Close };

constexpr auto enum_table(enum_of<FutOptConditionOrderType>) {
    using enum FutOptConditionOrderType;
    return coded_enum<FutOptConditionOrderType>("FutOptConditionOrderType", {{New, "New", "0"}, {Close, "Close", "1"}});
}

// The "priceMark" of a futures and options order: the ordinal as one digit, as in
// `ConditionPriceType`, with `RangeMarket` added.
enum class FutOptConditionPriceType : std::uint8_t {
    Limit,
    Market,
    BidPrice,
    AskPrice,
    MatchedPrice,
    LimitUp,
    LimitDown,
    Reference,
    RangeMarket,
};

constexpr auto enum_table(enum_of<FutOptConditionPriceType>) {
    using enum FutOptConditionPriceType;
    return coded_enum<FutOptConditionPriceType>("FutOptConditionPriceType", {{Limit, "Limit", "0"},
                                                                             {Market, "Market", "1"},
                                                                             {BidPrice, "BidPrice", "2"},
                                                                             {AskPrice, "AskPrice", "3"},
                                                                             {MatchedPrice, "MatchedPrice", "4"},
                                                                             {LimitUp, "LimitUp", "5"},
                                                                             {LimitDown, "LimitDown", "6"},
                                                                             {Reference, "Reference", "7"},
                                                                             {RangeMarket, "RangeMarket", "8"}});
}

// ---------------------------------------------------------------------------------------------
// Trailing orders

// The last field of a trailing condition text, written differently for the two markets.
enum class Direction : std::uint8_t { Up, Down };

constexpr auto enum_table(enum_of<Direction>) {
    using enum Direction;
    return named_enum<Direction>("Direction", {{Up, "Up", ""}, {Down, "Down", ""}});
}

constexpr std::string_view stock_trail_code(Direction value) { return value == Direction::Up ? "U" : "D"; }
constexpr std::string_view futopt_trail_code(Direction value) { return value == Direction::Up ? "UT" : "DT"; }

}  // namespace sdk_core::vemar::constants
