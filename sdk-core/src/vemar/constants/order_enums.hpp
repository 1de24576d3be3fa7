/*
 * Defines the closed sets of order values, each a one-byte enum class paired with a constexpr
 * enum_table chosen by overload on its enum_of<T> tag. Each table is built by coded_enum from the
 * type's name and one row per enumerator, in declaration order, giving the variant, its name and
 * its request code. Every enum ends in UnSupported and UnDefined. batch_market_code is the one
 * helper built on the tables: it defers to request_code for every futures-and-options market
 * except those two.
 */
#pragma once

// The order vocabulary of requests and replies. Requests write a variant as its request code, a
// JSON string; `UnSupported` and `UnDefined` are written as their own names. Replies carry the same
// codes as JSON integers, which the converters of models/utils/codes.hpp read back. The ordinal of
// a variant (its position here) is independent of its code: `PriceType::Market` is 1 and writes "10".

#include <cstdint>
#include <string_view>

#include "vemar/constants/enum_table.hpp"

namespace sdk_core::vemar::constants {

// Buy writes "1" and Sell "2", so here the code is the ordinal plus one; no other enum in this
// file keeps that pattern.
enum class BSAction : std::uint8_t { Buy, Sell, UnSupported, UnDefined };

constexpr auto enum_table(enum_of<BSAction>) {
    using enum BSAction;
    // Each row is {variant, name, request code}, and in every table of this file the name column
    // is spelled exactly like the enumerator.
    return coded_enum<BSAction>("BSAction", {{Buy, "Buy", "1"},
                                             {Sell, "Sell", "2"},
                                             {UnSupported, "UnSupported", "UnSupported"},
                                             {UnDefined, "UnDefined", "UnDefined"}});
}

enum class TimeInForce : std::uint8_t { ROD, FOK, IOC, UnSupported, UnDefined };

constexpr auto enum_table(enum_of<TimeInForce>) {
    using enum TimeInForce;
    // Codes step by ten, so FOK, ordinal 1, writes "10" and IOC, ordinal 2, writes "20".
    return coded_enum<TimeInForce>("TimeInForce", {{ROD, "ROD", "0"},
                                                   {FOK, "FOK", "10"},
                                                   {IOC, "IOC", "20"},
                                                   {UnSupported, "UnSupported", "UnSupported"},
                                                   {UnDefined, "UnDefined", "UnDefined"}});
}

enum class OrderType : std::uint8_t { Stock, Margin, Short, SBL, DayTrade, UnSupported, UnDefined };

constexpr auto enum_table(enum_of<OrderType>) {
    using enum OrderType;
    // Codes are sparse: Short, ordinal 2, writes "4" and DayTrade, ordinal 4, writes "10", so
    // neither ordinal nor code can be worked out from the other.
    return coded_enum<OrderType>("OrderType", {{Stock, "Stock", "0"},
                                               {Margin, "Margin", "3"},
                                               {Short, "Short", "4"},
                                               {SBL, "SBL", "6"},
                                               {DayTrade, "DayTrade", "10"},
                                               {UnSupported, "UnSupported", "UnSupported"},
                                               {UnDefined, "UnDefined", "UnDefined"}});
}

enum class FutOptOrderType : std::uint8_t { New, Close, Auto, FdayTrade, UnSupported, UnDefined };

constexpr auto enum_table(enum_of<FutOptOrderType>) {
    using enum FutOptOrderType;
    return coded_enum<FutOptOrderType>("FutOptOrderType", {{New, "New", "0"},
                                                           {Close, "Close", "1"},
                                                           {Auto, "Auto", "2"},
                                                           {FdayTrade, "FdayTrade", "4"},
                                                           {UnSupported, "UnSupported", "UnSupported"},
                                                           {UnDefined, "UnDefined", "UnDefined"}});
}

enum class PriceType : std::uint8_t { Limit, Market, LimitUp, LimitDown, Reference, UnSupported, UnDefined };

constexpr auto enum_table(enum_of<PriceType>) {
    using enum PriceType;
    // Code order differs from declaration order: Limit "0", LimitUp "1", LimitDown "2", Market
    // "10", Reference "21".
    return coded_enum<PriceType>("PriceType", {{Limit, "Limit", "0"},
                                               {Market, "Market", "10"},
                                               {LimitUp, "LimitUp", "1"},
                                               {LimitDown, "LimitDown", "2"},
                                               {Reference, "Reference", "21"},
                                               {UnSupported, "UnSupported", "UnSupported"},
                                               {UnDefined, "UnDefined", "UnDefined"}});
}

enum class FutOptPriceType : std::uint8_t { Limit, Market, RangeMarket, Reference, UnSupported, UnDefined };

constexpr auto enum_table(enum_of<FutOptPriceType>) {
    using enum FutOptPriceType;
    // Limit, Market and Reference write the same codes as in PriceType, "0", "10" and "21".
    // RangeMarket adds "15", and there are no limit-up or limit-down variants.
    return coded_enum<FutOptPriceType>("FutOptPriceType", {{Limit, "Limit", "0"},
                                                           {Market, "Market", "10"},
                                                           {RangeMarket, "RangeMarket", "15"},
                                                           {Reference, "Reference", "21"},
                                                           {UnSupported, "UnSupported", "UnSupported"},
                                                           {UnDefined, "UnDefined", "UnDefined"}});
}

// Several markets share a code: the stock order request tells the odd-lot markets apart by "sess".
enum class MarketType : std::uint8_t { Common, Fixing, Odd, IntradayOdd, Emg, EmgOdd, UnSupported, UnDefined };

constexpr auto enum_table(enum_of<MarketType>) {
    using enum MarketType;
    // Codes repeat: Common and Emg both write "0", while Odd, IntradayOdd and EmgOdd all write
    // "20". A code alone therefore maps back to several variants.
    return coded_enum<MarketType>("MarketType", {{Common, "Common", "0"},
                                                 {Fixing, "Fixing", "30"},
                                                 {Odd, "Odd", "20"},
                                                 {IntradayOdd, "IntradayOdd", "20"},
                                                 {Emg, "Emg", "0"},
                                                 {EmgOdd, "EmgOdd", "20"},
                                                 {UnSupported, "UnSupported", "UnSupported"},
                                                 {UnDefined, "UnDefined", "UnDefined"}});
}

enum class FutOptMarketType : std::uint8_t { Future, Option, FutureNight, OptionNight, UnSupported, UnDefined };

constexpr auto enum_table(enum_of<FutOptMarketType>) {
    using enum FutOptMarketType;
    // The night markets write "31" and "32", against "1" and "2" for the day Future and Option.
    return coded_enum<FutOptMarketType>("FutOptMarketType", {{Future, "Future", "1"},
                                                             {Option, "Option", "2"},
                                                             {FutureNight, "FutureNight", "31"},
                                                             {OptionNight, "OptionNight", "32"},
                                                             {UnSupported, "UnSupported", "UnSupported"},
                                                             {UnDefined, "UnDefined", "UnDefined"}});
}

// The numbered "lino" keys of the futures and options batch bodies leave the market empty where a
// single request would write the variant's name.
constexpr std::string_view batch_market_code(FutOptMarketType value) {
    // Only the placeholders differ from request_code. FutureNight yields "31", as in a single
    // request, while UnDefined yields "" where request_code would write "UnDefined".
    switch (value) {
        case FutOptMarketType::UnSupported:
        case FutOptMarketType::UnDefined:
            return "";
        default:
            return request_code(value);
    }
}

enum class Oxtp : std::uint8_t {
    NewOrder,
    ModifyPrice,
    ModifyQuantity,
    CancelOrder,
    BatchOrderList,
    BatchOrderDetail,
    EstimateMargin,
    UnSupported,
    UnDefined,
};

constexpr auto enum_table(enum_of<Oxtp>) {
    using enum Oxtp;
    // Codes do not follow declaration order: BatchOrderList writes "120", BatchOrderDetail,
    // declared after it, writes "100", and EstimateMargin writes "600".
    return coded_enum<Oxtp>("Oxtp", {{NewOrder, "NewOrder", "0"},
                                     {ModifyPrice, "ModifyPrice", "15"},
                                     {ModifyQuantity, "ModifyQuantity", "20"},
                                     {CancelOrder, "CancelOrder", "30"},
                                     {BatchOrderList, "BatchOrderList", "120"},
                                     {BatchOrderDetail, "BatchOrderDetail", "100"},
                                     {EstimateMargin, "EstimateMargin", "600"},
                                     {UnSupported, "UnSupported", "UnSupported"},
                                     {UnDefined, "UnDefined", "UnDefined"}});
}

enum class CallPut : std::uint8_t { Call, Put, UnSupported, UnDefined };

constexpr auto enum_table(enum_of<CallPut>) {
    using enum CallPut;
    // Call and Put write "1" and "2", the same codes as Buy and Sell, so only the enum type
    // decides what a "1" means.
    return coded_enum<CallPut>("CallPut", {{Call, "Call", "1"},
                                           {Put, "Put", "2"},
                                           {UnSupported, "UnSupported", "UnSupported"},
                                           {UnDefined, "UnDefined", "UnDefined"}});
}

}  // namespace sdk_core::vemar::constants
