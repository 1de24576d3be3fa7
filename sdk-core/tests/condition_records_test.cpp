// The smart-order service's reply records read from JSON in their two forms, with every error text.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "vemar/models/contract/response.hpp"
#include "vemar/models/contract/result.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::contract {
namespace {

using nlohmann::json;

// An input JSON text and its expected error message. The empty string stands for success.
struct Case {
    const char* input;
    const char* error;  // "" for a record that reads
};

template <class T>
std::string error_of(const char* input) {
    // json::parse throws on text that is not JSON, so every input in the tables must be
    // well-formed JSON. Only the record reading is expected to fail.
    auto read = record::read<T>(json::parse(input));
    return read ? std::string() : read.error().message;
}

template <class T>
void expect_cases(std::initializer_list<Case> cases) {
    // The input is streamed after a mismatch, so a failing row is identified.
    for (const Case& c : cases) EXPECT_EQ(error_of<T>(c.input), c.error) << c.input;
}

// The object form lists its eleven keys in sorted order and has no guid. The array form has twelve
// slots, and the guid comes first there. That makes guid the one field the object form may leave
// out.
constexpr const char* kPcr =
    R"({"acno":"26","buySellConvert":"b","contentConvert":"c","matchNosConvert":"0","notifyConvert":"n",)"
    R"("priceConvert":"5","productConvert":"2330","stDate":"d","statusCodeConvert":"s","statusErrorConvert":"",)"
    R"("stockNosConvert":"1"})";

// In the array form, only the first slot (guid) may be null, and exactly 12 elements are required.
// In the object form every value must be a string, even a lowercase "guid". When several keys are
// wrong, the message names acno. A record missing fields reports acno first.
TEST(ParentChildRecord, ReadsBothForms) {
    expect_cases<ParentChildRecord>({
        {kPcr, ""},
        {R"([null,"a","b","c","d","e","f","g","h","i","j",""])", ""},
        {R"([null,null,"b","c","d","e","f","g","h","i","j",""])", "invalid type: null, expected a string"},
        {"[]", "invalid length 0, expected struct ParentChildRecord with 12 elements"},
        {R"(["","a","b","c","d","e","f","g","h","i","j","k",1])", "invalid length 13, expected fewer elements in array"},
        {R"(["",5,"b","c","d","e","f","g","h","i","j","k",1])", "invalid type: integer `5`, expected a string"},
        {"5", "invalid type: integer `5`, expected struct ParentChildRecord"},
        {"true", "invalid type: boolean `true`, expected struct ParentChildRecord"},
        {R"({"acno":true,"stockNosConvert":100})", "invalid type: boolean `true`, expected a string"},
        {R"({"stockNosConvert":100})", "invalid type: integer `100`, expected a string"},
        {R"({"priceConvert":12.5})", "invalid type: floating point `12.5`, expected a string"},
        {R"({"contentConvert":{}})", "invalid type: map, expected a string"},
        {R"({"guid":7})", "invalid type: integer `7`, expected a string"},
        {R"({"stDate":"d"})", "missing field `acno`"},
    });
    // statusErrorConvert may hold an empty string, but it cannot be left out.
    auto without_error = json::parse(kPcr);
    without_error.erase("statusErrorConvert");
    EXPECT_EQ(record::read<ParentChildRecord>(without_error).error().message, "missing field `statusErrorConvert`");

    // An uppercase GUID key is not read as guid, even with an integer value, so guid stays empty.
    // The expectations also show that productConvert fills condition_symbol and statusErrorConvert
    // fills error_message.
    auto upper = json::parse(kPcr);
    upper["GUID"] = 5;
    auto read = record::read<ParentChildRecord>(upper);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->guid, std::nullopt);
    EXPECT_EQ(read->condition_symbol, "2330");
    EXPECT_EQ(read->error_message, "");
}

TEST(ParentChildRecord, ListsMixForms) {
    // The first element is in object form and the second in array form, and one list accepts both.
    // The second element's leading "g" lands in guid.
    const json both = json::array({json::parse(kPcr), json::parse(R"(["g","a","b","c","d","e","f","g","h","i","j",""])")});
    auto list = record::read_list<ParentChildRecord>(both);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].guid, "g");
    // One unreadable element fails the whole list with that element's error. An object where a
    // list belongs is refused as a map.
    EXPECT_EQ(record::read_list<ParentChildRecord>(json::array({json::parse(kPcr), 3})).error().message,
              "invalid type: integer `3`, expected struct ParentChildRecord");
    EXPECT_EQ(record::read_list<ParentChildRecord>(json::object()).error().message,
              "invalid type: map, expected a sequence");
}

// Every string field is set to its own key name, so each value can be traced to its source. Both
// lists start empty.
json detail() {
    json d = json::object();
    for (const char* key : {"guid", "batchNo", "sOrderLevel", "statusTime", "ticketID", "amount", "childBatchNo", "acno",
                            "contentConvert", "notifyConvert", "buySellConvert", "productConvert", "priceConvert",
                            "stockNosConvert", "matchNosConvert", "subscribeTime", "stDate", "statusCodeConvert",
                            "detailRecordsCount", "parentChildRecordsCount"}) {
        d[key] = key;
    }
    d["detailRecords"] = json::array();
    d["parentChildRecords"] = json::array();
    return d;
}

