// The product-mapping rows and the margin-estimate body as read from replies, and the loading of
// the session's futures and option symbol maps against a WebSocket server on loopback.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "transport_test_support.hpp"
#include "vemar/models/futopt/symbol.hpp"
#include "vemar/record/read.hpp"
#include "vemar/vemar_sdk/sdk.hpp"
#include "vemar/vemar_sdk/stock/stock_info.hpp"

namespace sdk_core::vemar::vemar_sdk::stock {
namespace {

namespace fs = std::filesystem;
using constants::FutOptMarketType;
using models::futopt::EstimateMarginInner;
using models::futopt::FutOptSymbolMeta;
using nlohmann::json;
using transport::testing::CapturedLog;
using transport::testing::ChildChecks;
using transport::testing::LogLine;
using transport::testing::ServerConnection;
using transport::testing::TempDir;
using transport::testing::TestServer;

// Upper bound for each within() call; an operation that takes longer aborts the test binary.
constexpr auto kWait = std::chrono::seconds(20);

// Absent values show as "-" and strings are quoted. Numbers go through std::to_string, so a double
// shows six decimals (15000 becomes "15000.000000") while an integer shows plainly.
template <class T>
std::string text_of(const std::optional<T>& value) {
    if (!value) return "-";
    if constexpr (std::is_same_v<T, std::string>) return "\"" + *value + "\"";
    else return std::to_string(*value);
}

// Joins the fields with "|". type is appended as it is, so a null type shows as an empty last
// field, as in "|FIXY|-|-|".
std::string shown(const FutOptSymbolMeta& row) {
    return row.txsy + "|" + row.symb + "|" + text_of(row.sptp) + "|" + text_of(row.orsy) + "|" + row.type;
}

std::string shown(const EstimateMarginInner& body) {
    return body.date + "|" + body.curr + "|" + text_of(body.joco500) + "|" + text_of(body.jodo500);
}

// A read's outcome as one text: the record shown, or "error: " and the reader's text.
template <class T>
std::string read_outcome(const std::string& text) {
    // Parses the text, then reads it into T. A failed read yields its message with "error: " in
    // front.
    auto read = record::read<T>(json::parse(text));
    return read ? shown(*read) : "error: " + read.error().message;
}

// A row reads from an object or from a five-element array. Keys are case-sensitive, so "TYPE"
// leaves type missing, and unknown keys such as "note" are ignored. sptp must be a whole number
// within 32 bits, so 3000000000 fails. type takes a number or null: 2.0 shows as "2" and 2.5 as
// "2.5".
TEST(FutOptSymbolMetaRead, BothFormsWithTheirErrors) {
    struct Case {
        const char* json;
        const char* outcome;
    };
    const Case cases[] = {
        {R"({"txsy":"TXF","symb":"FITX","type":1})", "TXF|FITX|-|-|1"},
        {R"(["TXF","FITX",null,null,1])", "TXF|FITX|-|-|1"},
        {R"({"txsy":"TXO","symb":"TXO","sptp":50,"orsy":"","type":2,"note":[1]})", R"(TXO|TXO|50|""|2)"},
        {R"(["","X",-3,"2330",2.5])", R"(|X|-3|"2330"|2.5)"},
        {R"({"txsy":"","symb":"FIXY","type":null})", "|FIXY|-|-|"},
        {R"({"txsy":"","symb":"FIXY","type":2.0})", "|FIXY|-|-|2"},
        {R"({"txsy":"","symb":"FIXY","type":"1"})", R"(error: invalid type: string "1", expected f64)"},
        {R"({"txsy":"","symb":"FIXY"})", "error: missing field `type`"},
        {R"({"symb":"FIXY"})", "error: missing field `txsy`"},
        {R"({"txsy":"A","type":1})", "error: missing field `symb`"},
        {R"({"txsy":"A","symb":"B","TYPE":1})", "error: missing field `type`"},
        {R"({"txsy":"A","symb":5,"orsy":7,"type":1})", "error: invalid type: integer `7`, expected a string"},
        {R"({"txsy":null,"symb":"B","type":1})", "error: invalid type: null, expected a string"},
        {R"({"txsy":"A","symb":"B","sptp":2.5,"type":1})", "error: invalid type: floating point `2.5`, expected i32"},
        {R"({"txsy":"A","symb":"B","sptp":3000000000,"type":1})",
         "error: invalid value: integer `3000000000`, expected i32"},
        {R"({"txsy":"A","symb":"B","sptp":"10","type":1})", R"(error: invalid type: string "10", expected i32)"},
        {R"({"txsy":"A","symb":"B","type":true})", "error: invalid type: boolean `true`, expected f64"},
        {R"(["TXF","FITX",null,null])", "error: invalid length 4, expected struct FutOptSymbolMeta with 5 elements"},
        {R"(["TXF","FITX"])", "error: invalid length 2, expected struct FutOptSymbolMeta with 5 elements"},
        {R"(["TXF","FITX",null,null,1,0])", "error: invalid length 6, expected fewer elements in array"},
        {R"("x")", R"(error: invalid type: string "x", expected struct FutOptSymbolMeta)"},
        {"null", "error: invalid type: null, expected struct FutOptSymbolMeta"},
    };
    // The streamed JSON names the failing case in the test output.
    for (const Case& c : cases) {
        EXPECT_EQ(read_outcome<FutOptSymbolMeta>(c.json), c.outcome) << c.json;
    }
}

// joco500 and jodo500 may be absent from the object form. The array form must still hold exactly
// four elements, and an absent value is given there as null.
TEST(EstimateMarginInnerRead, BothFormsWithTheirErrors) {
    struct Case {
        const char* json;
        const char* outcome;
    };
    const Case cases[] = {
        {R"({"date":"20240105","curr":"TWD","joco500":15000,"jodo500":2000.5})",
         "20240105|TWD|15000.000000|2000.500000"},
        {R"({"date":"20240105","curr":"TWD"})", "20240105|TWD|-|-"},
        {R"(["20240105","TWD",null,1])", "20240105|TWD|-|1.000000"},
        {R"({"date":"20240105","curr":"TWD","joco500":"15000"})",
         R"(error: invalid type: string "15000", expected f64)"},
        {R"({"curr":"TWD"})", "error: missing field `date`"},
        {R"({"date":"20240105"})", "error: missing field `curr`"},
        {R"(["20240105","TWD",null])", "error: invalid length 3, expected struct EstimateMarginInner with 4 elements"},
        {R"(["20240105","TWD",null,null,null])", "error: invalid length 5, expected fewer elements in array"},
        {"7", "error: invalid type: integer `7`, expected struct EstimateMarginInner"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_outcome<EstimateMarginInner>(c.json), c.outcome) << c.json;
    }
}

// Rows are read from the list at NFOMACOMS.NFOMACOMS. If that path is missing at any level, the
// result is the empty-target error. If the list exists but is not a sequence, or one row fails to
// read, the whole call fails with that reader message as an OtherError and no rows are returned.
TEST(FutOptSymbolMetaListFromReply, RowsOrTheFirstError) {
    struct Case {
        const char* reply;
        std::vector<std::string> rows;
        std::optional<std::string> error;
        // Only the cases whose rows path is missing set this; every other error case expects an
        // OtherError.
        bool empty_target = false;
    };
    const Case cases[] = {
        {R"({"NFOMACOMS":{"NFOMACOMS":[]}})", {}, std::nullopt},
        {R"({"NFOMACOMS":{"NFOMACOMS":[{"txsy":"TXF","symb":"FITX","type":1},["","FIMTX",null,"",1]]}})",
         {"TXF|FITX|-|-|1", R"(|FIMTX|-|""|1)"},
         std::nullopt},
        {R"({"NFOMACOMS":{"NFOMACOMS":[{"txsy":"TXF","symb":"FITX","type":1},{"symb":"X"}]}})", {},
         "missing field `txsy`"},
        {R"({"NFOMACOMS":{"NFOMACOMS":{"txsy":"TXF","symb":"FITX","type":1}}})", {},
         "invalid type: map, expected a sequence"},
        {R"({"NFOMACOMS":{"NFOMACOMS":null}})", {}, "invalid type: null, expected a sequence"},
        {"{}", {}, "查無資料", true},
        {R"({"NFOMACOMS":{}})", {}, "查無資料", true},
        {R"({"NFOMACOMS":[]})", {}, "查無資料", true},
        {"[]", {}, "查無資料", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        auto rows = FutOptSymbolMeta::list_from_reply(json::parse(c.reply));
        if (c.error) {
            ASSERT_FALSE(rows.has_value());
            EXPECT_EQ(rows.error().display(), *c.error);
            if (c.empty_target) {
                EXPECT_TRUE(rows.error().holds<SdkError::EmptyTargetResponseError>());
            } else {
                EXPECT_TRUE(rows.error().holds<SdkError::OtherError>());
            }
            continue;
        }
        ASSERT_TRUE(rows.has_value()) << rows.error().display();
        std::vector<std::string> got;
        for (const auto& row : *rows) got.push_back(shown(row));
        EXPECT_EQ(got, c.rows);
    }
}

// ---------------------------------------------------------------------------------------------
// The loaders against a server that answers each product-mapping request by its "lino".

std::string header_of(const std::string& request) { return request.substr(0, request.find('}') + 1); }
// A request is its header object followed directly by its body object. Both helpers split at the
// first '}', which assumes the header contains no nested object.
std::string body_of(const std::string& request) { return request.substr(request.find('}') + 1); }

// Wraps row texts in the reply shape that list_from_reply reads; rows_reply("") is an empty list.
std::string rows_reply(const std::string& rows) { return R"({"NFOMACOMS":{"NFOMACOMS":[)" + rows + "]}}"; }

// A rejection reply: a nonzero status code with the given cause and no rows member.
std::string rejection(const std::string& cause) {
    return R"({"TAStatus":{"date":"","time":"","code":1,"count":0,"cause":")" + cause + R"("}})";
}

// The exact text a mapping query is expected to send. Request IDs start at 0 and count up across
// the session, and lino names the product kind.
std::string request_text(int call_id, const std::string& lino) {
    return R"({"_intf":"TAOBOConMgmt","_oprn":"GetNFOMacomExt","_requestID":")" + std::to_string(call_id) +
           R"("}{"_json":1,"lino":")" + lino + R"(","mark":"TAIMEX"})";
}

