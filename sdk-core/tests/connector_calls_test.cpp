// The connector against a WebSocket server on loopback: numbering, request texts, signing, reply
// delivery, the connection's end, reconnection, notifications and the mended failure paths.

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cert/certificate.hpp"
#include "support/pkcs12_maker.hpp"
#include "transport_test_support.hpp"
#include "util/base64.hpp"
#include "vemar/ws_connector/ws_connector.hpp"

namespace sdk_core::vemar {
namespace {

using nlohmann::json;
using transport::testing::CapturedLog;
using transport::testing::ChildChecks;
using transport::testing::LogLine;
using transport::testing::ServerConnection;
using transport::testing::TempDir;
using transport::testing::TestServer;
using vemar_sdk::SdkEvent;
namespace calls = types::calls;

// The bound on every wait in this file. It is also the connector's default call time-out in
// make_client.
constexpr auto kWait = std::chrono::seconds(20);

// A request record of the tests.
struct Probe {
    // Sent under the wire key "t".
    std::string text;
    // Sent under the wire key "n".
    std::int64_t number = 0;
};

// Maps the members to the short wire keys. The expected request bodies show these keys written in
// sorted order, n before t.
constexpr auto record_table(record::of<Probe>) {
    using namespace record;
    return describe("Probe", field("text", &Probe::text, key("t")), field("number", &Probe::number, key("n")));
}

// A login-like record carrying a password.
struct Secret {
    std::string id;
    std::string password;
};

// The password goes out under "auin". The log test checks that this value is masked in every log
// line but kept intact on the wire.
constexpr auto record_table(record::of<Secret>) {
    using namespace record;
    return describe("Secret", field("id", &Secret::id, key("idno")), field("password", &Secret::password, key("auin")));
}

std::string call_id_of(const std::string& request) {
    // The header is the text up to the first '}', so this works only while the header holds no
    // nested object. The call id is carried as a string.
    return json::parse(request.substr(0, request.find('}') + 1)).at("_requestID").get<std::string>();
}

// Everything after the header's closing brace, which is the JSON body.
std::string body_of(const std::string& request) { return request.substr(request.find('}') + 1); }

std::string reply_header(const std::string& call_id) {
    // A success header for the given call id, with Z and _code both 0. The status checks below
    // rely on this form.
    return R"({"_requestID":")" + call_id + R"(","Z":0,"_code":0})";
}

// The server's side: records every request and answers it as `answer` says (by default with the
// body {"ok":<call id>}); `on_open` runs right after the handshake.
class Script {
public:
    using Answer = std::function<void(ServerConnection&, const std::string& request)>;

    // Runs right after the handshake and before any request is read, so notifications sent here
    // reach the client first.
    std::function<void(ServerConnection&)> on_open;
    Answer answer = [](ServerConnection& peer, const std::string& request) {
        const std::string id = call_id_of(request);
        peer.send(reply_header(id) + R"({"ok":")" + id + "\"}", true);
    };

    // Serves one connection until read_message reports its end. Each request is stored and
    // announced before it is answered, so a test waiting in request() sees it even when the answer
    // drops the connection. ended_ counts the connections that have closed, which wait_ended uses.
    void run(ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        if (on_open) on_open(peer);
        while (auto message = peer.read_message()) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(*message);
            }
            changed_.notify_all();
            if (answer) answer(peer, *message);
        }
        {
            std::lock_guard lock(mutex_);
            ++ended_;
        }
        changed_.notify_all();
    }

    // The request at `index`, once it has arrived.
    std::string request(std::size_t index) {
        std::unique_lock lock(mutex_);
        // Returns a text no real request can match when the wait runs out. A missing request then
        // fails its comparison instead of blocking the test.
        if (!changed_.wait_for(lock, kWait, [&] { return requests_.size() > index; })) return "<no request>";
        return requests_[index];
    }

    bool wait_ended(int count) {
        std::unique_lock lock(mutex_);
        // True once at least `count` connections have ended, or false after kWait.
        return changed_.wait_for(lock, kWait, [&] { return ended_ >= count; });
    }

private:
    // Guards requests_ and ended_. run() writes them on the server's thread, while the tests read
    // them on their own.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> requests_;
    int ended_ = 0;
};

struct Client {
    // Receiving ends of the channels the connector fills with notifications and connection events.
    util::Receiver<Report> reports;
    util::Receiver<SdkEvent> events;
    std::unique_ptr<WsConnector> connector;

    std::optional<SdkEvent> next_event() {
        // Gives up after kWait and returns empty, so a missing event fails its comparison.
        auto event = events.recv_for(kWait);
        if (!event) return std::nullopt;
        return *event;
    }
};

