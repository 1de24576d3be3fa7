// The market-data token exchange: the HTTPS POST against a loopback server with a throwaway
// certificate trusted through SSL_CERT_FILE, the "Ath3rdAUTHN" call against a loopback WebSocket
// server, the exact error texts of each step, and the masked log lines.

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "transport_test_support.hpp"
#include "util/base64.hpp"
#include "vemar/models/auth/auth_encrypt.hpp"
#include "vemar/vemar_sdk/auth/https_post.hpp"
#include "vemar/vemar_sdk/auth/realtime_endpoints.hpp"
#include "vemar/vemar_sdk/auth/realtime_token.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::auth {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using nlohmann::json;
using transport::testing::CapturedLog;
using transport::testing::ChildChecks;
using transport::testing::LogLine;
using transport::testing::ServerConnection;
using transport::testing::TempDir;
using transport::testing::TestCertificate;
using transport::testing::TestServer;

// Bounds every wait for a connector event and is also passed as the time limit of each connector
// built by open_session.
constexpr auto kWait = std::chrono::seconds(20);
// The log target the masked-log test filters on when it compares the exchange's lines.
constexpr std::string_view kAuthTarget = "sdk_core::vemar::vemar_sdk::auth::auth";

// What the HTTPS server received.
struct ReceivedRequest {
    std::string method;
    std::string target;
    // Kept in arrival order with the names as sent, so a test can compare the exact header list,
    // order included.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// An HTTPS server on 127.0.0.1, one connection at a time on its own thread. `answer` gives the
// raw bytes written back for each request, or nothing to stay silent until the client leaves.
class HttpsServer {
public:
    using Answer = std::function<std::optional<std::string>(const ReceivedRequest&)>;

    // Binding to port 0 lets the system pick a free port, read back into port_ before the serving
    // thread starts; the TLS context gets its certificate and key before any handshake can run.
    HttpsServer(Answer answer, const TestCertificate& certificate) : answer_(std::move(answer)) {
        tls_.use_certificate_chain(asio::buffer(certificate.cert_pem));
        tls_.use_private_key(asio::buffer(certificate.key_pem), ssl::context::pem);
        const tcp::endpoint local(asio::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(local.protocol());
        acceptor_.set_option(asio::socket_base::reuse_address(true));
        acceptor_.bind(local);
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { serve(); });
    }

    // The shutdowns wake a blocked accept and any blocked read on the live connection so join can
    // return; setting stopping_ under the lock stops serve from taking up a connection accepted in
    // between.
    ~HttpsServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // live_fd_ is only set while serve holds a connection, and the lock keeps serve from
            // clearing it between the check and the shutdown.
            if (live_fd_ >= 0) ::shutdown(live_fd_, SHUT_RDWR);
        }
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        thread_.join();
    }

    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    std::uint16_t port() const { return port_; }

    // The REST base on this server.
    std::string base(std::string_view host = "localhost") const {
        return "https://" + std::string(host) + ":" + std::to_string(port_) + "/marketdata";
    }

    // Returns a copy taken under the lock, because the serving thread may still be appending.
    std::vector<ReceivedRequest> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Serves one connection after another until accept fails or stopping_ is set; the destructor's
    // shutdown causes both. A failed handshake just drops that connection.
    void serve() {
        for (;;) {
            tcp::socket socket(ioc_);
            beast::error_code error;
            acceptor_.accept(socket, error);
            if (error) return;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                // Published so the destructor can shut this socket down while the handshake or a
                // read is blocked.
                live_fd_ = socket.native_handle();
            }
            ssl::stream<tcp::socket> stream(std::move(socket), tls_);
            stream.handshake(ssl::stream_base::server, error);
            if (!error) exchange(stream);
            std::lock_guard lock(mutex_);
            live_fd_ = -1;
        }
    }

    // Reads one request and records it before answering, so a test sees it even when the client
    // times out. It then either writes the raw answer or keeps reading until the client leaves.
    void exchange(ssl::stream<tcp::socket>& stream) {
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        beast::error_code error;
        http::read(stream, buffer, request, error);
        if (error) return;
        ReceivedRequest received{std::string(request.method_string()), std::string(request.target()), {},
                                 request.body()};
        for (const auto& field : request) {
            received.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(received);
        }
        // An empty answer writes nothing, and returning closes the connection with no HTTP reply,
        // which the client reports as a truncated stream.
        if (auto bytes = answer_(received)) {
            asio::write(stream, asio::buffer(*bytes), error);
            return;
        }
        // Silent mode: the loop reads until the client gives up or the destructor shuts the
        // socket, so the client runs into its own timeout.
        char chunk[256];
        while (!error) stream.read_some(asio::buffer(chunk), error);
    }

    Answer answer_;
    ssl::context tls_{ssl::context::tls_server};
    asio::io_context ioc_;
    tcp::acceptor acceptor_{ioc_};
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    bool stopping_ = false;
    int live_fd_ = -1;
    std::vector<ReceivedRequest> requests_;
    std::thread thread_;
};

