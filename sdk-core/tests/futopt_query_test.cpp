// The futures and options symbol conversion at fixed clocks (the year is judged at UTC+8), the
// margin estimate from its reply, and the fill rows from the fill reply's member.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "transport_test_support.hpp"
#include "vemar/models/futopt/estimate_margin.hpp"
#include "vemar/vemar_sdk/futopt/futopt_result.hpp"
#include "vemar/vemar_sdk/futopt/order.hpp"
#include "vemar/models/futopt/symbol.hpp"
#include "vemar/vemar_sdk/futopt/symbol_conversion.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt {
namespace {

namespace fs = std::filesystem;
using constants::CallPut;
using nlohmann::json;
using transport::testing::ServerConnection;
using transport::testing::TempDir;
using transport::testing::TestServer;

// Builds a UTC time point at a whole hour from calendar fields, since sys_days counts days in UTC.
// Any shift to UTC+8 is left to the conversion under test.
std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hour) {
    return std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) +
           std::chrono::hours(hour);
}

// A session on a loopback server that only holds the connection, with filled symbol maps.
class ConvertSymbolTest : public ::testing::Test {
protected:
    // Made the working directory for the test's span; previous_dir is captured at construction,
    // before SetUp moves away, and TearDown restores it.
    TempDir dir;
    fs::path previous_dir = fs::current_path();
    // Both are held on the heap so SetUp can build them in order and TearDown can drop them in the
    // reverse order.
    std::unique_ptr<TestServer> server;
    std::unique_ptr<Sdk> sdk;

    void SetUp() override {
        fs::current_path(dir.path());
        // The handler takes the opening request, accepts it, then reads and discards messages
        // until the connection ends, so the session connects but never gets a reply.
        server = std::make_unique<TestServer>([](ServerConnection& peer) {
            peer.read_request();
            peer.accept();
            while (peer.read_message()) {
            }
        });
        // Only the sending end goes to the session, as the place its reports are sent.
        auto [tx, rx] = util::Channel<Report>::unbounded();
        auto created = Sdk::create("2.2.3", server->url(), tx, std::nullopt, std::nullopt);
        // A failed creation becomes an exception, which gtest records as a failure of the fixture.
        if (!created) throw std::runtime_error(created.error().display());
        sdk = std::move(*created);
        // One futures and one option product are mapped: the root FITX to the product TXF, and the
        // option TXO to itself with multiplier 1. convert uses exactly these two.
        sdk->futures_symbol_map->lock()->emplace("FITX", "TXF");
        sdk->option_symbol_map->lock()->emplace("TXO", std::pair<std::string, std::int32_t>("TXO", 1));
    }
    void TearDown() override {
        // The session is dropped first, so its connection closes while the server still runs and
        // the handler's read loop can end. Only then is the server torn down and the working
        // directory restored.
        sdk.reset();
        server.reset();
        fs::current_path(previous_dir);
    }

    // Passing a strike selects the option TXO; omitting it selects the futures root FITX. A
    // failure comes back as text prefixed with "error: ", so each case compares a single string.
    std::string convert(const std::string& expiry, std::chrono::system_clock::time_point now,
                        std::optional<double> strike = std::nullopt, std::optional<CallPut> side = std::nullopt) {
        auto symbol = order::convert_symbol(*sdk, strike ? "TXO" : "FITX", expiry, strike, side, now);
        return symbol ? *symbol : "error: " + symbol.error().display();
    }
};

TEST_F(ConvertSymbolTest, YearsAtUtcPlus8StrikesAndSides) {
    struct Case {
        const char* expiry;
        std::chrono::system_clock::time_point now;
        std::optional<double> strike;
        std::optional<CallPut> side;
        const char* outcome;
    };
    const auto march = utc(2025, 3, 1, 0);
    // Only the current year at UTC+8 and the next one pass, and a month above 12 is a format
    // error. The last digit of the year ends the symbol. Futures give L for December and A for
    // January; options give F for a June call and R, twelve letters on, for a June put. The strike
    // is truncated and padded to five digits, so 0.5 gives 00000. −1e300 saturates to the 64-bit
    // minimum without padding, and an UnDefined side takes the call letter.
    const Case cases[] = {
        // 31 December 2024, 15:00 UTC is still 2024 at UTC+8; 16:00 UTC is 2025 there.
        {"202412", utc(2024, 12, 31, 15), {}, {}, "TXFL4"},
        {"202512", utc(2024, 12, 31, 15), {}, {}, "TXFL5"},
        {"202601", utc(2024, 12, 31, 15), {}, {}, "error: expiry_date"},
        {"202412", utc(2024, 12, 31, 16), {}, {}, "error: expiry_date"},
        {"202601", utc(2024, 12, 31, 16), {}, {}, "TXFA6"},
        {"202512", utc(2024, 1, 1, 0), {}, {}, "TXFL5"},
        {"202406", utc(2025, 6, 1, 0), {}, {}, "error: expiry_date"},
        {"202513", utc(2025, 6, 1, 0), {}, {}, "error: expiry_date format error, should be YYYYMM"},
        {"202506", march, 18000.0, CallPut::Call, "TXO18000F5"},
        {"202506", march, 18000.0, CallPut::Put, "TXO18000R5"},
        {"202506", march, -1e300, CallPut::Call, "TXO-9223372036854775808F5"},
        {"202606", march, 0.5, CallPut::UnDefined, "TXO00000F6"},
    };
    // Each mismatch is tagged with its expiry to locate the failing row.
    for (const Case& c : cases) EXPECT_EQ(convert(c.expiry, c.now, c.strike, c.side), c.outcome) << c.expiry;
}

