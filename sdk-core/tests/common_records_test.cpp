/*
 * Exercises the record layer's reading, writing and printing of the SDK's request and reply models
 * with GoogleTest. Reads go through record::read and record::read_list, which accept a record
 * either as a JSON object keyed by wire names or as a positional array, and report failure as
 * message text. Writes go through record::to_json or write_members and are compared as compact
 * JSON text from vemar::json::write. Account and recover replies are turned into domain lists by
 * from_reply and from_dma_reply, whose failures are compared by their display text. The
 * price-change tests run table-driven cases through check() and compare each outcome with a fixed
 * message or "(success)".
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/json/writer.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/futopt/account_query.hpp"
#include "vemar/models/futopt/modify.hpp"
#include "vemar/models/recover.hpp"
#include "vemar/models/stock/batch.hpp"
#include "vemar/models/stock/modify.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/read.hpp"
#include "vemar/record/write.hpp"

namespace sdk_core::vemar::models {
namespace {

using nlohmann::json;
using namespace constants;

// Turns JSON into the writer's text so whole bodies compare as one string; the expectations below
// show members in sorted key order with no spaces.
std::string text_of(const json& value) { return vemar::json::write(value); }

template <class T>
std::string read_error(const char* input) {
    // The literal is parsed before reading, so every input in the tables must be valid JSON;
    // nlohmann's parse throws on bad text instead of producing a read error.
    auto r = record::read<T>(json::parse(input));
    // A row that unexpectedly reads gives the fixed marker "(read)", so the expectation still
    // fails with a readable value instead of crashing on error().
    return r ? std::string("(read)") : r.error().message;
}

template <class T, class E>
std::string error_text(const std::expected<T, E>& r) {
    // Uses display() rather than message; success maps to "(success)", the same text as kOk, so
    // success and failure rows share one table column.
    return r ? std::string("(success)") : r.error().display();
}

// Tests that stamp today's date take this reading both before and after the call, so a run that
// crosses midnight still matches one of the two.
std::string today_compact() { return utils::format_date(utils::local_date(), utils::DatePattern::Compact); }

// --- BatchResult ---------------------------------------------------------------------------------

TEST(BatchResult, ReadsBothForms) {
    // Object form: members are matched by wire name, the numeric comp comes back as the text
    // "6460", and the extra memo member is ignored.
    auto object = record::read<stock::BatchResult>(
        json::parse(R"({"_oxtp": 0, "date": "20240105", "comp": 6460, "sett": "26", "txse": "A1", "memo": 1})"));
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(object->function_type, 0);
    EXPECT_EQ(object->date, "20240105");
    EXPECT_EQ(object->branch_no, "6460");
    EXPECT_EQ(object->account, "26");
    EXPECT_EQ(object->batch_seq_no, "A1");

    // Array form: the five elements are taken in field order, and 6460.0 still becomes "6460", so
    // a whole floating value loses its fraction in the branch text.
    auto array = record::read<stock::BatchResult>(json::parse(R"([15, "20240105", 6460.0, "26", "A1"])"));
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(array->function_type, 15);
    EXPECT_EQ(array->branch_no, "6460");
    EXPECT_EQ(array->batch_seq_no, "A1");

    // A list may mix array rows and object rows; each element is read by the same rules as a
    // single record.
    auto list = record::read_list<stock::BatchResult>(json::parse(
        R"([[15, "d1", 1, "a", "s1"], {"_oxtp": 30, "date": "d2", "comp": 2, "sett": "b", "txse": "s2"}])"));
    ASSERT_TRUE(list) << list.error().message;
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].function_type, 30);
    EXPECT_EQ((*list)[1].account, "b");
    // An empty JSON array reads as an empty list, not as an error.
    auto empty = record::read_list<stock::BatchResult>(json::array());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(BatchResult, ReadErrors) {
    // Each pair is an input and its exact message. Non-records are refused by kind. Arrays shorter
    // than five name the expected count, while longer ones ask for fewer elements. A missing
    // member is named. Member types are strict: comp needs a number, sett a string, and _oxtp an
    // integer literal, so 15.0 fails.
    const std::pair<const char*, const char*> cases[] = {
        {"null", "invalid type: null, expected struct BatchResult"},
        {"5", "invalid type: integer `5`, expected struct BatchResult"},
        {R"("x")", "invalid type: string \"x\", expected struct BatchResult"},
        {R"([15, "d", 6460, "26"])", "invalid length 4, expected struct BatchResult with 5 elements"},
        {R"([15, "d", 6460])", "invalid length 3, expected struct BatchResult with 5 elements"},
        {R"([15, "d", 6460, "26", "A1", 0])", "invalid length 6, expected fewer elements in array"},
        {R"({"_oxtp": 0, "date": "d", "comp": 1, "txse": "A"})", "missing field `sett`"},
        {R"({"_oxtp": 0, "comp": 1, "sett": "26"})", "missing field `date`"},
        {R"({"_oxtp": 0, "date": "d", "comp": "6460", "sett": "26", "txse": "A"})",
         "invalid type: string \"6460\", expected f64"},
        {R"({"_oxtp": 0, "date": "d", "comp": 6460, "sett": 26, "txse": "A"})",
         "invalid type: integer `26`, expected a string"},
        {R"({"_oxtp": 15.0, "date": "d", "comp": 6460, "sett": "26", "txse": "A"})",
         "invalid type: floating point `15.0`, expected i32"},
    };
    // The input is streamed into the failure message so the broken row is identified.
    for (const auto& [input, error] : cases) EXPECT_EQ(read_error<stock::BatchResult>(input), error) << input;

    // read_list takes only a sequence; a map fails at the top level.
    auto list = record::read_list<stock::BatchResult>(json::parse(R"({"a": 1})"));
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message, "invalid type: map, expected a sequence");
}

TEST(BatchRequests, WriteTheirCodesAndDates) {
    // make() stamps today's compact date, so the call is bracketed by two readings.
    const std::string before = today_compact();
    const stock::BatchOrderListRequest list = stock::BatchOrderListRequest::make();
    const std::string after = today_compact();
    EXPECT_TRUE(list.date == before || list.date == after) << list.date;
    // The list request writes _oxtp as the string "120" plus its date, and nothing else.
    EXPECT_EQ(text_of(record::to_json(list)), R"({"_oxtp":"120","date":")" + list.date + R"("})");

    // Aggregate order is function_type, date, branch_no, account, batch_seq_no, matching the array
    // form read above.
    stock::BatchResult batch{15, "20240105", "6460", "26", "A1"};
    // The detail request copies only the batch's date and sequence number; function_type, branch
    // and account do not reach its body.
    const auto detail = stock::BatchOrderDetailRequest::make(batch);
    EXPECT_EQ(text_of(record::to_json(detail)), R"({"_oxtp":"100","date":"20240105","txse":"A1"})");
    // The printed form uses field names such as batch_seq_no and a named oxtp, while the JSON
    // above uses wire names such as txse and the code "100".
    EXPECT_EQ(record::print_oneline(detail),
              R"(BatchOrderDetailRequest { oxtp: BatchOrderDetail, date: "20240105", batch_seq_no: "A1" })");
}

// --- Accounts ------------------------------------------------------------------------------------

json row(int comp, const char* ptid, int domn, int mode, std::optional<int> chst_25, const char* name,
         std::optional<std::string> chmm_21 = std::nullopt, std::optional<std::string> chmm_30 = std::nullopt) {
    // Builds one account row as an object; each optional member is added only when given, so rows
    // can lack chst_25 or either address member entirely.
    json r = {{"comp", comp}, {"ptid", ptid}, {"domn", domn}, {"mode", mode}, {"name", name}};
    if (chst_25) r["chst_25"] = *chst_25;
    if (chmm_21) r["chmm_21"] = *chmm_21;
    if (chmm_30) r["chmm_30"] = *chmm_30;
    return r;
}

// Wraps a rows part into an AccountResponse with a fixed ptid; part and lmor stay optional so
// absent cases reach from_reply and from_dma_reply.
auth::AccountResponse response(std::optional<json> part, std::optional<std::string> lmor = std::nullopt) {
    auth::AccountResponse r;
    r.xpppartys = std::move(part);
    r.xpsauthn.ptid = "A123456789";
    r.xpsauthn.lmor = std::move(lmor);
    return r;
}

// Nests the rows under an XPPPARTYS member inside the part, the only shape ReplyErrors shows being
// read as rows.
json rows(std::vector<json> list) { return json{{"XPPPARTYS", json(std::move(list))}}; }

// One print_oneline line per account, each ended by a newline, so a whole list compares as one
// string and its order counts.
std::string accounts_text(const std::vector<auth::Account>& accounts) {
    std::string out;
    for (const auto& a : accounts) out += record::print_oneline(a) + "\n";
    return out;
}

TEST(Accounts, LoginRecordsRead) {
    // A four-element XPSAUTHN array is accepted although three elements fail with a five-element
    // message, and ausq, not given, comes back as 0.
    auto reply = record::read<auth::AccountResponse>(json::parse(
        R"({"TAStatus": {}, "XPSAUTHN": ["A1", null, null, "x//10.0.0.7"],
            "XPPPARTYS": {"XPPPARTYS": [[6460, "26", 1, 0, null, "10.0.0.7", 0, "王"]]}})"));
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(reply->xpsauthn.ptid, "A1");
    EXPECT_EQ(reply->xpsauthn.lmor, "x//10.0.0.7");
    EXPECT_EQ(reply->xpsauthn.ausq, 0);
    // The DMA path keeps this single row, and domn 1 gives account_type "stock" with the name from
    // the row's last element.
    auto accounts = auth::Account::from_dma_reply(*reply);
    ASSERT_TRUE(accounts) << error_text(accounts);
    EXPECT_EQ(accounts_text(*accounts),
              "Account { branch_no: \"6460\", account: \"26\", account_type: \"stock\", name: \"王\" }\n");

    // A null XPPPARTYS reads as an absent part, and XPSAUTHN may be an object giving only ptid.
    auto null_part =
        record::read<auth::AccountResponse>(json::parse(R"({"XPPPARTYS": null, "XPSAUTHN": {"ptid": "A"}})"));
    ASSERT_TRUE(null_part) << null_part.error().message;
    EXPECT_FALSE(null_part->xpppartys.has_value());

    // XPSAUTHN is required; ausq may be left out but not set to null; and the array form of
    // AccountResponse needs both of its elements.
    const std::pair<const char*, const char*> errors[] = {
        {R"({"XPPPARTYS": {}})", "missing field `XPSAUTHN`"},
        {R"({"XPSAUTHN": {"ptid": "A", "ausq": null}})", "invalid type: null, expected i32"},
        {R"({"XPSAUTHN": ["A", null, null]})", "invalid length 3, expected struct PersonalInfo with 5 elements"},
        {R"([null])", "invalid length 1, expected struct AccountResponse with 2 elements"},
    };
    for (const auto& [input, error] : errors) EXPECT_EQ(read_error<auth::AccountResponse>(input), error) << input;
    // AccountInner, like BatchResult, needs a number for comp, and its array form needs all eight
    // positions.
    EXPECT_EQ(read_error<auth::AccountInner>(R"({"comp": "6460", "ptid": "26", "domn": 1, "mode": 0, "name": "n"})"),
              "invalid type: string \"6460\", expected f64");
    EXPECT_EQ(read_error<auth::AccountInner>(R"([6460, "26", 1, 0, null, null, 0])"),
              "invalid length 7, expected struct AccountInner with 8 elements");
}

TEST(Accounts, CertificateLoginKeepsTradableRows) {
    // In the 6460 block only rows 1 and 2 survive: mode 10000, a domn outside 1 and 2, a missing
    // chst_25 and chst_25 of 1 each drop a row. domn 2 prints as futopt. Both identical 9801 rows
    // appear, so duplicates are kept and input order holds.
    const auto all = rows({
        row(6460, "1", 1, 0, 0, "stock"),
        row(6460, "2", 2, 0, 0, "futopt"),
        row(6460, "3", 1, 10000, 0, "mode 10000"),
        row(6460, "4", 0, 0, 0, "domn 0"),
        row(6460, "5", 3, 0, 0, "domn 3"),
        row(6460, "6", 1, 0, std::nullopt, "no chst_25"),
        row(6460, "7", 1, 0, 1, "chst_25 1"),
        row(9801, "1", 1, 0, 0, "stock"),
        row(9801, "1", 1, 0, 0, "stock"),
    });
    // The certificate path gets no lmor here, so only the tradability filter decides which rows
    // survive.
    auto accounts = auth::Account::from_reply(response(all));
    ASSERT_TRUE(accounts) << error_text(accounts);
    EXPECT_EQ(accounts_text(*accounts),
              "Account { branch_no: \"6460\", account: \"1\", account_type: \"stock\", name: \"stock\" }\n"
              "Account { branch_no: \"6460\", account: \"2\", account_type: \"futopt\", name: \"futopt\" }\n"
              "Account { branch_no: \"9801\", account: \"1\", account_type: \"stock\", name: \"stock\" }\n"
              "Account { branch_no: \"9801\", account: \"1\", account_type: \"stock\", name: \"stock\" }\n");

    // An empty rows array is a success with no accounts on this path, while from_dma_reply turns
    // the same input into no_trade.
    auto none = auth::Account::from_reply(response(rows({})));
    ASSERT_TRUE(none) << error_text(none);
    EXPECT_TRUE(none->empty());
}

TEST(Accounts, ReplyErrors) {
    // Both messages are compared verbatim; no_name wraps the reader's own message between the
    // reply-parse prefix and suffix.
    const std::string empty = "查無資料";
    const std::string no_name = "回傳格式解析失敗: 原因 missing field `name` 請洽所屬營業員";
    // mode 10000 makes this row one that is not tradable, so only its missing name can explain the
    // failure.
    json bad_row = row(6460, "9", 1, 10000, 0, "");
    bad_row.erase("name");
    struct Case {
        const char* what;
        std::optional<json> part;
        std::string error;
    };
    // Parts that lack a nested XPPPARTYS member, including absence, a bare array, another key and
    // a string, give the no-data message. A nested member that is present but malformed gives a
    // parse error naming the cause.
    const Case cases[] = {
        {"no part", std::nullopt, empty},
        {"rows not nested", json::array({row(6460, "1", 1, 0, 0, "n")}), empty},
        {"no nested member", json{{"rows", json::array()}}, empty},
        {"a text", json("x"), empty},
        // A malformed row fails the build even when the filter would have dropped it.
        {"row without name", rows({row(6460, "1", 1, 0, 0, "n"), bad_row}), no_name},
        {"rows not an array", json{{"XPPPARTYS", json{{"a", 1}}}},
         "回傳格式解析失敗: 原因 invalid type: map, expected a sequence 請洽所屬營業員"},
        {"row of the wrong kind", rows({json(5)}),
         "回傳格式解析失敗: 原因 invalid type: integer `5`, expected struct AccountInner 請洽所屬營業員"},
    };
    // Each case runs through both login paths, with a well-formed lmor on the DMA path, so both
    // paths must report the same error for the same part.
    for (const Case& c : cases) {
        EXPECT_EQ(error_text(auth::Account::from_reply(response(c.part))), c.error) << c.what;
        EXPECT_EQ(error_text(auth::Account::from_dma_reply(response(c.part, "x//10.0.0.7"))), c.error) << c.what;
    }
}

TEST(Accounts, DmaLoginIp) {
    struct Case {
        std::optional<std::string> lmor;
        std::string result;
    };
    const std::string mismatch = "Login Error, 您的登入IP不符，請聯絡營業員";
    // The IP is the text after the last double slash, so "a//b//ip" gives ip and "x//" gives an
    // empty IP, which still succeeds. No double slash, a single slash or an absent lmor gives the
    // mismatch message.
    const Case cases[] = {
        {"x//10.0.0.7", "10.0.0.7"}, {"a//b//10.0.0.7", "10.0.0.7"}, {"x//", ""},
        {"10.0.0.7", mismatch},      {std::nullopt, mismatch},      {"x/10.0.0.7", mismatch},
    };
    for (const Case& c : cases) {
        auth::PersonalInfo info;
        info.lmor = c.lmor;
        // dma_login_ip reads only lmor here; every other member of info stays default.
        const auto ip = auth::dma_login_ip(info);
        // A success is compared by its value and a failure by its display text, so one column
        // holds both kinds of result.
        EXPECT_EQ(ip ? *ip : ip.error().display(), c.result) << c.lmor.value_or("(absent)");
    }
    // The IP failure comes before the account part is looked at.
    EXPECT_EQ(error_text(auth::Account::from_dma_reply(response(std::nullopt, "10.0.0.7"))), mismatch);
}

TEST(Accounts, DmaLoginKeepsRowsRegisteredForTheIp) {
    // Rows 1 and 3 are kept. A registered address must equal the login IP exactly, so the trailing
    // blank fails. A match in either chmm_21 or chmm_30 counts. A non-tradable row is dropped
    // despite its match, and a row with no address is dropped too.
    const auto all = rows({
        row(6460, "1", 1, 0, 0, "first", "10.0.0.7"),
        row(6460, "2", 2, 0, 0, "trailing blank", "10.0.0.7 "),
        row(6460, "3", 2, 0, 0, "second address", "10.0.0.8", "10.0.0.7"),
        row(6460, "4", 1, 10000, 0, "not tradable", "10.0.0.7"),
        row(6460, "5", 1, 0, 0, "no address"),
    });
    // The login IP comes from lmor after the double slash, as dma_login_ip shows above.
    auto accounts = auth::Account::from_dma_reply(response(all, "x//10.0.0.7"));
    ASSERT_TRUE(accounts) << error_text(accounts);
    EXPECT_EQ(accounts_text(*accounts),
              "Account { branch_no: \"6460\", account: \"1\", account_type: \"stock\", name: \"first\" }\n"
              "Account { branch_no: \"6460\", account: \"3\", account_type: \"futopt\", name: \"second address\" }\n");

    // An empty login IP matches only empty registered addresses.
    auto empty_ip = auth::Account::from_dma_reply(response(
        rows({row(6460, "1", 1, 0, 0, "a", "10.0.0.7"), row(6460, "2", 1, 0, 0, "b", std::nullopt, "")}), "x//"));
    // Row b has no chmm_21 but an empty chmm_30, and that empty address is what the empty IP
    // matches.
    ASSERT_TRUE(empty_ip) << error_text(empty_ip);
    EXPECT_EQ(accounts_text(*empty_ip),
              "Account { branch_no: \"6460\", account: \"2\", account_type: \"stock\", name: \"b\" }\n");

    // no_trade is the result when no tradable row remains, whether the list was empty or every row
    // failed the mode check.
    const std::string no_trade =
        "無簽署完成API使用風險暨聲明書帳號，請與營業員聯絡；若正進行簽署流程並測試連線中，此訊息表連線測試成功，"
        "使用權限將應於次日開通";
    // no_ip is the result when tradable rows exist but none is registered for the login IP, so the
    // two messages tell the two filters apart.
    const std::string no_ip = "您無申請DMA權限或與申請IP不符，請與營業員聯絡";
    EXPECT_EQ(error_text(auth::Account::from_dma_reply(response(rows({}), "x//10.0.0.7"))), no_trade);
    EXPECT_EQ(error_text(auth::Account::from_dma_reply(
                  response(rows({row(6460, "1", 1, 10000, 0, "n", "10.0.0.7")}), "x//10.0.0.7"))),
              no_trade);
    EXPECT_EQ(error_text(auth::Account::from_dma_reply(
                  response(rows({row(6460, "1", 1, 0, 0, "n", "10.0.0.8")}), "x//10.0.0.7"))),
              no_ip);
}

TEST(Accounts, RequestsCarryOnlyBranchAndAccount) {
    // Aggregate order is branch_no, account, account_type, name.
    const auth::Account account{"6460", "26", "stock", "王"};
    json body = {{"symb", "2330"}};
    // comp and sett are added beside the members already in the body, such as symb; account_type
    // and name are not written.
    auth::write_request_account(account, body);
    EXPECT_EQ(text_of(body), R"({"comp":"6460","sett":"26","symb":"2330"})");
}

TEST(Accounts, PrintedForms) {
    // The quote inside name is escaped in the printed form, which shows strings quoted.
    const auth::Account account{"6460", "26", "futopt", "a\"b"};
    EXPECT_EQ(record::print_oneline(account),
              R"(Account { branch_no: "6460", account: "26", account_type: "futopt", name: "a\"b" })");
    // The multiline form indents each field by four spaces and ends every field, the last
    // included, with a comma.
    EXPECT_EQ(record::print_multiline(auth::AccountRes{"6460", "26"}),
              "AccountRes {\n"
              "    branch_no: \"6460\",\n"
              "    account: \"26\",\n"
              "}");
}

// --- Recover -------------------------------------------------------------------------------------

std::string recover_outcome(const char* value) {
    // A null value stands for an absent RECs part and is passed as std::nullopt rather than
    // parsed.
    auto r = value == nullptr ? Recover::from_reply(std::nullopt) : Recover::from_reply(json::parse(value));
    if (!r) return r.error().display();
    std::string out;
    // Each recover record becomes one newline-ended line, so the whole list compares as one
    // string.
    for (const auto& rec : *r) out += record::print_oneline(rec) + "\n";
    return out;
}

TEST(Recover, BuildsTheListFromTheRows) {
    const std::string empty = "查無資料";
    // In the mixed list, domn 1, 2 and 3 give stock, futopt and an empty type. subj matches only
    // exact codes, so lowercase or trailing-space forms give an empty recover_type. comp 1 becomes
    // branch "1". Counts pass through, negatives included. Extra members such as x are ignored.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"RECs": []})", ""},
        {R"({"RECs": [{"ptid": "26", "comp": 6460, "domn": 1, "mode": 0, "subj": "XBFTXORD", "count": 3, "x": 1},
                      ["27", 6460, 2, 0, "XBFTXFIL", 0],
                      ["28", 6460, 3, 0, "NGCCALND", -2],
                      ["", 1, 1, 0, "xbftxord", 1],
                      ["", 1, 1, 0, "XBFTXORD ", 1]]})",
         "Recover { branch_no: \"6460\", account: \"26\", account_type: \"stock\", recover_type: \"order\", "
         "recover_count: 3 }\n"
         "Recover { branch_no: \"6460\", account: \"27\", account_type: \"futopt\", recover_type: \"filled\", "
         "recover_count: 0 }\n"
         "Recover { branch_no: \"6460\", account: \"28\", account_type: \"\", recover_type: \"\", recover_count: -2 }\n"
         "Recover { branch_no: \"1\", account: \"\", account_type: \"stock\", recover_type: \"\", "
         "recover_count: 1 }\n"
         "Recover { branch_no: \"1\", account: \"\", account_type: \"stock\", recover_type: \"\", "
         "recover_count: 1 }\n"},
        {nullptr, empty},
        {"[]", empty},
        {R"("x")", empty},
        {"{}", empty},
        {R"({"rows": []})", empty},
        {R"({"RECs": [{"ptid": "26", "comp": 6460, "domn": 1, "mode": 0, "subj": "XBFTXORD", "count": 3},
                      {"ptid": "26", "comp": 6460, "domn": 1, "mode": 0, "subj": "XBFTXORD"}]})",
         "回傳格式解析失敗: 原因 missing field `count` 請洽所屬營業員"},
        {R"({"RECs": [{"ptid": "26"}]})", "回傳格式解析失敗: 原因 missing field `comp` 請洽所屬營業員"},
        {R"({"RECs": [["26", "6460", 1, 0, "XBFTXORD", 3]]})",
         "回傳格式解析失敗: 原因 invalid type: string \"6460\", expected f64 請洽所屬營業員"},
        {R"({"RECs": [["26", 6460, 1, 0, "XBFTXORD", 3.0]]})",
         "回傳格式解析失敗: 原因 invalid type: floating point `3.0`, expected i64 請洽所屬營業員"},
        {R"({"RECs": {"RECs": []}})", "回傳格式解析失敗: 原因 invalid type: map, expected a sequence 請洽所屬營業員"},
    };
    // An empty RECs array is an empty success, while shapes without a RECs array give the no-data
    // message. One bad row fails the whole list, even after valid rows. count must be an integer
    // literal, and RECs holding a map is a parse error.
    for (const auto& [value, result] : cases) EXPECT_EQ(recover_outcome(value), result) << (value ? value : "(absent)");
}

TEST(Recover, ReplyRecordsRead) {
    // RecoverResponse keeps RECs as raw JSON, so the nested object comes back unchanged; TAStatus
    // is ignored.
    auto reply = record::read<RecoverResponse>(json::parse(R"({"RECs": {"RECs": []}, "TAStatus": 1})"));
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(reply->recs, json::parse(R"({"RECs": []})"));
    // In array form a single null gives an absent recs, while zero or two elements are length
    // errors.
    auto null_recs = record::read<RecoverResponse>(json::parse(R"([null])"));
    ASSERT_TRUE(null_recs) << null_recs.error().message;
    EXPECT_FALSE(null_recs->recs.has_value());
    EXPECT_EQ(read_error<RecoverResponse>("[]"), "invalid length 0, expected struct RecoverResponse with 1 element");
    EXPECT_EQ(read_error<RecoverResponse>("[1, 2]"), "invalid length 2, expected fewer elements in array");
    // RecoverInner's array form needs all six positions, the count included.
    EXPECT_EQ(read_error<RecoverInner>(R"(["26", 6460, 1, 0, "XBFTXORD"])"),
              "invalid length 5, expected struct RecoverInner with 6 elements");
}

TEST(Recover, PrintedForm) {
    // Aggregate order is branch_no, account, account_type, recover_type, recover_count; the empty
    // account still prints as a quoted empty string.
    const Recover rec{"6460", "", "stock", "order", 3};
    EXPECT_EQ(record::print_multiline(rec),
              "Recover {\n"
              "    branch_no: \"6460\",\n"
              "    account: \"\",\n"
              "    account_type: \"stock\",\n"
              "    recover_type: \"order\",\n"
              "    recover_count: 3,\n"
              "}");
}

// --- Price changes -------------------------------------------------------------------------------

TEST(ModifyPrice, MakeDefaultsTheNewPriceType) {
    // make fills asty with "1"; with a new price and no new type given, new_price_type becomes
    // Limit here, the same as the order's price type.
    const auto with_price =
        stock::ModifyPrice::make("t1", "", "20240105", "2330", PriceType::Limit, "41.1", std::nullopt);
    EXPECT_EQ(with_price.asty, "1");
    EXPECT_EQ(with_price.new_price_type, PriceType::Limit);
    const auto neither =
        stock::ModifyPrice::make("t1", "", "20240105", "2330", PriceType::Limit, std::nullopt, std::nullopt);
    EXPECT_EQ(neither.new_price_type, std::nullopt);
    // With neither a new price nor a new type, check() reports the not-enough-parameter message.
    EXPECT_EQ(error_text(neither.check()), "Not enough parameter to modify price");
    const auto given = stock::ModifyPrice::make("t1", "", "d", "2330", PriceType::Limit, "41.1", PriceType::Market);
    EXPECT_EQ(given.new_price_type, PriceType::Market);

    // The futures and options version keeps the market type and fills asty and the new type the
    // same way.
    const auto futopt = futopt::FutOptModifyPrice::make("t1", "", "d", "TXFD4", FutOptMarketType::FutureNight,
                                                        FutOptPriceType::Limit, "17550", std::nullopt);
    EXPECT_EQ(futopt.asty, "1");
    EXPECT_EQ(futopt.market_type, FutOptMarketType::FutureNight);
    EXPECT_EQ(futopt.new_price_type, FutOptPriceType::Limit);
    EXPECT_EQ(futopt::FutOptModifyPrice::make("t1", "", "d", "TXFD4", FutOptMarketType::Future, FutOptPriceType::Limit,
                                              std::nullopt, std::nullopt)
                  .new_price_type,
              std::nullopt);
}

// Expected check() messages, compared verbatim by both tables below.
const std::string kParam = "Not enough parameter to modify price";
const std::string kNoPrice = "Must Provide Price";
const std::string kHavePrice = "Price should be empty";
const std::string kToOther = "MarketPrice cannot change to others";
const std::string kToMarket = "MarketPrice cannot change from others";
const std::string kUnsupported = "No UnSupported or UnDefined type";
const std::string kOk = "(success)";
// The format error echoes the rejected input text after a fixed prefix.
std::string format_error(const std::string& price) {
    return "Price should be numbers with up to 2 decimal places, input is " + price;
}

TEST(ModifyPrice, Check) {
    struct Case {
        PriceType order;
        std::optional<std::string> price;
        std::optional<PriceType> type;
        std::string result;
    };
    using enum PriceType;
    // Stock rules. Without a price, a Limit new type asks for one, Market is refused, the three
    // special types pass, and UnSupported or UnDefined fail. A Market order cannot change to
    // another type, even with malformed price text. Prices of digits with at most one dot pass.
    // Empty text, a lone dot, signs, exponents, commas, blanks and a 400-digit price fail. With a
    // price, only a Limit new type is allowed.
    const Case cases[] = {
        {Limit, std::nullopt, Limit, kNoPrice},
        {Limit, std::nullopt, Market, kToMarket},
        {Limit, std::nullopt, LimitUp, kOk},
        {Limit, std::nullopt, LimitDown, kOk},
        {Limit, std::nullopt, Reference, kOk},
        {Limit, std::nullopt, UnSupported, kUnsupported},
        {Limit, std::nullopt, UnDefined, kUnsupported},
        {Limit, std::nullopt, std::nullopt, kParam},
        {Market, "41.5", Limit, kToOther},
        {Market, "abc", Limit, kToOther},
        {LimitUp, "41.5", Limit, kOk},
        {Limit, "41.125", Limit, kOk},
        {Limit, "12.", Limit, kOk},
        {Limit, ".5", Limit, kOk},
        {Limit, "0", Limit, kOk},
        {Limit, "41,5", Limit, format_error("41,5")},
        {Limit, "1e3", Limit, format_error("1e3")},
        {Limit, "-5", Limit, format_error("-5")},
        {Limit, "", Limit, format_error("")},
        {Limit, ".", Limit, format_error(".")},
        {Limit, "1.2.3", Limit, format_error("1.2.3")},
        {Limit, " 41", Limit, format_error(" 41")},
        {Limit, std::string(400, '9'), Limit, format_error(std::string(400, '9'))},
        {Limit, "-inf", std::nullopt, format_error("-inf")},
        {Limit, "41.5", Market, kHavePrice},
        {Limit, "41.5", LimitUp, kHavePrice},
        {Limit, "41.5", LimitDown, kHavePrice},
        {Limit, "41.5", Reference, kHavePrice},
        {Limit, "41.5", UnSupported, kUnsupported},
        {Limit, "41.5", UnDefined, kUnsupported},
        {Limit, "anything", std::nullopt, kOk},
    };
    for (const Case& c : cases) {
        // Aggregate order is txse, order_no, date, asty, price_type, stock_no, new_price,
        // new_price_type; the printed record is streamed so a failing row shows its inputs.
        stock::ModifyPrice change{"t", "o", "d", "1", c.order, "2330", c.price, c.type};
        EXPECT_EQ(error_text(change.check()), c.result) << record::print_oneline(change);
    }
}

TEST(FutOptModifyPrice, Check) {
    struct Case {
        FutOptPriceType order;
        std::optional<std::string> price;
        std::optional<FutOptPriceType> type;
        std::string result;
    };
    using enum FutOptPriceType;
    // Unlike stocks, UnSupported and UnDefined pass without a price but count as non-Limit types
    // with one. RangeMarket orders cannot change, while Reference orders can. Prices follow a
    // float grammar with an optional sign, a leading or trailing dot and an exponent. Hex, blanks,
    // commas, a bare sign or dot, and partial exponents fail.
    const Case cases[] = {
        {Limit, std::nullopt, Limit, kNoPrice},
        {Limit, std::nullopt, Market, kToMarket},
        {Limit, std::nullopt, RangeMarket, kOk},
        {Limit, std::nullopt, Reference, kOk},
        {Limit, std::nullopt, UnSupported, kOk},
        {Limit, std::nullopt, UnDefined, kOk},
        {Limit, std::nullopt, std::nullopt, kParam},
        {Market, "17550", Limit, kToOther},
        {RangeMarket, "17550", Limit, kToOther},
        {Reference, "17550", Limit, kOk},
        {Limit, "1e3", Limit, kOk},
        {Limit, "-5", Limit, kOk},
        {Limit, "+5.", Limit, kOk},
        {Limit, ".5E-2", Limit, kOk},
        {Limit, "1e+3", Limit, kOk},
        // Numbers of the float grammar that are not finite are never sent as a price.
        {Limit, "inf", Limit, format_error("inf")},
        {Limit, "-Infinity", Limit, format_error("-Infinity")},
        {Limit, "NaN", Limit, format_error("NaN")},
        {Limit, "1e400", Limit, format_error("1e400")},
        {Limit, "nan", std::nullopt, format_error("nan")},
        {Limit, "abc", Limit, format_error("abc")},
        {Limit, "", Limit, format_error("")},
        {Limit, ".", Limit, format_error(".")},
        {Limit, "-", Limit, format_error("-")},
        {Limit, "1e", Limit, format_error("1e")},
        {Limit, "e3", Limit, format_error("e3")},
        {Limit, "1.2.3", Limit, format_error("1.2.3")},
        {Limit, " 1", Limit, format_error(" 1")},
        {Limit, "1,5", Limit, format_error("1,5")},
        {Limit, "infinite", Limit, format_error("infinite")},
        {Limit, "0x10", Limit, format_error("0x10")},
        {Limit, "17550", Market, kHavePrice},
        {Limit, "17550", RangeMarket, kHavePrice},
        {Limit, "17550", Reference, kHavePrice},
        {Limit, "17550", UnSupported, kHavePrice},
        {Limit, "17550", UnDefined, kHavePrice},
        {Limit, "anything", std::nullopt, kOk},
    };
    for (const Case& c : cases) {
        // Aggregate order matches the stock one with market_type after asty; Future is used so the
        // market type plays no part in the result.
        futopt::FutOptModifyPrice change{"t",     "o",     "d",     "1",   FutOptMarketType::Future,
                                         c.order, "TXFD4", c.price, c.type};
        EXPECT_EQ(error_text(change.check()), c.result) << record::print_oneline(change);
    }
}

TEST(ModifyPrice, WritesOnlyWhatIsPresent) {
    // A Market order's new price is still written as ttra, comm carries the order number, and ttpt
    // "0" comes from the type make filled in.
    auto change = stock::ModifyPrice::make("t1", "o1", "20240105", "2330", PriceType::Market, "41.5", std::nullopt);
    EXPECT_EQ(text_of(record::to_json(change)),
              R"({"asty":"1","comm":"o1","date":"20240105","symb":"2330","ttpt":"0","ttra":"41.5","txse":"t1"})");
    // With the price dropped, ttra is left out rather than written as null, and LimitUp writes
    // ttpt "1".
    change.new_price.reset();
    change.new_price_type = PriceType::LimitUp;
    EXPECT_EQ(text_of(record::to_json(change)),
              R"({"asty":"1","comm":"o1","date":"20240105","symb":"2330","ttpt":"1","txse":"t1"})");
    // With neither optional set, only the fixed members and the order's identity remain.
    change.new_price_type.reset();
    EXPECT_EQ(text_of(record::to_json(change)),
              R"({"asty":"1","comm":"o1","date":"20240105","symb":"2330","txse":"t1"})");

    // RangeMarket writes ttpt "15"; market_type does not appear in the body, and an empty order
    // number is still written as comm.
    auto futopt = futopt::FutOptModifyPrice::make("t1", "", "20240105", "TXFD4", FutOptMarketType::Option,
                                                  FutOptPriceType::Limit, std::nullopt, FutOptPriceType::RangeMarket);
    EXPECT_EQ(text_of(record::to_json(futopt)),
              R"({"asty":"1","comm":"","date":"20240105","symb":"TXFD4","ttpt":"15","txse":"t1"})");
}

TEST(ModifyPrice, PrintedFormsShowSome) {
    // Optional fields print as Some(...) or None, and enums print by name.
    const auto change = stock::ModifyPrice::make("t1", "", "20240105", "2330", PriceType::Limit, "41.5", std::nullopt);
    EXPECT_EQ(record::print_oneline(change),
              R"(ModifyPrice { txse: "t1", order_no: "", date: "20240105", asty: "1", price_type: Limit, )"
              R"(stock_no: "2330", new_price: Some("41.5"), new_price_type: Some(Limit) })");
    const auto futopt = futopt::FutOptModifyPrice::make("t1", "o", "20240105", "TXFD4", FutOptMarketType::FutureNight,
                                                        FutOptPriceType::Market, std::nullopt, FutOptPriceType::Market);
    EXPECT_EQ(record::print_oneline(futopt),
              R"(FutOptModifyPrice { txse: "t1", order_no: "o", date: "20240105", asty: "1", )"
              R"(market_type: FutureNight, price_type: Market, stock_no: "TXFD4", new_price: None, )"
              R"(new_price_type: Some(Market) })");
    // The multiline form puts the contents of Some one indent level deeper, each ending with a
    // comma.
    EXPECT_EQ(record::print_multiline(change),
              "ModifyPrice {\n"
              "    txse: \"t1\",\n"
              "    order_no: \"\",\n"
              "    date: \"20240105\",\n"
              "    asty: \"1\",\n"
              "    price_type: Limit,\n"
              "    stock_no: \"2330\",\n"
              "    new_price: Some(\n"
              "        \"41.5\",\n"
              "    ),\n"
              "    new_price_type: Some(\n"
              "        Limit,\n"
              "    ),\n"
              "}");
}

// --- Lot changes, cancellation and the futures and options queries --------------------------------

TEST(FutOptModifyLot, RecordAndBatchBody) {
    // make accepts a negative new_quantity, and it is written as the number ttva, not as text.
    const auto lot = futopt::FutOptModifyLot::make("t1", "o1", "20240105", FutOptMarketType::Option, "TXO18000D4", -2);
    EXPECT_EQ(text_of(record::to_json(lot)),
              R"({"asty":"1","comm":"o1","date":"20240105","symb":"TXO18000D4","ttva":-2,"txse":"t1"})");
    EXPECT_EQ(record::print_oneline(lot),
              R"(FutOptModifyLot { txse: "t1", order_no: "o1", date: "20240105", asty: "1", market_type: Option, )"
              R"(symbol: "TXO18000D4", new_quantity: -2 })");

    // Ten lots: the first FutureNight, the second UnDefined, and the rest Future.
    futopt::FutOptBatchModifyLotRequest batch;
    for (int i = 1; i <= 10; ++i) {
        const auto market = i == 1 ? FutOptMarketType::FutureNight : i == 2 ? FutOptMarketType::UnDefined
                                                                             : FutOptMarketType::Future;
        batch.orders.push_back(futopt::FutOptModifyLot::make("s" + std::to_string(i), "", "d", market, "TXFD4", i));
    }
    json body = {{"comp", "6460"}};
    // write_members numbers each order's members from 1 (txse1, ttva1, lino1), keeps what the body
    // already holds and adds _oxtp "20" with the given date. FutureNight writes lino "31",
    // UnDefined an empty lino and Future "1". Each order's own date, symbol and order number are
    // not written.
    futopt::write_members(batch, body, "20240105");
    // Keys follow the writer's string order, so lino10 sits between lino1 and lino2, and the same
    // holds for ttva and txse.
    std::string expected = R"({"_oxtp":"20","comp":"6460","date":"20240105","lino1":"31","lino10":"1","lino2":"",)";
    for (int i = 3; i <= 9; ++i) expected += "\"lino" + std::to_string(i) + "\":\"1\",";
    expected += R"("ttva1":1,"ttva10":10,)";
    for (int i = 2; i <= 9; ++i) expected += "\"ttva" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    expected += R"("txse1":"s1","txse10":"s10",)";
    for (int i = 2; i <= 9; ++i) expected += "\"txse" + std::to_string(i) + "\":\"s" + std::to_string(i) + "\",";
    // Replaces the trailing comma left by the last loop with the closing brace.
    expected.back() = '}';
    EXPECT_EQ(text_of(body), expected);

    json today;
    const std::string before = today_compact();
    // Without a date argument and with no orders, only _oxtp and today's date are written.
    futopt::write_members(futopt::FutOptBatchModifyLotRequest{}, today);
    const std::string after = today_compact();
    EXPECT_TRUE(today == json({{"_oxtp", "20"}, {"date", before}}) || today == json({{"_oxtp", "20"}, {"date", after}}))
        << text_of(today);
}

TEST(CancelOrder, WritesItsFixedFunctionAndAssetType) {
    // Cancellation writes _oxtp "30" and asty "1" although neither is passed to make.
    const auto cancel = stock::CancelOrder::make("t1", "", "20240105", "2330");
    EXPECT_EQ(text_of(record::to_json(cancel)),
              R"({"_oxtp":"30","asty":"1","comm":"","date":"20240105","symb":"2330","txse":"t1"})");
}

TEST(FutOptAccountQueries, WriteTheirFixedValues) {
    // The equity request takes no inputs and writes only its fixed members.
    EXPECT_EQ(text_of(record::to_json(futopt::EquityRequest{})), R"({"bkma":"0","qcategory":"200","qlookup":"1"})");
    // Without an end date, date1 is left out of the JSON and prints as None. dwel is written as a
    // number, while the other fixed values are strings.
    const auto without_end = futopt::InventoryRequest::make("20240101", std::nullopt);
    EXPECT_EQ(text_of(record::to_json(without_end)),
              R"({"date":"20240101","dwel":3,"qcategory":"9","qlookup":"13"})");
    EXPECT_EQ(record::print_oneline(without_end),
              R"(InventoryRequest { date: "20240101", date1: None, qcategory: "9", dwel: 3, qlookup: "13" })");
    const auto with_end = futopt::InventoryRequest::make("20240101", "20240131");
    EXPECT_EQ(text_of(record::to_json(with_end)),
              R"({"date":"20240101","date1":"20240131","dwel":3,"qcategory":"9","qlookup":"13"})");
    EXPECT_EQ(record::print_oneline(with_end),
              R"(InventoryRequest { date: "20240101", date1: Some("20240131"), qcategory: "9", dwel: 3, )"
              R"(qlookup: "13" })");
}

}  // namespace
}  // namespace sdk_core::vemar::models