Client make_client(const std::string& url, std::chrono::steady_clock::duration call_timeout = kWait) {
    // The channels are unbounded, so the connector never waits on a slow test reader.
    auto [report_tx, report_rx] = util::Channel<Report>::unbounded();
    auto [event_tx, event_rx] = util::Channel<SdkEvent>::unbounded();
    auto parsed = transport::parse_url(url);
    Client client{std::move(report_rx), std::move(event_rx), nullptr};
    client.connector = std::make_unique<WsConnector>(*parsed, nullptr, std::nullopt, call_timeout, std::move(report_tx),
                                                     std::move(event_tx), std::nullopt, std::nullopt);
    return client;
}

// Runs `work` on a thread of its own; a hang fails the test run instead of blocking it.
template <class F>
auto within(F work) -> decltype(work()) {
    // The task is shared with the detached thread so it outlives this function. A hang aborts the
    // whole process, because the blocked thread could never be joined.
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(kWait) != std::future_status::ready) {
        ADD_FAILURE() << "the operation hung";
        std::abort();
    }
    return result.get();
}

std::string display(const Error& error) { return error.display(); }

class ConnectorCallsTest : public ::testing::Test {
protected:
    Script script;
    std::unique_ptr<TestServer> server;

    // The connector must report Connected as its first event. Tests that compare later events rely
    // on this one already being taken from the channel.
    Client connected_client() {
        server = std::make_unique<TestServer>([this](ServerConnection& peer) { script.run(peer); });
        Client client = make_client(server->url());
        EXPECT_TRUE(client.connector->connect().has_value());
        EXPECT_EQ(client.next_event(), SdkEvent(SdkEvent::Connected{}));
        return client;
    }
};