// Shared between the server thread, which runs run(), and the test thread, which calls answer()
// and requests(); the mutex guards both members.
class Script {
public:
    // The reply body for each "lino"; a kind without one gets an empty row list. kDrop ends the
    // connection instead of answering.
    static constexpr const char* kDrop = "<drop>";

    // A later answer replaces the earlier one for the same lino, so a test can change replies
    // between loads.
    void answer(const std::string& lino, std::string body) {
        std::lock_guard lock(mutex_);
        replies_[lino] = std::move(body);
    }

    // Completes the handshake first, then answers each message until read_message returns nothing.
    // Each message is recorded before its reply is chosen, so a request answered with kDrop still
    // counts.
    void run(ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        while (auto message = peer.read_message()) {
            std::string body;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(*message);
                // A body without lino looks up the empty key, which falls to the default reply
                // unless a test answered "".
                const std::string lino = json::parse(body_of(*message)).value("lino", "");
                const auto it = replies_.find(lino);
                body = it == replies_.end() ? rows_reply("") : it->second;
            }
            // Compared by content, so a reply body whose text equals "<drop>" also drops the
            // connection.
            if (body == kDrop) {
                peer.drop();
                return;
            }
            const json header = json::parse(header_of(*message));
            // The reply echoes the request's _requestID so the client can match it to the waiting
            // call. The header and the body are sent as one message.
            peer.send(R"({"_requestID":")" + header.at("_requestID").get<std::string>() + R"(","Z":0,"_code":0})" +
                          body,
                      true);
        }
    }

    // Returns a copy taken under the lock, so the caller can read it while the server thread keeps
    // appending.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> replies_;
    std::vector<std::string> requests_;
};

