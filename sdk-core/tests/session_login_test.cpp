// The session against a WebSocket server on loopback: creation, the certificate login's two
// phases, the DMA login, logout, event recovery and the session events each of them causes.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cert/certificate.hpp"
#include "support/pkcs12_maker.hpp"
#include "transport_test_support.hpp"
#include "vemar/vemar_sdk/auth/auth.hpp"
#include "vemar/vemar_sdk/auth/dma_auth.hpp"
#include "vemar/vemar_sdk/recover.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk {
namespace {

namespace fs = std::filesystem;
namespace ts = cert::test_support;
using nlohmann::json;
using transport::testing::CapturedLog;
using transport::testing::ChildChecks;
using transport::testing::LogLine;
using transport::testing::ServerConnection;
using transport::testing::TempDir;
using transport::testing::TestServer;

// Bound on every wait here: within() aborts past it, next_shown() gives up after it, and a kDrop
// connection is cut after it even if drop() never comes.
constexpr auto kWait = std::chrono::seconds(20);
// Serves as the personal id sent by both logins, the certificate's CN, the default certificate
// password and the text signed in signature().
constexpr const char* kId = "A123456789";
// Marks before a reply body: what the server does once it has sent the reply.
constexpr std::string_view kClose = "<close>";    // closes the connection
// The wait for Script::drop() is bounded by kWait; once that passes, the connection is cut anyway.
constexpr std::string_view kDrop = "<drop>";      // cuts it when the test says so
constexpr std::string_view kSilent = "<silent>";  // reads on without answering pings

// A request is the header object followed directly by the body object, split at the first '}', so
// the header must hold no nested object. For {"_oprn":"X","_requestID":"0"}{"_json":1} the header
// ends just after "0". With no '}' at all, npos + 1 wraps to 0, so header_of returns an empty
// string and body_of the whole request.
std::string header_of(const std::string& request) { return request.substr(0, request.find('}') + 1); }
std::string body_of(const std::string& request) { return request.substr(request.find('}') + 1); }

// What the server answers to one request: a reply body (after kClose: answer, then end the
// connection), or nothing.
using Answer = std::function<std::optional<std::string>(const json& header, const json& body)>;

// Its lmor address is the one the first kRows row carries in chmm_21; in the DMA tests that row is
// the only account returned, and other lmor values fail.
const std::string kPersonal = R"("XPSAUTHN":{"ptid":"A123456789","lmor":"tcp//10.0.0.1"})";
// Three rows of one branch: the certificate login returns the first two, as stock and futopt by
// their domn 1 and 2, and leaves out the third, whose mode is 10000.
const std::string kRows =
    R"("XPPPARTYS":{"XPPPARTYS":[)"
    R"({"comp":6460,"ptid":"26","domn":1,"mode":0,"chst_25":0,"name":"甲","chmm_21":"10.0.0.1"},)"
    R"({"comp":6460,"ptid":"27","domn":2,"mode":0,"chst_25":0,"name":"甲","chmm_30":"10.0.0.2"},)"
    R"({"comp":6460,"ptid":"28","domn":1,"mode":10000,"chst_25":0,"name":"甲"}]})";
// Both objects in one body: the reply every login phase gets unless a test sets its own answer.
const std::string kLoginReply = "{" + kPersonal + "," + kRows + "}";

// A TAStatus with code 1 and the given cause; the logins report it as "Login Error, " followed by
// the cause, event recovery as the cause alone.
std::string rejection(const std::string& cause) {
    return R"({"TAStatus":{"date":"","time":"","code":1,"count":0,"cause":")" + cause + R"("}})";
}

// Answers every login with kLoginReply and everything else with {}.
std::optional<std::string> default_answer(const json&, const json&) { return kLoginReply; }

// Plays the server side of every connection the TestServer accepts: it reads the opening request,
// accepts, then answers each message through answer. One message list covers all connections of a
// fixture, so request counts and _requestID values run on across reconnects and across
// TearDown()/SetUp() rebuilds. requests_ and dropping_ are shared between the server's connection
// thread and the test thread, hence the mutex and the condition variable.
class Script {
public:
    // Called on the connection thread once per message; tests replace it before the messages it
    // should answer are sent.
    Answer answer = default_answer;