// Builds a complete raw HTTP/1.1 response whose Content-Length matches the body; for example, body
// "{}" gives "Content-Length: 2".
std::string http_answer(std::string_view status_line, std::string_view body) {
    return "HTTP/1.1 " + std::string(status_line) + "\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// The response bytes are built once and returned for every request.
HttpsServer::Answer answering(std::string_view status_line, std::string_view body) {
    return [bytes = http_answer(status_line, body)](const ReceivedRequest&) { return std::optional(bytes); };
}

const HttpsServer::Answer kSilent = [](const ReceivedRequest&) { return std::optional<std::string>(); };

// The full URL the client posts to, as it appears in the error texts.
std::string token_url(const HttpsServer& server) { return server.base() + "/v1.0/vemar/auth/sdk-token"; }

// Every test trusts one throwaway certificate for "localhost" through SSL_CERT_FILE.
class RealtimeTokenTest : public ::testing::Test {
protected:
    // Writes the test certificate to roots.pem and points SSL_CERT_FILE at it before the test body
    // runs; TearDown removes the variable so later tests don't inherit it.
    void SetUp() override {
        const fs::path roots = dir_.path() / "roots.pem";
        std::ofstream(roots) << certificate.cert_pem;
        ::setenv("SSL_CERT_FILE", roots.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }

    // The text of redeeming "grant" at `base`: the token, or the error's display text.
    static std::string redeem(std::string_view base, std::chrono::milliseconds timeout = 10s) {
        auto token = realtime_token::redeem_authorization(base, "grant", timeout);
        return token ? "token " + *token : token.error().display();
    }

    TempDir dir_;
    // Made per test; SetUp writes it out, and the servers present it.
    const TestCertificate certificate = TestCertificate::make();
};

TEST_F(RealtimeTokenTest, PostsThePayloadToTheTokenPathAndReturnsTheToken) {
    HttpsServer server(answering("200 OK", R"({"token":"tok-1","expires":3600})"), certificate);
    // The grant contains quotes, which checks that the client JSON-escapes it inside the payload.
    auto token = realtime_token::redeem_authorization(server.base(), "grant \"1\"");
    ASSERT_TRUE(token) << token.error().display();
    EXPECT_EQ(*token, "tok-1");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/marketdata/v1.0/vemar/auth/sdk-token");
    EXPECT_EQ(requests[0].body, R"({"payload":"grant \"1\""})");
    // These three headers in this order are everything the client sends.
    const std::vector<std::pair<std::string, std::string>> headers{
        {"Host", "localhost:" + std::to_string(server.port())},
        {"Content-Type", "application/json"},
        {"Content-Length", std::to_string(requests[0].body.size())},
    };
    EXPECT_EQ(requests[0].headers, headers);
}

TEST_F(RealtimeTokenTest, ReadsTheAnswerAsJsonWithATextToken) {
    struct Case {
        const char* body;
        const char* result;
    };
    // Column numbers point at the failing character on its line: "not json" fails at column 2
    // after reading "n", and an empty body gives column 0. Whitespace around a single value is
    // accepted, and a one-element array fills the token by position.
    const Case cases[] = {
        {"\r\n {\"token\":\"abc\"} \n", "token abc"},
        {R"(["positional"])", "token positional"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  \n ", "EOF while parsing a value at line 2 column 1"},
        {"not json", "expected ident at line 1 column 2"},
        {R"({"token":"a"} x)", "trailing characters at line 1 column 15"},
        {"{\"token\":\"a\"}\n{\"token\":\"b\"}", "trailing characters at line 2 column 1"},
        {R"("a\"}" 1)", "trailing characters at line 1 column 8"},
        {R"({"token":"a","n":[{"x":"}]"}]} 1)", "trailing characters at line 1 column 32"},
        {"5 6", "trailing characters at line 1 column 3"},
        {R"({"token":"a")", "EOF while parsing an object at line 1 column 12"},
        {R"({"other":"a"})", "missing field `token`"},
        {R"({"token":5})", "invalid type: integer `5`, expected a string"},
        {R"({"token":null})", "invalid type: null, expected a string"},
        {R"("tok")", "invalid type: string \"tok\", expected struct RealtimeToken"},
    };
    for (const Case& c : cases) {
        HttpsServer server(answering("200 OK", c.body), certificate);
        EXPECT_EQ(redeem(server.base()), c.result) << "body: " << c.body;
    }
}