TEST_F(ConnectorCallsTest, NumbersCallsFromZeroAndWritesHeaderAndBody) {
    Client client = connected_client();
    struct Case {
        const types::CallDescriptor* call;
        const char* request;
    };
    // Call ids start at "0" and rise by one per call. Header keys appear in sorted order, and
    // recover_event carries no _intf.
    const Case cases[] = {
        {&calls::recover_event, R"({"_oprn":"XCPRecover","_requestID":"0"}{"n":5,"t":"x,y"})"},
        {&calls::order_result, R"({"_intf":"ICPXBF","_oprn":"GetXBFTXOrd","_requestID":"1"}{"n":5,"t":"x,y"})"},
        // A signed call without an installed key goes out unsigned.
        {&calls::condition_set, R"({"_intf":"DAZIVOZER","_oprn":"AtxXBFTXORD","_requestID":"2"}{"n":5,"t":"x,y"})"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto reply = client.connector->call_method(*cases[i].call, Probe{"x,y", 5});
        ASSERT_TRUE(reply.has_value()) << display(reply.error());
        // The default answer echoes the call id, so reply i holds std::to_string(i). That ties
        // each reply to its own request.
        EXPECT_EQ(*reply, json({{"ok", std::to_string(i)}}));
        EXPECT_EQ(script.request(i), cases[i].request);
    }
    // Wrapping the data in a Command adds "_json":1 to the body. The account and stock_common
    // fields are empty and do not appear.
    types::Command<Probe> command{.account = std::nullopt, .stock_common = std::nullopt, .data = Probe{"q", 1}};
    ASSERT_TRUE(client.connector->call_method(calls::inventory, command).has_value());
    EXPECT_EQ(script.request(3), R"({"_intf":"ICPXBF","_oprn":"WktXBFTXAcc","_requestID":"3"}{"_json":1,"n":1,"t":"q"})");
}

TEST_F(ConnectorCallsTest, ReplyStatusIsChecked) {
    // The body carries a TAStatus with code 1. The call must fail with a ResponseError that holds
    // the status's cause text.
    script.answer = [](ServerConnection& peer, const std::string& request) {
        peer.send(reply_header(call_id_of(request)) +
                      R"({"TAStatus":{"date":"","time":"","code":1,"count":0,"cause":"拒絕","erro":"1"}})",
                  true);
    };
    Client client = connected_client();
    auto reply = client.connector->call_method(calls::order_result, Probe{});
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(display(reply.error()), display(Error(SdkError::ResponseError{"拒絕"})));
}

// A failed connect changes nothing: no event, the connected flag as it was. Before the first
// connection the flag is set but there is nothing to send on: a call is refused with
// ConnectionClosed and its call id is used up.
TEST_F(ConnectorCallsTest, AFailedConnectChangesNothingAndACallWithoutConnectionIsRefused) {
    // Nothing listens on port 1 on loopback, so connect fails. The existing comment above covers
    // the connected flag.
    Client client = make_client("ws://127.0.0.1:1/");
    EXPECT_TRUE(client.connector->is_connected());
    // connect runs under within, so a connect that never returns aborts the run instead of hanging
    // it.
    EXPECT_FALSE(within([&] { return client.connector->connect().has_value(); }));
    EXPECT_TRUE(client.connector->is_connected());
    EXPECT_FALSE(client.events.try_recv().has_value());

    auto reply = client.connector->call_method(calls::order_result, Probe{});
    ASSERT_FALSE(reply.has_value());
    EXPECT_TRUE(reply.error().holds<ConnectionClosed>()) << reply.error().debug();
    auto pending = client.connector->send_method_call(calls::place_order, Probe{});
    ASSERT_FALSE(pending.has_value());
    EXPECT_TRUE(pending.error().holds<ConnectionClosed>()) << pending.error().debug();
    // The two refused calls used ids 0 and 1, which leaves 2 as the next one.
    EXPECT_EQ(client.connector->next_request_id(), 2u);

    // A disconnect without any connection must not emit a Disconnect event.
    within([&] { client.connector->disconnect(); });
    EXPECT_FALSE(client.events.try_recv().has_value());
}

class ConnectorSigningTest : public ConnectorCallsTest {
protected:
    void SetUp() override {
        namespace ts = cert::test_support;
        // Builds a certificate for the shared test key and writes it with the key into a PKCS#12
        // file protected by "pw". It then loads the file back the way a user's certificate is
        // loaded. The same key checks signatures in verifies().
        key_ = ts::shared_rsa_key();
        ts::CertificateSpec spec;
        spec.subject = {{"C", "TW"}, {"CN", "A123456789"}};
        const cert::X509Ptr certificate = ts::make_certificate(*key_, spec);
        const auto path = dir_.path() / "user.p12";
        std::ofstream(path, std::ios::binary) << ts::make_pkcs12({.key = key_.get(),
                                                                  .certificates = {certificate.get()},
                                                                  .key_password = "pw",
                                                                  .certificate_password = "pw"});
        auto loaded = cert::load_certificate(path.string(), "pw", "A123456789");
        ASSERT_TRUE(loaded.has_value());
        certificate_ = *loaded;
    }

    // Whether `signature` (base64) is the SHA-1 RSA signature of `data` by the test key.
    bool verifies(const std::string& data, const std::string& signature) {
        // Text that is not valid base64 counts as a failed check.
        const auto bytes = util::base64_decode(signature);
        if (!bytes) return false;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // EVP_DigestVerify does the hashing and checking in one pass. Both calls must return 1 for
        // the signature to count.
        const bool ok =
            EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key_.get()) == 1 &&
            EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(),
                             reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
        EVP_MD_CTX_free(ctx);
        return ok;
    }

    TempDir dir_;
    cert::EvpPkeyPtr key_;
    std::shared_ptr<const cert::ClientCertificate> certificate_;
};

TEST_F(ConnectorSigningTest, SignParamsSignsTheValuesInKeyOrder) {
    Client client = make_client("ws://127.0.0.1:1/");
    // Without an installed key, sign_params succeeds and leaves the body untouched.
    json unchanged = json::parse(R"({"b":1,"a":"x,y"})");
    ASSERT_TRUE(client.connector->sign_params(unchanged).has_value());
    EXPECT_EQ(unchanged, json::parse(R"({"b":1,"a":"x,y"})"));

    client.connector->set_signing_key(certificate_);
    struct Case {
        const char* body;
        const char* fields;
        const char* data;
    };
    // _sigf lists the body's keys in sorted order, joined by commas. The signed data is their
    // values in the same order, joined by commas. Strings go in raw, while numbers, booleans and
    // nested values go in as JSON text with sorted keys. An existing _sign counts as an ordinary
    // field, and its value is then replaced.
    const Case cases[] = {
        {R"({"c":true,"b":1,"a":"x,y"})", "a,b,c", "x,y,1,true"},
        {R"({"n":{"z":1,"a":[1,"q\"",null]},"f":1.5,"_sign":"old"})", "_sign,f,n", "old,1.5,{\"a\":[1,\"q\\\"\",null],\"z\":1}"},
        {R"({"t":"價格"})", "t", "價格"},
    };
    for (const Case& c : cases) {
        json body = json::parse(c.body);
        ASSERT_TRUE(client.connector->sign_params(body).has_value());
        EXPECT_EQ(body.at("_sigf"), c.fields) << c.body;
        // Every signed body carries this same _sigs value in the expectations.
        EXPECT_EQ(body.at("_sigs"), "305441741");
        EXPECT_TRUE(verifies(c.data, body.at("_sign").get<std::string>())) << c.body;
    }
}