    // Returns when the connection yields no more messages, or right after sending a kDrop or
    // kSilent reply.
    void run(ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        while (auto message = peer.read_message()) {
            {
                // The message is recorded before it is parsed and answered, so it counts even when
                // no reply follows.
                std::lock_guard lock(mutex_);
                requests_.push_back(*message);
            }
            changed_.notify_all();
            const json header = json::parse(header_of(*message));
            auto reply = answer(header, json::parse(body_of(*message)));
            // With no reply the message stays recorded but unanswered, and the loop reads on.
            if (!reply) continue;
            // No mark is a prefix of another, so at most one matches; with none, mark stays empty
            // and the whole reply is the body.
            std::string_view mark;
            for (std::string_view m : {kClose, kDrop, kSilent}) {
                if (reply->starts_with(m)) mark = m;
            }
            // For "<close>{}" the mark is 7 characters long, so the body sent is "{}".
            const std::string body = reply->substr(mark.size());
            // The reply header echoes the request's _requestID with Z and _code at 0, and the body
            // follows it directly, in the same header-then-body shape that header_of and body_of
            // split.
            peer.send(R"({"_requestID":")" + header.at("_requestID").get<std::string>() + R"(","Z":0,"_code":0})" + body,
                      true);
            // Closes with the WebSocket normal-closure code 1000 after the reply has gone out, and
            // the loop goes on to read_message.
            if (mark == kClose) peer.close(1000, "");
            if (mark == kDrop) {
                // Waits for drop() at most kWait and clears the flag, so a later kDrop connection
                // of the same script waits again.
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, kWait, [&] { return dropping_; });
                dropping_ = false;
                peer.drop();
                return;
            }
            if (mark == kSilent) {
                // Ends this loop after record_frames(); no further message of this connection
                // reaches answer.
                peer.record_frames();
                return;
            }
        }
    }

    // Lets a connection marked kDrop be cut.
    void drop() {
        {
            std::lock_guard lock(mutex_);
            dropping_ = true;
        }
        changed_.notify_all();
    }

    // A copy taken under the lock, covering every connection since the fixture was constructed.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> requests_;
    bool dropping_ = false;
};

// Runs work on a detached thread and waits up to kWait. A hung thread cannot be joined or stopped,
// so on timeout the test records a failure and aborts the whole process instead of blocking
// forever. The packaged_task is shared so it stays alive while the thread runs, and an exception
// from work comes back out of result.get().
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

// One event as the program sees it; the defaulted == and PrintTo below let EXPECT_EQ compare it
// and print it as (text, code).
struct Shown {
    std::string text;
    std::string code;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) { *out << "(" << shown.text << ", " << shown.code << ")"; }

// Each test gets a session connected to its own loopback server, with the temporary directory as
// working directory so user.p12, dma_setting.json and the log directory land there. Tests that
// loop over cases call TearDown() and SetUp() themselves for a fresh server and session; script is
// not rebuilt, so its answer and request list carry over.
class SessionTest : public ::testing::Test {
protected:
    Script script;
    std::unique_ptr<TestServer> server;
    TempDir dir;
    // Taken when the fixture is constructed, before SetUp moves into dir, and restored by
    // TearDown.
    fs::path previous_dir = fs::current_path();
    util::Receiver<Report> reports;
    std::unique_ptr<Sdk> sdk;
    // Passed to Sdk::create in SetUp; a test sets it between TearDown() and SetUp() to create the
    // session with a pong interval.
    std::optional<std::uint64_t> pong_inteval;

    // The working directory changes first, then the server starts, because creating the session
    // connects to it; the new session's first event is "connected".
    void SetUp() override {
        fs::current_path(dir.path());
        server = std::make_unique<TestServer>([this](ServerConnection& peer) { script.run(peer); });
        // The sender goes to the session, the receiver stays with the fixture for next_shown() and
        // quiet().
        auto [tx, rx] = util::Channel<Report>::unbounded();
        reports = std::move(rx);
        auto created = within([&] { return Sdk::create("2.2.3", server->url(), tx, pong_inteval, std::nullopt); });
        ASSERT_TRUE(created.has_value()) << created.error().display();
        sdk = std::move(*created);
    }

    // The session is destroyed before the server, and through within() so a hang on shutdown
    // aborts instead of blocking.
    void TearDown() override {
        within([&] {
            sdk.reset();
            return 0;
        });
        server.reset();
        fs::current_path(previous_dir);
    }

    // The next event shown to the program.
    Shown next_shown() {
        auto report = reports.recv_for(kWait);
        if (!report) return {"<none>", ""};
        const auto* event = std::get_if<Report::Event>(&report->value);
        if (!event) return {"<not an event>", ""};
        return {event->event.text(), event->event.code()};
    }