TEST_F(RealtimeTokenTest, AFailedRequestIsARealtimeErrorThatSaysWhatWentWrong) {
    struct Case {
        const char* status_line;
        const char* text;
    };
    const Case statuses[] = {
        {"401 Unauthorized", "HTTP status 401 Unauthorized from "},
        {"500 Internal Server Error", "HTTP status 500 Internal Server Error from "},
        {"302 Found", "HTTP status 302 Found from "},
        {"460 Whatever", "HTTP status 460 from "},
    };
    // The body always carries a token, which shows it is ignored on any non-success status, a
    // redirect included. The reason text comes from the status code, not from the server: the
    // unknown code 460 gets none, even though the server sent "Whatever".
    for (const Case& c : statuses) {
        HttpsServer server(answering(c.status_line, R"({"token":"not for you"})"), certificate);
        EXPECT_EQ(redeem(server.base()), "Realtime Token error, " + std::string(c.text) + token_url(server));
    }

    // The temporary server is destroyed within the statement, so its listener is closed before
    // redeem connects, giving "Connection refused".
    std::uint16_t closed_port = 0;
    { closed_port = HttpsServer(kSilent, certificate).port(); }
    EXPECT_EQ(redeem("https://localhost:" + std::to_string(closed_port) + "/marketdata"),
              "Realtime Token error, cannot connect to localhost:" + std::to_string(closed_port) +
                  ": Connection refused");

    {
        HttpsServer server(kSilent, certificate);
        // A 300 ms limit against the silent server; the error repeats that limit in milliseconds.
        EXPECT_EQ(redeem(server.base(), 300ms),
                  "Realtime Token error, request to " + token_url(server) + " timed out after 300 ms");
    }
    {
        // The certificate names "localhost" only.
        HttpsServer server(answering("200 OK", R"({"token":"t"})"), certificate);
        EXPECT_EQ(redeem(server.base("127.0.0.1")),
                  "Realtime Token error, TLS handshake with 127.0.0.1 failed: certificate verify failed (SSL routines)");
        // No request arrives because the handshake fails on the client side before anything is
        // sent.
        EXPECT_TRUE(server.requests().empty());
    }
    {
        // A freshly made certificate that is not in roots.pem, so verification fails even though
        // the name matches.
        const TestCertificate stranger = TestCertificate::make();
        HttpsServer server(answering("200 OK", R"({"token":"t"})"), stranger);
        EXPECT_EQ(redeem(server.base()),
                  "Realtime Token error, TLS handshake with localhost failed: certificate verify failed (SSL routines)");
        EXPECT_TRUE(server.requests().empty());
    }
    {
        // A connection cut off before any answer.
        HttpsServer server([](const ReceivedRequest&) { return std::optional<std::string>(""); }, certificate);
        EXPECT_EQ(redeem(server.base()),
                  "Realtime Token error, reading the answer from " + token_url(server) + " failed: stream truncated");
    }
    // The scheme is checked before any connection, and the error already shows the token path
    // appended.
    EXPECT_EQ(redeem("http://localhost:1/marketdata"),
              "Realtime Token error, not an HTTPS URL: http://localhost:1/marketdata/v1.0/vemar/auth/sdk-token");
    EXPECT_EQ(redeem("marketdata"),
              "Realtime Token error, invalid URL marketdata/v1.0/vemar/auth/sdk-token: relative URL without a scheme");
}

// For all three endpoints: each parses with the path /marketdata, keeps its text, and has no
// explicit port, and the three hosts all differ.
TEST(RealtimeEndpoints, AreThreeHostsUnderOneMarketDataPath) {
    using namespace realtime_endpoints;
    for (const std::string_view url : {kRestUrl, kWsNormalUrl, kWsSpeedUrl}) {
        auto parsed = transport::parse_url(url);
        ASSERT_TRUE(parsed) << url;
        EXPECT_EQ(parsed->target, "/marketdata");
        EXPECT_EQ(parsed->text, url);
        EXPECT_FALSE(parsed->port);
    }
    EXPECT_TRUE(kRestUrl.starts_with("https://"));
    EXPECT_TRUE(kWsNormalUrl.starts_with("wss://"));
    EXPECT_TRUE(kWsSpeedUrl.starts_with("wss://"));
    EXPECT_NE(transport::parse_url(kRestUrl)->host, transport::parse_url(kWsNormalUrl)->host);
    EXPECT_NE(transport::parse_url(kRestUrl)->host, transport::parse_url(kWsSpeedUrl)->host);
    EXPECT_NE(transport::parse_url(kWsNormalUrl)->host, transport::parse_url(kWsSpeedUrl)->host);
}

