/*
 * Checks check_reply, which looks at the TAStatus member of a parsed reply and either returns the
 * reply unchanged or fails. The status may be an object with date, time, code and count plus an
 * optional cause and erro. It may also be a six-element array in the order date, time, code,
 * count, cause, erro. A nonzero code, or an erro string other than exactly "0", fails with a
 * ResponseError that carries the cause, which is empty when missing or null. A status that cannot
 * be read fails with a ResponseParseError, and a TASystem object whose oprn is exactly BatXBFTXOrd
 * skips the check.
 */
#include "vemar/types/reply_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sdk_core::vemar::types {
namespace {

using nlohmann::json;

const std::string ok_status = R"({"date":"20240105","time":"090000","code":0,"count":1})";

// A passing check must give back a value equal to its input.
void expect_passes(const std::string& reply) {
    const json value = json::parse(reply);
    auto checked = check_reply(value);
    ASSERT_TRUE(checked) << reply << ": " << checked.error().display();
    EXPECT_EQ(*checked, value) << reply;
}

// The check fails the call with `ResponseError` and exactly this text.
void expect_response_error(const std::string& reply, const std::string& err) {
    auto checked = check_reply(json::parse(reply));
    ASSERT_FALSE(checked) << reply;
    // The error must hold an SdkError of the ResponseError kind, and its display text must be the
    // bare cause with nothing added.
    const SdkError* sdk = checked.error().get_if<SdkError>();
    ASSERT_NE(sdk, nullptr) << reply;
    const auto* response = std::get_if<SdkError::ResponseError>(&sdk->variant);
    ASSERT_NE(response, nullptr) << reply << ": " << checked.error().debug();
    EXPECT_EQ(response->err, err) << reply;
    EXPECT_EQ(checked.error().display(), err);
}

TEST(ReplyCheck, RepliesWithoutAFailingStatusComeBackUnchanged) {
    // Replies pass when they are not objects or lack a member named exactly TAStatus, since
    // tastatus is not matched. They also pass with code 0 and an erro that is missing, null or
    // "0". A cause next to a passing status is ignored, and the array form follows the same rules.
    for (const std::string& reply : std::vector<std::string>{
             R"({"XBFTXORD":{"a":1}})",
             R"([1,2])",
             R"("text")",
             R"(null)",
             R"({"tastatus":{"code":1}})",
             R"({"TAStatus":)" + ok_status + R"(,"x":[1]})",
             R"({"TAStatus":{"date":"d","time":"t","code":0,"count":0,"erro":"0","cause":"ignored"}})",
             R"({"TAStatus":{"date":"d","time":"t","code":0,"count":0,"erro":null}})",
             R"({"TAStatus":["d","t",0,0,null,null]})",
             R"({"TAStatus":["d","t",0,0,"c","0"]})",
         }) {
        expect_passes(reply);
    }
}

TEST(ReplyCheck, AFailingStatusGivesItsCause) {
    struct Case {
        std::string status;
        std::string err;
    };
    // A nonzero code fails even when erro is "0". With code 0, erro fails unless it is exactly
    // "0", so "00", " 0" and "" all fail. A missing or null cause gives an empty message.
    for (const Case& c : std::vector<Case>{
             {R"({"date":"d","time":"t","code":1,"count":0,"cause":"餘額不足"})", "餘額不足"},
             {R"({"date":"d","time":"t","code":-1,"count":0,"cause":"x","erro":"0"})", "x"},
             {R"({"date":"d","time":"t","code":5,"count":0})", ""},
             {R"({"date":"d","time":"t","code":5,"count":0,"cause":null})", ""},
             {R"({"date":"d","time":"t","code":0,"count":0,"erro":"00","cause":"e1"})", "e1"},
             {R"({"date":"d","time":"t","code":0,"count":0,"erro":" 0","cause":"e2"})", "e2"},
             {R"({"date":"d","time":"t","code":0,"count":0,"erro":""})", ""},
             {R"(["d","t",0,0,"arr","1"])", "arr"},
             {R"(["d","t",9,0,null,null])", ""},
         }) {
        expect_response_error(R"({"TAStatus":)" + c.status + "}", c.err);
    }
}

TEST(ReplyCheck, BatchRepliesAreNotJudged) {
    // With the exemption, the status is not judged, whether it would fail or could not be read.
    for (const std::string status :
         {R"({"date":"d","time":"t","code":1,"count":0,"cause":"bad"})", R"("unreadable")"}) {
        expect_passes(R"({"TASystem":{"oprn":"BatXBFTXOrd"},"TAStatus":)" + status + "}");
    }
    // Only the exact function code in an object exempts a reply.
    for (const std::string system : {R"({"oprn":"batxbftxord"})", R"({"oprn":"BatXBFTXOrd "})",
                                     R"({"oprn":"SetXBFTXOrd"})", R"({"OPRN":"BatXBFTXOrd"})", R"("BatXBFTXOrd")",
                                     R"(["BatXBFTXOrd"])", R"({"oprn":["BatXBFTXOrd"]})", R"(1)"}) {
        // A different case, a trailing space, another function code, an upper-case key, or a
        // TASystem that is not an object with a string oprn all fall back to the normal check and
        // fail with the cause.
        expect_response_error(R"({"TASystem":)" + system +
                                  R"(,"TAStatus":{"date":"d","time":"t","code":1,"count":0,"cause":"bad"}})",
                              "bad");
    }
}

// A status that cannot be read is no success: the call fails with the reader's text.
TEST(ReplyCheck, AnUnreadableStatusFailsTheCall) {
    struct Case {
        std::string status;
        std::string err;
    };
    // The reader needs code to be an integer, not a numeric string or a float. It needs count, and
    // it takes an array only when it has exactly six elements.
    for (const Case& c : std::vector<Case>{
             {R"({"date":"d","time":"t","code":"0","count":0})", "invalid type: string \"0\", expected i64"},
             {R"({"date":"d","time":"t","code":0.0,"count":0})", "invalid type: floating point `0.0`, expected i64"},
             {R"({"date":"d","time":"t","code":0})", "missing field `count`"},
             {R"(["d","t",0,0,null])", "invalid length 5, expected struct TAStatus with 6 elements"},
             {R"(["d","t",0,0,null,null,null])", "invalid length 7, expected fewer elements in array"},
             {R"(null)", "invalid type: null, expected struct TAStatus"},
             {R"("x")", "invalid type: string \"x\", expected struct TAStatus"},
         }) {
        auto checked = check_reply(json::parse(R"({"TAStatus":)" + c.status + "}"));
        ASSERT_FALSE(checked) << c.status;
        const SdkError* sdk = checked.error().get_if<SdkError>();
        ASSERT_NE(sdk, nullptr);
        const auto* parse = std::get_if<SdkError::ResponseParseError>(&sdk->variant);
        ASSERT_NE(parse, nullptr) << checked.error().debug();
        EXPECT_EQ(parse->err, c.err);
        // The parse error carries no call id at this level.
        EXPECT_EQ(parse->call_id, std::nullopt);
        // display wraps the reader's text in a fixed message, unlike ResponseError, which shows
        // the cause alone.
        EXPECT_EQ(checked.error().display(), "回傳格式解析失敗: 原因 " + c.err + " 請洽所屬營業員");
    }
}

}  // namespace
}  // namespace sdk_core::vemar::types