// Runs work on a detached thread that holds the task through a shared pointer, and waits up to
// kWait. On timeout it records a failure and aborts the process, because the thread cannot be
// stopped and may still use the caller's locals.
template <class F>
auto within(F work) -> decltype(work()) {
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(kWait) != std::future_status::ready) {
        ADD_FAILURE() << "the operation hung";
        std::abort();
    }
    return result.get();
}

// A map's entries as sorted "key=value" texts.
template <class V>
std::vector<std::string> entries(const SymbolMap<V>& map) {
    // Holds the map's lock while copying. Sorting makes the result independent of the map's
    // iteration order. Pair values show as "first,second".
    std::vector<std::string> out;
    auto guard = map->lock();
    for (const auto& [key, value] : *guard) {
        if constexpr (std::is_same_v<V, std::string>) out.push_back(key + "=" + value);
        else if constexpr (std::is_same_v<V, std::int32_t>) out.push_back(key + "=" + std::to_string(value));
        else out.push_back(key + "=" + value.first + "," + std::to_string(value.second));
    }
    std::sort(out.begin(), out.end());
    return out;
}

using Entries = std::vector<std::string>;

// A session connected to the loopback server and taken as logged in.
struct Session {
    // script is declared before server, so it is destroyed after it; the server's handler uses
    // script.
    Script script;
    std::unique_ptr<TestServer> server;
    util::Receiver<Report> reports;
    std::unique_ptr<Sdk> sdk;