// The trading server's side: records each request and answers it with `body` under its call id.
class TradingServer {
public:
    // server_ is declared last, so body_, mutex_ and requests_ exist before its thread calls run,
    // and server_ is destroyed first.
    explicit TradingServer(std::string body)
        : body_(std::move(body)), server_([this](ServerConnection& peer) { run(peer); }) {}

    std::string url() const { return server_.url(); }

    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Completes the WebSocket upgrade, then answers each message until the client stops sending.
    void run(ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        while (auto message = peer.read_message()) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(*message);
            }
            // A request is a header object followed directly by a body object, so cutting at the
            // first '}' isolates the header; for example, {"_oprn":"Ath3rdAUTHN","_requestID":"0"}
            // yields the id "0".
            const std::string id =
                json::parse(message->substr(0, message->find('}') + 1)).at("_requestID").get<std::string>();
            // The reply mirrors that shape: a header with the same id and code 0, followed by the
            // configured body.
            peer.send(R"({"_requestID":")" + id + R"(","Z":0,"_code":0})" + body_, true);
        }
    }

    std::string body_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    TestServer server_;
};

// A connector of its own, connected to `url` unless that is empty.
struct Session {
    util::Receiver<Report> reports;
    util::Receiver<SdkEvent> events;
    // Held by unique_ptr so its address stays fixed when the Session is moved, which the answer
    // that locks the connector relies on.
    std::unique_ptr<Locked<WsConnector>> connector;
};

// With an empty url, the connector targets port 1 on loopback and is never connected, which gives
// the failure cases a closed connection.
Session open_session(const std::string& url) {
    auto [report_tx, report_rx] = util::Channel<Report>::unbounded();
    auto [event_tx, event_rx] = util::Channel<SdkEvent>::unbounded();
    Session session{std::move(report_rx), std::move(event_rx), nullptr};
    session.connector = std::make_unique<Locked<WsConnector>>(
        *transport::parse_url(url.empty() ? "ws://127.0.0.1:1/" : url), nullptr, std::nullopt, kWait,
        std::move(report_tx), std::move(event_tx), std::nullopt, std::nullopt);
    if (!url.empty()) {
        // Connect must succeed and the first event must be Connected before a test starts making
        // calls.
        EXPECT_TRUE(session.connector->lock()->connect());
        auto event = session.events.recv_for(kWait);
        EXPECT_TRUE(event && *event == SdkEvent(SdkEvent::Connected{}));
    }
    return session;
}

// A status block with code 0, spliced into the trading replies that should pass the status check.
constexpr std::string_view kStatusOk = R"("TAStatus":{"code":0,"count":0,"date":"20240102","time":"090000"})";

TEST_F(RealtimeTokenTest, TradesTheTradingServersAuthorizationForTheToken) {
    TradingServer trading(R"({"XPSAUTHN":{"auth":"grant-1","ptid":"A123"},)" + std::string(kStatusOk) + "}");
    // The market-data service answers only once it could take the connector lock: an exchange
    // that held the lock through the HTTPS request would end in its time-out instead.
    std::atomic<Locked<WsConnector>*> connector{nullptr};
    // Taking the connector lock from the server thread shows the exchange released it before
    // posting. The atomic lets the pointer be filled in after the session opens.
    HttpsServer market(
        [&connector](const ReceivedRequest&) {
            (void)connector.load()->lock()->is_connected();
            return std::optional(http_answer("200 OK", R"({"token":"tok-9"})"));
        },
        certificate);
    Session session = open_session(trading.url());
    // Set before the exchange starts, since the server only reads it once a request arrives.
    connector = session.connector.get();

    auto token = realtime_token::exchange(*session.connector, market.base(), 5s);
    ASSERT_TRUE(token) << token.error().display();
    EXPECT_EQ(*token, "tok-9");
    // Exactly one call, with request id "0" from a fresh connector, and no HTTPS request before
    // it.
    EXPECT_EQ(trading.requests(), std::vector<std::string>{R"({"_oprn":"Ath3rdAUTHN","_requestID":"0"}{"_json":1,"auau":"DRASK"})"});
    ASSERT_EQ(market.requests().size(), 1u);
    EXPECT_EQ(market.requests()[0].body, R"({"payload":"grant-1"})");
}

