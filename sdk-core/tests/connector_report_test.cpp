// Notification messages, session event texts, report kinds and the wait line's debug form.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vemar/vemar_sdk/event.hpp"
#include "vemar/ws_connector/report.hpp"
#include "vemar/ws_connector/ws_connector.hpp"

namespace sdk_core::vemar {
namespace {

using nlohmann::json;
using vemar_sdk::SdkEvent;

const std::string kStabilised = "交易所穩定價格機制啟動，剩餘口數已取消";

// The expected messages show that the name comes from txen when it is a string, and otherwise from
// tten. The code comes from txec when it is a string, otherwise from ttec, and is empty if neither
// is given. There is no message when neither name is a string or the body is not an object. A ttck
// equal to the exact string "9090" replaces everything with kStabilised, while the number 9090 or
// "09090" does not.
TEST(ConnectorReportTest, NotifyMessageFollowsTheNameCodeAndCheckMembers) {
    struct Case {
        const char* body;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {R"({"txen":"A","txec":"B"})", "[A]B"},
        {R"({"txen":"A"})", "[A]"},
        {R"({"tten":"C","ttec":"D"})", "[C]D"},
        {R"({"txen":"A","tten":"C","ttec":"D"})", "[A]D"},
        {R"({"txen":5,"tten":"C","ttec":"D"})", "[C]D"},
        {R"({"txen":"A","txec":7,"ttec":"E"})", "[A]E"},
        {R"({"txen":"","txec":"B"})", "[]B"},
        {R"({"txec":"B"})", std::nullopt},
        {R"({"txen":null,"tten":{"x":1},"txec":"B"})", std::nullopt},
        {R"({"ttck":"9090"})", kStabilised},
        {R"({"txen":"A","txec":"B","ttck":"9090"})", kStabilised},
        {R"({"txen":"A","txec":"B","ttck":9090})", "[A]B"},
        {R"({"txen":"A","txec":"B","ttck":"09090"})", "[A]B"},
        {R"(["A","B"])", std::nullopt},
        {R"("txen")", std::nullopt},
    };
    // Streaming the body names the failing case, since every case shares this one assertion.
    for (const Case& c : cases) {
        EXPECT_EQ(notify_message(json::parse(c.body)), c.message) << c.body;
    }
    // 57 is the UTF-8 byte length: 19 characters of three bytes each.
    EXPECT_EQ(kStabilised.size(), 57u);
}

// The result carries the notify message in first and the parsed record in second. A body without
// the record's members gives no value.
TEST(ConnectorReportTest, ReportFromNotifyReadsTheRecordAndRefusesAnUnreadableBody) {
    const json fill = json::parse(R"({"date":"20240102","comp":6460,"sett":"26","comm":"x1","symb":"2330",
        "losh":1,"txtr":0,"fxse":"7","agpr":10.5,"agsh":1000,"fxpr":10.5,"fxtm":"090000","txen":"N","txec":"C"})");
    auto report = report_from_notify<models::stock::FilledData>(fill);
    // ASSERT stops the test here, because the lines below dereference the report.
    ASSERT_TRUE(report.has_value()) << report.error().message;
    EXPECT_EQ(report->first, "[N]C");
    // The numeric comp 6460 is read back as branch_no text "6460", and filled_qty matches agsh
    // 1000.
    EXPECT_EQ(report->second.branch_no, "6460");
    EXPECT_EQ(report->second.filled_qty, 1000);

    EXPECT_FALSE(report_from_notify<models::stock::FilledData>(json::object()).has_value());
}

// LogoutAttempt is the one event here with an empty code. Notice shows its text unchanged, quotes
// included. UserDefTooLong puts its 12-character input inside a fixed sentence.
TEST(ConnectorReportTest, SessionEventsHaveTheirTextsAndCodes) {
    struct Case {
        SdkEvent event;
        const char* text;
        const char* code;
    };
    const Case cases[] = {
        {SdkEvent::LoggedIn{}, "logged in", "200"},
        {SdkEvent::LoginFailed{}, "login failed", "303"},
        {SdkEvent::LogoutAttempt{}, "logout attempt", ""},
        {SdkEvent::Connected{}, "connected", "100"},
        {SdkEvent::Disconnect{}, "disconnect", "300"},
        {SdkEvent::ManualDisconnect{}, "manual disconnect", "302"},
        {SdkEvent::PongMissed{}, "pong missed", "301"},
        {SdkEvent::Error{}, "error", "500"},
        {SdkEvent::Notice{"系統公告 \"x\""}, "系統公告 \"x\"", "201"},
        {SdkEvent::UserDefTooLong{"abcdefghijkl"},
         "[委託單資訊] 自訂欄位長度超過10位元，您的文字[abcdefghijkl]，系統將進行自動截取；請檢視自訂欄位的長度。", "400"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event.text(), c.text);
        EXPECT_EQ(c.event.code(), c.code);
    }
}

// The kind looked up by an alternative's type is where that alternative stands in the list, for
// every alternative, so a slot chosen by type is the one a report of that alternative selects.
template <std::size_t... Index>
constexpr bool kinds_by_type_are_positions(std::index_sequence<Index...>) {
    // The fold over && is a constant expression, so any mismatch fails the static_assert below
    // when the code is compiled.
    return ((Report::kind_of<std::variant_alternative_t<Index, Report::Variant>> == Index) && ...);
}
static_assert(kinds_by_type_are_positions(std::make_index_sequence<std::variant_size_v<Report::Variant>>{}));

// The limit counts characters of the raw text before escaping. 21 head characters plus 379 of the
// repeated character make exactly 400, so the extra escape bytes in the quoted head do not shorten
// the cut.
TEST(ConnectorReportTest, WaitLineCutsTheDebugFormByCharactersThenQuotes) {
    // 1,000 characters: a quote, a backslash and multi-byte characters among them.
    const std::string head = "Probe { text: \"a\\b\" }";  // 21 characters
    const std::string quoted_head = "Probe { text: \\\"a\\\\b\\\" }";
    auto repeated = [](std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out += "價";
        return out;
    };
    const std::string thousand = head + repeated(979);
    const std::string first400 = "\"" + quoted_head + repeated(379) + "\"";
    const std::string all = "\"" + quoted_head + repeated(979) + "\"";

    EXPECT_TRUE(detail::quoted_debug_form(thousand, 400) == first400);
    // With no limit, all 1,000 characters are kept and quoted.
    EXPECT_TRUE(detail::quoted_debug_form(thousand, std::nullopt) == all);
    EXPECT_EQ(detail::quoted_debug_form("short", 400), "\"short\"");
    // A newline is written as the two characters backslash and n.
    EXPECT_EQ(detail::quoted_debug_form("a\nb", 400), "\"a\\nb\"");
}

}  // namespace
}  // namespace sdk_core::vemar
