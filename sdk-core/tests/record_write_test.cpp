/*
 * Checks how to_json turns records into JSON objects by the tables that describe builds. Each
 * field goes out under its key, or under its own name when it has none. Absent optionals are left
 * out unless marked null_if_absent, not_on_wire fields never appear, and fixed entries appear in
 * every expected result. Flattened fields merge their members into the parent object, where a
 * later field with the same key replaces an earlier one, and write_members adds a record's members
 * to an object that already exists. Expected strings list keys in sorted order, as
 * nlohmann::json's default object dumps them.
 */
#include "vemar/record/write.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sdk_core::vemar::record {
namespace {

using nlohmann::json;

enum class Code { New, Cancel, UnDefined };
// Maps each code to its wire text. UnDefined leaves the switch and falls back to the literal
// "UnDefined", which is the text the tests expect wherever that code is written.
std::string_view request_code(Code k) {
    switch (k) {
        case Code::New: return "0";
        case Code::Cancel: return "30";
        case Code::UnDefined: break;
    }
    return "UnDefined";
}

// A request record: codes, texts, numbers, fields written only when present or as null, a
// field that is never written and constant members.
struct Request {
    Code oxtp = Code::New;
    std::string symbol;
    std::optional<std::string> price;
    std::int64_t quantity = 0;
    std::optional<std::string> user_def;
    std::string date;
    std::optional<Code> new_kind;
    std::int32_t zero = 0;
};
// When price is absent it is written as null, while an absent user_def or new_kind is dropped.
// date never goes on the wire, _zero uses its own name as key, and the two fixed entries are added
// to every Request.
constexpr auto record_table(of<Request>) {
    return describe("Request",
                    field("oxtp", &Request::oxtp, key("_oxtp")),
                    field("symbol", &Request::symbol, key("symb")),
                    field("price", &Request::price, key("txpr"), null_if_absent),
                    field("quantity", &Request::quantity, key("txsh")),
                    field("user_def", &Request::user_def, key("clor")),
                    field("date", &Request::date, not_on_wire),
                    field("new_kind", &Request::new_kind, key("ttpt")),
                    field("_zero", &Request::zero),
                    fixed("asty", "1"),
                    fixed("_verb", 1));
}

struct Common {
    std::optional<Code> oxtp;
    std::string domain;
    std::optional<std::int32_t> async_flag;
};
constexpr auto record_table(of<Common>) {
    return describe("StockCommon", field("oxtp", &Common::oxtp, key("_oxtp")),
                    field("domain", &Common::domain, key("domn")),
                    field("async_flag", &Common::async_flag, key("_asyn")));
}

struct Acct {
    std::string branch_no;
    std::string account;
    std::string name;
};
constexpr auto record_table(of<Acct>) {
    return describe("Account", field("branch_no", &Acct::branch_no, key("comp")),
                    field("account", &Acct::account, key("sett")), field("name", &Acct::name, not_on_wire));
}

struct Data {
    std::string domain;
    std::optional<Code> oxtp;
};
constexpr auto record_table(of<Data>) {
    return describe("Data", field("domain", &Data::domain, key("domn")), field("oxtp", &Data::oxtp, key("_oxtp")));
}

// A body made of flattened parts, later keys winning.
struct Body {
    std::optional<Acct> account;
    std::optional<Common> common;
    Data data;
    std::int32_t is_json = 1;
};
// account and stock_common are optional parts that add nothing when absent. stock_common and data
// both write _oxtp and domn, so data's values, written later, are the ones kept.
constexpr auto record_table(of<Body>) {
    return describe("Command", field("account", &Body::account, flatten), field("stock_common", &Body::common, flatten),
                    field("data", &Body::data, flatten), field("is_json", &Body::is_json, key("_json")));
}

// Nested values, arrays and a repeated key whose later field wins.
struct Query {
    std::optional<Code> market_type;
    std::optional<std::vector<std::int32_t>> market_types;
    std::optional<Acct> owner;
    std::vector<Acct> others;
    bool flag = false;
    double ratio = 0;
};
// market_type and market_types share the key lino. When both are set, the array, written later,
// replaces the code; when only market_type is set, its text remains.
constexpr auto record_table(of<Query>) {
    return describe("Query", field("market_type", &Query::market_type, key("lino")),
                    field("market_types", &Query::market_types, key("lino")), field("owner", &Query::owner),
                    field("others", &Query::others), field("flag", &Query::flag), field("ratio", &Query::ratio));
}

// An absent price still gives txpr:null, while an absent user_def or new_kind gives no key. date
// never appears even though it is set, and Cancel goes out as "30".
TEST(RecordWrite, RequestRecordWithOptionalMembersAbsent) {
    Request r;
    r.oxtp = Code::Cancel;
    r.symbol = "2330";
    r.quantity = 1000;
    r.date = "20240105";
    EXPECT_EQ(to_json(r).dump(),
              R"({"_oxtp":"30","_verb":1,"_zero":0,"asty":"1","symb":"2330","txpr":null,"txsh":1000})");
}

// quantity -1 passes through unchanged. new_kind set to UnDefined writes the fallback text, and
// oxtp left at its default New writes "0".
TEST(RecordWrite, RequestRecordWithOptionalMembersPresent) {
    Request r;
    r.symbol = "2330";
    r.price = "41.5";
    r.quantity = -1;
    r.user_def = "memo";
    r.new_kind = Code::UnDefined;
    EXPECT_EQ(to_json(r).dump(),
              R"({"_oxtp":"0","_verb":1,"_zero":0,"asty":"1","clor":"memo","symb":"2330","ttpt":"UnDefined",)"
              R"("txpr":"41.5","txsh":-1})");
}

TEST(RecordWrite, FlattenedPartsShareOneObjectAndLaterKeysWin) {
    Body b;
    // With data's oxtp empty and both optional parts absent, only domn and the fixed _json remain.
    b.data = {"1", std::nullopt};
    EXPECT_EQ(to_json(b).dump(), R"({"_json":1,"domn":"1"})");

    b.account = Acct{"6460", "26", "王"};
    b.common = Common{Code::New, "2", 2};
    // common's _oxtp "0" and domn "2" are replaced by data's "30" and "1". account's name is
    // not_on_wire, so only comp and sett come from it.
    b.data = {"1", Code::Cancel};
    EXPECT_EQ(to_json(b).dump(), R"({"_asyn":2,"_json":1,"_oxtp":"30","comp":"6460","domn":"1","sett":"26"})");

    json body = {{"extra", true}};
    // data's members are merged in, and the key already in the object stays.
    write_members(b.data, body);
    EXPECT_EQ(body.dump(), R"({"_oxtp":"30","domn":"1","extra":true})");
}

TEST(RecordWrite, NestedRecordsListsAndRepeatedKeys) {
    Query q;
    q.market_type = Code::New;
    // Empty names are not_on_wire, so each list element shows only comp and sett.
    q.others = {Acct{"1", "a", ""}, Acct{"2", "b", ""}};
    q.ratio = 0.5;
    // owner is absent and left out, while flag and ratio are written even at their default values.
    EXPECT_EQ(to_json(q).dump(),
              R"({"flag":false,"lino":"0","others":[{"comp":"1","sett":"a"},{"comp":"2","sett":"b"}],"ratio":0.5})");

    q.market_types = std::vector<std::int32_t>{1, 2, 31, 32};
    q.owner = Acct{"9", "z", ""};
    q.flag = true;
    EXPECT_EQ(to_json(q).dump(),
              R"({"flag":true,"lino":[1,2,31,32],"others":[{"comp":"1","sett":"a"},{"comp":"2","sett":"b"}],)"
              R"("owner":{"comp":"9","sett":"z"},"ratio":0.5})");
}

}  // namespace
}  // namespace sdk_core::vemar::record
