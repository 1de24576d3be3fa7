/*
 * Fixes the exact text the connector sends for each call. That text is a header object with the
 * service, function code and request id, followed at once by a body whose keys are in byte order.
 * Each body comes from a Command, which writes the account's keys, then the template's keys, then
 * the data record's own keys, and a later key wins. The shared account and templates below feed
 * every case. text_of builds a MethodCall from a CallDescriptor the way the connector does, and
 * expect_with_today matches bodies that carry the local date. Further tests pin the call
 * catalogue's counts and the one-line print of records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vemar/json/writer.hpp"
#include "vemar/models/futopt/account_query.hpp"
#include "vemar/models/stock/batch.hpp"
#include "vemar/models/stock/modify.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/record/print.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/types/futopt/requests.hpp"
#include "vemar/types/method_call.hpp"
#include "vemar/types/recover_event.hpp"
#include "vemar/types/stock/requests.hpp"

namespace sdk_core::vemar::types {
namespace {

using namespace constants;
using models::auth::Account;
using nlohmann::json;

// The account's branch and account numbers show in every body as "comp":"6460" and "sett":"26".
// Its type and name appear only in the one-line print.
const Account account{"6460", "26", "stock", "王小明"};
// The stock template has no oxtp, no clerk and no async flag, with domain "1" and sub-domain "0".
// Bodies built on it therefore gain only "domn":"1" and "sbdm":"0".
const StockCommon stock_template{std::nullopt, std::nullopt, "1", "0", std::nullopt};
// Differs from the stock template only in domain "2", which appears as "domn":"2" in the futopt
// bodies.
const StockCommon futopt_template{std::nullopt, std::nullopt, "2", "0", std::nullopt};

template <class T>
Command<T> command(T data, const StockCommon& common = stock_template) {
    // The trailing 1 is is_json, written into each body as "_json":1. The template defaults to the
    // stock one.
    return Command<T>{account, common, std::move(data), 1};
}

// The request text of a call as the connector sends it.
template <class T>
std::string text_of(const CallDescriptor& call, std::uint32_t counter, Command<T> params) {
    // The counter's text becomes the request id. The descriptor supplies the function code, the
    // service and the signing flag, just as it does for a real send.
    MethodCall<Command<T>> method{call_id_text(counter), std::move(params), call.function_code, call.service,
                                  call.is_signed};
    auto body = write_params(method.params);
    // A refused body becomes text, so a case can compare the refusal message as a string, e.g.
    // "refused: modify price must use new_price".
    if (!body) return "refused: " + body.error().display();
    return request_text(method.request_header(), *body);
}

std::string today() {
    // Compact form, e.g. 5 January 2024 gives "20240105", the same form batch bodies write.
    return models::utils::format_date(models::utils::local_date(), models::utils::DatePattern::Compact);
}

// Texts that hold today's local date: `expected` writes it as {today}; the clock is read before and
// after writing so that a change of day in between cannot fail the test.
void expect_with_today(const std::function<std::string()>& write, const std::string& expected) {
    // Whichever day write() saw must equal the day before or the day after it, so one of the two
    // expansions matches even across midnight.
    const std::string before = today();
    const std::string actual = write();
    const std::string after = today();
    const auto with = [&](const std::string& date) {
        std::string out = expected;
        // 7 is the length of "{today}". Searching again from the start is enough because the
        // inserted date holds no braces.
        for (auto at = out.find("{today}"); at != std::string::npos; at = out.find("{today}")) out.replace(at, 7, date);
        return out;
    };
    // On failure both texts are printed, the expected one with the earlier date.
    EXPECT_TRUE(actual == with(before) || actual == with(after)) << actual << "\n" << with(before);
}

// --- header and request text ----------------------------------------------------------------------

TEST(RequestHeader, KeysInByteOrderAndNoEmptyService) {
    // Arguments are function code, service and request id. Keys come out in byte order: "_intf" <
    // "_oprn" < "_requestID", because 'i' < 'o' < 'r'.
    EXPECT_EQ(request_header("SetXBFTXOrd", "ICPXBF", "7"),
              R"({"_intf":"ICPXBF","_oprn":"SetXBFTXOrd","_requestID":"7"})");
    // An empty service drops "_intf" entirely rather than writing an empty string.
    EXPECT_EQ(request_header("XCPRecover", "", "0"), R"({"_oprn":"XCPRecover","_requestID":"0"})");
    EXPECT_EQ(call_id_text(0), "0");
    EXPECT_EQ(call_id_text(7), "7");
    // The id is plain decimal over the whole uint32 range, so the largest value 4294967295 stays
    // unsigned and unwrapped.
    EXPECT_EQ(call_id_text(4294967295u), "4294967295");
    // The five calls without a service send two members only.
    for (const CallDescriptor* call : calls::all) {
        // For every catalogue entry, "_intf" is absent exactly when the service is empty. The
        // catalogue test counts five such entries.
        const std::string header = request_header(call->function_code, call->service, "1");
        EXPECT_EQ(header.find("_intf") == std::string::npos, call->service.empty()) << call->name;
    }
}

TEST(RequestText, HeaderAndBodyBackToBack) {
    const std::string header = request_header("XCPRecover", "", "0");
    // The members are given out of order. request_text must write them sorted, with "_json" first.
    const json body = json::parse(R"({"sett":"26","_json":1,"comp":"6460"})");
    const std::string text = request_text(header, body);
    EXPECT_EQ(text, R"({"_oprn":"XCPRecover","_requestID":"0"}{"_json":1,"comp":"6460","sett":"26"})");
    // The body part must equal its own compact dump, so no spaces or line breaks are added between
    // or inside the two objects.
    EXPECT_EQ(text.size(), header.size() + json::parse(text.substr(header.size())).dump().size());

    // Signature members fall into the byte order of the body; texts escape only what they must.
    const json signed_body = {{"sett", "a\"b\\c\td\x01"}, {"_sigs", "1"}, {"_sigf", "2"}, {"_sign", "3"},
                              {"_json", 1}, {"_oxtp", "0"}, {"name", "王"}};
    EXPECT_EQ(request_text(header, signed_body),
              std::string(R"({"_oprn":"XCPRecover","_requestID":"0"})") +
                  R"({"_json":1,"_oxtp":"0","_sigf":"2","_sign":"3","_sigs":"1","name":"王",)"
                  R"("sett":"a\"b\\c\td\u0001"})");
}

TEST(CallCatalogue, FixesTheConstantsOfEveryCall) {
    std::map<std::string_view, int> services;
    int waiting = 0;
    int signed_calls = 0;
    int bare = 0;
    for (const CallDescriptor* call : calls::all) {
        // Entries with an empty service are counted under the key "".
        ++services[call->service];
        waiting += call->form == CallForm::waits ? 1 : 0;
        signed_calls += call->is_signed ? 1 : 0;
        bare += call->params == CallParams::bare ? 1 : 0;
        // A descriptor's name starts with "call_method<" for calls that wait and with
        // "send_method_call<" for all others.
        EXPECT_TRUE(call->name.starts_with(call->form == CallForm::waits ? "call_method<" : "send_method_call<"))
            << call->name;
        // Only the order actions and the conditional placement sign.
        EXPECT_EQ(call->is_signed, call->form == CallForm::pending || call == &calls::condition_set) << call->name;
    }
    // The services below add up to 44 entries, so 15 of them do not wait.
    EXPECT_EQ(waiting, 29);
    // Every pending-form call plus the conditional placement makes 16, as the per-call check above
    // requires.
    EXPECT_EQ(signed_calls, 16);
    EXPECT_EQ(bare, 4);
    // Two counts are notable: 26 calls go to ICPXBF, and five have no service and so send the
    // two-member header.
    EXPECT_EQ(services, (std::map<std::string_view, int>{{"ICPXBF", 26}, {"ICPXBB", 4}, {"TAOBBInvMgmt", 4},
                                                         {"DAZIVOZER", 2}, {"ICPXBI", 1}, {"XCPRAL", 1},
                                                         {"TAOBOConMgmt", 1}, {"", 5}}));
    std::vector<std::string_view> names;
    for (const CallDescriptor* call : calls::all) names.push_back(call->name);
    std::sort(names.begin(), names.end());
    // After sorting, no two neighbours are equal, which means no two catalogue entries share a
    // name.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// --- the body of a Command ------------------------------------------------------------------------

// Data that writes keys of the account and of the template again, as the stock batch bodies do.
struct Overlap {
    // Reuses the key the account writes for its account number.
    std::string sett;
    // Reuses the key the template writes for its domain.
    std::string domn;
};

constexpr auto record_table(record::of<Overlap>) {
    // Maps each member to its key. This table is what lets write_params write an Overlap as the
    // data of a Command.
    return record::describe("Overlap", record::field("sett", &Overlap::sett), record::field("domn", &Overlap::domn));
}

// Unlike text_of, this takes any params, including bare records and commands without an account,
// and returns only the body.
std::string body_text(const auto& params) {
    auto body = write_params(params);
    if (!body) return "refused: " + body.error().display();
    return vemar::json::write(*body);
}

TEST(CommandBody, AccountAndTemplateKeysAreWrittenOnlyWhenPresent) {
    // The product list: neither account nor template.
    const Command<stock::FutOptItems> items{std::nullopt, std::nullopt, {"TAIMEX", FutOptMarketType::OptionNight}, 1};
    // The Command has neither account nor template, so only "_json" and the data's keys remain.
    // OptionNight writes "lino":"32".
    EXPECT_EQ(body_text(items), R"({"_json":1,"lino":"32","mark":"TAIMEX"})");

    // A template copied unchanged adds "domn" and "sbdm" only; "_oxtp", "clerk" and "_asyn" are
    // missing, not null.
    stock::MarginLoanQuota quota;
    // The "_mref":"2" and "lino":"0" in the expected body come from MarginLoanQuota's own
    // defaults, which the one-line print also shows.
    quota.symb = "2330";
    EXPECT_EQ(body_text(command(quota)),
              R"({"_json":1,"_mref":"2","comp":"6460","domn":"1","lino":"0","sbdm":"0","sett":"26","symb":"2330"})");

    // Every template key, "_asyn" and "_json" as numbers.
    StockCommon full{Oxtp::ModifyQuantity, "clerk-1", "2", "0", 2};
    // ModifyQuantity writes "_oxtp":"20". The async flag 2 is a number, while domain "2" stays a
    // string.
    EXPECT_EQ(body_text(command(stock::BankRemain{}, full)),
              R"({"_asyn":2,"_json":1,"_oxtp":"20","asac":"0","clerk":"clerk-1","comp":"6460","domn":"2",)"
              R"("sbdm":"0","sett":"26","txcp":"-"})");

    // A bare record is the whole body: no account, no template, no "_json" of its own making.
    EXPECT_EQ(body_text(stock::BankRemain{}), R"({"asac":"0","txcp":"-"})");

    // Without account: the event recovery.
    const Command<RecoverEvent> recover{std::nullopt, stock_template, {}, 1};
    // A missing account means no "comp" or "sett". The data has no keys, so only the template and
    // "_json" remain.
    EXPECT_EQ(body_text(recover), R"({"_json":1,"domn":"1","sbdm":"0"})");
}

TEST(CommandBody, DataKeysWinOverEarlierKeys) {
    // The data's own "_oxtp" replaces the template's.
    StockCommon common = stock_template;
    // The expected body shows "301", which is UnrealizedProfit's own oxtp, in place of the
    // template's.
    common.oxtp = Oxtp::ModifyPrice;
    EXPECT_EQ(body_text(command(stock::UnrealizedProfit{}, common)),
              R"({"_json":1,"_oxtp":"301","asac":"0","comp":"6460","domn":"1","sbdm":"0","sett":"26"})");

    // Keys of the account and of the template written again by the data keep the data's value.
    EXPECT_EQ(body_text(command(Overlap{"data", "9"})),
              R"({"_json":1,"comp":"6460","domn":"9","sbdm":"0","sett":"data"})");
}

TEST(CommandBody, NumberedKeysSortAsText) {
    // Holds the two members a futopt batch cancel takes from each order: market type and optional
    // order number.
    struct Result {
        FutOptMarketType market_type;
        std::optional<std::string> order_no;
    };
    futopt::FutOptBatchCancelRequest<Result> batch;
    // Eleven orders numbered "1" to "11", so the keys run from lino1/comm1 to lino11/comm11.
    for (int i = 1; i <= 11; ++i) batch.orders.push_back({FutOptMarketType::Future, std::to_string(i)});
    json body = json::object();
    // Writes only the batch's own members, with the given date, into an empty object. No account,
    // template or "_json" is added.
    write_members(batch, body, "20240105");
    const std::string text = vemar::json::write(body);
    EXPECT_LT(text.find("\"lino1\""), text.find("\"lino10\""));
    EXPECT_LT(text.find("\"lino10\""), text.find("\"lino11\""));
    // Keys compare as text, so "lino11" precedes "lino2" because '1' < '2' at the fifth character.
    EXPECT_LT(text.find("\"lino11\""), text.find("\"lino2\""));
    EXPECT_LT(text.find("\"comm11\""), text.find("\"comm2\""));
    // Two keys per order, lino and comm, give 22. The other two are the batch-wide keys, shown in
    // the full batch text as "_oxtp" and "date".
    EXPECT_EQ(body.size(), 2u + 2 * 11);
}

TEST(CommandBody, AsynchronousFlagOnlyWhenAskedFor) {
    stock::Order order;
    order.stock_no = "2330";
    order.price = "580";
    order.quantity = 1000;
    StockCommon unblocked = stock_template;
    unblocked.async_flag = 2;
    // Position 1 is right after the opening brace: "_asyn" sorts before "_json", so it leads the
    // body.
    EXPECT_EQ(body_text(command(order, unblocked)).find("\"_asyn\":2,"), 1u);
    // The default template has no async flag, so the key is absent rather than null.
    EXPECT_EQ(body_text(command(order)).find("_asyn"), std::string::npos);
}

TEST(CommandBody, PrintedOnOneLine) {
    StockCommon common = stock_template;
    common.oxtp = Oxtp::ModifyPrice;
    common.async_flag = 2;
    stock::MarginLoanQuota quota;
    quota.symb = "2330";
    // Optionals print as Some(...) or None and enums by name. Data prints under its record name,
    // here with MarginLoanQuota's defaults for lino and _mref.
    EXPECT_EQ(record::print_oneline(command(quota, common)),
              R"(Command { account: Some(Account { branch_no: "6460", account: "26", account_type: "stock", )"
              R"(name: "王小明" }), )"
              R"(stock_common: Some(StockCommon { oxtp: Some(ModifyPrice), clerk: None, domain: "1", sub_domain: "0", )"
              R"(async_flag: Some(2) }), data: MarginLoanQuota { lino: "0", symb: "2330", _mref: "2" }, is_json: 1 })");
    // A record with no members prints as its name alone.
    EXPECT_EQ(record::print_oneline(Command<RecoverEvent>{std::nullopt, stock_template, {}, 1}),
              R"(Command { account: None, stock_common: Some(StockCommon { oxtp: None, clerk: None, domain: "1", )"
              R"(sub_domain: "0", async_flag: None }), data: RecoverEvent, is_json: 1 })");

    stock::Order order;
    order.market_type = MarketType::Odd;
    order.sess = "1";
    order.stock_no = "2330";
    order.price = "10.5";
    order.quantity = 100;
    // Every member not set here shows Order's default: NewOrder, Buy, Limit, ROD and Stock, with
    // date and user_def None.
    EXPECT_EQ(record::print_oneline(order),
              R"(Order { oxtp: NewOrder, market_type: Odd, sess: Some("1"), date: None, buy_sell: Buy, )"
              R"(stock_no: "2330", price_type: Limit, price: Some("10.5"), quantity: 100, time_in_force: ROD, )"
              R"(order_type: Stock, user_def: None })");
    // With no market given, market_type stays None and market_type2 lists all four markets. The
    // body writes that list as "lino":[1,2,31,32].
    const auto all_markets = futopt::FutOptOrderResultRequest::for_history("20240101", std::nullopt, std::nullopt);
    EXPECT_EQ(record::print_oneline(all_markets),
              R"(FutOptOrderResultRequest { date: Some("20240101"), date1: None, txse: None, symbol: None, )"
              R"(verb: Some("1"), )"
              R"(market_type: None, market_type2: Some([1, 2, 31, 32]), _zero: 0 })");
}

// --- whole request texts of the request data records ----------------------------------------------

constexpr std::string_view set_order = R"({"_intf":"ICPXBF","_oprn":"SetXBFTXOrd","_requestID":"7"})";
// These headers carry request id 7, the counter every stock and futopt case below uses. set_order
// above is the same for SetXBFTXOrd.
constexpr std::string_view bat_order = R"({"_intf":"ICPXBF","_oprn":"BatXBFTXOrd","_requestID":"7"})";
constexpr std::string_view get_order = R"({"_intf":"ICPXBF","_oprn":"GetXBFTXOrd","_requestID":"7"})";

TEST(RequestText, StockRecords) {
    stock::Order limit;
    limit.stock_no = "2330";
    limit.price = "580";
    limit.quantity = 1000;
    // The user_def appears in the body as "clor":"memo". The unblocked template adds "_asyn":2.
    limit.user_def = "memo";
    StockCommon unblocked = stock_template;
    unblocked.async_flag = 2;

    // No price is set, so the market-price odd-lot sell writes "txpr":null. Sell writes
    // "losh":"2", where the default buy writes "1".
    stock::Order odd;
    odd.market_type = MarketType::Odd;
    odd.sess = "1";
    odd.buy_sell = BSAction::Sell;
    odd.stock_no = "2330";
    odd.price_type = PriceType::Market;
    odd.quantity = 10;
    odd.time_in_force = TimeInForce::IOC;
    odd.order_type = OrderType::DayTrade;
    odd.date = "20240105";
    stock::Order intraday_odd = odd;
    intraday_odd.market_type = MarketType::IntradayOdd;
    // Changes only market and session. The expected body differs from the odd lot's only by
    // "sess":"0", and "lino" stays "20".
    intraday_odd.sess = "0";
    stock::Order emg_odd = odd;
    emg_odd.market_type = MarketType::EmgOdd;
    // With no session, the body omits "sess" altogether.
    emg_odd.sess = std::nullopt;

    stock::OrderResultRequest results;
    results.date = "20240105";
    stock::OrderResultRequest detail = results;
    // The detail request writes "_verb":"1" as a string. Order history below always writes
    // "_verb":1 as a number.
    detail.verb = "1";
    stock::OrderHistoryRequest history;
    history.date = "20240101";
    stock::OrderHistoryRequest history_range = history;
    history_range.date1 = "20240105";
    stock::RealizedProfit realized;
    // Both dates hold the same day. The body writes "agld" and "date" with it and adds "peri":"9".
    realized.date = realized.date1 = "20240104";
    stock::MaintenanceNew maintenance;
    maintenance.ptid = "26";
    stock::MarginLoanQuota quota;
    quota.symb = "1101";

    const std::string o(set_order);
    const std::string g(get_order);
    struct Case {
        std::string actual;
        std::string expected;
    };
    // Each case pairs the text built through the catalogue entry with the full text expected,
    // header included.
    const std::vector<Case> cases = {
        {text_of(calls::place_order, 7, command(limit, unblocked)),
         o + R"({"_asyn":2,"_json":1,"_oxtp":"0","clor":"memo","comp":"6460","domn":"1","lino":"0","losh":"1",)"
             R"("sbdm":"0","sett":"26","symb":"2330","txcn":"0","txpr":"580","txpt":"0","txsh":1000,"txtr":"0"})"},
        {text_of(calls::place_order, 7, command(odd)),
         o + R"({"_json":1,"_oxtp":"0","comp":"6460","domn":"1","lino":"20","losh":"2","sbdm":"0","sess":"1",)"
             R"("sett":"26","symb":"2330","txcn":"20","txpr":null,"txpt":"10","txsh":10,"txtr":"10"})"},
        {text_of(calls::place_order, 7, command(intraday_odd)),
         o + R"({"_json":1,"_oxtp":"0","comp":"6460","domn":"1","lino":"20","losh":"2","sbdm":"0","sess":"0",)"
             R"("sett":"26","symb":"2330","txcn":"20","txpr":null,"txpt":"10","txsh":10,"txtr":"10"})"},
        {text_of(calls::place_order, 7, command(emg_odd)),
         o + R"({"_json":1,"_oxtp":"0","comp":"6460","domn":"1","lino":"20","losh":"2","sbdm":"0",)"
             R"("sett":"26","symb":"2330","txcn":"20","txpr":null,"txpt":"10","txsh":10,"txtr":"10"})"},
        {text_of(calls::cancel_order, 7, command(models::stock::CancelOrder::make("00012", "", "20240105", "2330"))),
         o + R"({"_json":1,"_oxtp":"30","asty":"1","comm":"","comp":"6460","date":"20240105","domn":"1",)"
             R"("sbdm":"0","sett":"26","symb":"2330","txse":"00012"})"},
        {text_of(calls::order_result, 7, command(results)),
         g + R"({"_json":1,"_zero":0,"comp":"6460","date":"20240105","domn":"1","sbdm":"0","sett":"26"})"},
        {text_of(calls::order_result, 7, command(detail)),
         g + R"({"_json":1,"_verb":"1","_zero":0,"comp":"6460","date":"20240105","domn":"1","sbdm":"0","sett":"26"})"},
        {text_of(calls::order_history, 7, command(history_range)),
         g + R"({"_json":1,"_verb":1,"_zero":0,"comp":"6460","date":"20240101","date1":"20240105","domn":"1",)"
             R"("sbdm":"0","sett":"26"})"},
        {text_of(calls::order_history, 7, command(history)),
         g + R"({"_json":1,"_verb":1,"_zero":0,"comp":"6460","date":"20240101","domn":"1","sbdm":"0","sett":"26"})"},
        {text_of(calls::query_settlements, 7, command(stock::QuerySettlementsRequest::for_range("3d"))),
         R"({"_intf":"ICPXBB","_oprn":"RepXBBOPLDR","_requestID":"7"})"
         R"({"_json":1,"_oxtp":"300","asac":"0","comp":"6460","domn":"1","peri":"5","sbdm":"0","sett":"26"})"},
        {text_of(calls::inventory, 7, command(stock::Inventory{})),
         R"({"_intf":"ICPXBF","_oprn":"WktXBFTXAcc","_requestID":"7"})"
         R"({"_json":1,"comp":"6460","domn":"1","lino":"0","sbdm":"0","sess":"0","sett":"26","txcp":"IK1SBB"})"},
        {text_of(calls::bank_remain, 7, command(stock::BankRemain{})),
         R"({"_intf":"ICPXBB","_oprn":"RepXBBASLDR","_requestID":"7"})"
         R"({"_json":1,"asac":"0","comp":"6460","domn":"1","sbdm":"0","sett":"26","txcp":"-"})"},
        {text_of(calls::unrealized_profit, 7, command(stock::UnrealizedProfit{})),
         R"({"_intf":"ICPXBB","_oprn":"RepXBBASLDR","_requestID":"7"})"
         R"({"_json":1,"_oxtp":"301","asac":"0","comp":"6460","domn":"1","sbdm":"0","sett":"26"})"},
        {text_of(calls::realized_profit, 7, command(realized)),
         R"({"_intf":"ICPXBB","_oprn":"RepXBBOPLDR","_requestID":"7"})"
         R"({"_json":1,"_oxtp":"301","agld":"20240104","asac":"0","comp":"6460","date":"20240104","domn":"1",)"
         R"("peri":"9","sbdm":"0","sett":"26"})"},
        {text_of(calls::maintenance, 7, command(maintenance)),
         R"({"_intf":"XCPRAL","_oprn":"MTMXPXFIAST","_requestID":"7"})"
         R"({"_json":1,"asac":"0","comp":"6460","domn":"1","mode":"0","ptid":"26","sbdm":"0","sett":"26",)"
         R"("txcp":"1001"})"},
        {text_of(calls::margin_loan_quota, 7, command(quota)),
         R"({"_intf":"ICPXBI","_oprn":"RepXBIFSINS","_requestID":"7"})"
         R"({"_json":1,"_mref":"2","comp":"6460","domn":"1","lino":"0","sbdm":"0","sett":"26","symb":"1101"})"},
        {text_of(calls::futopt_items, 0,
                 Command<stock::FutOptItems>{std::nullopt, std::nullopt, {"TAIMEX", FutOptMarketType::Future}, 1}),
         R"({"_intf":"TAOBOConMgmt","_oprn":"GetNFOMacomExt","_requestID":"0"}{"_json":1,"lino":"1","mark":"TAIMEX"})"},
        {text_of(calls::stock_batch_order_detail, 7,
                 command(models::stock::BatchOrderDetailRequest::make({0, "20240105", "6460", "26", "B01"}))),
         std::string(bat_order) +
             R"({"_json":1,"_oxtp":"100","comp":"6460","date":"20240105","domn":"1","sbdm":"0","sett":"26",)"
             R"("txse":"B01"})"},
        {text_of(calls::recover_event, 0, Command<RecoverEvent>{std::nullopt, stock_template, {}, 1}),
         R"({"_oprn":"XCPRecover","_requestID":"0"}{"_json":1,"domn":"1","sbdm":"0"})"},
    };
    // Each case is compared in turn, so a failure shows the actual and expected texts side by
    // side.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);

    // The "3d" case above writes "peri":"5". Each of these strings, including "3d " with a
    // trailing space and the empty string, gives "0".
    for (const std::string range : {"0d", "3d ", "7d", ""}) {
        EXPECT_EQ(stock::QuerySettlementsRequest::for_range(range).peri, "0") << range;
    }
    // make() stamps the local date into the list request, so the expected body goes through
    // {today}.
    expect_with_today(
        [] { return text_of(calls::stock_batch_order_list, 7, command(models::stock::BatchOrderListRequest::make())); },
        std::string(bat_order) +
            R"({"_json":1,"_oxtp":"120","comp":"6460","date":"{today}","domn":"1","sbdm":"0","sett":"26"})");
}

struct FakeOrderResult {
    // The market type a futopt batch cancel reads from each order.
    FutOptMarketType market_type;
    // An order number that, when missing, is written as null.
    std::optional<std::string> order_no;
};

// Builds one entry of a futopt batch price change from its order number, market and optional new
// price or price type.
models::futopt::FutOptModifyPrice price_change(std::string txse, FutOptMarketType market,
                                               std::optional<std::string> price,
                                               std::optional<FutOptPriceType> type) {
    models::futopt::FutOptModifyPrice change;
    change.txse = std::move(txse);
    change.market_type = market;
    change.new_price = std::move(price);
    change.new_price_type = type;
    return change;
}

TEST(RequestText, FutOptRecords) {
    // A single put sold without a lot. The body shows "capu":"2", "losh":"2" and "txsh":null.
    futopt::EstimateMarginRequest margin;
    margin.market_type = FutOptMarketType::Option;
    margin.buy_sell = BSAction::Sell;
    margin.symbol = "TXO";
    margin.market = "TAIMEX";
    margin.expired_date = "202403";
    margin.call_put = CallPut::Put;
    margin.exercise_price = "18000";
    // Copies the single leg and adds a second one and a lot of 2. The body gains secp, seed, sels,
    // sesp and sesy, with call and buy written as "1", and "txsh":2.
    futopt::EstimateMarginRequest spread = margin;
    spread.lot = 2;
    spread.second_symbol = "TXO";
    spread.second_call_put = CallPut::Call;
    spread.second_exercise_price = "18100";
    spread.second_expired_date = "202404";
    spread.second_buy_sell = BSAction::Buy;

    // Header shared by the single and hybrid position cases.
    const std::string f = R"({"_intf":"TAOBBInvMgmt","_oprn":"GetOBBPosit","_requestID":"7"})";
    struct Case {
        std::string actual;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {text_of(calls::cancel_futopt_order, 7,
                 command(futopt::FutOptCancelOrderRequest{Oxtp::CancelOrder, "00077", "", "20240105", "TXFA4"},
                         futopt_template)),
         std::string(set_order) + R"({"_json":1,"_oxtp":"30","comm":"","comp":"6460","date":"20240105","domn":"2",)"
                                  R"("sbdm":"0","sett":"26","symb":"TXFA4","txse":"00077"})"},
        {text_of(calls::futopt_order_result, 7,
                 command(futopt::FutOptOrderResultRequest::for_history("20240101", "20240105",
                                                                       FutOptMarketType::Option),
                         futopt_template)),
         std::string(get_order) +
             R"({"_json":1,"_verb":"1","_zero":0,"comp":"6460","date":"20240101","date1":"20240105",)"
                                  R"("domn":"2","lino":"2","sbdm":"0","sett":"26"})"},
        {text_of(calls::futopt_order_result, 7,
                 command(futopt::FutOptOrderResultRequest::for_history("20240101", std::nullopt, std::nullopt),
                         futopt_template)),
         std::string(get_order) + R"({"_json":1,"_verb":"1","_zero":0,"comp":"6460","date":"20240101","domn":"2",)"
                                  R"("lino":[1,2,31,32],"sbdm":"0","sett":"26"})"},
        {text_of(calls::futopt_dealt_history, 7,
                 command(futopt::DealtHistoryRequest{FutOptMarketType::FutureNight, "20240101", "20240102"},
                         futopt_template)),
         R"({"_intf":"ICPXBF","_oprn":"GetXBFTXFIL","_requestID":"7"})"
         R"({"_json":1,"_zero":0,"comp":"6460","date":"20240101","date1":"20240102","domn":"2","lino":"31",)"
         R"("sbdm":"0","sett":"26"})"},
        {text_of(calls::estimate_margin, 7, command(margin, futopt_template)),
         R"({"_intf":"ICPXBF","_oprn":"WktXBFTXAcc","_requestID":"7"})"
         R"({"_json":1,"_oxtp":"600","capu":"2","comp":"6460","domn":"2","exdt":"202403","lino":"2","losh":"2",)"
         R"("mark":"TAIMEX","sbdm":"0","sett":"26","stpr":"18000","symb":"TXO","txsh":null})"},
        {text_of(calls::estimate_margin, 7, command(spread, futopt_template)),
         R"({"_intf":"ICPXBF","_oprn":"WktXBFTXAcc","_requestID":"7"})"
         R"({"_json":1,"_oxtp":"600","capu":"2","comp":"6460","domn":"2","exdt":"202403","lino":"2","losh":"2",)"
         R"("mark":"TAIMEX","sbdm":"0","secp":"1","seed":"202404","sels":"1","sesp":"18100","sesy":"TXO","sett":"26",)"
         R"("stpr":"18000","symb":"TXO","txsh":2})"},
        {text_of(calls::equity, 7, command(models::futopt::EquityRequest{}, futopt_template)),
         R"({"_intf":"TAOBBInvMgmt","_oprn":"GetCAFMAFun","_requestID":"7"})"
         R"({"_json":1,"bkma":"0","comp":"6460","domn":"2","qcategory":"200","qlookup":"1","sbdm":"0","sett":"26"})"},
        {text_of(calls::close_position_record, 7,
                 command(models::futopt::InventoryRequest::make("20240101", std::nullopt), futopt_template)),
         R"({"_intf":"TAOBBInvMgmt","_oprn":"GetOBBInvoi","_requestID":"7"})"
         R"({"_json":1,"comp":"6460","date":"20240101","domn":"2","dwel":3,"qcategory":"9","qlookup":"13",)"
         R"("sbdm":"0","sett":"26"})"},
        {text_of(calls::single_position, 7, command(futopt::SinglePositionRequest{}, futopt_template)),
         f + R"({"_json":1,"comp":"6460","domn":"2","dwel":4,"lino":0,"polt":1,"polt1":99999,"qcategory":"100",)"
             R"("qlookup":31,"sbdm":"0","sett":"26"})"},
        {text_of(calls::hybrid_position, 7, command(futopt::HybridPositionRequest{}, futopt_template)),
         f + R"({"_json":1,"comp":"6460","domn":"2","qcategory":"800","sbdm":"0","sett":"26"})"},
    };
    // Compared one by one, as in the stock cases.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);

    // Batches: today's date, no "txse" in a cancel, the empty market for UnSupported and
    // UnDefined, null for a missing order number.
    futopt::FutOptBatchCancelRequest<FakeOrderResult> cancel{{{FutOptMarketType::Future, "A1"},
                                                              {FutOptMarketType::UnDefined, std::nullopt},
                                                              {FutOptMarketType::OptionNight, "C3"}}};
    // Future writes "lino1":"1" and OptionNight "lino3":"32". UnDefined writes an empty "lino2",
    // and the missing order number writes "comm2":null.
    expect_with_today([&] { return text_of(calls::futopt_batch_cancel_order, 7, command(cancel, futopt_template)); },
                      std::string(bat_order) +
                          R"({"_json":1,"_oxtp":"30","comm1":"A1","comm2":null,"comm3":"C3","comp":"6460",)"
                          R"("date":"{today}","domn":"2","lino1":"1","lino2":"","lino3":"32","sbdm":"0","sett":"26"})");

    // The first entry has a price and writes "ttra1":"10.5". The second has only a price type and
    // writes "ttpt2":"10" with an empty "lino2" for UnSupported.
    futopt::FutOptBatchModifyPriceRequest prices{{price_change("001", FutOptMarketType::Future, "10.5", std::nullopt),
                                                  price_change("002", FutOptMarketType::UnSupported, std::nullopt,
                                                               FutOptPriceType::Market)}};
    expect_with_today([&] { return text_of(calls::batch_modify_futopt_price, 7, command(prices, futopt_template)); },
                      std::string(bat_order) +
                          R"({"_json":1,"_oxtp":"15","comp":"6460","date":"{today}","domn":"2","lino1":"1","lino2":"",)"
                          R"("sbdm":"0","sett":"26","ttpt2":"10","ttra1":"10.5","txse1":"001","txse2":"002"})");

    // An entry with neither a new price nor a price type makes the whole body fail.
    prices.orders.push_back(price_change("003", FutOptMarketType::Future, std::nullopt, std::nullopt));
    EXPECT_EQ(text_of(calls::batch_modify_futopt_price, 7, command(prices, futopt_template)),
              "refused: modify price must use new_price");
    // write_body refuses the same command directly, and the error it carries is a MessageError.
    const auto refused = write_body(command(prices, futopt_template));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().holds<MessageError>());
}

TEST(RequestText, FutOptOrderResultsOfTheTradingDay) {
    using std::chrono::hours;
    using std::chrono::minutes;
    using std::chrono::sys_days;
    // 2024-01-05 04:59 and 05:00 at UTC+8.
    const auto at_0459 = sys_days{std::chrono::year{2024} / 1 / 5} - hours(8) + hours(4) + minutes(59);
    const auto at_0500 = at_0459 + minutes(1);
    struct Case {
        std::optional<FutOptMarketType> market;
        std::chrono::system_clock::time_point now;
        std::string date;
    };
    // Night markets before 05:00 take the previous day: 04:59 gives 20240104 and 05:00 gives
    // 20240105. Day markets and no market keep the calendar date. at_0459 − 5h is 23:59 local on 4
    // January, which gives 20240104.
    for (const Case& c : std::vector<Case>{{FutOptMarketType::FutureNight, at_0459, "20240104"},
                                           {FutOptMarketType::OptionNight, at_0459, "20240104"},
                                           {FutOptMarketType::FutureNight, at_0500, "20240105"},
                                           {FutOptMarketType::Future, at_0459, "20240105"},
                                           {std::nullopt, at_0459, "20240105"},
                                           {FutOptMarketType::OptionNight, at_0459 - hours(5), "20240104"}}) {
        // Arguments are verb, market and the instant to read the trading day from.
        const auto request = futopt::FutOptOrderResultRequest::for_today(std::nullopt, c.market, c.now);
        EXPECT_EQ(request.date, c.date);
    }
    using Request = futopt::FutOptOrderResultRequest;
    // Verb "1" with no market writes "_verb":"1" and the four-market "lino" array.
    const Request all_markets = Request::for_today("1", std::nullopt, at_0500);
    EXPECT_EQ(body_text(Command<Request>{std::nullopt, std::nullopt, all_markets, 1}),
              R"({"_json":1,"_verb":"1","_zero":0,"date":"20240105","lino":[1,2,31,32]})");
    // A null verb writes no "_verb" key. FutureNight writes "lino":"31".
    const Request night = Request::for_today(std::nullopt, FutOptMarketType::FutureNight, at_0500);
    EXPECT_EQ(body_text(Command<Request>{std::nullopt, std::nullopt, night, 1}),
              R"({"_json":1,"_zero":0,"date":"20240105","lino":"31"})");
}

}  // namespace
}  // namespace sdk_core::vemar::types