TEST_F(ConnectorSigningTest, SignedCallsCarryTheSignatureAndUnsignedCallsNever) {
    Client client = connected_client();
    client.connector->set_signing_key(certificate_);

    // place_order is signed: the body n=5, t="x,y" signs "5,x,y".
    auto pending = client.connector->send_method_call(calls::place_order, Probe{"x,y", 5});
    ASSERT_TRUE(pending.has_value());
    const json sent = json::parse(body_of(script.request(0)));
    EXPECT_EQ(sent.at("_sigf"), "n,t");
    EXPECT_EQ(sent.at("_sigs"), "305441741");
    EXPECT_TRUE(verifies("5,x,y", sent.at("_sign").get<std::string>()));
    // The pending reply is awaited outside any connector call, under within, so a lost reply
    // aborts the run.
    auto reply = within([&] { return wait_pending_reply(std::move(*pending)); });
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, json({{"ok", "0"}}));

    // condition_get goes out with no signature fields even with a key installed.
    ASSERT_TRUE(client.connector->call_method(calls::condition_get, Probe{"x,y", 5}).has_value());
    EXPECT_EQ(script.request(1), R"({"_intf":"DAZIVOZER","_oprn":"GetXBFTXOrd","_requestID":"1"}{"n":5,"t":"x,y"})");
}

TEST_F(ConnectorCallsTest, ConnectionLossFailsEveryWaiterAndSendsOneDisconnect) {
    // Two order actions wait outside the lock and one call inside it when the server drops.
    script.answer = [](ServerConnection& peer, const std::string& request) {
        if (call_id_of(request) == "2") peer.drop();
    };
    Client client = connected_client();
    auto first = client.connector->send_method_call(calls::place_order, Probe{});
    ASSERT_TRUE(first.has_value());
    auto second = client.connector->send_method_call(calls::cancel_order, Probe{});
    ASSERT_TRUE(second.has_value());
    auto reply = client.connector->call_method(calls::order_result, Probe{});
    ASSERT_FALSE(reply.has_value());
    EXPECT_TRUE(reply.error().holds<ConnectionClosed>()) << reply.error().debug();
    // Each waiter sent before the drop must fail with ConnectionClosed and not wait forever.
    for (auto* pending : {&first, &second}) {
        auto order = within([&] { return wait_pending_reply(std::move(**pending)); });
        ASSERT_FALSE(order.has_value());
        EXPECT_TRUE(order.error().holds<ConnectionClosed>()) << order.error().debug();
    }
    EXPECT_FALSE(client.connector->is_connected());
    EXPECT_EQ(client.next_event(), SdkEvent(SdkEvent::Disconnect{}));

    // Not connected: refused before a call id is taken.
    auto refused = client.connector->call_method(calls::order_result, Probe{});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(display(refused.error()), "Unable to make method calls because underlying connection is closed");
    EXPECT_FALSE(client.connector->send_method_call(calls::place_order, Probe{}).has_value());
    // Refused calls do not take an id: after 0, 1 and 2 the next id is still 3.
    EXPECT_EQ(client.connector->next_request_id(), 3u);
    EXPECT_FALSE(client.events.try_recv().has_value());
}