// Option strikes go out in tenths of the product's multiplier, in 32-bit float arithmetic; futures
// roots become the product symbols; a product the maps lack is refused, leg 1 already rewritten.
TEST_F(ConvertSymbolTest, ResolveOrderSymbols) {
    using constants::FutOptMarketType;
    using models::futopt::FutOptOrderRequest;
    // Maps the futures product TXF back to its root FITX. This is the only futures code present,
    // so MXF stays unknown.
    sdk->futures_code_map->lock()->emplace("TXF", "FITX");
    // The multipliers trace the strike arithmetic: strike_price is strike_number times 10 divided
    // by the multiplier, in float. TEO gives 5250 × 10 / 100 = 525, TFO gives 1000 × 10 / 3
    // printed as 3333.3335, and TWO gives 100 × 10 / −10 = −100. TZO's zero multiplier is refused.
    for (const auto& [root, multiplier] : {std::pair<const char*, std::int32_t>{"TXO", 1}, {"TEO", 100},
                                           {"TFO", 3}, {"TZO", 0}, {"TWO", -10}}) {
        sdk->option_multiplier_map->lock()->emplace(root, multiplier);
    }
    // Builds a night-market option order with an optional second leg; strike_number2 defaults to 0
    // and matters only when root2 is set.
    const auto option = [](const char* root, std::int32_t strike, std::optional<std::string> root2 = {},
                           std::int32_t strike2 = 0) {
        FutOptOrderRequest request;
        request.market_type = FutOptMarketType::OptionNight;
        request.symbol = root;
        request.strike_number = strike;
        request.symbol2 = std::move(root2);
        request.strike_number2 = strike2;
        return request;
    };
    struct Case {
        FutOptOrderRequest request;
        const char* outcome;  // "symb stpr sesy sesp", or the error
    };
    // Builds a futures or spread order that carries roots only, with no strikes.
    const auto future = [](const char* root, std::optional<std::string> root2, FutOptMarketType market) {
        FutOptOrderRequest request;
        request.market_type = market;
        request.symbol = root;
        request.symbol2 = std::move(root2);
        return request;
    };
    // An option leg must appear in the multiplier map, which TXF and TXY do not. A futures leg
    // must appear in futures_code_map, which TXO and MXF do not. A market that is neither leaves
    // both symbols as they are.
    Case cases[] = {
        {option("TXO", 18000), "TXO 180000 - -"},
        {option("TEO", 5250), "TEO 525 - -"},
        {option("TFO", 1000), "TFO 3333.3335 - -"},
        {option("TXO", -1800, "TEO", 5), "TXO -18000 TEO 0.5"},
        {option("TWO", 100), "TWO -100 - -"},
        {option("TZO", 100), "Symbol Name error"},
        {option("TXF", 100), "Symbol Name error"},
        {option("TXO", 100, "TXY"), "Symbol Name error"},
        {future("TXF", "TXF", FutOptMarketType::FutureNight), "FITX - FITX -"},
        {future("TXF", "MXF", FutOptMarketType::Future), "Symbol Name error"},
        {future("TXO", std::nullopt, FutOptMarketType::Future), "Symbol Name error"},
        {future("TXX", "TXY", FutOptMarketType::UnSupported), "TXX - TXY -"},
    };
    for (Case& c : cases) {
        // The request is rewritten in place, so the outcome is read back from c.request, which is
        // why the loop takes each case by non-const reference.
        auto resolved = resolve_order_symbols(*sdk, c.request);
        const auto text = [](const std::optional<std::string>& value) { return value.value_or("-"); };
        const std::string outcome = resolved ? c.request.symbol + " " + text(c.request.strike_price) + " " +
                                                   text(c.request.symbol2) + " " + text(c.request.strike_price2)
                                             : resolved.error().display();
        EXPECT_EQ(outcome, c.outcome) << c.request.symbol;
    }
    // A second leg missing from the maps leaves the first one rewritten.
    FutOptOrderRequest spread = future("TXF", "MXF", FutOptMarketType::Future);
    EXPECT_FALSE(resolve_order_symbols(*sdk, spread));
    EXPECT_EQ(spread.symbol, "FITX");
}