    Session() {
        // The handler captures this, so a Session must stay where it was built; the fixture
        // emplaces it in place.
        server = std::make_unique<TestServer>([this](ServerConnection& peer) { script.run(peer); });
        auto [tx, rx] = util::Channel<Report>::unbounded();
        reports = std::move(rx);
        // The SDK gets the sending end of the report channel, and the receiving end is kept so the
        // channel stays open for the session's life.
        auto created = within([&] { return Sdk::create("2.2.3", server->url(), tx, std::nullopt, std::nullopt); });
        if (!created) throw std::runtime_error(created.error().display());
        sdk = std::move(*created);
        // Sets the flag directly instead of logging in, so the loaders proceed and the only
        // requests the server sees are the mapping queries.
        sdk->logged_in->store(true);
    }

    // The SDK is torn down first and under a timeout, so its connection closes while the server
    // still runs. Only then is the server destroyed.
    ~Session() {
        within([&] {
            sdk.reset();
            return 0;
        });
        server.reset();
    }

    // As the login runs them: options first, then futures; each error dropped.
    void load_after_login() {
        within([&] { return load_option_symbol_maps(*sdk); });
        within([&] { return load_futures_symbol_maps(*sdk); });
    }
};

// The working directory is the temporary one for the session's whole life: SetUp switches before
// creating it, and TearDown restores only after destroying it.
class SymbolMapsTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path previous_dir = fs::current_path();
    std::optional<Session> session;

    void SetUp() override {
        fs::current_path(dir.path());
        session.emplace();
    }
    void TearDown() override {
        session.reset();
        fs::current_path(previous_dir);
    }

    Script& script() { return session->script; }
    Sdk& sdk() { return *session->sdk; }
};

// Options ask for lino 2 then 32, and futures for 1 then 31. The IDs 0 to 3 follow the order in
// which the requests are sent.
TEST_F(SymbolMapsTest, LoginLoadsOptionsThenFuturesWithExactRequests) {
    session->load_after_login();
    EXPECT_EQ(script().requests(), (std::vector<std::string>{request_text(0, "2"), request_text(1, "32"),
                                                             request_text(2, "1"), request_text(3, "31")}));
}

// FutureNight sends lino 31 alone. The array row with a null type reads with an empty type.
TEST_F(SymbolMapsTest, QueryNamesTheRequestedKindAndReturnsRowsInOrder) {
    script().answer("31", rows_reply(R"({"txsy":"TXX","symb":"FITX","type":1},["","B",null,null,null])"));
    auto rows = within([&] { return future_option_mapping(sdk(), FutOptMarketType::FutureNight); });
    ASSERT_TRUE(rows.has_value()) << rows.error().display();
    std::vector<std::string> got;
    for (const auto& row : *rows) got.push_back(shown(row));
    EXPECT_EQ(got, (std::vector<std::string>{"TXX|FITX|-|-|1", "|B|-|-|"}));
    EXPECT_EQ(script().requests(), std::vector<std::string>{request_text(0, "31")});
}