    // Nothing more is shown for now.
    bool quiet() { return !reports.recv_for(std::chrono::milliseconds(300)).has_value(); }

    // Writes user.p12 in the temporary directory, replacing any earlier one, with a fresh
    // certificate for CN kId over the shared RSA key; key and certificate share one password.
    // not_after defaults to one year from now in whole seconds; a past value gives an expired
    // certificate.
    std::string write_certificate(const std::string& password,
                                  std::chrono::sys_seconds not_after = std::chrono::floor<std::chrono::seconds>(
                                                                           std::chrono::system_clock::now()) +
                                                                       std::chrono::days{365}) {
        auto key = ts::shared_rsa_key();
        ts::CertificateSpec spec;
        spec.subject = {{"CN", kId}};
        spec.not_after = not_after;
        auto certificate = ts::make_certificate(*key, spec);
        const fs::path path = dir.path() / "user.p12";
        std::ofstream(path, std::ios::binary) << ts::make_pkcs12({.key = key.get(),
                                                                   .certificates = {certificate.get()},
                                                                   .key_password = password,
                                                                   .certificate_password = password});
        return path.string();
    }

    // Without cert_pass the file is protected by kId and the login gets no password; that this
    // succeeds shows the login then opens the file with a password equal to kId.
    Result<std::vector<models::auth::Account>> cert_login(std::optional<std::string> cert_pass = std::nullopt) {
        const std::string path = write_certificate(cert_pass.value_or(kId));
        return within([&] {
            return auth::login(*sdk, kId, "pw", path,
                               cert_pass ? std::optional<std::string_view>(*cert_pass) : std::nullopt);
        });
    }

    // Loads the written user.p12 again with kId as id and password and signs kId, giving the
    // base64 value the second phase must carry in auth.
    std::string signature() {
        auto loaded = cert::load_certificate((dir.path() / "user.p12").string(), kId, kId);
        return *cert::sign_base64(**loaded, kId);
    }
};

// Formats each account as "branch-account type name", e.g. "6460-26 stock 甲" for the first kRows
// row.
std::vector<std::string> names(const std::vector<models::auth::Account>& accounts) {
    std::vector<std::string> out;
    for (const auto& a : accounts) out.push_back(a.branch_no + "-" + a.account + " " + a.account_type + " " + a.name);
    return out;
}

TEST(SessionCreate, RefusesAUrlWithoutScheme) {
    auto [tx, rx] = util::Channel<Report>::unbounded();
    auto created = Sdk::create("2.2.3", "localhost:1/TASP/XCPXWS", tx, std::nullopt, std::nullopt);
    ASSERT_FALSE(created.has_value());
    EXPECT_TRUE(created.error().display().starts_with("ConfigUrl error, ")) << created.error().display();
}

// A server that cannot be reached fails the creation with the connector's error; nothing of the
// session is left to report anything.
TEST(SessionCreate, FailsWhenTheServerCannotBeReached) {
    // The server is built and destroyed inside the block, so url names a loopback port whose
    // server is gone.
    std::string url;
    {
        TestServer gone([](ServerConnection&) {});
        url = gone.url();
    }
    auto [tx, rx] = util::Channel<Report>::unbounded();
    auto created = within([&] { return Sdk::create("2.2.3", url, tx, std::nullopt, std::nullopt); });
    ASSERT_FALSE(created.has_value());
    EXPECT_FALSE(created.error().display().empty());
    // Replacing tx releases the test's own sender; no report may arrive in the next 300 ms from
    // whatever the failed creation left behind.
    tx = util::Sender<Report>();
    EXPECT_FALSE(rx.recv_for(std::chrono::milliseconds(300)).has_value());
}

// A fresh session shows "connected", refuses both the login check and event recovery with "Not
// Login Error" without sending anything, and has its domains but no clerk yet.
TEST_F(SessionTest, NewSessionIsConnectedAndNotLoggedIn) {
    EXPECT_EQ(next_shown(), (Shown{"connected", "100"}));
    ASSERT_FALSE(sdk->check_login().has_value());
    EXPECT_EQ(sdk->check_login().error().display(), "Not Login Error");
    auto recovered = within([&] { return recover_event_data(*sdk); });
    ASSERT_FALSE(recovered.has_value());
    EXPECT_EQ(recovered.error().display(), "Not Login Error");
    EXPECT_TRUE(script.requests().empty());
    EXPECT_EQ(sdk->stock_common.domain, "1");
    EXPECT_EQ(sdk->futopt_common.domain, "2");
    EXPECT_FALSE(sdk->stock_common.clerk.has_value());
}