// Only one leading uppercase FI is removed: FIFIX becomes FIX, lowercase fi stays, and text
// shorter than two characters or without the prefix comes back unchanged.
TEST(StripFiPrefix, OnePrefixCaseCounts) {
    const std::pair<std::string, std::string> cases[] = {
        {"FI", ""}, {"FIFIX", "FIX"}, {"FIXY", "XY"}, {"fiXY", "fiXY"}, {"F", "F"}, {"", ""}, {"ABC", "ABC"},
    };
    for (const auto& [text, stripped] : cases) {
        EXPECT_EQ(sdk_core::vemar::models::futopt::strip_fi_prefix(text), stripped) << text;
    }
}

// The amount is joco500 minus jodo500, with a missing one counted as 0: 1500 − 300 = 1200, 1500
// alone gives 1500, neither gives 0, and the array form by position gives −300.5. A missing curr,
// a text number or a null member fails with the deserializer's message. A reply without XBFTXACC,
// or one that is not an object, gives the same fixed error text.
TEST(EstimateMarginFromReply, AmountsAndFailures) {
    struct Case {
        const char* reply;
        const char* outcome;
    };
    const Case cases[] = {
        {R"({"XBFTXACC":{"date":"20240105","curr":"TWD","joco500":1500,"jodo500":300}})", "20240105|TWD|1200"},
        {R"({"XBFTXACC":{"date":"20240105","curr":"TWD","joco500":1500}})", "20240105|TWD|1500"},
        {R"({"XBFTXACC":{"date":"20240105","curr":"TWD"}})", "20240105|TWD|0"},
        {R"({"XBFTXACC":["20240105","TWD",null,300.5]})", "20240105|TWD|-300.5"},
        {R"({"XBFTXACC":{"date":"20240105","joco500":1500}})", "error: missing field `curr`"},
        {R"({"XBFTXACC":{"date":"20240105","curr":"TWD","joco500":"1500"}})",
         "error: invalid type: string \"1500\", expected f64"},
        {R"({"XBFTXACC":null})", "error: invalid type: null, expected struct EstimateMarginInner"},
        {R"({"TAStatus":{}})", "error: 查無資料"},
        {R"([1])", "error: 查無資料"},
    };
    for (const Case& c : cases) {
        auto margin = models::futopt::EstimateMargin::from_reply(json::parse(c.reply));
        std::string outcome;
        if (margin) {
            std::ostringstream amount;
            // Streamed rather than passed to to_string, so whole amounts print as 1200 and
            // fractions as −300.5, without trailing zeros.
            amount << margin->estimate_margin;
            outcome = margin->date + "|" + margin->currency + "|" + amount.str();
        } else {
            outcome = "error: " + margin.error().display();
        }
        EXPECT_EQ(outcome, c.outcome) << c.reply;
    }
}

// An empty XBFTXFILS gives zero rows, and one row in array form counts as one. A missing member or
// a reply that is not an object gives the fixed error text, and a member that is not a sequence
// fails with the wrapped format error.
TEST(FilledListFromReply, RowsOrTheirError) {
    struct Case {
        const char* member;
        const char* outcome;
    };
    const Case cases[] = {
        {R"({"XBFTXFILS":[]})", "0 rows"},
        {R"({"XBFTXFILS":[["20240105",9801,"1","x","TXO",1,0,null,null,"F1",1,1,1,"0930",202406,180005,2,null]]})",
         "1 rows"},
        {R"({})", "error: 查無資料"},
        {R"([[]])", "error: 查無資料"},
        {R"({"XBFTXFILS":"x"})",
         "error: 回傳格式解析失敗: 原因 invalid type: string \"x\", expected a sequence 請洽所屬營業員"},
    };
    for (const Case& c : cases) {
        auto rows = futopt_result::filled_list_from_reply(json::parse(c.member));
        const std::string outcome =
            rows ? std::to_string(rows->size()) + " rows" : "error: " + rows.error().display();
        EXPECT_EQ(outcome, c.outcome) << c.member;
    }
}

}  // namespace
}  // namespace sdk_core::vemar::vemar_sdk::futopt