TEST(ConditionDetail, ReadsObjectForm) {
    auto read = record::read<ConditionDetail>(detail());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->condition_type, std::nullopt);
    // condition_type has no key here and reads as empty. TPSLCount is filled from
    // parentChildRecordsCount.
    EXPECT_EQ(read->TPSLCount, "parentChildRecordsCount");

    struct Change {
        const char* key;
        json value;
        const char* error;
    };
    // Each row changes one key of a valid detail. The counts and amount must be strings, and the
    // lists must be sequences. parentGUID may be an empty string. orderkindNoName may be null. A
    // key the record does not know, such as foo, is ignored whatever its value.
    for (const Change& c : std::initializer_list<Change>{
             {"amount", 100, "invalid type: integer `100`, expected a string"},
             {"detailRecords", nullptr, "invalid type: null, expected a sequence"},
             {"parentChildRecords", json::object(), "invalid type: map, expected a sequence"},
             {"parentGUID", "", ""},
             {"orderkindNoName", nullptr, ""},
             {"foo", json::array({1, 2}), ""},
             {"detailRecordsCount", 2, "invalid type: integer `2`, expected a string"},
         }) {
        json d = detail();
        d[c.key] = c.value;
        auto r = record::read<ConditionDetail>(d);
        EXPECT_EQ(r ? std::string() : r.error().message, c.error) << c.key;
    }
    // With two wrong fields, the expected message names acno and not ticketID.
    json two_bad = detail();
    two_bad["acno"] = 7;
    two_bad["ticketID"] = 8;
    EXPECT_EQ(record::read<ConditionDetail>(two_bad).error().message, "invalid type: integer `7`, expected a string");
    // Both fields are wrong. The expected message belongs to parentChildRecords, which sorts
    // before parentGUID.
    json sorted_first = detail();
    sorted_first["parentGUID"] = true;
    sorted_first["parentChildRecords"] = nullptr;
    EXPECT_EQ(record::read<ConditionDetail>(sorted_first).error().message, "invalid type: null, expected a sequence");
    // Errors from records nested in detailRecords surface unchanged: an empty object there reports
    // missing acno.
    json nested = detail();
    nested["detailRecords"] = json::array({json::object()});
    EXPECT_EQ(record::read<ConditionDetail>(nested).error().message, "missing field `acno`");
    // Here guid is required. An uppercase GUID does not stand in for it.
    json upper = detail();
    upper.erase("guid");
    upper["GUID"] = "g";
    EXPECT_EQ(record::read<ConditionDetail>(upper).error().message, "missing field `guid`");
    json last = detail();
    last.erase("parentChildRecords");
    EXPECT_EQ(record::read<ConditionDetail>(last).error().message, "missing field `parentChildRecords`");
}

// The array form has exactly 25 slots. Slots 4, 5 and 20 accept null, and slots 22 and 24 hold the
// two lists, so a string in slot 22 is refused.
TEST(ConditionDetail, ReadsArrayForm) {
    json row = json::array();
    for (int i = 0; i < 25; ++i) row.push_back(std::to_string(i));
    row[4] = row[5] = row[20] = nullptr;
    row[22] = row[24] = json::array();
    EXPECT_TRUE(record::read<ConditionDetail>(row));
    json short_row = row;
    short_row.erase(24);
    EXPECT_EQ(record::read<ConditionDetail>(short_row).error().message,
              "invalid length 24, expected struct ConditionDetail with 25 elements");
    json long_row = row;
    long_row.push_back(1);
    EXPECT_EQ(record::read<ConditionDetail>(long_row).error().message,
              "invalid length 26, expected fewer elements in array");
    json text_list = row;
    text_list[22] = "x";
    EXPECT_EQ(record::read<ConditionDetail>(text_list).error().message,
              "invalid type: string \"x\", expected a sequence");
    EXPECT_EQ(error_of<ConditionDetail>("null"), "invalid type: null, expected struct ConditionDetail");
}

TEST(Reply, ReadsBothForms) {
    // A Reply is two strings, replyCode and advisory, given either as an object or as a
    // two-element array. When both values are integers, the message names advisory's value.
    expect_cases<Reply>({
        {R"({"replyCode":"0","advisory":"ok"})", ""},
        {R"({"replyCode":0,"advisory":"ok"})", "invalid type: integer `0`, expected a string"},
        {R"({"replyCode":"0"})", "missing field `advisory`"},
        {R"({"advisory":"a"})", "missing field `replyCode`"},
        {R"({"advisory":1,"replyCode":2})", "invalid type: integer `1`, expected a string"},
        {"[]", "invalid length 0, expected struct Reply with 2 elements"},
        {R"(["0"])", "invalid length 1, expected struct Reply with 2 elements"},
        {R"(["0","a","b"])", "invalid length 3, expected fewer elements in array"},
        {R"(["0",5,"b"])", "invalid type: integer `5`, expected a string"},
    });
}