TEST_F(SessionTest, CertificateLoginSendsBothPhasesAndReturnsTheAccounts) {
    // The first phase (auca 0) gets an XPSAUTHN holding only auec and auea; the second gets the
    // full login reply.
    script.answer = [](const json&, const json& body) -> std::optional<std::string> {
        if (body.at("auca") == 0) return R"({"XPSAUTHN":{"ptid":"A123456789","auec":"請變更密碼","auea":"到期"}})";
        return "{" + kPersonal + "," + kRows + "}";
    };
    auto accounts = cert_login();
    ASSERT_TRUE(accounts.has_value()) << accounts.error().display();
    EXPECT_EQ(names(*accounts), (std::vector<std::string>{"6460-26 stock 甲", "6460-27 futopt 甲"}));

    // Phase 1 carries the password in auin, a client id built from the version given to
    // Sdk::create and clerk 32800; phase 2 carries auca 100, the personal id in auin and the
    // certificate signature in auth, and its _requestID runs on from 0 to 1.
    const auto requests = script.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0],
              R"({"_oprn":"AthMFAAUTHN","_requestID":"0"}{"_clid":"Drask_Py_API,2.2.3","_json":1,"auca":0,)"
              R"("auin":"pw","auno":0,"clerk":"32800","domn":0,"mode":0,"ptid":"A123456789"})");
    EXPECT_EQ(requests[1], R"({"_oprn":"AthMFAAUTHN","_requestID":"1"}{"_json":1,"auca":100,"auin":"A123456789",)"
                           R"("auno":0,"ause":"305441741","auth":")" +
                               signature() + R"(","clerk":"32800","domn":0,"mode":0,"ptid":"A123456789"})");

    EXPECT_EQ(next_shown(), (Shown{"connected", "100"}));
    // The first phase's auec and auea become one event with code 201, joined by a full-width
    // comma, before "logged in".
    EXPECT_EQ(next_shown(), (Shown{"請變更密碼，到期", "201"}));
    EXPECT_EQ(next_shown(), (Shown{"logged in", "200"}));
    EXPECT_TRUE(sdk->check_login().has_value());
    ASSERT_TRUE(sdk->personal_info.has_value());
    EXPECT_EQ(sdk->personal_info->auec, "請變更密碼");  // from the first phase
    EXPECT_EQ(sdk->stock_common.clerk, "32800");
    EXPECT_EQ(sdk->futopt_common.clerk, "32800");
    EXPECT_NE(sdk->certificate, nullptr);
}

TEST_F(SessionTest, CertificatePasswordIsUsedWhenGiven) {
    // The password given is the one the file was written with, so this login succeeds.
    auto accounts = cert_login("other-secret");
    ASSERT_TRUE(accounts.has_value()) << accounts.error().display();
    // The file is written again with the same password; without cert_pass the login cannot open it
    // and fails before sending a request.
    const std::string path = write_certificate("other-secret");
    auto wrong = within([&] { return auth::login(*sdk, kId, "pw", path, std::nullopt); });
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(script.requests().size(), 2u);  // the failed load sent nothing
}

