// The pieces of the smart-order requests: condition texts, prices in hundredths, the service's
// form of futures and option symbols, and the checks that refuse what would be sent corrupted.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "vemar/models/contract/builders.hpp"
#include "vemar/models/contract/checks.hpp"
#include "vemar/models/contract/contract_symbol.hpp"
#include "vemar/models/utils/dates.hpp"

namespace sdk_core::vemar::models::contract {
namespace {

using constants::ConditionMarketType;
using constants::FutOptConditionMarketType;
using constants::Operator;
using constants::TradingType;
using constants::TriggerContent;

// Only the symbol and the market type are set, so the stock cases below differ from one another
// only in the market they pass.
ConditionOrder stock_order(ConditionMarketType market) {
    ConditionOrder order;
    order.symbol = "AB12";
    order.market_type = market;
    return order;
}

FutOptConditionOrder futopt_order(FutOptConditionMarketType market) {
    FutOptConditionOrder order;
    order.symbol = "MXFX9";
    order.market_type = market;
    return order;
}

// Each case pairs a condition and a market with the exact text expected. The expectations pin the
// scaling and the codes: "5.25" becomes 525 hundredths, and both "1.235" and "1.245" become 124.
// GreaterThanOrEqual writes 1, LessThanOrEqual 2, GreaterThan 5 and LessThan 6. A value that is no
// number, such as "abc", passes through unchanged. A quantity such as 500 is not scaled. A
// scheduled time writes the fixed symbol TIME whatever symbol the condition names.
TEST(ConditionText, StockValuesAndLetters) {
    struct Case {
        Condition condition;
        ConditionMarketType market;
        const char* text;
    };
    // The condition's first member is the trading type, and it picks the letter before the market
    // does. The Index case yields "I", while the Reference cases yield "T" on Common and Fixing,
    // and "S" on Odd.
    for (const Case& c : std::initializer_list<Case>{
             {{TradingType::Reference, "AB12", TriggerContent::BidPrice, "5.25", Operator::GreaterThanOrEqual},
              ConditionMarketType::Common, "T,AB12,BP,525,1"},
             {{TradingType::Reference, "AB12", TriggerContent::BidPrice, "5.25", Operator::GreaterThanOrEqual},
              ConditionMarketType::Odd, "S,AB12,BP,525,1"},
             {{TradingType::Reference, "AB12", TriggerContent::MatchedPrice, "1.235", Operator::LessThan},
              ConditionMarketType::Fixing, "T,AB12,MP,124,6"},
             {{TradingType::Reference, "AB12", TriggerContent::MatchedPrice, "1.245", Operator::GreaterThan},
              ConditionMarketType::Common, "T,AB12,MP,124,5"},
             {{TradingType::Index, "IX0001", TriggerContent::AskPrice, "-1.2", Operator::LessThanOrEqual},
              ConditionMarketType::IntradayOdd, "I,IX0001,SP,-120,2"},
             {{TradingType::Reference, "AB12", TriggerContent::MatchedPrice, "abc", Operator::GreaterThanOrEqual},
              ConditionMarketType::Common, "T,AB12,MP,abc,1"},
             {{TradingType::Reference, "AB12", TriggerContent::TotalQuantity, "500", Operator::GreaterThanOrEqual},
              ConditionMarketType::Common, "T,AB12,TQ,500,1"},
             {{TradingType::Scheduled, "AB12", TriggerContent::Time, "091000", Operator::GreaterThanOrEqual},
              ConditionMarketType::Common, "N,TIME,TT,091000,1"},
         }) {
        // condition_text receives the whole order, because the letter depends on the order's
        // market type as well as on the condition.
        EXPECT_EQ(condition_text(c.condition, stock_order(c.market)), c.text);
    }
}

TEST(ConditionText, FutOptLetterFollowsTheSymbolLength) {
    const Condition future{TradingType::Reference, "MXFX9", TriggerContent::MatchedPrice, "1", Operator::LessThan};
    const Condition option{TradingType::Reference, "TXO18000C4", TriggerContent::MatchedPrice, "1",
                           Operator::LessThan};
    EXPECT_EQ(condition_text(future, futopt_order(FutOptConditionMarketType::FutureNight)).substr(0, 2), "G,");
    // A price of "1" becomes 100 hundredths, and LessThan becomes 6.
    EXPECT_EQ(condition_text(option, futopt_order(FutOptConditionMarketType::Option)), "O,TXO18000C4,MP,100,6");
    EXPECT_EQ(condition_text(option, futopt_order(FutOptConditionMarketType::FutureNight)).substr(0, 2), "P,");
    // Three ideographs are nine bytes: the letter and the symbol's form agree on the option side.
    const Condition wide{TradingType::Reference, "台指期", TriggerContent::MatchedPrice, "1", Operator::LessThan};
    EXPECT_EQ(condition_text(wide, futopt_order(FutOptConditionMarketType::Future)), "O,台指期,MP,100,6");
    const Condition index{TradingType::Index, "X", TriggerContent::TotalValue, "1", Operator::LessThan};
    EXPECT_EQ(condition_text(index, futopt_order(FutOptConditionMarketType::OptionNight)).substr(0, 2), "I,");
}

// Known product prefixes are renamed: TXF becomes FITX and MXF becomes FIMTX. TXO and the unknown
// ABC keep their form. futopt_ticket_symbol leaves an option-market symbol as it is, but converts
// a night-session futures symbol.
TEST(ContractSymbol, ProductCodesAndForms) {
    EXPECT_EQ(to_contract_symbol("TXO18000C4"), "TXO18000C4");
    EXPECT_EQ(to_contract_symbol("MXF18000C4"), "FIMTX18000C4");
    EXPECT_EQ(to_contract_symbol("TXF99"), "FITX99");  // no month letter: the last two characters stay
    EXPECT_EQ(to_contract_symbol("ABCZ1"), "ABCZ1");
    EXPECT_EQ(futopt_ticket_symbol("MX1C4", FutOptConditionMarketType::Option), "MX1C4");
    EXPECT_EQ(futopt_ticket_symbol("TXF99", FutOptConditionMarketType::FutureNight), "FITX99");
}

// Futures symbols split as the orders split them: the year digit names this year or the next on
// the local calendar; a symbol naming neither keeps its last two characters.
TEST(ContractSymbol, FuturesExpiryOfThisYearOrTheNext) {
    // The digit lambda keeps only the last decimal digit of a year, so a year ending in 7 gives
    // "7". A symbol's year digit is therefore matched against this year and next year on the local
    // calendar.
    const int year = static_cast<int>(models::utils::local_date().year());
    const auto digit = [](int y) { return std::string(1, static_cast<char>('0' + y % 10)); };
    // The month letters shown run from A=01 through F=06 to L=12. M lies past L, so it keeps its
    // form. A digit two years ahead names neither year, so the letter and digit stay. A bare "F"
    // with no product still expands, and the one-character and empty symbols come back unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"TXFL" + digit(year), "FITX" + std::to_string(year) + "12"},
        {"MXFA" + digit(year + 1), "FIMTX" + std::to_string(year + 1) + "01"},
        {"TXFF" + digit(year + 2), "FITXF" + digit(year + 2)},
        {"TXFM" + digit(year), "FITXM" + digit(year)},
        {"F" + digit(year), std::to_string(year) + "06"},
        {"ABCF" + digit(year), "ABC" + std::to_string(year) + "06"},
        {"X", "X"},
        {"", ""},
    };
    // The symbol is streamed into the failure message, so a failing row names itself.
    for (const auto& [symbol, contract] : cases) EXPECT_EQ(to_contract_symbol(symbol), contract) << symbol;
    EXPECT_EQ(futopt_ticket_symbol("TXFL" + digit(year), FutOptConditionMarketType::Future),
              "FITX" + std::to_string(year) + "12");
}

// Digits past the second decimal are cut off, not rounded: 12.345 gives 1234. The largest accepted
// price, 21474836.47, gives 2147483647, which is INT32_MAX. One hundredth more is refused with the
// message shown.
TEST(Prices, HundredthsAndTheirLimit) {
    EXPECT_EQ(limit_price_hundredths("12.34"), 1234);
    EXPECT_EQ(limit_price_hundredths("12.345"), 1234);
    EXPECT_EQ(limit_price_hundredths("21474836.47"), 2147483647);
    EXPECT_EQ(limit_price_hundredths("21474836.48").error().display(),
              "Price should be numbers with up to 2 decimal places, input is 21474836.48");
    EXPECT_FALSE(limit_price_hundredths(""));
    EXPECT_FALSE(limit_price_hundredths("x"));
    // With the second argument true, a trailing or leading dot and leading zeros are accepted. A
    // sign, spaces, an exponent, a comma, an empty text, a lone dot, two dots and a third decimal
    // are all refused.
    for (const char* text : {"12.", ".5", "007", "1.25"}) EXPECT_TRUE(valid_price_text(text, true)) << text;
    for (const char* text : {"-1", " 1", "1e3", "1,5", "", ".", "1.2.3", "1.234"}) {
        EXPECT_FALSE(valid_price_text(text, true)) << text;
    }
    // The second argument controls the two-decimal limit: with false, a third decimal passes.
    EXPECT_TRUE(valid_price_text("1.234", false));
}

// The percentage is checked after it is multiplied by 100. 21474836 gives 2147483600, which fits
// in a 32-bit int. 21474837 gives 2147483700, which exceeds INT32_MAX and is refused.
TEST(Checks, PercentageWhoseHundredsDoNotFitIsRefused) {
    trail::TrailOrder order;
    order.price = "1";
    order.percentage = 21474836;
    EXPECT_TRUE(check(order));
    order.percentage = 21474837;
    EXPECT_EQ(check(order).error().display(), "Parameter percentage error, please check document");
}

TEST(Checks, SplitDescriptionRules) {
    using enum constants::TimeSliceOrderType;
    struct Case {
        constants::TimeSliceOrderType method;
        bool end;
        bool total;
        const char* error;
    };
    // The rows show each method's needs. Type1 needs a total and refuses an end time. Type2 needs
    // an end time. Type4 needs an end time and refuses a total. Type7 needs a total. Type5 accepts
    // both.
    for (const Case& c : std::initializer_list<Case>{
             {Type1, false, true, ""},
             {Type1, true, false, "Parameter end_time error, please check document"},
             {Type2, false, false, "Parameter end_time error, please check document"},
             {Type4, true, true, "Parameter total_quantity error, please check document"},
             {Type4, false, true, "Parameter end_time error, please check document"},
             {Type7, true, false, "Parameter total_quantity error, please check document"},
             {Type5, true, true, ""},
         }) {
        SplitDescription d;
        d.method = c.method;
        if (c.end) d.end_time = "1";
        if (c.total) d.total_quantity = 1;
        auto ok = check(d);
        // An empty expected error means the check must pass.
        EXPECT_EQ(ok ? std::string() : ok.error().display(), c.error);
    }
}

}  // namespace
}  // namespace sdk_core::vemar::models::contract
