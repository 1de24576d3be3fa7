/*
 * Tests the futures and options order model, from a user's order to its wire record. order_of
 * fixes every field but price type, symbol, lot and price. check_text reduces FutOptOrder::check
 * to "ok" or the error display, so the parameterized cases show which rule fails first. Other
 * tests cover the byte cut of user_def, splitting future and option symbols against a reference
 * year, and FutOptOrderRequest::from_order with its JSON written by vemar::json::write. The last
 * ones cover numbered keys in batch requests and the modify builders filled from a
 * FutOptOrderResult.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/json/writer.hpp"
#include "vemar/models/futopt/futopt_order.hpp"
#include "vemar/models/futopt/modify.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/write.hpp"

namespace sdk_core::vemar::models::futopt {
namespace {

using constants::BSAction;
using constants::CallPut;
using constants::FutOptMarketType;
using constants::FutOptOrderType;
using constants::FutOptPriceType;
using constants::TimeInForce;

// Builds a one-leg Future ROD New Buy order. The two nullopt arguments after the symbol are the
// second leg's side and symbol, and the last one is user_def.
FutOptOrder order_of(FutOptPriceType price_type, std::string symbol, std::optional<std::int64_t> lot,
                     std::optional<std::string> price) {
    return FutOptOrder::make(FutOptMarketType::Future, price_type, TimeInForce::ROD, FutOptOrderType::New,
                             BSAction::Buy, std::move(symbol), std::nullopt, std::nullopt, lot, std::move(price),
                             std::nullopt);
}

// check's error is boxed into an Error only to reach its display text.
std::string check_text(const FutOptOrder& order) {
    auto checked = order.check();
    return checked ? "ok" : Error(checked.error()).display();
}

struct CheckCase {
    FutOptPriceType price_type;
    std::string symbol;
    std::optional<std::int64_t> lot;
    std::optional<std::string> price;
    std::string expected;
};

class FutOptOrderCheck : public testing::TestWithParam<CheckCase> {};

// An empty symbol wins over a zero lot, a bad lot wins over any price, and only then is the price
// checked. A Market order rejects any price given, even "", and RangeMarket accepts a missing lot.
// A Limit price may carry one leading minus, digits and a dot on either side, so "-5", "5.", ".5"
// and "007" pass. Commas, spaces, exponents, a plus sign, a second minus or dot, and the empty,
// lone "-" and lone "." texts fail.
TEST_P(FutOptOrderCheck, FirstBrokenRuleDecides) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(check_text(order_of(c.price_type, c.symbol, c.lot, c.price)), c.expected);
}

// The rejected price is appended verbatim, so an empty price leaves the text ending in "input is
// ".
constexpr const char* kPriceFormat = "Price should be numbers with up to 2 decimal places, input is ";

INSTANTIATE_TEST_SUITE_P(
    Rules, FutOptOrderCheck,
    testing::Values(
        CheckCase{FutOptPriceType::Limit, "", 0, std::nullopt,
                  "Symbol should not be null and empty. Please recheck the symbol input."},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 0, std::nullopt, "Quantity must >= 1, input is 0"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", -3, "100", "Quantity must >= 1, input is -3"},
        CheckCase{FutOptPriceType::Market, "TXFF5", 1, "100", "Price should be empty"},
        CheckCase{FutOptPriceType::Market, "TXFF5", 1, "", "Price should be empty"},
        CheckCase{FutOptPriceType::Market, "TXFF5", 1, std::nullopt, "ok"},
        CheckCase{FutOptPriceType::RangeMarket, "TXFF5", std::nullopt, std::nullopt, "ok"},
        CheckCase{FutOptPriceType::Reference, "TXFF5", 1, std::nullopt, "ok"},
        CheckCase{FutOptPriceType::UnDefined, "TXFF5", 1, std::nullopt, "ok"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, std::nullopt, "Must Provide Price"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "17500", "ok"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "17500.5", "ok"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "17500.555", "ok"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "-5", "ok"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "5.", "ok"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, ".5", "ok"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "007", "ok"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "1,000", std::string(kPriceFormat) + "1,000"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, " 100", std::string(kPriceFormat) + " 100"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "1e3", std::string(kPriceFormat) + "1e3"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "+1", std::string(kPriceFormat) + "+1"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "--1", std::string(kPriceFormat) + "--1"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "1-2", std::string(kPriceFormat) + "1-2"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "1.2.3", std::string(kPriceFormat) + "1.2.3"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "", kPriceFormat},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, "-", std::string(kPriceFormat) + "-"},
        CheckCase{FutOptPriceType::Limit, "TXFF5", 1, ".", std::string(kPriceFormat) + "."}));

// truncate_user_def keeps at most 10 bytes, cutting only between whole UTF-8 characters, and
// returns the original text only when it cut. "甲乙丙丁" is four 3-byte characters, 12 bytes in all.
// Three fit in 9 bytes and the fourth would reach 12, so "甲乙丙" is kept. Exactly 10 ASCII bytes are
// kept whole, with nullopt returned.
TEST(FutOptOrderUserDef, CutToWholeCharactersWithinTenBytes) {
    struct Case {
        std::optional<std::string> user_def;
        std::optional<std::string> kept;
        std::optional<std::string> returned;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"ABCDEFGHIJ", "ABCDEFGHIJ", std::nullopt},
        {"ABCDEFGHIJK", "ABCDEFGHIJ", "ABCDEFGHIJK"},
        {"甲乙丙丁", "甲乙丙", "甲乙丙丁"},
    };
    for (const Case& c : cases) {
        FutOptOrder order = order_of(FutOptPriceType::Market, "TXFF5", 1, std::nullopt);
        order.user_def = c.user_def;
        EXPECT_EQ(order.truncate_user_def(), c.returned);
        EXPECT_EQ(order.user_def, c.kept);
    }
}

// Renders the split parts, or the error display, as one string so a single table covers both
// outcomes.
std::string split_text(bool option, const std::string& symbol, int year) {
    if (option) {
        auto parts = split_option_symbol(symbol, year);
        if (!parts) return parts.error().display();
        return parts->root + " " + parts->expiry + " " + std::to_string(parts->strike_number) + " " +
               std::string(constants::variant_name(parts->call_put));
    }
    auto parts = split_future_symbol(symbol, year);
    if (!parts) return parts.error().display();
    return parts->root + " " + parts->expiry;
}

// A future symbol ends in a month letter and a year digit, with everything before them as the
// root, so "F5" gives an empty root and a single character is too short. An option symbol has the
// root, five strike characters, the month letter and the year digit, ten in all. Against 2025 the
// digit 5 gives 2025, 6 gives 2026 and 4 fails, while against 2029 the digit 0 gives 2030. For
// options, F gives a June Call and R a June Put. A bad year is reported before a bad month or
// strike, and the strike takes one leading sign.
TEST(FutOptSymbols, SplitByLayoutFromTheEnd) {
    struct Case {
        bool option;
        std::string symbol;
        int year;
        std::string expected;
    };
    const Case cases[] = {
        {false, "TXFF5", 2025, "TXF 202506"},
        {false, "TXFA6", 2025, "TXF 202601"},
        {false, "TXFF4", 2025, "Year value error, input is 4"},
        {false, "TXFF0", 2029, "TXF 203006"},
        {false, "TXFM5", 2025, "Symbol month part error"},
        {false, "F5", 2025, " 202506"},
        {false, "5", 2025, "Symbol length is not long enough"},
        {false, "", 2025, "Symbol length is not long enough"},
        {false, "TXO18000F5", 2025, "TXO18000 202506"},
        {false, "TXF\xC3\xA9", 2025, "Symbol length is not long enough"},
        {true, "TXO18000F5", 2025, "TXO 202506 18000 Call"},
        {true, "TXO18000R5", 2025, "TXO 202506 18000 Put"},
        {true, "TXO1800F5", 2025, "Symbol length is not long enough"},
        {true, "TXO18000Z5", 2025, "Symbol month part error"},
        {true, "TXO18A00F5", 2025, "invalid digit found in string"},
        {true, "TXO18A00Z4", 2025, "Year value error, input is 4"},
        {true, "TXO+1800F5", 2025, "TXO 202506 1800 Call"},
        {true, "TXO-1800F5", 2025, "TXO 202506 -1800 Call"},
        {true, "TXO+-180F5", 2025, "invalid digit found in string"},
        {true, "TXFF5", 2025, "Symbol length is not long enough"},
        {true, "TXO1800\xC3\xA9" "F5", 2025, "invalid digit found in string"},
        {true, "TXO18000\xC3\xA9" "5", 2025, "Symbol length is not long enough"},
    };
    for (const Case& c : cases) EXPECT_EQ(split_text(c.option, c.symbol, c.year), c.expected) << c.symbol;
}

// Serializes through record::to_json and vemar::json::write; the expected texts show the keys in
// sorted order.
std::string wire(const FutOptOrderRequest& request) { return vemar::json::write(record::to_json(request)); }

// From TXFF5 with 2025, symb takes the root "TXF" and exdt becomes 202506. A Market order with no
// lot or price still writes txpr and txsh as null, and setting buy_sell2 alone adds sels. The
// spread's second leg adds sesy, seed and secp, with seed taking 202606 from R6, and user_def goes
// to clor. An UnSupported market type still succeeds, passing the symbol through whole with an
// empty exdt.
TEST(FutOptOrderRequest, WireRecordOfEachMarketType) {
    FutOptOrder future = order_of(FutOptPriceType::Limit, "TXFF5", 2, "17500");
    auto request = FutOptOrderRequest::from_order(future, 2025);
    ASSERT_TRUE(request);
    EXPECT_EQ(wire(*request),
              R"({"_oxtp":"0","exdt":"202506","lino":"1","losh":"1","mark":"TAIMEX","symb":"TXF","txcn":"0",)"
              R"("txpr":"17500","txpt":"0","txsh":2,"txtr":"0"})");

    FutOptOrder market = order_of(FutOptPriceType::Market, "TXFF5", std::nullopt, std::nullopt);
    market.buy_sell2 = BSAction::Sell;
    request = FutOptOrderRequest::from_order(market, 2025);
    ASSERT_TRUE(request);
    EXPECT_EQ(wire(*request),
              R"({"_oxtp":"0","exdt":"202506","lino":"1","losh":"1","mark":"TAIMEX","sels":"2","symb":"TXF",)"
              R"("txcn":"0","txpr":null,"txpt":"10","txsh":null,"txtr":"0"})");

    FutOptOrder spread = FutOptOrder::make(FutOptMarketType::OptionNight, FutOptPriceType::Limit, TimeInForce::IOC,
                                           FutOptOrderType::Close, BSAction::Sell, "TXO18000F5", BSAction::Buy,
                                           "TXO17500R6", 3, "55.5", "tag");
    request = FutOptOrderRequest::from_order(spread, 2025);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->strike_number, 18000);
    EXPECT_EQ(request->strike_number2, 17500);
    EXPECT_EQ(wire(*request),
              R"({"_oxtp":"0","capu":"1","clor":"tag","exdt":"202506","lino":"32","losh":"2","mark":"TAIMEX",)"
              R"("secp":"2","seed":"202606","sels":"1","sesy":"TXO","symb":"TXO","txcn":"20","txpr":"55.5",)"
              R"("txpt":"0","txsh":3,"txtr":"1"})");

    FutOptOrder unsupported = order_of(FutOptPriceType::Limit, "ANY THING", 1, "1");
    unsupported.market_type = FutOptMarketType::UnSupported;
    request = FutOptOrderRequest::from_order(unsupported, 2025);
    ASSERT_TRUE(request);
    EXPECT_EQ(wire(*request),
              R"({"_oxtp":"0","exdt":"","lino":"UnSupported","losh":"1","mark":"TAIMEX","symb":"ANY THING",)"
              R"("txcn":"0","txpr":"1","txpt":"0","txsh":1,"txtr":"0"})");
}

// With only the second symbol bad, the error is a boxed SdkError carrying the split error's
// display text. Once both legs are bad, the first leg's year error is the one reported.
TEST(FutOptOrderRequest, FirstFailingLegIsOtherError) {
    FutOptOrder spread = order_of(FutOptPriceType::Limit, "TXFF5", 1, "1");
    spread.symbol2 = "TXFZ5";
    auto request = FutOptOrderRequest::from_order(spread, 2025);
    ASSERT_FALSE(request);
    ASSERT_NE(request.error().get_if<SdkError>(), nullptr);
    EXPECT_EQ(request.error().display(), "Symbol month part error");

    spread.symbol = "TXFF4";
    request = FutOptOrderRequest::from_order(spread, 2025);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error().display(), "Year value error, input is 4");
}

// The batch writes one shared _oxtp of "10" and no per-order copy of it. Every other key of each
// order gets the order's 1-based position as a suffix, and clor2 appears only because the second
// order has a user_def. An empty batch writes _oxtp alone.
TEST(FutOptBatchOrderRequest, NumberedKeysWithoutTheirOwnFunctionType) {
    FutOptBatchOrderRequest batch;
    batch.orders.push_back(*FutOptOrderRequest::from_order(order_of(FutOptPriceType::Market, "TXFF5", std::nullopt,
                                                                     std::nullopt),
                                                            2025));
    FutOptOrder second = order_of(FutOptPriceType::Limit, "MXFA6", 4, "100");
    second.user_def = "x";
    batch.orders.push_back(*FutOptOrderRequest::from_order(second, 2025));
    nlohmann::json body = nlohmann::json::object();
    write_members(batch, body);
    EXPECT_EQ(vemar::json::write(body),
              R"({"_oxtp":"10","clor2":"x","exdt1":"202506","exdt2":"202601","lino1":"1","lino2":"1",)"
              R"("losh1":"1","losh2":"1","mark1":"TAIMEX","mark2":"TAIMEX","symb1":"TXF","symb2":"MXF",)"
              R"("txcn1":"0","txcn2":"0","txpr1":null,"txpr2":"100","txpt1":"10","txpt2":"0","txsh1":null,)"
              R"("txsh2":4,"txtr1":"0","txtr2":"0"})");

    nlohmann::json empty = nlohmann::json::object();
    write_members(FutOptBatchOrderRequest{}, empty);
    EXPECT_EQ(vemar::json::write(empty), R"({"_oxtp":"10"})");
}

// The lot builder passes -1 through as new_quantity and leaves order_no empty when the result has
// none. While price_type and order_no are unset, the price builder fails with CanNotModifyError's
// text. Once both are set it succeeds, giving new_price Some("17550") and new_price_type Limit
// although the last argument was nullopt. Removing the symbol makes the lot builder fail.
TEST(FutOptModifyBuilders, FromOrderResult) {
    FutOptOrderResult result;
    result.seq_no = "00001";
    result.date = "2025/06/01";
    result.market_type = FutOptMarketType::FutureNight;
    result.symbol = "FITX";

    auto lot = FutOptModifyLot::from_order_result(result, -1);
    ASSERT_TRUE(lot);
    EXPECT_EQ(record::print_oneline(*lot),
              R"(FutOptModifyLot { txse: "00001", order_no: "", date: "2025/06/01", asty: "1", )"
              R"(market_type: FutureNight, symbol: "FITX", new_quantity: -1 })");
    auto price = FutOptModifyPrice::from_order_result(result, "1", std::nullopt);
    ASSERT_FALSE(price);
    EXPECT_EQ(Error(price.error()).display(), "此單無法進行刪改，請使用委託查詢此單狀態");

    result.price_type = FutOptPriceType::Market;
    result.order_no = "A0001";
    price = FutOptModifyPrice::from_order_result(result, "17550", std::nullopt);
    ASSERT_TRUE(price);
    EXPECT_EQ(record::print_oneline(*price),
              R"(FutOptModifyPrice { txse: "00001", order_no: "A0001", date: "2025/06/01", asty: "1", )"
              R"(market_type: FutureNight, price_type: Market, stock_no: "FITX", new_price: Some("17550"), )"
              R"(new_price_type: Some(Limit) })");

    result.symbol.reset();
    EXPECT_FALSE(FutOptModifyLot::from_order_result(result, 1));
}

}  // namespace
}  // namespace sdk_core::vemar::models::futopt