// Each case rebuilds server and session with TearDown() and SetUp(), but script keeps every
// earlier request, so counts are taken against before. An expired certificate still sends phase 1,
// so the expiry check falls after that request. An unreadable phase 2 reply and a reply with no
// tradable account leave the session logged in although the login returns an error.
TEST_F(SessionTest, CertificateLoginFailures) {
    struct Case {
        const char* name;
        Answer answer;
        bool expired;
        std::string error;
        std::size_t requests;
        bool logged_in;
        std::vector<Shown> shown;  // after "connected"
    };
    // A single row with mode 10000, which yields no account, so the login ends with the no-account
    // message.
    const std::string no_account_rows =
        "{" + kPersonal + R"(,"XPPPARTYS":{"XPPPARTYS":[{"comp":1,"ptid":"9","domn":1,"mode":10000,"name":"x"}]}})";
    const Case cases[] = {
        {"phase 1 refused", [](const json&, const json&) { return rejection("密碼錯誤"); }, false,
         "Login Error, 密碼錯誤", 1, false, {}},
        {"phase 1 unreadable", [](const json&, const json&) { return std::string(R"({"XPPPARTYS":null})"); }, false,
         "Login Error", 1, false, {}},
        {"certificate expired", default_answer, true, "Cert Expired", 1, false, {}},
        {"phase 2 refused then closed",
         [](const json&, const json& body) -> std::optional<std::string> {
             // Phase 1 succeeds; only phase 2 is refused.
             if (body.at("auca") == 0) return kLoginReply;
             // kClose makes the server end the connection right after the refusal; the session
             // shows "login failed" with code 303 and nothing more.
             return std::string(kClose) + rejection("憑證錯誤");
         },
         false, "Login Error, 憑證錯誤", 2, false, {{"login failed", "303"}}},
        {"phase 2 unreadable",
         [](const json&, const json& body) -> std::optional<std::string> {
             // Phase 2 gets an array instead of an object, which the login reports as a plain
             // Login Error.
             if (body.at("auca") == 0) return kLoginReply;
             return std::string("[]");
         },
         false, "Login Error", 2, true, {}},
        {"no tradable account",
         [no_account_rows](const json&, const json&) -> std::optional<std::string> { return no_account_rows; },
         false,
         "無簽署完成API使用風險暨聲明書帳號，請與營業員聯絡；若正進行簽署流程並測試連線中，"
         "此訊息表連線測試成功，使用權限將應於次日開通",
         2, true, {{"logged in", "200"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        script.answer = c.answer;
        SetUp();
        ASSERT_EQ(next_shown(), (Shown{"connected", "100"}));
        const auto before = script.requests().size();
        // The expired case writes a certificate whose not_after lies one hour in the past.
        const std::string path =
            c.expired ? write_certificate(kId, std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) -
                                                   std::chrono::hours{1})
                      : write_certificate(kId);
        auto result = within([&] { return auth::login(*sdk, kId, "pw", path, std::nullopt); });
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), c.error);
        EXPECT_EQ(script.requests().size() - before, c.requests);
        EXPECT_EQ(sdk->logged_in->load(), c.logged_in);
        EXPECT_NE(sdk->certificate, nullptr);  // installed before the first phase, kept
        for (const Shown& shown : c.shown) EXPECT_EQ(next_shown(), shown);
        // No event follows the listed ones, e.g. no "disconnect" after the closed case.
        EXPECT_TRUE(quiet());
    }
}

TEST_F(SessionTest, LogoutWithoutLoginStillDisconnects) {
    EXPECT_EQ(next_shown(), (Shown{"connected", "100"}));
    EXPECT_TRUE(within([&] { return auth::logout(*sdk); }));
    EXPECT_EQ(next_shown(), (Shown{"manual disconnect", "302"}));
    EXPECT_FALSE(sdk->connector->lock()->is_connected());
}

TEST_F(SessionTest, LogoutThenLoginAgainReconnects) {
    ASSERT_TRUE(cert_login().has_value());
    EXPECT_EQ(next_shown(), (Shown{"connected", "100"}));
    EXPECT_EQ(next_shown(), (Shown{"logged in", "200"}));

    EXPECT_TRUE(within([&] { return auth::logout(*sdk); }));
    EXPECT_EQ(next_shown(), (Shown{"manual disconnect", "302"}));
    EXPECT_FALSE(sdk->logged_in->load());
    EXPECT_FALSE(sdk->personal_info.has_value());
    EXPECT_EQ(sdk->stock_common.clerk, "32800");  // kept until the next login
    EXPECT_TRUE(within([&] { return auth::logout(*sdk); }));  // a second logout still succeeds

    // The second login first reconnects, which shows "connected" again, then logs in. Requests 0
    // and 1 were the first login's phases and 2 and 3 are this login's, so the last one carries
    // _requestID 3.
    auto again = cert_login();
    ASSERT_TRUE(again.has_value()) << again.error().display();
    EXPECT_EQ(next_shown(), (Shown{"connected", "100"}));
    EXPECT_EQ(next_shown(), (Shown{"logged in", "200"}));
    EXPECT_TRUE(sdk->check_login().has_value());
    // The new connection numbers its calls on from the old ones.
    EXPECT_TRUE(header_of(script.requests().back()).ends_with(R"("_requestID":"3"})"));
    // The old connection's end came before the new one opened and logs nobody out.
    EXPECT_TRUE(quiet());
    EXPECT_TRUE(sdk->check_login().has_value());
}