// The symbol map takes the first txsy per symb, so FITX keeps TXF over TXG and TXX. The code map
// keeps every txsy, so TXF, TXG and TXX all map to FITX. Type-1 rows with an empty txsy get a code
// from their symb, which the expected entries show: FIFIX gives FIX, ABC gives ABC, and FIMTX
// gives MTX. FIXY, of type 2, keeps its empty txsy as the key, and FIZZ, with a null type, adds no
// code.
TEST_F(SymbolMapsTest, FuturesMapsFromDayAndNightRows) {
    script().answer("1", rows_reply(R"({"symb":"FITX","txsy":"TXF","type":1},)"
                                    R"({"symb":"FIMTX","txsy":"","type":1},)"
                                    R"({"symb":"ABC","txsy":"","type":1.0},)"
                                    R"({"symb":"FIFIX","txsy":"","type":1},)"
                                    R"({"symb":"FIXY","txsy":"","type":2},)"
                                    R"({"symb":"FIZZ","txsy":"","type":null},)"
                                    R"({"symb":"FITX","txsy":"TXG","type":1})"));
    script().answer("31", rows_reply(R"({"symb":"FITX","txsy":"TXX","type":1},)"
                                     R"(["MTX","FIMTX",null,null,1],)"
                                     R"({"symb":"FINEW","txsy":"NWF","type":1})"));
    auto loaded = within([&] { return load_futures_symbol_maps(sdk()); });
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    EXPECT_EQ(entries(sdk().futures_symbol_map),
              (Entries{"ABC=", "FIFIX=", "FIMTX=", "FINEW=NWF", "FITX=TXF", "FIXY=", "FIZZ="}));
    EXPECT_EQ(entries(sdk().futures_code_map),
              (Entries{"=FIXY", "ABC=ABC", "FIX=FIFIX", "MTX=FIMTX", "NWF=FINEW", "TXF=FITX", "TXG=FITX", "TXX=FITX"}));
    EXPECT_TRUE(entries(sdk().option_symbol_map).empty());
    EXPECT_TRUE(entries(sdk().option_multiplier_map).empty());
}

// The symbol map takes the first row per symb: TXO keeps the day TXO row over TXZ and TXN, and a
// null or missing sptp shows as 10. The multiplier map only takes rows whose orsy is an empty
// string. NOORSY is therefore left out, and O2330 takes 100 from the night row, not 2000 from the
// day row whose orsy is "2330".
TEST_F(SymbolMapsTest, OptionMapsFromDayAndNightRows) {
    script().answer("2", rows_reply(R"({"symb":"TXO","txsy":"TXO","sptp":null,"orsy":"","type":1},)"
                                    R"({"symb":"TEO","txsy":"TEO","sptp":4,"orsy":"","type":1},)"
                                    R"({"symb":"O2330","txsy":"CDO","sptp":2000,"orsy":"2330","type":1},)"
                                    R"({"symb":"NOORSY","txsy":"NOO","type":1},)"
                                    R"({"symb":"TXO","txsy":"TXZ","sptp":1,"orsy":"","type":1})"));
    script().answer("32", rows_reply(R"({"symb":"TXO","txsy":"TXN","sptp":5,"orsy":"","type":1},)"
                                     R"(["","NIGHT",null,"",1],)"
                                     R"({"symb":"O2330","txsy":"CDX","sptp":100,"orsy":"","type":1})"));
    auto loaded = within([&] { return load_option_symbol_maps(sdk()); });
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    EXPECT_EQ(entries(sdk().option_symbol_map),
              (Entries{"NIGHT=,10", "NOORSY=NOO,10", "O2330=CDO,2000", "TEO=TEO,4", "TXO=TXO,10"}));
    EXPECT_EQ(entries(sdk().option_multiplier_map), (Entries{"NIGHT=10", "O2330=100", "TEO=4", "TXO=10"}));
    EXPECT_TRUE(entries(sdk().futures_symbol_map).empty());
    EXPECT_TRUE(entries(sdk().futures_code_map).empty());
}

// The second load adds FIMTX and the TXG code but keeps FITX=TXF and TXO's multiplier of 1, so
// existing keys are never overwritten.
TEST_F(SymbolMapsTest, ALaterLoginAddsOnlyNewKeys) {
    script().answer("1", rows_reply(R"({"symb":"FITX","txsy":"TXF","type":1})"));
    script().answer("2", rows_reply(R"({"symb":"TXO","txsy":"TXO","sptp":1,"orsy":"","type":1})"));
    session->load_after_login();
    script().answer("1", rows_reply(R"({"symb":"FITX","txsy":"TXG","type":1},{"symb":"FIMTX","txsy":"MXF","type":1})"));
    script().answer("2", rows_reply(R"({"symb":"TXO","txsy":"TXQ","sptp":50,"orsy":"","type":1})"));
    session->load_after_login();
    EXPECT_EQ(entries(sdk().futures_symbol_map), (Entries{"FIMTX=MXF", "FITX=TXF"}));
    EXPECT_EQ(entries(sdk().futures_code_map), (Entries{"MXF=FIMTX", "TXF=FITX", "TXG=FITX"}));
    EXPECT_EQ(entries(sdk().option_symbol_map), Entries{"TXO=TXO,1"});
    EXPECT_EQ(entries(sdk().option_multiplier_map), Entries{"TXO=1"});
}