// Several threads share one connector the way the session does: waiting calls under a lock around
// the connector, order actions sent under it and awaited outside it. Each caller gets the reply to
// its own request.
TEST_F(ConnectorCallsTest, RepliesMatchedUnderConcurrentCallers) {
    script.answer = [](ServerConnection& peer, const std::string& request) {
        // The reply echoes the request's text, so a caller can tell whether it received its own
        // reply.
        const std::string text = json::parse(body_of(request)).at("t").get<std::string>();
        peer.send(reply_header(call_id_of(request)) + json({{"echo", text}}).dump(), true);
    };
    Client client = connected_client();
    // This stands in for the session's lock around the connector. call_method holds it for the
    // whole call, while send_method_call holds it only for the send.
    std::mutex connector_lock;
    constexpr int kThreads = 6;
    constexpr int kCalls = 40;
    struct Outcome {
        std::string sent;
        std::string received;
    };
    auto outcomes = within([&] {
        std::vector<std::vector<Outcome>> all(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kCalls; ++i) {
                    const Probe probe{"thread " + std::to_string(t) + " call " + std::to_string(i), i};
                    Result<json> reply = fail(MessageError{"not called"});
                    // Calls alternate between the two patterns by the parity of t+i, so both kinds
                    // of caller run at once on every thread.
                    if ((t + i) % 2 == 0) {
                        std::lock_guard lock(connector_lock);
                        reply = client.connector->call_method(calls::order_result, probe);
                    } else {
                        Result<transport::PendingReply> pending = fail(MessageError{"not sent"});
                        {
                            std::lock_guard lock(connector_lock);
                            pending = client.connector->send_method_call(calls::place_order, probe);
                        }
                        if (pending) {
                            reply = wait_pending_reply(std::move(*pending));
                        } else {
                            reply = fail(std::move(pending.error()));
                        }
                    }
                    // Records the sent text beside the echo, or beside the error text, so a mix-up
                    // shows which request got whose reply.
                    all[t].push_back({probe.text, reply ? reply->value("echo", "") : display(reply.error())});
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        return all;
    });
    for (const auto& thread : outcomes) {
        ASSERT_EQ(thread.size(), std::size_t{kCalls});
        for (const Outcome& outcome : thread) EXPECT_EQ(outcome.received, outcome.sent);
    }
    // Each of the 240 calls took exactly one id, numbered from 0.
    EXPECT_EQ(client.connector->next_request_id(), std::uint32_t{kThreads * kCalls});
    EXPECT_TRUE(client.connector->is_connected());
}

// A caller that stopped waiting: its late reply is dropped, and the connection goes on.
TEST_F(ConnectorCallsTest, LateReplyForAReleasedWaiterKeepsTheConnection) {
    // Only call 1 is answered. A reply for call 0 arrives first, after call 0's caller has stopped
    // waiting.
    script.answer = [](ServerConnection& peer, const std::string& request) {
        if (call_id_of(request) != "1") return;
        peer.send(reply_header("0") + R"({"late":true})", true);
        peer.send(reply_header("1") + R"({"ok":"1"})", true);
    };
    Client client = connected_client();
    {
        // The pending reply is destroyed at the end of this block, which releases call 0's waiter
        // before its reply comes.
        auto released = client.connector->send_method_call(calls::place_order, Probe{});
        ASSERT_TRUE(released.has_value());
    }
    auto reply = within([&] { return client.connector->call_method(calls::order_result, Probe{}); });
    ASSERT_TRUE(reply.has_value()) << display(reply.error());
    EXPECT_EQ(*reply, json({{"ok", "1"}}));
    script.answer = {};
    EXPECT_TRUE(client.connector->is_connected());
    EXPECT_FALSE(client.events.try_recv().has_value());
}

// A reply header without a body fails its call with the parser's error instead of leaving it
// waiting; a reply whose header refuses its content fails it too; the connection goes on.
TEST_F(ConnectorCallsTest, UnreadableRepliesFailTheirCall) {
    // Call 0 gets a header with no body, and call 1 gets a body cut short. Call 2 gets a header
    // that names an HTML content type and has no body. Call 3 gets a normal reply, which shows the
    // connection survived the three failures.
    script.answer = [](ServerConnection& peer, const std::string& request) {
        const std::string id = call_id_of(request);
        if (id == "0") peer.send(reply_header(id), true);
        if (id == "1") peer.send(reply_header(id) + "{\"a\":", true);
        if (id == "2") {
            peer.send(R"({"_requestID":"2","Z":0,"_code":0,"Content-Type":"text/html"})", true);
        }
        if (id == "3") peer.send(reply_header(id) + R"({"ok":"3"})", true);
    };
    Client client = connected_client();
    auto empty = within([&] { return client.connector->call_method(calls::order_result, Probe{}); });
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(display(empty.error()), display(Error(SdkError::ResponseFormatError{"empty body"})));
    auto broken = within([&] { return client.connector->call_method(calls::order_result, Probe{}); });
    ASSERT_FALSE(broken.has_value());
    const auto* parse = broken.error().get_if<SdkError>();
    ASSERT_NE(parse, nullptr);
    EXPECT_TRUE(std::holds_alternative<SdkError::ResponseParseError>(parse->variant));
    auto html = within([&] { return client.connector->call_method(calls::order_result, Probe{}); });
    ASSERT_FALSE(html.has_value());
    // The error expected for the HTML-typed header displays as "call id".
    EXPECT_EQ(display(html.error()), "call id");
    auto fine = within([&] { return client.connector->call_method(calls::order_result, Probe{}); });
    ASSERT_TRUE(fine.has_value());
    EXPECT_TRUE(client.connector->is_connected());
}

// The server never answers the close frame: disconnect still returns, and the end is reported.
TEST_F(ConnectorCallsTest, DisconnectFromASilentServerReturns) {
    // After the handshake the server only records frames and never answers, not even the close
    // frame.
    server = std::make_unique<TestServer>([](ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        peer.record_frames();
    });
    Client client = make_client(server->url());
    ASSERT_TRUE(client.connector->connect().has_value());
    EXPECT_EQ(client.next_event(), SdkEvent(SdkEvent::Connected{}));
    auto pending = client.connector->send_method_call(calls::place_order, Probe{});
    ASSERT_TRUE(pending.has_value());

    // disconnect runs under within, so a disconnect that waits forever for the close reply aborts
    // the run.
    within([&] {
        client.connector->disconnect();
        return 0;
    });
    EXPECT_FALSE(client.connector->is_connected());
    EXPECT_EQ(client.next_event(), SdkEvent(SdkEvent::Disconnect{}));
    // The order sent before the disconnect is failed with ConnectionClosed by the disconnect
    // itself.
    auto order = within([&] { return wait_pending_reply(std::move(*pending)); });
    ASSERT_FALSE(order.has_value());
    EXPECT_TRUE(order.error().holds<ConnectionClosed>());
    // Destroying the connector is also bounded: it must return with the server still silent.
    within([&] {
        client.connector.reset();
        return 0;
    });
}

// Nothing at all from the server for the call time-out ends the connection as a lost one.
TEST_F(ConnectorCallsTest, SilenceForTheCallTimeOutEndsTheConnection) {
    server = std::make_unique<TestServer>([](ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        peer.record_frames();
    });
    // A 300 ms call time-out against a server that never sends anything. The connector must drop
    // the connection and report Disconnect without being asked.
    Client client = make_client(server->url(), std::chrono::milliseconds(300));
    ASSERT_TRUE(client.connector->connect().has_value());
    EXPECT_EQ(client.next_event(), SdkEvent(SdkEvent::Connected{}));
    EXPECT_EQ(client.next_event(), SdkEvent(SdkEvent::Disconnect{}));
    EXPECT_FALSE(client.connector->is_connected());
}

TEST_F(ConnectorCallsTest, ReconnectsAfterDisconnect) {
    Client client = connected_client();
    ASSERT_TRUE(client.connector->call_method(calls::order_result, Probe{}).has_value());
    within([&] {
        client.connector->disconnect();
        return 0;
    });
    EXPECT_FALSE(client.connector->is_connected());
    EXPECT_EQ(client.next_event(), SdkEvent(SdkEvent::Disconnect{}));

    // The same connector connects again after a disconnect and reports Connected once more.
    ASSERT_TRUE(client.connector->connect().has_value());
    EXPECT_EQ(client.next_event(), SdkEvent(SdkEvent::Connected{}));
    EXPECT_TRUE(client.connector->is_connected());
    // The first connection's end has reached the server; the new one is untouched by it.
    EXPECT_TRUE(script.wait_ended(1));
    auto reply = within([&] { return client.connector->call_method(calls::order_result, Probe{}); });
    ASSERT_TRUE(reply.has_value());
    // Ids are not reset by reconnecting: the first call on the new connection got id 1, after id 0
    // on the first connection.
    EXPECT_EQ(*reply, json({{"ok", "1"}}));
    EXPECT_TRUE(client.connector->is_connected());
    EXPECT_FALSE(client.events.try_recv().has_value());
}

TEST_F(ConnectorCallsTest, NotificationsBecomeReports) {
    // Notifications are sent before any request, right after the handshake. Each stock fill shares
    // one header and one fill body, and differs only in the fields appended last.
    script.on_open = [](ServerConnection& peer) {
        const std::string stock = R"({"_c":"c","_t":"a.XBFTXFIL","U":"u"})";
        const std::string fill = R"("date":"20240102","comp":6460,"sett":"26","comm":"x1","symb":"2330",)"
                                 R"("losh":1,"txtr":0,"fxse":"7","agpr":10.5,"agsh":1000,"fxpr":10.5,"fxtm":"090000")";
        // An order notification whose body is no order result.
        peer.send(R"({"_c":"c","_t":"a.XBFTXORD","U":"u"}{})", true);
        peer.send(stock + "{" + fill + R"(,"txen":"A","txec":"B"})", true);
        peer.send(stock + "{" + fill + R"(,"ttck":"9090"})", true);
        peer.send(stock + "{" + fill + R"(,"domn":2})", true);
    };
    Client client = connected_client();
    struct Expected {
        std::size_t kind;
        std::optional<std::string> message;
    };
    // The expectations tie the appended field to the outcome. txen "A" with txec "B" gives the
    // message "[A]B". ttck gives the fixed text shown. A domn field yields kind 5 with no message.
    const Expected expected[] = {
        {2, "[A]B"},
        {2, "交易所穩定價格機制啟動，剩餘口數已取消"},
        {5, std::nullopt},
    };
    // The order notification that cannot be read reaches the channel and is dropped by its reader.
    auto unreadable = client.reports.recv_for(kWait);
    ASSERT_TRUE(unreadable.has_value());
    EXPECT_EQ(unreadable->kind(), 0U);
    EXPECT_FALSE(read_report(*unreadable));
    for (const Expected& e : expected) {
        auto report = client.reports.recv_for(kWait);
        ASSERT_TRUE(report.has_value());
        ASSERT_EQ(report->kind(), e.kind);
        ASSERT_TRUE(read_report(*report));
        // Filled reports are checked on the stock number read from symb. The other kind is checked
        // on a filled_lot of 1000.
        if (const auto* filled = std::get_if<Report::Filled>(&report->value)) {
            EXPECT_EQ(filled->message, e.message);
            EXPECT_EQ(filled->record->stock_no, "2330");
        } else {
            const auto& futopt = std::get<Report::FutOptFilled>(report->value);
            EXPECT_EQ(futopt.message, e.message);
            EXPECT_EQ(futopt.record->filled_lot, 1000);
        }
    }
    EXPECT_TRUE(client.connector->is_connected());
}

// --- log lines, in a child process with the process logger installed ----------------------------

constexpr std::string_view kTarget = "sdk_core::vemar::ws_connector";

// Only an exact match of both level and message counts.
bool has_line(const std::vector<LogLine>& lines, const char* level, const std::string& message) {
    for (const LogLine& line : lines) {
        if (line.level == level && line.message == message) return true;
    }
    return false;
}

// Whether a line of the notify log (in the working directory's "log") ends with `ending`.
bool notify_log_has(const std::string& ending) {
    // Only files whose names begin with "notify.log." are searched, and only for a line ending
    // with the given text.
    for (const auto& entry : std::filesystem::directory_iterator("log")) {
        if (!entry.path().filename().string().starts_with("notify.log.")) continue;
        std::ifstream file(entry.path());
        std::string line;
        while (std::getline(file, line)) {
            if (line.ends_with(ending)) return true;
        }
    }
    return false;
}

// Joins all captured lines into one text, to print when the parse-error line is missing.
std::string shown(const std::vector<LogLine>& lines) {
    std::string out;
    for (const LogLine& line : lines) out += line.level + " " + line.message + "\n";
    return out;
}

// Runs in the death-test child, with failures collected by ChildChecks. The notifications sent on
// open cause specific log lines. A system message with _code 3 gives a WARN and a notify line.
// "not json" gives a parse error, and an empty message goes unrecognised. An empty order body
// becomes a report that fails to read.
void check_connector_log_lines() {
    ChildChecks checks;
    CapturedLog log;
    Script script;
    script.on_open = [](ServerConnection& peer) {
        peer.send(R"({"_c":"c","_t":"t","Z":0,"_code":3,"_time":"090000"}{"m":"hi"})", true);
        peer.send("not json", true);
        peer.send("", true);
        peer.send(R"({"_c":"c","_t":"a.XBFTXORD","U":"u"}{})", true);
    };
    // Call "2" is released unanswered; its reply comes late, just before that of call "3".
    const Script::Answer answer = script.answer;
    // Call 2 is never answered. Call 3 first triggers the reply for call 2, which arrives after
    // its caller has stopped waiting, and then gets its own normal answer.
    script.answer = [answer](ServerConnection& peer, const std::string& request) {
        const std::string id = call_id_of(request);
        if (id == "2") return;
        if (id == "3") peer.send(reply_header("2") + "{}", true);
        answer(peer, request);
    };
    std::string password_seen;
    TestServer server([&](ServerConnection& peer) { script.run(peer); });
    {
        Client client = make_client(server.url());
        checks.expect(client.connector->connect().has_value(), "no connection");
        auto login = client.connector->call_method(calls::authenticate_phase1, Secret{"A1", "p\"w"});
        checks.expect(login.has_value(), "login call failed");
        password_seen = script.request(0);
        checks.expect(client.connector->call_method(calls::order_result, Probe{"x", 1}).has_value(), "call failed");
        // The pending reply is dropped at once. That is what leaves call 2 without a waiter when
        // its late reply comes.
        checks.expect(client.connector->send_method_call(calls::place_order, Probe{}).has_value(), "send failed");
        checks.expect(client.connector->call_method(calls::order_result, Probe{}).has_value(), "call after late reply");
        client.connector->disconnect();
        // The reader of the reports logs the notification whose record it cannot read.
        while (auto report = client.reports.try_recv()) checks.expect(!read_report(*report), "read a record of {}");
    }
    // The wire carries the password unmasked, while the log lines below show "********" in its
    // place.
    checks.expect(password_seen == R"({"_oprn":"AthMFAAUTHN","_requestID":"0"}{"auin":"p\"w","idno":"A1"})",
                  "the wire lost the password: " + password_seen);
    // Only lines from the connector's target are checked.
    const auto lines = log.lines(kTarget);
    const std::string probe = R"(Probe { text: "x", number: 1 })";
    struct Want {
        const char* level;
        std::string message;
    };
    const Want wanted[] = {
        {"TRACE", "Starting handle_incoming_messages"},
        {"TRACE", "Inside handle_incoming_messages thread"},
        {"DEBUG", R"([method call] = {"_oprn":"AthMFAAUTHN","_requestID":"0"}{"auin":"********","idno":"A1"})"},
        {"TRACE", R"(waiting for response from call registry: 0 "Secret { id: \"A1\", password: \"********\" }")"},
        {"TRACE", R"(received response for: 0 "Secret { id: \"A1\", password: \"********\" }")"},
        {"DEBUG", R"([method call] = {"_intf":"ICPXBF","_oprn":"GetXBFTXOrd","_requestID":"1"}{"n":1,"t":"x"})"},
        {"TRACE", "sent method call to browser via websocket"},
        {"TRACE", "waiting for response from call registry: 1 \"Probe { text: \\\"x\\\", number: 1 }\""},
        {"TRACE", "received response for: 1 \"Probe { text: \\\"x\\\", number: 1 }\""},
        {"WARN", R"([ws system body]{"m":"hi"})"},
        {"ERROR", "Could not extract call_id from message string: not json"},
        {"ERROR", "Incoming message isn't recognised as event or method response: "},
        {"DEBUG", R"([ws response body]{"_requestID":"1","Z":0,"_code":0}{"ok":"1"})"},
        {"WARN", "The vemar caller registered a call but then closed its receiving channel"},
        {"INFO", "Shutting down message handling loop, send event to handler"},
        {"INFO", "dropping vemar websocket connector"},
    };
    for (const Want& w : wanted) {
        checks.expect(has_line(lines, w.level, w.message), std::string("missing ") + w.level + " " + w.message);
    }
    // Disconnect shuts the connection down, then signals the loop: whichever reaches it first ends it.
    checks.expect(has_line(lines, "INFO", "Transport incoming message loop received shutdown message") ||
                      has_line(lines, "INFO", "Received shutdown message inner"),
                  "no line for the loop's shutdown");
    for (const LogLine& line : lines) {
        // The password as it is, escaped once (JSON) and escaped twice (quoted debug form).
        checks.expect(line.message.find("p\"w") == std::string::npos &&
                          line.message.find("p\\\"w") == std::string::npos &&
                          line.message.find("p\\\\\\\"w") == std::string::npos,
                      "the password reached the log: " + line.message);
    }
    checks.expect(notify_log_has(R"( INFO] [notify] systen body={"m":"hi"})"), "no notify line");
    checks.expect(notify_log_has(" INFO] [notify] body={}"), "no order notify line");
    checks.expect(std::any_of(lines.begin(), lines.end(),
                              [](const LogLine& l) {
                                  return l.level == "ERROR" &&
                                         l.message.starts_with("notify body skipped, its record could not be read: ");
                              }),
                  "no line for the unreadable notification");
    const bool parse_line = std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
        return l.level == "ERROR" && l.message.starts_with("Response parse error: ") &&
               l.message.ends_with(" for message: not json");
    });
    checks.expect(parse_line, "no parse error line");
    // On a missing parse-error line, every captured line is printed to help find the cause.
    if (!parse_line) checks.expect(false, shown(lines));
    checks.finish();
}

TEST(ConnectorLogDeathTest, WritesItsLinesAndMasksThePassword) {
    // The threadsafe style starts the child process afresh instead of forking the threaded parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The test passes only if the child exits with code 0; any text on stderr is accepted.
    EXPECT_EXIT(check_connector_log_lines(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sdk_core::vemar