// The connection of a logged-in session ends without a logout: the server cuts it, or pongs stop
// coming. The program sees "disconnect", the session is logged out, and the next login opens a
// new connection before it logs in.
TEST_F(SessionTest, ALostConnectionLogsOutAndTheNextLoginReconnects) {
    struct Case {
        const char* name;
        std::string_view mark;
        std::optional<std::uint64_t> pong_inteval;
    };
    // The kDrop case keeps the default pong setting; the kSilent case creates the session with a
    // pong interval of 1, so the unanswered pings end the connection.
    const Case cases[] = {{"server drop", kDrop, std::nullopt}, {"missed pongs", kSilent, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        pong_inteval = c.pong_inteval;
        // The mark goes only on the first phase-2 reply (auca 100): std::exchange returns true
        // once and leaves false, so the relogin's phase 2 gets the plain reply. The flag sits
        // behind a shared_ptr because std::function copies the lambda and its call operator is
        // const.
        auto first_login = std::make_shared<bool>(true);
        script.answer = [&c, first_login](const json&, const json& body) -> std::optional<std::string> {
            if (body.at("auca") == 100 && std::exchange(*first_login, false)) return std::string(c.mark) + kLoginReply;
            return kLoginReply;
        };
        SetUp();
        ASSERT_EQ(next_shown(), (Shown{"connected", "100"}));
        auto accounts = cert_login();
        ASSERT_TRUE(accounts.has_value()) << accounts.error().display();
        EXPECT_EQ(next_shown(), (Shown{"logged in", "200"}));

        // In the kDrop case this releases the waiting connection, which is then cut; in the
        // kSilent case nothing waits on it.
        script.drop();
        Shown shown = next_shown();
        // Missing pongs first show one or more "pong missed" events (301), then "disconnect"
        // (300).
        if (c.pong_inteval) {
            EXPECT_EQ(shown, (Shown{"pong missed", "301"}));
            while (shown == (Shown{"pong missed", "301"})) shown = next_shown();
        }
        EXPECT_EQ(shown, (Shown{"disconnect", "300"}));
        EXPECT_FALSE(sdk->logged_in->load());
        EXPECT_EQ(sdk->check_login().error().display(), "Not Login Error");

        auto again = cert_login();
        ASSERT_TRUE(again.has_value()) << again.error().display();
        EXPECT_EQ(next_shown(), (Shown{"connected", "100"}));
        EXPECT_EQ(next_shown(), (Shown{"logged in", "200"}));
        EXPECT_TRUE(quiet());
        EXPECT_TRUE(sdk->check_login().has_value());
    }
}

TEST_F(SessionTest, DmaLogin) {
    EXPECT_EQ(next_shown(), (Shown{"connected", "100"}));
    // The settings file is read from the working directory, the temporary one, where none exists
    // yet.
    auto missing = within([&] { return auth::dma_login(*sdk, kId, "pw"); });
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().display(), "The DMA settint file location my be wrong ./dma_setting.json");

    // Opens, yet cannot be read.
    fs::create_directory("dma_setting.json");
    EXPECT_EQ(within([&] { return auth::dma_login(*sdk, kId, "pw"); }).error().display(), "Cert file read error");
    fs::remove("dma_setting.json");

    // Each std::ofstream truncates the file, so every write below replaces the previous content;
    // parse errors come back as the JSON reader words them, with line and column.
    std::ofstream("dma_setting.json") << "{} x";
    auto invalid = within([&] { return auth::dma_login(*sdk, kId, "pw"); });
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error().display(), "trailing characters at line 1 column 4");
    std::ofstream("dma_setting.json") << "";
    EXPECT_EQ(within([&] { return auth::dma_login(*sdk, kId, "pw"); }).error().display(),
              "EOF while parsing a value at line 1 column 0");
    // A JSON string holding a byte that is not valid UTF-8 fails as a read error, not a parse
    // error.
    std::ofstream("dma_setting.json") << "\"\xff\"";
    EXPECT_EQ(within([&] { return auth::dma_login(*sdk, kId, "pw"); }).error().display(), "Cert file read error");
    // None of these failures reached the server.
    EXPECT_TRUE(script.requests().empty());

    // An empty object is enough for the DMA login to go on.
    std::ofstream("dma_setting.json") << "{}";
    auto accounts = within([&] { return auth::dma_login(*sdk, kId, "pw"); });
    ASSERT_TRUE(accounts.has_value()) << accounts.error().display();
    // Only row 26 comes back, the one whose chmm_21 carries the lmor address of kPersonal.
    EXPECT_EQ(names(*accounts), (std::vector<std::string>{"6460-26 stock 甲"}));
    // A single request with its own operation name and clerk 32801, without the certificate
    // phases' auca, domn or mode.
    EXPECT_EQ(script.requests().at(0),
              R"({"_oprn":"AthPWDAUTHN","_requestID":"0"}{"_clid":"Drask_Py_API,2.2.3","_json":1,"auin":"pw",)"
              R"("auno":0,"clerk":"32801","ptid":"A123456789"})");
    EXPECT_EQ(next_shown(), (Shown{"logged in", "200"}));
    EXPECT_EQ(sdk->stock_common.clerk, "32801");
    EXPECT_EQ(sdk->futopt_common.clerk, "32801");
    // The DMA login installs no certificate.
    EXPECT_EQ(sdk->certificate, nullptr);
}