TEST_F(RealtimeTokenTest, AFailedAuthorizationCallEndsTheExchangeBeforeAnyHttpsRequest) {
    struct Case {
        std::string reply_body;  // empty: no connection at all
        std::string error;
    };
    // Cases in order: no trading server, a nonzero code with a cause, a status with "erro" set and
    // no cause (empty message), and then the parse-failure text for a missing XPSAUTHN, a missing
    // auth, and a null auth.
    const Case cases[] = {
        {"", "Login Error, Unable to make method calls because underlying connection is closed"},
        {R"({"TAStatus":{"code":5,"count":0,"date":"d","time":"t","cause":"not allowed"}})", "Login Error, not allowed"},
        {R"({"TAStatus":{"code":0,"count":0,"date":"d","time":"t","erro":"1"}})", "Login Error, "},
        {"{" + std::string(kStatusOk) + "}", "回傳格式解析失敗: 原因 missing field `XPSAUTHN` 請洽所屬營業員"},
        {R"({"XPSAUTHN":{"ptid":"A123"}})", "回傳格式解析失敗: 原因 missing field `auth` 請洽所屬營業員"},
        {R"({"XPSAUTHN":{"auth":null}})", "回傳格式解析失敗: 原因 invalid type: null, expected a string 請洽所屬營業員"},
    };
    // One market server is shared by all cases, and the final check shows none of them reached it.
    HttpsServer market(answering("200 OK", R"({"token":"t"})"), certificate);
    for (const Case& c : cases) {
        std::optional<TradingServer> trading;
        // An empty reply body means no trading server at all, so open_session leaves the connector
        // unconnected.
        if (!c.reply_body.empty()) trading.emplace(c.reply_body);
        Session session = open_session(trading ? trading->url() : "");
        auto token = realtime_token::exchange(*session.connector, market.base());
        ASSERT_FALSE(token) << c.reply_body;
        EXPECT_EQ(token.error().display(), c.error) << c.reply_body;
    }
    EXPECT_TRUE(market.requests().empty());
}

// Every line of the program log, all targets.
std::vector<std::string> all_log_messages() {
    // Reads every program.log.* file under ./log as one base64 line per entry; lines that fail to
    // decode are skipped.
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator("log")) {
        if (!entry.path().filename().string().starts_with("program.log.")) continue;
        std::ifstream file(entry.path());
        std::string encoded;
        while (std::getline(file, encoded)) {
            if (auto decoded = util::base64_decode(encoded)) out.emplace_back(decoded->begin(), decoded->end());
        }
    }
    return out;
}

// Runs inside the death test's child, so its log capture and log files don't mix with other tests.
// finish must end the child with code 0 for the parent's EXPECT_EXIT to pass.
void check_exchange_log_lines(const TestCertificate& certificate) {
    ChildChecks checks;
    CapturedLog log;
    TradingServer trading(R"({"XPSAUTHN":{"auth":"grant-1"}})");
    HttpsServer market(answering("200 OK", R"({"token":"secret-token-77"})"), certificate);
    Session session = open_session(trading.url());
    auto token = realtime_token::exchange(*session.connector, market.base());
    checks.expect(token && *token == "secret-token-77", "the exchange failed");

    // The three lines in order, where the token appears only as asterisks.
    const std::vector<LogLine> expected{
        {"INFO", std::string(kAuthTarget), "[login] exchange_realtime_token"},
        {"INFO", std::string(kAuthTarget), "[realtime] url= " + market.base()},
        {"INFO", std::string(kAuthTarget), "realtime token = ********"},
    };
    checks.expect(log.lines(kAuthTarget) == expected, "the exchange's lines differ");
    const auto messages = all_log_messages();
    checks.expect(!messages.empty(), "nothing was logged");
    // Scans the messages of every target, not just the auth one, so a leak through any logger
    // fails too.
    checks.expect(std::none_of(messages.begin(), messages.end(),
                               [](const std::string& m) { return m.find("secret-token-77") != std::string::npos; }),
                  "the token was logged");
    checks.finish();
}

TEST_F(RealtimeTokenTest, LogsTheExchangeWithTheTokenMasked) {
    // The "threadsafe" style re-runs the test binary for the child instead of forking a process
    // that already has running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(check_exchange_log_lines(certificate), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sdk_core::vemar::vemar_sdk::auth