// Lino 31 answers with the default empty list in both loads, so the only change is the day list
// becoming empty.
TEST_F(SymbolMapsTest, EmptyRowListsSucceedAndChangeNothing) {
    script().answer("1", rows_reply(R"({"symb":"FITX","txsy":"TXF","type":1})"));
    session->load_after_login();
    script().answer("1", rows_reply(""));
    auto loaded = within([&] { return load_futures_symbol_maps(sdk()); });
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    EXPECT_EQ(entries(sdk().futures_symbol_map), Entries{"FITX=TXF"});
    EXPECT_EQ(entries(sdk().futures_code_map), Entries{"TXF=FITX"});
}

// Each failure leaves the maps of its loader as they were, and ends the loader at the failing query.
TEST_F(SymbolMapsTest, AFailedQueryFailsItsLoaderAndLeavesTheMaps) {
    const std::string good_day = rows_reply(R"({"symb":"FITX","txsy":"TXF","type":1})");
    struct Case {
        const char* name;
        std::string day;
        std::string night;
        std::string error;
        bool plain_text;  // the reply did not read: a plain text, no longer an SdkError
        std::size_t requests;
    };
    // A rejection keeps its SdkError. A reply that fails to read becomes plain text, even the
    // empty-target case that list_from_reply reports as an SdkError. A day failure stops before
    // the night query. A night failure still leaves both maps empty, so the maps are written only
    // after both queries succeed.
    const Case cases[] = {
        {"night rejected", good_day, rejection("忙碌"), "忙碌", false, 2},
        {"day rejected", rejection("系統維護"), good_day, "系統維護", false, 1},
        {"night without rows member", good_day, "{}", "查無資料", true, 2},
        {"night with a broken row", good_day, rows_reply(R"({"txsy":"TXX","symb":"FITX"})"), "missing field `type`",
         true, 2},
        {"night rows not a list", good_day, R"({"NFOMACOMS":{"NFOMACOMS":"x"}})",
         R"(invalid type: string "x", expected a sequence)", true, 2},
        {"day with a bad type", rows_reply(R"({"txsy":"TXX","symb":"FITX","type":"1"})"), good_day,
         R"(invalid type: string "1", expected f64)", true, 1},
    };
    // Request IDs keep counting across cases in the same session, so each case checks only the
    // requests added since the previous one.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script().answer("1", c.day);
        script().answer("31", c.night);
        auto loaded = within([&] { return load_futures_symbol_maps(sdk()); });
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error().display(), c.error);
        EXPECT_EQ(loaded.error().holds<MessageError>(), c.plain_text);
        EXPECT_EQ(loaded.error().holds<SdkError>(), !c.plain_text);
        EXPECT_TRUE(entries(sdk().futures_symbol_map).empty());
        EXPECT_TRUE(entries(sdk().futures_code_map).empty());
        std::vector<std::string> expected{request_text(static_cast<int>(sent), "1")};
        if (c.requests == 2) expected.push_back(request_text(static_cast<int>(sent + 1), "31"));
        const auto requests = script().requests();
        EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(sent), requests.end()),
                  expected);
        sent = requests.size();
    }
}

// Lino 32 answers "{}", which fails the option loader and leaves its maps empty. All four queries
// are still sent, and lino 31 gets the default empty list.
TEST_F(SymbolMapsTest, AFailedOptionLoadDoesNotStopTheFuturesLoad) {
    script().answer("2", rows_reply(R"({"symb":"TXO","txsy":"TXO","sptp":1,"orsy":"","type":1})"));
    script().answer("32", "{}");
    script().answer("1", rows_reply(R"({"symb":"FITX","txsy":"TXF","type":1})"));
    session->load_after_login();
    EXPECT_TRUE(entries(sdk().option_symbol_map).empty());
    EXPECT_TRUE(entries(sdk().option_multiplier_map).empty());
    EXPECT_EQ(entries(sdk().futures_symbol_map), Entries{"FITX=TXF"});
    EXPECT_EQ(script().requests().size(), 4u);
}