TEST_F(SessionTest, DmaLoginFailures) {
    // The settings file holds a JSON array, which the DMA login accepts; every case below fails
    // only on the server's reply.
    std::ofstream("dma_setting.json") << "[1]";
    EXPECT_EQ(next_shown(), (Shown{"connected", "100"}));
    struct Case {
        const char* name;
        std::string reply;
        std::string error;
        bool logged_in;
        std::optional<Shown> shown;
    };
    // An lmor address no row carries and a reply without lmor both leave the session logged in and
    // show "logged in", yet return an error.
    const Case cases[] = {
        {"refused", rejection("密碼錯誤"), "Login Error, 密碼錯誤", false, std::nullopt},
        {"unreadable", "[]", "Login Error", false, std::nullopt},
        {"no account for the address",
         R"({"XPSAUTHN":{"ptid":"A123456789","lmor":"tcp//10.9.9.9"},)" + kRows + "}",
         "您無申請DMA權限或與申請IP不符，請與營業員聯絡", true, Shown{"logged in", "200"}},
        {"no address", R"({"XPSAUTHN":{"ptid":"A123456789"},)" + kRows + "}", "Login Error, 您的登入IP不符，請聯絡營業員",
         true, Shown{"logged in", "200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one session; the flag is cleared so each starts logged out and its own
        // outcome shows.
        sdk->logged_in->store(false);
        script.answer = [&](const json&, const json&) -> std::optional<std::string> { return c.reply; };
        auto result = within([&] { return auth::dma_login(*sdk, kId, "pw"); });
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().display(), c.error);
        EXPECT_EQ(sdk->logged_in->load(), c.logged_in);
        if (c.shown) {
            EXPECT_EQ(next_shown(), *c.shown);
        }
        EXPECT_TRUE(quiet());
    }
}

// Every line of the program log, all targets and levels.
std::vector<std::string> all_log_messages() {
    std::vector<std::string> out;
    // Relative to the working directory, so it reads the temporary directory's log folder; only
    // files named program.log.* count.
    for (const auto& entry : fs::directory_iterator("log")) {
        if (!entry.path().filename().string().starts_with("program.log.")) continue;
        std::ifstream file(entry.path());
        std::string encoded;
        while (std::getline(file, encoded)) {
            // Each line is base64; lines that do not decode are skipped.
            if (auto decoded = util::base64_decode(encoded)) out.emplace_back(decoded->begin(), decoded->end());
        }
    }
    return out;
}

// The lines of both logins, logout and the listener's end, with the password in no line at all
// (the process logger admits every level here). Runs in a child process of its own.
class SessionLogTest : public SessionTest {
protected:
    // Runs in the death-test child, so it calls the SDK directly, without within(). The capture
    // starts before the first login, and the session is destroyed and its listener's end line
    // awaited so every line is written before the files are read. ChildChecks collects the
    // failures and finish() ends the child process.
    [[noreturn]] void check_log_lines() {
        ChildChecks checks;
        CapturedLog log;
        const std::string secret = "pw-Secret-93";
        const std::string path = write_certificate(kId);
        checks.expect(auth::login(*sdk, kId, secret, path, std::nullopt).has_value(), "the login failed");
        std::ofstream("dma_setting.json") << "{}";
        checks.expect(auth::dma_login(*sdk, kId, secret).has_value(), "the DMA login failed");
        auth::logout(*sdk);
        sdk.reset();
        checks.expect(log.wait_for("sdk_core::vemar::vemar_sdk", "====stop event listener===="),
                      "the listener did not log its end");

        // Exactly these client lines, in this order: the certificate login with the personal id,
        // its second phase as 2fa, then the DMA login and the logout.
        const std::vector<LogLine> client{
            {"INFO", "client", "[login] personal_id=A123456789"},
            {"INFO", "client", "this account require 2fa"},
            {"INFO", "client", "[dma_login] personal_id=A123456789"},
            {"INFO", "client", "[logout] user manually logout"},
        };
        checks.expect(log.lines("client") == client, "the client lines differ");
        const auto messages = all_log_messages();
        checks.expect(!messages.empty(), "nothing was logged");
        // Every decoded line of every level is searched for the password.
        for (const std::string& m : messages) {
            checks.expect(m.find(secret) == std::string::npos, "the password was logged: " + m);
        }
        checks.finish();
    }
};

TEST_F(SessionLogTest, LogLinesNameTheUserButNeverThePassword) {
    // The threadsafe style runs the child as a fresh run of the test binary, so the child sets up
    // its own fixture instead of forking this one with its server and session threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(check_log_lines(), ::testing::ExitedWithCode(0), "");
}

TEST_F(SessionTest, EventRecovery) {
    ASSERT_TRUE(cert_login().has_value());
    struct Case {
        std::string reply;
        std::optional<std::string> error;
        std::vector<std::string> rows;
    };
    // A list under RECs.RECs is success, empty or not, and unknown fields such as x are ignored; a
    // body without that list gives 查無資料, a malformed one the parser's text between a fixed prefix
    // and suffix, and a TAStatus refusal its cause. A count of 3.0 is refused where an i64 is
    // expected.
    const Case cases[] = {
        {R"({"RECs":{"RECs":[]}})", std::nullopt, {}},
        {R"({"RECs":{"RECs":[{"ptid":"26","comp":6460,"domn":1,"mode":0,"subj":"XBFTXORD","count":3,"x":1}]}})",
         std::nullopt,
         {"6460 26 stock order 3"}},
        // A body that is not the recovery record is no empty success.
        {"[]",
         "回傳格式解析失敗: 原因 invalid length 0, expected struct RecoverResponse with 1 element 請洽所屬營業員",
         {}},
        {R"("x")", "回傳格式解析失敗: 原因 invalid type: string \"x\", expected struct RecoverResponse 請洽所屬營業員",
         {}},
        {"{}", "查無資料", {}},
        {R"({"RECs":null})", "查無資料", {}},
        {R"({"RECs":{"rows":[]}})", "查無資料", {}},
        {R"({"RECs":{"RECs":[{"ptid":"26"}]}})", "回傳格式解析失敗: 原因 missing field `comp` 請洽所屬營業員", {}},
        {R"({"RECs":{"RECs":[{"ptid":"26","comp":6460,"domn":1,"mode":0,"subj":"XBFTXORD","count":3.0}]}})",
         "回傳格式解析失敗: 原因 invalid type: floating point `3.0`, expected i64 請洽所屬營業員", {}},
        {rejection("忙碌"), "忙碌", {}},
    };
    // cert_login() sent two requests, so the first recovery carries _requestID "2" and each later
    // one one more.
    std::size_t sent = script.requests().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        script.answer = [&](const json&, const json&) -> std::optional<std::string> { return c.reply; };
        auto recovered = within([&] { return recover_event_data(*sdk); });
        const auto requests = script.requests();
        ASSERT_EQ(requests.size(), sent + 1);
        // The recovery request carries clerk 32800 from the certificate login, domn as the string
        // "1" and sbdm "0".
        EXPECT_EQ(requests.back(), R"({"_oprn":"XCPRecover","_requestID":")" + std::to_string(sent) +
                                       R"("}{"_json":1,"clerk":"32800","domn":"1","sbdm":"0"})");
        ++sent;
        if (c.error) {
            ASSERT_FALSE(recovered.has_value());
            EXPECT_EQ(recovered.error().display(), *c.error);
            continue;
        }
        ASSERT_TRUE(recovered.has_value()) << recovered.error().display();
        std::vector<std::string> rows;
        // Each row as "branch account type kind count"; subj XBFTXORD comes out as order.
        for (const auto& r : *recovered) {
            rows.push_back(r.branch_no + " " + r.account + " " + r.account_type + " " + r.recover_type + " " +
                           std::to_string(r.recover_count));
        }
        EXPECT_EQ(rows, c.rows);
    }
}

}  // namespace
}  // namespace sdk_core::vemar::vemar_sdk