TEST(ConditionResult, ReadsEveryNameOfItsResult) {
    // The result field is accepted under four names, and the whole record may also be a
    // two-element array. Two of those names in one object fail as a duplicate of
    // SmartOrderResponse. When one of them has the wrong type, that type error is expected
    // instead. A lowercase first letter is not one of the names.
    expect_cases<ConditionResult>({
        {R"({"SmartOrderResponse":{"GUID":"g"},"reply":{"replyCode":"0","advisory":""}})", ""},
        {R"({"SmartOrder2Response":{"GUID":"g"},"reply":["0",""]})", ""},
        {R"({"SmartOrderAPIResponse":["g"],"reply":["0",""]})", ""},
        {R"({"SmartOrderDTResponse":[null],"reply":["0",""]})", ""},
        {R"([["g"],["0",""]])", ""},
        {R"({"SmartOrderResponse":{},"SmartOrderAPIResponse":{},"reply":["0",""]})",
         "duplicate field `SmartOrderResponse`"},
        {R"({"SmartOrder2Response":5,"SmartOrderResponse":{},"reply":["0",""]})",
         "invalid type: integer `5`, expected struct ConditionOrderResult"},
        {R"({"reply":["0",""]})", "missing field `SmartOrderResponse`"},
        {R"({"SmartOrderResponse":{}})", "missing field `reply`"},
        {"{}", "missing field `SmartOrderResponse`"},
        {R"({"smartOrderResponse":{},"reply":["0",""]})", "missing field `SmartOrderResponse`"},
        {R"({"SmartOrderResponse":null,"reply":["0",""]})", "invalid type: null, expected struct ConditionOrderResult"},
        {R"({"SmartOrderResponse":{"GUID":7},"reply":["0",""]})", "invalid type: integer `7`, expected a string"},
        {"null", "invalid type: null, expected struct ConditionResult"},
        {R"("x")", "invalid type: string \"x\", expected struct ConditionResult"},
    });
    // Inside the result, only the uppercase GUID key fills guid. A lowercase guid leaves it empty,
    // while an empty GUID string is kept as "".
    auto lower = record::read<ConditionResult>(json::parse(R"({"SmartOrderResponse":{"guid":"g"},"reply":["0",""]})"));
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->SmartOrderResponse.guid, std::nullopt);
    auto empty = record::read<ConditionResult>(json::parse(R"({"SmartOrderResponse":{"GUID":""},"reply":["0",""]})"));
    EXPECT_EQ(empty->SmartOrderResponse.guid, "");
}

TEST(ConditionOrderResult, ArrayForm) {
    // The array form of this result has one slot, which may be null. A second slot is refused.
    expect_cases<ConditionOrderResult>({
        {"[]", "invalid length 0, expected struct ConditionOrderResult with 1 element"},
        {"[null]", ""},
        {R"(["g",null])", "invalid length 2, expected fewer elements in array"},
    });
}

TEST(CancelResult, ReadsBothForms) {
    // Keys beside reply are ignored, but a null reply is refused.
    expect_cases<CancelResult>({
        {R"({"reply":["0",""],"other":1})", ""},
        {"[]", "invalid length 0, expected struct CancelResult with 1 element"},
        {R"({"reply":null})", "invalid type: null, expected struct Reply"},
        {"null", "invalid type: null, expected struct CancelResult"},
    });
}

// An absent list and a null list both read as empty. An empty array reads as a present list with
// no elements. These are two different states.
TEST(ConditionDetailResult, AbsentListIsNotEmpty) {
    auto absent = record::read<ConditionDetailResult>(json::parse(R"({"reply":["0",""]})"));
    auto null = record::read<ConditionDetailResult>(json::parse(R"([null,["0",""]])"));
    auto empty = record::read<ConditionDetailResult>(json::parse(R"({"responses":[],"reply":["0",""]})"));
    ASSERT_TRUE(absent && null && empty);
    EXPECT_EQ(absent->responses, std::nullopt);
    EXPECT_EQ(null->responses, std::nullopt);
    ASSERT_TRUE(empty->responses);
    EXPECT_TRUE(empty->responses->empty());
    // With both fields wrong, the reply's error is the one expected; "reply" sorts before
    // "responses". Each element of responses must read as a ConditionDetail.
    expect_cases<ConditionDetailResult>({
        {R"({"responses":{},"reply":["0",""]})", "invalid type: map, expected a sequence"},
        {"[[]]", "invalid length 1, expected struct ConditionDetailResult with 2 elements"},
        {R"({"responses":"x","reply":5})", "invalid type: integer `5`, expected struct Reply"},
        {R"({"responses":[5],"reply":["0",""]})", "invalid type: integer `5`, expected struct ConditionDetail"},
    });
}

}  // namespace
}  // namespace sdk_core::vemar::models::contract
