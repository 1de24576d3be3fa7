/*
 * Tests for the order and condition enum tables and for the helpers that map their variants to
 * request codes. expect_table checks one enum's name and variant count, the ordinal round trip and
 * printed names. For coded tables it also checks request codes, and then it checks the two
 * ordinals just outside the table. The other tests cover helpers keyed by market, order type,
 * symbol length, trading type or direction. The Leg record shows how enum fields appear when a
 * record is written as JSON and when it is printed on one line.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/constants/order_enums.hpp"
#include "vemar/json/writer.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/write.hpp"

namespace sdk_core::vemar::constants {
namespace {

// One expected variant: its printed name and its request code, left empty for tables the test
// treats as uncoded.
struct Row {
    std::string name;
    std::string code;
};

// Every variant of E, in ordinal order, with its printed name and request code; an enum without
// request codes lists empty codes.
template <Tabled E>
void expect_table(std::string_view enum_text, const std::vector<Row>& rows) {
    // Labels every failure below with the enum under test.
    SCOPED_TRACE(std::string(enum_text));
    EXPECT_EQ(enum_name<E>, enum_text);
    // ASSERT returns from the helper on a count mismatch, so the loop only runs when rows and
    // ordinals line up one to one.
    ASSERT_EQ(variant_count<E>, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Ordinals are the positions 0 through count minus one, and each must survive the round
        // trip through from_ordinal and ordinal.
        const std::optional<E> value = from_ordinal<E>(static_cast<std::int64_t>(i));
        ASSERT_TRUE(value.has_value()) << i;
        EXPECT_EQ(ordinal(*value), i);
        EXPECT_EQ(variant_name(*value), rows[i].name) << i;
        // The branch is chosen at compile time, so request_code is only instantiated for tables
        // marked coded; for the others the rows must carry empty codes.
        if constexpr (table_of<E>.coded) {
            EXPECT_EQ(request_code(*value), rows[i].code) << rows[i].name;
        } else {
            EXPECT_EQ(rows[i].code, "") << rows[i].name;
        }
    }
    // The first ordinal past the end and -1 both give nullopt rather than a variant.
    EXPECT_EQ(from_ordinal<E>(static_cast<std::int64_t>(rows.size())), std::nullopt);
    EXPECT_EQ(from_ordinal<E>(-1), std::nullopt);
}

TEST(OrderEnums, EveryVariantHasItsOrdinalNameAndCode) {
    // Every enum in this test ends with UnSupported and UnDefined, whose request codes are their
    // own names. Codes need not be unique or follow ordinal order: MarketType gives 20 to Odd,
    // IntradayOdd and EmgOdd, PriceType lists Market (10) before LimitUp (1), and Oxtp lists 120
    // before 100.
    expect_table<BSAction>("BSAction",
                           {{"Buy", "1"}, {"Sell", "2"}, {"UnSupported", "UnSupported"}, {"UnDefined", "UnDefined"}});
    expect_table<TimeInForce>("TimeInForce", {{"ROD", "0"},
                                              {"FOK", "10"},
                                              {"IOC", "20"},
                                              {"UnSupported", "UnSupported"},
                                              {"UnDefined", "UnDefined"}});
    expect_table<OrderType>("OrderType", {{"Stock", "0"},
                                          {"Margin", "3"},
                                          {"Short", "4"},
                                          {"SBL", "6"},
                                          {"DayTrade", "10"},
                                          {"UnSupported", "UnSupported"},
                                          {"UnDefined", "UnDefined"}});
    expect_table<FutOptOrderType>("FutOptOrderType", {{"New", "0"},
                                                      {"Close", "1"},
                                                      {"Auto", "2"},
                                                      {"FdayTrade", "4"},
                                                      {"UnSupported", "UnSupported"},
                                                      {"UnDefined", "UnDefined"}});
    expect_table<PriceType>("PriceType", {{"Limit", "0"},
                                          {"Market", "10"},
                                          {"LimitUp", "1"},
                                          {"LimitDown", "2"},
                                          {"Reference", "21"},
                                          {"UnSupported", "UnSupported"},
                                          {"UnDefined", "UnDefined"}});
    expect_table<FutOptPriceType>("FutOptPriceType", {{"Limit", "0"},
                                                      {"Market", "10"},
                                                      {"RangeMarket", "15"},
                                                      {"Reference", "21"},
                                                      {"UnSupported", "UnSupported"},
                                                      {"UnDefined", "UnDefined"}});
    expect_table<MarketType>("MarketType", {{"Common", "0"},
                                            {"Fixing", "30"},
                                            {"Odd", "20"},
                                            {"IntradayOdd", "20"},
                                            {"Emg", "0"},
                                            {"EmgOdd", "20"},
                                            {"UnSupported", "UnSupported"},
                                            {"UnDefined", "UnDefined"}});
    // The night markets' codes 31 and 32 are the same values call_lino returns for them further
    // down.
    expect_table<FutOptMarketType>("FutOptMarketType", {{"Future", "1"},
                                                        {"Option", "2"},
                                                        {"FutureNight", "31"},
                                                        {"OptionNight", "32"},
                                                        {"UnSupported", "UnSupported"},
                                                        {"UnDefined", "UnDefined"}});
    expect_table<Oxtp>("Oxtp", {{"NewOrder", "0"},
                                {"ModifyPrice", "15"},
                                {"ModifyQuantity", "20"},
                                {"CancelOrder", "30"},
                                {"BatchOrderList", "120"},
                                {"BatchOrderDetail", "100"},
                                {"EstimateMargin", "600"},
                                {"UnSupported", "UnSupported"},
                                {"UnDefined", "UnDefined"}});
    expect_table<CallPut>("CallPut",
                          {{"Call", "1"}, {"Put", "2"}, {"UnSupported", "UnSupported"}, {"UnDefined", "UnDefined"}});
}

TEST(OrderEnums, BatchBodiesLeaveUnknownMarketsEmpty) {
    // Unlike request_code, batch_market_code gives empty text for UnSupported and UnDefined
    // instead of their names.
    const std::pair<FutOptMarketType, const char*> cases[] = {
        {FutOptMarketType::Future, "1"},       {FutOptMarketType::Option, "2"},
        {FutOptMarketType::FutureNight, "31"}, {FutOptMarketType::OptionNight, "32"},
        {FutOptMarketType::UnSupported, ""},   {FutOptMarketType::UnDefined, ""},
    };
    for (const auto& [market, code] : cases) EXPECT_EQ(batch_market_code(market), code) << variant_name(market);
}

// A request record holding enums, as the trading operations declare theirs.
struct Leg {
    Oxtp oxtp = Oxtp::NewOrder;
    BSAction buy_sell = BSAction::Buy;
    PriceType price_type = PriceType::Limit;
    // Optional enum fields are left out of the JSON while empty and print as None; once set they
    // print as Some with the variant name.
    std::optional<CallPut> call_put;
    std::optional<FutOptPriceType> new_price_type;
    std::optional<ConditionPriceType> price_mark;
};
// Describes Leg to the record library: each field has the name used when printing and the key used
// in JSON, so oxtp prints as oxtp but is written under _oxtp.
constexpr auto record_table(record::of<Leg>) {
    using namespace record;
    return describe("Leg", some_style,
                    field("oxtp", &Leg::oxtp, key("_oxtp")),
                    field("buy_sell", &Leg::buy_sell, key("losh")),
                    field("price_type", &Leg::price_type, key("txpt")),
                    field("call_put", &Leg::call_put, key("capu")),
                    field("new_price_type", &Leg::new_price_type, key("ttpt")),
                    field("price_mark", &Leg::price_mark, key("priceMark")));
}

TEST(OrderEnums, RecordsWriteCodesAsJsonStringsAndPrintNames) {
    Leg leg;
    leg.oxtp = Oxtp::EstimateMargin;
    leg.buy_sell = BSAction::Sell;
    leg.price_type = PriceType::Market;
    // The JSON holds request codes as strings under each field's key. Keys come out in byte order
    // rather than declaration order, which the second write shows by putting capu before losh.
    // Printing uses field names and variant names, and empty optionals appear only in the print.
    EXPECT_EQ(json::write(record::to_json(leg)), R"({"_oxtp":"600","losh":"2","txpt":"10"})");
    EXPECT_EQ(record::print_oneline(leg),
              "Leg { oxtp: EstimateMargin, buy_sell: Sell, price_type: Market, call_put: None, "
              "new_price_type: None, price_mark: None }");

    // UnDefined and UnSupported are written as their names, since those are their request codes. A
    // condition enum in an optional field writes its own code, 4 for MatchedPrice.
    leg.buy_sell = BSAction::UnDefined;
    leg.call_put = CallPut::UnSupported;
    leg.new_price_type = FutOptPriceType::RangeMarket;
    leg.price_mark = ConditionPriceType::MatchedPrice;
    EXPECT_EQ(json::write(record::to_json(leg)),
              R"({"_oxtp":"600","capu":"UnSupported","losh":"UnDefined","priceMark":"4","ttpt":"15","txpt":"10"})");
    EXPECT_EQ(record::print_oneline(leg),
              "Leg { oxtp: EstimateMargin, buy_sell: UnDefined, price_type: Market, call_put: Some(UnSupported), "
              "new_price_type: Some(RangeMarket), price_mark: Some(MatchedPrice) }");
}

TEST(ConditionEnums, EveryVariantHasItsOrdinalNameAndCode) {
    // None of the enums in this test has UnSupported or UnDefined variants. TradingType and
    // Direction rows list empty codes, which expect_table checks either as their request codes or
    // as the rows of uncoded tables.
    expect_table<TradingType>("TradingType", {{"Reference", ""}, {"Index", ""}, {"Scheduled", ""}});
    expect_table<Operator>("Operator", {{"GreaterThanOrEqual", "1"},
                                        {"LessThanOrEqual", "2"},
                                        {"GreaterThan", "5"},
                                        {"LessThan", "6"}});
    expect_table<TriggerContent>("TriggerContent", {{"BidPrice", "BP"},
                                                    {"AskPrice", "SP"},
                                                    {"MatchedPrice", "MP"},
                                                    {"TotalQuantity", "TQ"},
                                                    {"TotalValue", "TV"},
                                                    {"Time", "TT"}});
    expect_table<TimeSliceOrderType>("TimeSliceOrderType", {{"Type1", "41"},
                                                            {"Type2", "46"},
                                                            {"Type3", "47"},
                                                            {"Type4", "16"},
                                                            {"Type5", "17"},
                                                            {"Type6", "18"},
                                                            {"Type7", "19"}});
    expect_table<StopSign>("StopSign", {{"Full", "F"}, {"Partial", "P"}, {"UntilEnd", "N"}});
    expect_table<ConditionStatus>("ConditionStatus", {{"Type1", "QCT01"},
                                                      {"Type2", "QCT02"},
                                                      {"Type3", "QCT03"},
                                                      {"Type4", "QCT04"},
                                                      {"Type5", "QCT05"},
                                                      {"Type6", "QCT06"},
                                                      {"Type7", "QCT07"},
                                                      {"Type8", "QCT08"},
                                                      {"Type9", "QCT09"},
                                                      {"Type10", "QCT10"},
                                                      {"Type11", "QCT11"}});
    expect_table<HistoryStatus>("HistoryStatus", {{"Type1", "QCH01"},
                                                  {"Type2", "QCH02"},
                                                  {"Type3", "QCH03"},
                                                  {"Type4", "QCH04"},
                                                  {"Type5", "QCH05"},
                                                  {"Type6", "QCH06"}});
    // Common and Fixing share the code 01.
    expect_table<ConditionMarketType>("ConditionMarketType",
                                      {{"Common", "01"}, {"Fixing", "01"}, {"Odd", "02"}, {"IntradayOdd", "03"}});
    expect_table<ConditionOrderType>("ConditionOrderType",
                                     {{"Stock", "0"}, {"Margin", "1"}, {"Short", "2"}, {"DayTrade", "9"}});
    expect_table<ConditionPriceType>("ConditionPriceType", {{"Limit", "0"},
                                                            {"Market", "1"},
                                                            {"BidPrice", "2"},
                                                            {"AskPrice", "3"},
                                                            {"MatchedPrice", "4"},
                                                            {"LimitUp", "5"},
                                                            {"LimitDown", "6"},
                                                            {"Reference", "7"}});
    expect_table<FutOptConditionMarketType>(
        "FutOptConditionMarketType", {{"Future", "F"}, {"Option", "O"}, {"FutureNight", "G"}, {"OptionNight", "P"}});
    expect_table<FutOptConditionOrderType>("FutOptConditionOrderType", {{"New", "0"}, {"Close", "1"}});
    expect_table<FutOptConditionPriceType>("FutOptConditionPriceType", {{"Limit", "0"},
                                                                        {"Market", "1"},
                                                                        {"BidPrice", "2"},
                                                                        {"AskPrice", "3"},
                                                                        {"MatchedPrice", "4"},
                                                                        {"LimitUp", "5"},
                                                                        {"LimitDown", "6"},
                                                                        {"Reference", "7"},
                                                                        {"RangeMarket", "8"}});
    expect_table<Direction>("Direction", {{"Up", ""}, {"Down", ""}});
}

TEST(ConditionEnums, StockMarketCodes) {
    struct Case {
        ConditionMarketType market;
        bool board_lots;
        const char* letter;
        const char* single;
        const char* multi;
        const char* time_slice;
    };
    // Common and Fixing count board lots and use the letter T, while the odd-lot markets use S.
    // IntradayOdd uses kind 1305 for single, multi and time-slice orders, while the other three
    // markets use 1301, 1304 and 1303.
    const Case cases[] = {
        {ConditionMarketType::Common, true, "T", "1301", "1304", "1303"},
        {ConditionMarketType::Fixing, true, "T", "1301", "1304", "1303"},
        {ConditionMarketType::Odd, false, "S", "1301", "1304", "1303"},
        {ConditionMarketType::IntradayOdd, false, "S", "1305", "1305", "1305"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(variant_name(c.market)));
        EXPECT_EQ(counts_board_lots(c.market), c.board_lots);
        EXPECT_EQ(condition_market_letter(c.market), c.letter);
        EXPECT_EQ(single_condition_order_kind_no(c.market), c.single);
        EXPECT_EQ(multi_condition_order_kind_no(c.market), c.multi);
        EXPECT_EQ(time_slice_order_kind_no(c.market), c.time_slice);
    }
}

TEST(ConditionEnums, DayTradeExitSwapsMarginAndShort) {
    // The exit order takes the opposite code: a Margin parent gives 2, which is Short's code, and
    // a Short parent gives 1, which is Margin's. Stock and DayTrade both give 0.
    const std::pair<ConditionOrderType, const char*> cases[] = {
        {ConditionOrderType::Stock, "0"},
        {ConditionOrderType::Margin, "2"},
        {ConditionOrderType::Short, "1"},
        {ConditionOrderType::DayTrade, "0"},
    };
    for (const auto& [parent, kind] : cases) EXPECT_EQ(day_trade_exit_order_kind(parent), kind) << variant_name(parent);
}

TEST(ConditionEnums, FutOptMarketCodes) {
    struct Case {
        std::optional<FutOptConditionMarketType> market;
        const char* query;
        std::optional<std::string_view> lino;
    };
    // query_market_type maps an absent market to T, and call_lino gives a value only for the two
    // night markets.
    const Case cases[] = {
        {FutOptConditionMarketType::Future, "F", std::nullopt},
        {FutOptConditionMarketType::Option, "O", std::nullopt},
        {FutOptConditionMarketType::FutureNight, "G", "31"},
        {FutOptConditionMarketType::OptionNight, "P", "32"},
        {std::nullopt, "T", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(query_market_type(c.market), c.query) << c.query;
        EXPECT_EQ(call_lino(c.market), c.lino) << c.query;
    }

    using enum FutOptConditionMarketType;
    struct Kinds {
        FutOptConditionMarketType market;
        const char* price;
        const char* quantity;
        const char* multi;
        const char* time_slice;
    };
    // Futures use kind numbers starting 23 and options 33, and night markets share the numbers of
    // their day counterparts. Bid, ask and matched price triggers share one kind, total quantity
    // has its own, and total value and time give empty text.
    const Kinds kinds[] = {
        {Future, "2301", "2302", "2304", "2303"},
        {Option, "3301", "3302", "3304", "3303"},
        {FutureNight, "2301", "2302", "2304", "2303"},
        {OptionNight, "3301", "3302", "3304", "3303"},
    };
    for (const Kinds& k : kinds) {
        SCOPED_TRACE(std::string(variant_name(k.market)));
        EXPECT_EQ(single_condition_order_kind_no(k.market, TriggerContent::BidPrice), k.price);
        EXPECT_EQ(single_condition_order_kind_no(k.market, TriggerContent::AskPrice), k.price);
        EXPECT_EQ(single_condition_order_kind_no(k.market, TriggerContent::MatchedPrice), k.price);
        EXPECT_EQ(single_condition_order_kind_no(k.market, TriggerContent::TotalQuantity), k.quantity);
        EXPECT_EQ(single_condition_order_kind_no(k.market, TriggerContent::TotalValue), "");
        EXPECT_EQ(single_condition_order_kind_no(k.market, TriggerContent::Time), "");
        EXPECT_EQ(multi_condition_order_kind_no(k.market), k.multi);
        EXPECT_EQ(time_slice_order_kind_no(k.market), k.time_slice);
    }
}

TEST(ConditionEnums, FutOptConditionLetterFollowsTheSymbolLength) {
    using enum FutOptConditionMarketType;
    struct Case {
        FutOptConditionMarketType market;
        const char* symbol;
        const char* letter;
    };
    // The day or night letter follows the market, but future or option follows the symbol's
    // length. Up to seven bytes gives F or G and eight or more gives O or P, whatever the market,
    // as Option with TXFD4 gives F and OptionNight with TXO1800 gives G.
    const Case cases[] = {
        {Future, "TXFD4", "F"},     {Option, "TXFD4", "F"},          {FutureNight, "TXFD4", "G"},
        {Option, "TXO18000", "O"},  {Future, "TXO18000", "O"},       {OptionNight, "TXO18000D4", "P"},
        {FutureNight, "TXO1800D4", "P"}, {OptionNight, "TXO1800", "G"}, {Future, "", "F"},
        // The length in bytes: an ideograph takes three in UTF-8.
        {Future, "\u4e00\u4e00X", "F"},
        {Future, "\u4e00\u4e00\u4e00", "O"},
        {FutureNight, "\u4e00\u4e00\u4e00", "P"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(condition_market_letter(c.market, c.symbol), c.letter) << c.symbol << " " << variant_name(c.market);
    }
}

TEST(ConditionEnums, ConditionTextLettersAndTrailDirections) {
    // Reference returns the letter passed in here, while Index and Scheduled give their own fixed
    // letters.
    EXPECT_EQ(condition_text_letter(TradingType::Reference, "S"), "S");
    EXPECT_EQ(condition_text_letter(TradingType::Index, "S"), "I");
    EXPECT_EQ(condition_text_letter(TradingType::Scheduled, "S"), "N");
    // Stock trails use one letter; futures and options use the same letter followed by T.
    EXPECT_EQ(stock_trail_code(Direction::Up), "U");
    EXPECT_EQ(stock_trail_code(Direction::Down), "D");
    EXPECT_EQ(futopt_trail_code(Direction::Up), "UT");
    EXPECT_EQ(futopt_trail_code(Direction::Down), "DT");
    // Only the two night markets count as night.
    EXPECT_TRUE(is_night(FutOptConditionMarketType::FutureNight));
    EXPECT_TRUE(is_night(FutOptConditionMarketType::OptionNight));
    EXPECT_FALSE(is_night(FutOptConditionMarketType::Future));
    EXPECT_FALSE(is_night(FutOptConditionMarketType::Option));
}

}  // namespace
}  // namespace sdk_core::vemar::constants
