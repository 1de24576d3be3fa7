// The futures and options account replies: the row readers' texts for the mistakes a server can make,
// the amounts each record derives from its debit and credit pairs, and the reply lists that are
// missing, broken or empty.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "vemar/models/futopt/close_record.hpp"
#include "vemar/models/futopt/equity.hpp"
#include "vemar/models/futopt/hybrid_position.hpp"
#include "vemar/models/futopt/position.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::futopt {
namespace {

using nlohmann::json;

// Parses the row text (every row here is valid JSON), runs the record reader, expects it to fail
// and returns its message. An unexpected success records a failure and returns an empty string, so
// the caller's comparison fails as well.
template <class T>
std::string read_error(const char* text) {
    auto read = record::read<T>(json::parse(text));
    EXPECT_FALSE(read.has_value()) << text;
    return read ? std::string() : read.error().message;
}

// Lets one table mix record types: read points at the read_error instantiation for the row's type.
struct ReaderCase {
    std::string (*read)(const char*);
    const char* row;
    const char* error;
};

// Named readers for the table below. position and hybrid_position each define their own
// PositionInner, expected with 29 and 32 array elements respectively.
constexpr auto single = &read_error<position::PositionInner>;
constexpr auto hybrid = &read_error<hybrid_position::PositionInner>;
constexpr auto equity = &read_error<EquityInner>;
constexpr auto closed = &read_error<close_record::InventoryInner>;
constexpr auto cell = &read_error<InventoryCell>;

// In object rows keys match case-sensitively, so "DATE" does not satisfy date, and among missing
// keys the first in the record's table order is named. In the bad-value rows, capu -1 passes on
// close rows, so ortr decides. 9223372036854775808 is one past the largest i64. capu 4 fails with
// the strict CallPut reader's own text.
TEST(AccountRows, ReadersFailWithTheirTexts) {
    for (const ReaderCase& c : std::vector<ReaderCase>{
        // An array must hold every position after the defaulted ones.
        ReaderCase{single, R"(["d",1,2,3,"c","s",202404])", "invalid length 9, expected struct PositionInner with 29 elements"},
        ReaderCase{single, R"(["d",1,2,3,"c","s",202404,1,1,1,null,1,1])",
                   "invalid length 14, expected struct PositionInner with 29 elements"},
        ReaderCase{hybrid, R"(["d",1,2,3,4,"s",202404,1,1,1,null,1,1])",
                   "invalid length 14, expected struct PositionInner with 32 elements"},
        ReaderCase{closed, R"(["d",1,2,3,"c",1,"m","s",202404,1])",
                   "invalid length 11, expected struct InventoryInner with 15 elements"},
        ReaderCase{equity, R"(["d",1,2,"c"])", "invalid length 4, expected struct EquityInner with 42 elements"},
        ReaderCase{cell, R"([10,"TWD","a",1,1,1,1,1,1,1])", "invalid length 10, expected struct InventoryCell with 11 elements"},
        // Required keys in table order.
        ReaderCase{hybrid, R"({"date":"d","comp":1,"sett":2,"coli":1,"symb":"s","exdt":1,"losh":1,"lots":1,"polt":1})",
                   "missing field `lino`"},
        ReaderCase{equity, R"({"sett":1,"DATE":"x"})", "missing field `date`"},
        ReaderCase{closed, R"({"date":"d","comp":1,"sett":2})", "missing field `coli`"},
        ReaderCase{cell, R"({"jono":10,"curr":"TWD","acco":"a","joco":1,"jocr":1,"jocv":1,"joci":1,"jodo":1,"jodr":1,"jodv":1})",
                   "missing field `jodi`"},
        // Of two bad values the key that sorts first decides; "CAFJOURNS" sorts before every small letter.
        ReaderCase{equity, R"({"comp":"1","curr":1,"date":"d","sett":1})", "invalid type: string \"1\", expected f64"},
        ReaderCase{closed, R"({"lots":1.5,"coli":1.5})", "invalid type: floating point `1.5`, expected i32"},
        ReaderCase{closed, R"({"capu":-1,"losh":1,"ortr":true})", "invalid type: boolean `true`, expected i64"},
        ReaderCase{cell, R"({"jono":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
        ReaderCase{single, R"({"capu":4})", "4 parse CallPut to Enum error"},
        ReaderCase{hybrid, R"(true)", "invalid type: boolean `true`, expected struct PositionInner"},
        ReaderCase{closed, R"(7)", "invalid type: integer `7`, expected struct InventoryInner"}}) {
        EXPECT_EQ(c.read(c.row), c.error);
    }
}

// Close rows map any capu integer they do not know to UnDefined instead of failing, as 0, 5 and -1
// all show. The same row proves that exdt written as the float 202404.0 is kept as the text
// "202404", and that a missing cafjourns stays empty.
TEST(AccountRows, TheLenientCallPutOfCloseRowsTakesAnyCode) {
    for (const char* code : {"0", "5", "-1"}) {
        const std::string text = std::string(R"({"date":"d","comp":1,"sett":2,"coli":1,"comm":"c","ortr":0,"mark":"m",)"
                                             R"("symb":"s","exdt":202404.0,"losh":1,"pric":1,"lots":1,"capu":)") +
                                 code + "}";
        auto row = record::read<close_record::InventoryInner>(json::parse(text));
        ASSERT_TRUE(row.has_value()) << row.error().message;
        EXPECT_EQ(row->capu, constants::CallPut::UnDefined) << code;
        EXPECT_EQ(row->exdt, "202404");
        EXPECT_FALSE(row->cafjourns.has_value());
    }
}

// With cror1006 at 9 and dbvl1006 at 3, disgorgement comes out 9.0 and today_trading_fee 3.0. So
// each field takes one member of the 1006 keys, and the other keys in the row do not enter these
// two amounts.
TEST(AccountRows, EquityTakesCodeTenOhOhSixFromItsMixedPair) {
    json reply = json::parse(R"({"CAFMAFUNS":{"CAFMAFUNS":[
        {"date":"d","comp":1,"sett":2,"curr":"TWD","crvl1006":5,"dbvl1006":3,"cror1006":9,"dbor14":1,"cror10":4}]}})");
    auto rows = Equity::list_from_reply(reply);
    ASSERT_TRUE(rows.has_value()) << rows.error().display();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].disgorgement, 9.0);
    EXPECT_EQ((*rows)[0].today_trading_fee, 3.0);
}