// All three entry points check the login flag before sending, and fail with the not-login
// SdkError.
TEST_F(SymbolMapsTest, NotLoggedInSendsNothing) {
    sdk().logged_in->store(false);
    const std::function<Result<void>()> calls[] = {
        [&]() -> Result<void> {
            auto rows = future_option_mapping(sdk(), FutOptMarketType::Option);
            if (!rows) return fail(std::move(rows.error()));
            return {};
        },
        [&] { return load_futures_symbol_maps(sdk()); },
        [&] { return load_option_symbol_maps(sdk()); },
    };
    for (const auto& call : calls) {
        auto result = within(call);
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().holds<SdkError>());
        EXPECT_EQ(result.error().display(), "Not Login Error");
    }
    EXPECT_TRUE(script().requests().empty());
}

// The dropped night query fails with ConnectionClosed before any map is written. The follow-up may
// fail either way, depending on whether the session has seen the loss yet. Either way it sends
// nothing, so only the day and night requests are recorded.
TEST_F(SymbolMapsTest, ALostConnectionFailsTheLoaderUnchanged) {
    script().answer("1", rows_reply(R"({"symb":"FITX","txsy":"TXF","type":1})"));
    script().answer("31", Script::kDrop);
    auto loaded = within([&] { return load_futures_symbol_maps(sdk()); });
    ASSERT_FALSE(loaded.has_value());
    EXPECT_TRUE(loaded.error().holds<ConnectionClosed>());
    EXPECT_TRUE(entries(sdk().futures_symbol_map).empty());

    // The connection is gone (and the session, once its listener has seen that, logged out): the
    // next load fails without sending anything.
    auto again = within([&] { return load_option_symbol_maps(sdk()); });
    ASSERT_FALSE(again.has_value());
    const SdkError* sdk_error = again.error().get_if<SdkError>();
    EXPECT_TRUE(again.error().holds<ConnectionClosed>() ||
                (sdk_error != nullptr && sdk_error->holds<SdkError::NotLoginError>()))
        << again.error().debug();
    EXPECT_EQ(script().requests().size(), 2u);
}

// The query's two lines: Debug with the kind's name before the call, and the "client" line with
// the call's duration after it, also when the call failed.
void check_query_log_lines() {
    ChildChecks checks;
    CapturedLog log;
    {
        Session session;
        session.script.answer("32", rejection("忙碌"));
        checks.expect(future_option_mapping(*session.sdk, FutOptMarketType::Future).has_value(), "Future failed");
        checks.expect(!future_option_mapping(*session.sdk, FutOptMarketType::OptionNight).has_value(),
                      "OptionNight did not fail");
        session.sdk->logged_in->store(false);
        checks.expect(!future_option_mapping(*session.sdk, FutOptMarketType::Option).has_value(),
                      "Option did not fail");
    }
    const std::vector<LogLine> own{
        {"DEBUG", "sdk_core::vemar::vemar_sdk::stock::stock_info", "[future_option_mapping] Future"},
        {"DEBUG", "sdk_core::vemar::vemar_sdk::stock::stock_info", "[future_option_mapping] OptionNight"},
    };
    checks.expect(log.lines("sdk_core::vemar::vemar_sdk::stock::stock_info") == own, "the debug lines differ");
    const auto client = log.lines("client");
    checks.expect(client.size() == 2, "not two client lines: " + std::to_string(client.size()));
    for (const LogLine& line : client) {
        // A client line must be INFO and have the prefix, then a digit, and must end in "s".
        const std::string_view prefix = "[future_option_mapping]: ";
        const bool shaped = line.level == "INFO" && line.message.starts_with(prefix) &&
                            line.message.size() > prefix.size() && line.message.ends_with("s") &&
                            std::isdigit(static_cast<unsigned char>(line.message[prefix.size()]));
        checks.expect(shaped, "unexpected client line: " + line.message);
    }
    checks.finish();
}

// EXPECT_EXIT runs the checks in a child process that must exit with code 0. The threadsafe style
// re-executes the test binary for that child, which suits code that starts threads.
TEST(SymbolMapsLog, QueryLinesForSuccessAndFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(check_query_log_lines(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sdk_core::vemar::vemar_sdk::stock
