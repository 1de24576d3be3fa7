/*
 * Runs WebsocketConnection against a scripted TestServer on loopback. Each server script reads the
 * upgrade request and then accepts, echoes, misbehaves or stays silent, while the open helper
 * wires the connection to a ChannelSink whose receiver the test reads. Tests cover text and binary
 * delivery, closing from either side, dropped links, quiet watching, protocol violations, message
 * size, send time-outs, the ping schedule, handshake failures, redirects and TLS verification.
 * Every single wait is bounded by kWait, so a broken case fails instead of hanging, and a death
 * test checks the logged lines in a child process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "transport/websocket_connection.hpp"
#include "transport_test_support.hpp"

namespace sdk_core::transport {
namespace {

using namespace std::chrono_literals;
using testing::CapturedLog;
using testing::ChannelSink;
using testing::ChildChecks;
using testing::kPongMissed;
using testing::kShutdown;
using testing::LogLine;
using testing::RawFrame;
using testing::ServerConnection;
using testing::TempDir;
using testing::TestCertificate;
using testing::TestServer;
using testing::text_item;

using Incoming = util::Receiver<TransportMessage>;
using Items = std::vector<TransportMessage>;

// Upper bound on each single wait on the channel or on a server future; passing tests finish well
// before it.
constexpr auto kWait = 10s;
// Standard WebSocket opcodes for close and ping, matched against the frames the server records.
constexpr std::uint8_t kClose = 0x8;
constexpr std::uint8_t kPing = 0x9;
// Logger target whose lines the death test filters.
constexpr std::string_view kTarget = "sdk_core::transport::websocket_connection";

// Short enough that the tests that wait them out stay quick.
constexpr ConnectionTimeouts kTestTimeouts{5s, 500ms, 5s};

// Keeps the connection next to the receiving end of its sink's channel. The connection can be
// reset while incoming stays readable, which one test relies on.
struct Client {
    std::unique_ptr<WebsocketConnection> connection;
    Incoming incoming;
};

// Parses the URL, builds an unbounded channel whose sender goes into a ChannelSink, and connects
// with no SDK id. pong_inteval is in seconds, as the one-second ping test shows, so the default of
// 1000 keeps pings out of the other tests. A missed_count of 0 means unanswered pings never end
// the connection.
vemar::Result<Client> open(const std::string& url_text, std::uint64_t pong_inteval = 1000,
                           std::int64_t missed_count = 0, ConnectionTimeouts timeouts = kTestTimeouts,
                           std::function<void()> on_quiet = {}) {
    auto url = parse_url(url_text);
    // Parse errors are wrapped as MessageError so that callers deal with one error type.
    if (!url) return vemar::fail(vemar::MessageError{url.error()});
    auto [sender, receiver] = util::Channel<TransportMessage>::unbounded();
    // on_quiet goes into the sink, which is where watch_quiet's report arrives.
    auto sink = std::make_shared<ChannelSink>(std::move(sender), std::move(on_quiet));
    auto connection =
        WebsocketConnection::connect(*url, std::nullopt, std::move(sink), pong_inteval, missed_count, timeouts);
    if (!connection) return vemar::fail(std::move(connection.error()));
    return Client{std::move(*connection), std::move(receiver)};
}

// Reduces the outcome to "opened" or the error text, so that whole messages can be compared.
std::string open_error(const std::string& url_text, ConnectionTimeouts timeouts = kTestTimeouts) {
    auto client = open(url_text, 1000, 0, timeouts);
    return client ? "opened" : client.error().display();
}

// Up to `count` items, waiting at most kWait for each.
Items take(const Incoming& incoming, std::size_t count) {
    Items items;
    while (items.size() < count) {
        // A missing item, whether from a time-out or a closed channel, ends the list early. The
        // comparison against the expected items then fails instead of hanging.
        auto item = incoming.recv_for(kWait);
        if (!item) break;
        items.push_back(std::move(*item));
    }
    return items;
}

// Every item until the channel closes; a last item "<still open>" when it does not close in time.
Items drain(const Incoming& incoming) {
    Items items;
    for (;;) {
        auto item = incoming.recv_for(kWait);
        if (item) {
            items.push_back(std::move(*item));
        } else {
            // Closed is the normal end and only a time-out adds the marker. Equality with
            // Items{kShutdown} therefore proves that the channel closed right after Shutdown.
            if (item.error() != util::RecvError::Closed) items.push_back(text_item("<still open>"));
            return items;
        }
    }
}

// On time-out it records a failure and returns a default T, so the caller's comparison still runs
// instead of blocking in future.get().
template <class T>
T get(std::future<T>& future) {
    if (future.wait_for(kWait) != std::future_status::ready) {
        ADD_FAILURE() << "the server did not report in time";
        return T{};
    }
    return future.get();
}

// Accepts the WebSocket and records what the client sends until it is gone.
TestServer::Script recording(std::shared_ptr<std::promise<std::vector<RawFrame>>> frames) {
    return [frames](ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        frames->set_value(peer.record_frames());
    };
}

// The server echoes the client's first message as text. It then sends a binary frame with a stray
// byte and a cut-off multi-byte sequence, which must arrive as text with each bad part replaced by
// one replacement character. Finally it sends a close frame, which the client reports as
// kShutdown.
TEST(TransportWebsocketConnection, CarriesTextTurnsBinaryIntoTextAndEndsOnTheServersCloseFrame) {
    auto target = std::make_shared<std::promise<std::string>>();
    TestServer server([target](ServerConnection& peer) {
        target->set_value(peer.read_request());
        peer.accept();
        if (auto message = peer.read_message()) peer.send(*message, true);
        peer.send("a\xFF" "b\xE4\xB8", false);
        peer.close(1000, "bye");
    });
    auto client = open(server.url("/TASP/XCPXWS?x=1"));
    ASSERT_TRUE(client) << client.error().display();
    ASSERT_TRUE(client->connection->send("hello \xE4\xB8\xAD\xE6\x96\x87"));
    EXPECT_EQ(take(client->incoming, 3),
              (Items{text_item("hello \xE4\xB8\xAD\xE6\x96\x87"), text_item("a\xEF\xBF\xBD" "b\xEF\xBF\xBD"),
                     kShutdown}));
    // The server reports the target it read, showing that the query string reaches the handshake
    // request.
    auto target_seen = target->get_future();
    EXPECT_EQ(get(target_seen), "/TASP/XCPXWS?x=1");

    client->connection->shutdown();  // after the server's close: nothing more goes out
    const auto late = client->connection->send("late");
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().display(), "the WebSocket connection is closed");
}

// Calling shutdown twice must still put exactly one empty close frame on the wire. The client must
// end with kShutdown even though the recording server never answers the close.
TEST(TransportWebsocketConnection, ShutdownSendsOneEmptyCloseFrameAndCutsOffAServerThatNeverAnswers) {
    auto frames = std::make_shared<std::promise<std::vector<RawFrame>>>();
    auto recorded = frames->get_future();
    TestServer server(recording(frames));
    auto client = open(server.url());
    ASSERT_TRUE(client) << client.error().display();
    client->connection->shutdown();
    client->connection->shutdown();
    EXPECT_EQ(take(client->incoming, 1), Items{kShutdown});
    // Nothing but the close frame reached the server, so the second shutdown sent nothing more.
    EXPECT_EQ(get(recorded), (std::vector<RawFrame>{{kClose, ""}}));
    const auto late = client->connection->send("late");
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().display(), "the WebSocket connection is closed");
}

// The server waits until the client has released its WebsocketConnection, then sends and drops
// TCP. Both items still arrive, so the read side keeps running and feeding the sink after the
// object is gone.
TEST(TransportWebsocketConnection, ADroppedConnectionEndsTheReadSideEvenAfterTheObjectIsReleased) {
    auto released = std::make_shared<std::promise<void>>();
    TestServer server([released](ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        released->get_future().wait_for(kWait);
        peer.send("still here", true);
        peer.drop();
    });
    auto client = open(server.url());
    ASSERT_TRUE(client) << client.error().display();
    client->connection.reset();
    released->set_value();
    EXPECT_EQ(take(client->incoming, 2), (Items{text_item("still here"), kShutdown}));
}

// The server sends one message and then stays silent, which gives watch_quiet a silent stretch to
// detect.
TEST(TransportWebsocketConnection, TellsTheSinkOnceWhenNothingCameForTheWatchedTime) {
    auto release = std::make_shared<std::promise<void>>();
    TestServer server([release](ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        peer.send("one", true);
        release->get_future().wait_for(kWait);
    });
    auto [quiet_tx, quiet_rx] = util::Channel<int>::unbounded();
    // on_quiet sends into a second channel so that the test can count how often it fires.
    auto client = open(server.url(), 1000, 0, kTestTimeouts, [tx = quiet_tx] { (void)tx.send(1); });
    ASSERT_TRUE(client) << client.error().display();
    EXPECT_EQ(take(client->incoming, 1), Items{text_item("one")});
    // After 100 ms without traffic the sink must be told exactly once. The 300 ms wait below
    // proves there is no second report.
    client->connection->watch_quiet(100ms);
    EXPECT_TRUE(quiet_rx.recv_for(kWait).has_value());
    EXPECT_FALSE(quiet_rx.recv_for(300ms).has_value());
    release->set_value();
    client->connection->shutdown();
    // drain confirms that the channel closes right after kShutdown, with nothing left behind by
    // the quiet watch.
    EXPECT_EQ(drain(client->incoming), Items{kShutdown});
}

// Each raw frame is one the client must reject as its name says. In every case the only item
// allowed through is kShutdown, so no payload is ever delivered as text.
TEST(TransportWebsocketConnection, HostileFramesEndTheConnectionInOrder) {
    const std::pair<const char*, std::string> cases[] = {
        {"invalid UTF-8 in a text frame", std::string("\x81\x02\xFF\xFE", 4)},
        {"reserved bit without extension", std::string("\xC1\x01" "a", 3)},
        {"masked server frame", std::string("\x81\x81\x01\x02\x03\x04" "a", 7)},
        {"unknown opcode", std::string("\x83\x00", 2)},
        {"fragmented control frame", std::string("\x09\x00", 2)},
    };
    for (const auto& [name, frame] : cases) {
        SCOPED_TRACE(name);
        // The server keeps TCP open after the client has closed its side, so the read side can
        // only end by giving up on it.
        auto release = std::make_shared<std::promise<void>>();
        TestServer server([frame, release](ServerConnection& peer) {
            peer.read_request();
            peer.accept();
            peer.write_raw(frame);
            peer.record_frames();
            release->get_future().wait_for(kWait);
        });
        auto client = open(server.url());
        ASSERT_TRUE(client) << client.error().display();
        EXPECT_EQ(take(client->incoming, 1), Items{kShutdown});
        release->set_value();
    }
}

TEST(TransportWebsocketConnection, AMessageHasNoSizeLimit) {
    // 17 << 20 is 17,825,792 bytes, and all of it must arrive as one text item.
    constexpr std::size_t size = std::size_t{17} << 20;
    TestServer server([](ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        peer.send(std::string(size, 'x'), true);
        // Waiting for a message keeps the server script alive while the client reads the large
        // frame.
        peer.read_message();
    });
    auto client = open(server.url());
    ASSERT_TRUE(client) << client.error().display();
    auto item = client->incoming.recv_for(kWait);
    ASSERT_TRUE(item);
    const auto* text = std::get_if<TransportMessage::Text>(&item->value);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text.size(), size);
    EXPECT_EQ(text->text.find_first_not_of('x'), std::string::npos);
}

TEST(TransportWebsocketConnection, ASendThatCannotBeWrittenFailsInsteadOfHanging) {
    auto release = std::make_shared<std::promise<void>>();
    TestServer server([release](ServerConnection& peer) {
        peer.read_request();
        peer.accept();
        release->get_future().wait_for(kWait);  // reads nothing, so the client's writes back up
    });
    // The third timeout field bounds a send, 300 ms here, as the expected error text shows. The 64
    // << 20 byte payload backs up because the server reads nothing.
    auto client = open(server.url(), 1000, 0, ConnectionTimeouts{5s, 500ms, 300ms});
    ASSERT_TRUE(client) << client.error().display();
    const auto sent = client->connection->send(std::string(std::size_t{64} << 20, 'x'));
    // The server is released only after send returns, so the buffers stay full for the whole send.
    // A failed send also ends the connection, hence the kShutdown.
    release->set_value();
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().display(), "sending on the WebSocket timed out after 300 ms");
    EXPECT_EQ(take(client->incoming, 1), Items{kShutdown});
}

// The ping schedule with a one-second interval, three servers at once. Each case lists the items
// up to the point where the test shuts the connection down.
TEST(TransportWebsocketConnection, PingScheduleCountsUnansweredPingsAndGivesUp) {
    struct Case {
        const char* name;
        std::int64_t missed_count;
        // How the server answers its n-th ping (from 1): a frame to write, or none.
        std::function<std::optional<RawFrame>(int)> answer;
        // The items expected before the test calls shutdown. Their count is also how many items
        // take waits for.
        Items before_shutdown;
        std::vector<RawFrame> frames;  // what the server received, when the case fixes it
    };
    const std::vector<RawFrame> three_pings = {{kPing, ""}, {kPing, ""}, {kPing, ""}, {kClose, ""}};
    // Traced through the first case: ping 1 gets a pong and ping 2 a text frame, both counting as
    // answers, so only ping 3's silence reaches the limit of 1. That gives one kPongMissed, then
    // kShutdown and the client's close. With a limit of 2, two silences end it. With 0 there is no
    // limit, so the test itself stops after three misses and leaves the frames unchecked.
    const std::vector<Case> cases = {
        {"a pong and a text answer pings, the first silence ends it", 1,
         [](int n) -> std::optional<RawFrame> {
             if (n == 1) return RawFrame{0xA, ""};
             if (n == 2) return RawFrame{0x1, "tick"};
             return std::nullopt;
         },
         {text_item("tick"), kPongMissed, kShutdown},
         three_pings},
        {"two silences in a row end it", 2, [](int) { return std::optional<RawFrame>(); },
         {kPongMissed, kPongMissed, kShutdown},
         {{kPing, ""}, {kPing, ""}, {kClose, ""}}},
        {"without a limit it never gives up", 0, [](int) { return std::optional<RawFrame>(); },
         {kPongMissed, kPongMissed, kPongMissed},
         {}},
    };

    struct Outcome {
        Items before_shutdown;
        Items after_shutdown;
        std::vector<RawFrame> frames;
    };
    // Each case runs on its own thread with its own server, so the three one-second schedules
    // overlap instead of adding up. c refers into cases, which lives until every future below has
    // been read.
    std::vector<std::future<Outcome>> outcomes;
    for (const Case& c : cases) {
        outcomes.push_back(std::async(std::launch::async, [&c] {
            auto frames = std::make_shared<std::promise<std::vector<RawFrame>>>();
            auto recorded = frames->get_future();
            TestServer server([frames, answer = c.answer](ServerConnection& peer) {
                peer.read_request();
                peer.accept();
                int pings = 0;
                // The callback sees each recorded frame. Pings are counted from 1, and answer
                // decides what, if anything, goes back.
                frames->set_value(peer.record_frames([&](const RawFrame& frame) {
                    if (frame.opcode != kPing) return;
                    if (auto reply = answer(++pings)) peer.write_frame(reply->opcode, reply->payload);
                }));
            });
            Outcome outcome;
            auto client = open(server.url(), 1, c.missed_count);
            // A failed open returns empty fields, so the comparisons below fail visibly.
            if (!client) return outcome;
            outcome.before_shutdown = take(client->incoming, c.before_shutdown.size());
            client->connection->shutdown();
            outcome.after_shutdown = drain(client->incoming);
            if (recorded.wait_for(kWait) == std::future_status::ready) outcome.frames = recorded.get();
            return outcome;
        }));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        Outcome outcome = outcomes[i].get();
        EXPECT_EQ(outcome.before_shutdown, cases[i].before_shutdown);
        // The read side ends once the silent server's closing handshake is cut off. A schedule
        // still running may report one more miss before it sees the stop.
        Items& after = outcome.after_shutdown;
        const auto misses = std::count(after.begin(), after.end(), kPongMissed);
        // With a limit the schedule has already stopped itself, so no stray miss may follow.
        // Without one, a single late miss is tolerated.
        EXPECT_LE(misses, cases[i].missed_count >= 1 ? 0 : 1);
        // With the misses removed, what is left must be exactly kShutdown.
        after.erase(std::remove(after.begin(), after.end(), kPongMissed), after.end());
        EXPECT_EQ(after, Items{kShutdown});
        // An empty frames list in a case means that its frames are not checked.
        if (!cases[i].frames.empty()) {
            EXPECT_EQ(outcome.frames, cases[i].frames);
        }
    }
}

// The first timeout field bounds opening. The server reads the request but never answers, so open
// fails after 300 ms with the URL in the message.
TEST(TransportWebsocketConnection, OpeningTimesOutWhenTheHandshakeNeverCompletes) {
    TestServer server([](ServerConnection& peer) {
        peer.read_request();
        peer.record_frames();  // never answers
    });
    EXPECT_EQ(open_error(server.url("/slow"), ConnectionTimeouts{300ms, 500ms, 5s}),
              "opening " + server.url("/slow") + " timed out after 300 ms");
}

TEST(TransportWebsocketConnection, FollowsARedirect) {
    auto target = std::make_shared<std::promise<std::string>>();
    TestServer final_server([target](ServerConnection& peer) {
        target->set_value(peer.read_request());
        peer.accept();
        if (auto message = peer.read_message()) peer.send(*message, true);
        // Reading once more keeps the final server open until the client goes.
        peer.read_message();
    });
    const std::string location = final_server.url("/next");
    // The first server answers the upgrade with 302 and an absolute Location. The client must
    // connect again to final_server and send and receive over that second link.
    TestServer redirecting([location](ServerConnection& peer) {
        peer.read_request();
        peer.write_raw("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
    });
    auto client = open(redirecting.url("/first"));
    ASSERT_TRUE(client) << client.error().display();
    auto target_seen = target->get_future();
    EXPECT_EQ(get(target_seen), "/next");
    ASSERT_TRUE(client->connection->send("over the redirect"));
    EXPECT_EQ(take(client->incoming, 1), Items{text_item("over the redirect")});
    client->connection->shutdown();
    EXPECT_EQ(take(client->incoming, 1), Items{kShutdown});
}

TEST(TransportWebsocketConnection, OpeningFailuresSayWhatWentWrong) {
    // Builds a script that reads the request, writes one fixed raw answer and ends.
    const auto answering = [](std::string answer) {
        return [answer](ServerConnection& peer) {
            peer.read_request();
            peer.write_raw(answer);
        };
    };
    {
        TestServer server(answering("HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"));
        EXPECT_EQ(open_error(server.url()), "redirect from " + server.url() + " without a Location header");
    }
    {
        TestServer server(answering("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
        EXPECT_EQ(open_error(server.url("/x")),
                  "WebSocket handshake with " + server.url("/x") + " was refused with HTTP status 404");
    }
    {
        // A relative Location goes through parse_url, whose error is quoted, so it is refused and
        // not resolved against the current URL.
        TestServer server(answering("HTTP/1.1 301 Moved\r\nLocation: /relative\r\nContent-Length: 0\r\n\r\n"));
        EXPECT_EQ(open_error(server.url()), "redirect to an unusable URL \"/relative\": relative URL without a scheme");
    }
    {
        // The port is filled in once the server is listening, and the script reads it at request
        // time through the shared pointer. Every answer therefore redirects back to the same
        // server, until the client stops with an error after 254 redirects.
        auto port = std::make_shared<std::uint16_t>(0);
        TestServer server([port](ServerConnection& peer) {
            peer.read_request();
            peer.write_raw("HTTP/1.1 307 Again\r\nLocation: ws://127.0.0.1:" + std::to_string(*port) +
                           "/again\r\nContent-Length: 0\r\n\r\n");
        });
        *port = server.port();
        EXPECT_EQ(open_error(server.url()), "more than 254 redirects");
    }
    {
        TestServer server(answering(""));
        // http URLs parse, as the URL tests show, but connect refuses them by scheme.
        EXPECT_EQ(open_error("http://127.0.0.1:" + std::to_string(server.port()) + "/"),
                  "not a WebSocket URL: http://127.0.0.1:" + std::to_string(server.port()) + "/");
    }
    std::uint16_t closed_port = 0;
    { closed_port = TestServer(answering("")).port(); }
    EXPECT_EQ(open_error("ws://127.0.0.1:" + std::to_string(closed_port) + "/"),
              "cannot connect to 127.0.0.1:" + std::to_string(closed_port) + ": Connection refused");
}

// SSL_CERT_FILE points the default root store at a file that holds only the test certificate. The
// same server is therefore trusted while the variable is set and untrusted once it is removed.
TEST(TransportWebsocketConnection, SpeaksTlsWithTheHostNameVerifiedAgainstTheDefaultRoots) {
    TempDir dir;
    const TestCertificate certificate = TestCertificate::make();
    const auto roots = dir.path() / "roots.pem";
    std::ofstream(roots) << certificate.cert_pem;
    ::setenv("SSL_CERT_FILE", roots.c_str(), 1);

    TestServer server(
        [](ServerConnection& peer) {
            peer.read_request();
            peer.accept();
            while (auto message = peer.read_message()) peer.send(*message, true);
        },
        &certificate);
    const std::string port = std::to_string(server.port());

    // The certificate names "localhost" only.
    const std::string mismatch = open_error("wss://127.0.0.1:" + port + "/");
    EXPECT_TRUE(mismatch.starts_with("TLS handshake with 127.0.0.1 failed: ")) << mismatch;

    auto client = open("wss://localhost:" + port + "/secure");
    ASSERT_TRUE(client) << client.error().display();
    ASSERT_TRUE(client->connection->send("over TLS"));
    EXPECT_EQ(take(client->incoming, 1), Items{text_item("over TLS")});
    client->connection->shutdown();
    EXPECT_EQ(drain(client->incoming), Items{kShutdown});

    ::unsetenv("SSL_CERT_FILE");
    // After unsetenv the default roots no longer include the test certificate, so even the
    // matching name fails.
    const std::string untrusted = open_error("wss://localhost:" + port + "/");
    EXPECT_TRUE(untrusted.starts_with("TLS handshake with localhost failed: ")) << untrusted;
}

// Whether `lines` holds `expected` in this order, other lines in between allowed.
bool in_order(const std::vector<LogLine>& lines, const std::vector<LogLine>& expected) {
    auto at = lines.begin();
    for (const LogLine& line : expected) {
        // Each search starts just after the previous match, which enforces the order. An expected
        // line that repeats needs its own later occurrence.
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) return false;
        ++at;
    }
    return true;
}

// Formats lines as level and message for failure output.
std::string shown(const std::vector<LogLine>& lines) {
    std::string out;
    for (const LogLine& line : lines) out += line.level + " " + line.message + "\n";
    return out;
}

// Builds an expected line under this file's target.
LogLine line(const char* level, std::string message) { return {level, std::string(kTarget), std::move(message)}; }

// Three scenarios append to one captured log. Each later scenario reads only the lines past the
// count taken after the previous one, so earlier output cannot satisfy its checks.
void check_connection_log_lines() {
    ChildChecks checks;
    CapturedLog log;

    // A server that talks, pings and closes.
    {
        TestServer server([](ServerConnection& peer) {
            peer.read_request();
            peer.accept();
            peer.send("hi", true);
            peer.send_ping("\x01\x02");
            peer.close(1000, "bye");
        });
        // A one-second interval with a limit of 2 makes the schedule start and log its parameters.
        auto client = open(server.url("/log"), 1, 2);
        checks.expect(client.has_value(), "no connection");
        // finish is called here so that the child stops instead of going on to use client.
        if (!client) checks.finish();
        checks.expect(take(client->incoming, 2) == Items{text_item("hi"), kShutdown}, "items of the talking server");
        client->connection->shutdown();
        // Waiting for the stop line before the reset puts the schedule's last line in the log
        // before the destructor's dropping line.
        checks.expect(log.wait_for(kTarget, "====stop ping pong schedule===="), "the schedule did not stop");
        client->connection.reset();
        const auto lines = log.lines(kTarget);
        // The main sequence must appear in order. The loop start, loop quit and schedule start
        // lines are only required to be present.
        checks.expect(in_order(lines,
                               {
                                   line("INFO", "Successfully connected to WebSocket: " + server.url("/log")),
                                   line("TRACE", "received message = Text(\"hi\")"),
                                   line("TRACE", "received message = Ping([1, 2])"),
                                   line("TRACE", "received ping = [1, 2]"),
                                   line("TRACE", "done ping"),
                                   line("TRACE",
                                        "received message = Close(CloseFrame { code: 1000, reason: \"bye\" })"),
                                   line("TRACE", "received close = CloseFrame { code: 1000, reason: \"bye\" }"),
                                   line("INFO", "Sending shutdown message to message handling loop"),
                                   line("TRACE", "Shutting down WebSocket connection for SDK None"),
                                   line("INFO", "====stop ping pong schedule===="),
                                   line("INFO", "dropping websocket connection"),
                               }) &&
                          in_order(lines, {line("TRACE", "Starting msg dispatching loop")}) &&
                          in_order(lines, {line("TRACE", "Quit loop msg dispatching loop")}) &&
                          in_order(lines,
                                   {line("INFO", "====start ping pong schedule with pong_inteval=1, and 2 ====")}),
                      "lines of the talking server:\n" + shown(lines));
    }
    // Line count after the first scenario; the later waits and the slice start here.
    const std::size_t first_scenario = log.lines(kTarget).size();

    // A silent server, and nobody left to receive what the connection reports.
    {
        auto frames = std::make_shared<std::promise<std::vector<RawFrame>>>();
        TestServer server(recording(frames));
        auto client = open(server.url(), 1, 1);
        checks.expect(client.has_value(), "no connection");
        if (!client) checks.finish();
        // Releasing the only receiver makes every later report from the connection to the sink
        // fail. The WARN lines expected below record those failed sends.
        client->incoming = Incoming();
        // With a limit of 1, the first unanswered ping makes the schedule give up. Both its
        // pong-missed and shut-down notices then fail to reach the sink.
        checks.expect(log.wait_for(kTarget, "decide to be disconnect", first_scenario) &&
                          log.wait_for(kTarget, "Couldn't send message to transport loop telling it to shut down",
                                       first_scenario),
                      "the schedule did not give up");
        client->connection->shutdown();
        checks.expect(log.wait_for(kTarget, "Quit loop msg dispatching loop", first_scenario),
                      "the read side did not end");
        auto lines = log.lines(kTarget);
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first_scenario));
        // The expected timeout IO error shows that, after shutdown, the read side ended by giving
        // up on the silent server's close.
        checks.expect(in_order(lines,
                               {
                                   line("INFO", "====start ping pong schedule with pong_inteval=1, and 1 ===="),
                                   line("WARN", "Couldn't send message to transport loop telling it pong missed"),
                                   line("WARN", "decide to be disconnect"),
                                   line("WARN", "Couldn't send message to transport loop telling it to shut down"),
                                   line("TRACE", "Shutting down WebSocket connection for SDK None"),
                                   line("DEBUG",
                                        "WS IO Error for Chrome #None: The socket was closed due to a timeout"),
                                   line("INFO", "Sending shutdown message to message handling loop"),
                                   line("WARN", "Couldn't send message to transport loop telling it to shut down"),
                                   line("TRACE", "Quit loop msg dispatching loop"),
                               }),
                      "lines of the silent server:\n" + shown(lines));
    }
    const std::size_t second_scenario = log.lines(kTarget).size();

    // A read error outside the orderly ends.
    {
        TestServer server([](ServerConnection& peer) {
            peer.read_request();
            peer.accept();
            // A text frame carrying an invalid byte makes the read fail. Only the prefix of the
            // DEBUG line it causes is fixed.
            peer.write_raw(std::string("\x81\x01\xFF", 3));
            peer.record_frames();
        });
        auto client = open(server.url());
        checks.expect(client.has_value(), "no connection");
        if (!client) checks.finish();
        checks.expect(take(client->incoming, 1) == Items{kShutdown}, "no Shutdown after a read error");
        auto lines = log.lines(kTarget);
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(second_scenario));
        const bool logged = std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
            return l.level == "DEBUG" && l.message.starts_with("WS IO Error for Chrome #None: ");
        });
        checks.expect(logged, "lines of the read error:\n" + shown(lines));
    }
    checks.finish();
}

TEST(TransportWebsocketConnectionDeathTest, WritesItsLogLines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A non-zero exit from the child, or any other way it ends, fails this test.
    EXPECT_EXIT(check_connection_log_lines(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sdk_core::transport