// A reply without the OBBPOSITS key, or with it holding an empty array instead of an object, gives
// the no-data error. An inner value that is not an array gives the parse error with the parser's
// message inside, and a bad row passes the row reader's message through. An empty inner array
// succeeds with no rows, marked here by an empty display string.
TEST(AccountRows, ListsThatAreMissingBrokenOrEmpty) {
    struct Case {
        const char* reply;
        const char* display;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"TAStatus":{}})", "查無資料"},
             {R"({"OBBPOSITS":[]})", "查無資料"},
             {R"({"OBBPOSITS":{"OBBPOSITS":"rows"}})",
              "回傳格式解析失敗: 原因 invalid type: string \"rows\", expected a sequence 請洽所屬營業員"},
             {R"({"OBBPOSITS":{"OBBPOSITS":[{"date":"d"}]}})", "missing field `comp`"},
             {R"({"OBBPOSITS":{"OBBPOSITS":[]}})", ""}}) {
        json reply = json::parse(c.reply);
        // Gives the hybrid reader its own reply, so nothing the first call does to reply can
        // affect the second.
        json copy = reply;
        auto single_rows = Position::list_from_reply(reply);
        auto hybrid_rows = HybridPosition::list_from_reply(copy);
        // An empty expected display marks the case where both readers must succeed.
        if (*c.display == '\0') {
            ASSERT_TRUE(single_rows.has_value() && hybrid_rows.has_value()) << c.reply;
            EXPECT_TRUE(single_rows->empty() && hybrid_rows->empty());
        } else {
            ASSERT_FALSE(single_rows.has_value() || hybrid_rows.has_value()) << c.reply;
            EXPECT_EQ(single_rows.error().display(), c.display);
            EXPECT_EQ(hybrid_rows.error().display(), c.display);
        }
    }
}

// The error names the leg's losh string "1" rather than anything in the row's own fields. This
// matches the legs under OBBPOSIT being read before the row itself.
TEST(AccountRows, LegsAreReadBeforeTheirRow) {
    auto position = HybridPosition::from_row(json::parse(R"({"date":1,"OBBPOSIT":[{"losh":"1"}]})"));
    ASSERT_FALSE(position.has_value());
    EXPECT_EQ(position.error().display(), "invalid type: string \"1\", expected i64");
}

}  // namespace
}  // namespace sdk_core::vemar::models::futopt
