/*
 * Exercises WaitingCallRegistry, which ties a request id to a PendingReply that a caller waits on
 * through wait_for_reply while another party delivers through resolve. The tests fix the delivery
 * rules: one reply per registration, and a repeat or unknown id only warned about. cancel_all
 * fails waiters with ConnectionClosed but keeps their entries, and a waiter ends with
 * ConnectionClosed once its sending side is gone. Time-outs are checked at zero, short and maximal
 * lengths, and a death test compares, in a child process, the exact lines the registry logs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "transport/waiting_call_registry.hpp"
#include "transport_test_support.hpp"

namespace sdk_core::transport {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::CapturedLog;
using testing::ChildChecks;
using testing::LogLine;

// Bound for waits that should end early; a test only runs into it when a reply fails to arrive.
constexpr auto kLong = std::chrono::seconds(10);
constexpr std::string_view kTarget = "sdk_core::transport::waiting_call_registry";

// Renders a reply as compact JSON or as its error's display text, so one string comparison covers
// both outcomes. The first test shows that dump() prints keys in sorted order.
std::string display(const Reply& reply) {
    auto value = read_reply(reply);
    return value ? value->dump() : value.error().display();
}

// Shorthands for a reply holding a ready JSON value and for one holding an error in place of a
// value.
Reply ok(json value) { return Reply(std::move(value)); }
Reply err(vemar::Error error) { return Reply(std::unexpect, std::move(error)); }

TEST(TransportWaitingCallRegistry, AReceivedReplyIsReadByItsWaiter) {
    auto received = std::make_shared<ReceivedText>();
    received->text = R"({"_requestID":"0"} {"b":[1,"x"],"a":2} )";
    // The body is a view into the shared text, so received must outlive the reply. The header
    // object {"_requestID":"0"} is 18 characters and is followed by a space, so offset 19 starts
    // the second object, and length 19 covers it exactly.
    received->body = std::string_view(received->text).substr(19, 19);
    WaitingCallRegistry registry;
    PendingReply pending = registry.register_call("0");
    // resolve's result is truthy here because delivery succeeded. Later tests show it is also
    // truthy when no entry exists, and that it fails only when the entry exists but its waiter is
    // gone.
    ASSERT_TRUE(registry.resolve("0", Reply(std::shared_ptr<const ReceivedText>(received))));
    EXPECT_EQ(display(wait_for_reply(kLong, pending)), R"({"a":2,"b":[1,"x"]})");
}

TEST(TransportWaitingCallRegistry, DeliversAReplyOnceAndIgnoresARepeat) {
    WaitingCallRegistry registry;
    PendingReply pending = registry.register_call("0");
    ASSERT_TRUE(registry.resolve("0", ok({{"a", 1}})));
    ASSERT_TRUE(registry.resolve("0", ok({{"a", 2}})));  // no entry any more: warned, nothing delivered
    EXPECT_EQ(display(wait_for_reply(kLong, pending)), R"({"a":1})");
    // Delivered means done: the channel has lost its sender, so nothing more can come.
    EXPECT_TRUE(wait_for_reply(kLong, pending).error().holds<vemar::ConnectionClosed>());
}

TEST(TransportWaitingCallRegistry, AWaiterWakesWhenItsReplyArrives) {
    WaitingCallRegistry registry;
    PendingReply pending = registry.register_call("5");
    // wait_for_reply runs on its own thread, so the 50 ms check can prove that it blocks until
    // resolve is called.
    auto waited = std::async(std::launch::async, [&] { return wait_for_reply(kLong, pending); });
    ASSERT_EQ(waited.wait_for(50ms), std::future_status::timeout);
    ASSERT_TRUE(registry.resolve("5", ok("done")));
    ASSERT_EQ(waited.wait_for(kLong), std::future_status::ready);
    EXPECT_EQ(display(waited.get()), R"("done")");
}

TEST(TransportWaitingCallRegistry, AnErrorDeliveredInPlaceOfAReplyReachesTheWaiter) {
    WaitingCallRegistry registry;
    PendingReply pending = registry.register_call("3");
    ASSERT_TRUE(registry.resolve("3", err(vemar::MessageError{"call id"})));
    // A zero time-out is enough because the error is already queued.
    const Reply reply = wait_for_reply(0s, pending);
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().holds<vemar::MessageError>());
    EXPECT_EQ(reply.error().display(), "call id");
}

TEST(TransportWaitingCallRegistry, ZeroTimeOutTakesAReplyAlreadyThereElseTimesOut) {
    WaitingCallRegistry registry;
    PendingReply pending = registry.register_call("1");
    // With nothing queued, a zero wait returns Timeout at once instead of blocking. The time-out
    // does not use up the registration: the reply resolved afterwards is still taken by the next
    // zero wait.
    const Reply nothing = wait_for_reply(0s, pending);
    ASSERT_FALSE(nothing);
    EXPECT_TRUE(nothing.error().holds<vemar::Timeout>());
    ASSERT_TRUE(registry.resolve("1", ok(true)));
    EXPECT_EQ(display(wait_for_reply(0s, pending)), "true");
}

TEST(TransportWaitingCallRegistry, CancelAllFailsEveryWaiterAndKeepsTheEntries) {
    WaitingCallRegistry registry;
    std::vector<PendingReply> waiters;
    for (const char* id : {"10", "11", "12"}) waiters.push_back(registry.register_call(id));
    // Queues a ConnectionClosed error to each live waiter without removing any entry.
    registry.cancel_all();
    for (const PendingReply& pending : waiters) {
        const Reply reply = wait_for_reply(0s, pending);
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().holds<vemar::ConnectionClosed>());
        EXPECT_EQ(reply.error().display(), "Unable to make method calls because underlying connection is closed");
    }
    // Kept: a reply that still comes reaches its waiter behind the ConnectionClosed.
    for (const char* id : {"10", "11", "12"}) ASSERT_TRUE(registry.resolve(id, ok(id)));
    for (std::size_t i = 0; i < waiters.size(); ++i) {
        // Each waiter reads its own id back as a JSON string, e.g. waiters[2] yields "12". This
        // shows that replies are matched by id and are read after the earlier error.
        EXPECT_EQ(display(wait_for_reply(0s, waiters[i])), "\"1" + std::to_string(i) + "\"");
    }
}

TEST(TransportWaitingCallRegistry, ATimedOutCallKeepsItsEntryUntilItsReplyComes) {
    WaitingCallRegistry registry;
    {
        // The inner scope releases pending before the late reply comes, leaving an entry whose
        // receiver is gone.
        PendingReply pending = registry.register_call("20");
        const Reply reply = wait_for_reply(5ms, pending);
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().holds<vemar::Timeout>());
        EXPECT_EQ(reply.error().display(), "The event waited for never came");
    }
    // The caller has released its PendingReply: the late reply finds the entry and fails.
    const auto late = registry.resolve("20", ok(1));
    // The entry still exists but nobody can receive, so delivery fails with a MessageError rather
    // than only a warning.
    ASSERT_FALSE(late);
    EXPECT_TRUE(late.error().holds<vemar::MessageError>());
    EXPECT_EQ(late.error().display(), "sending on a closed channel");
    EXPECT_TRUE(registry.resolve("20", ok(1)));  // removed by the failed delivery
}

TEST(TransportWaitingCallRegistry, CancelAllRemovesTheEntriesOfWaitersThatAreGone) {
    WaitingCallRegistry registry;
    { PendingReply gone = registry.register_call("30"); }
    // The waiter was released in the scope above, so cancel_all finds nobody to tell and drops the
    // entry. resolve then finds no entry and succeeds with only a warning.
    registry.cancel_all();
    EXPECT_TRUE(registry.resolve("30", ok(1)));
}

TEST(TransportWaitingCallRegistry, AWaiterWhoseChannelLostItsSenderEndsWithConnectionClosed) {
    // Re-registering an id, deregistering it and releasing the registry each take the sending
    // end away; the waiter then ends at once instead of waiting out its time-out.
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*take_sender)(std::unique_ptr<WaitingCallRegistry>&);
    };
    const Case cases[] = {
        {"re-registered", [](std::unique_ptr<WaitingCallRegistry>& r) { (void)r->register_call("40"); }},
        {"deregistered", [](std::unique_ptr<WaitingCallRegistry>& r) { r->deregister("40"); }},
        {"registry released", [](std::unique_ptr<WaitingCallRegistry>& r) { r.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto registry = std::make_unique<WaitingCallRegistry>();
        PendingReply pending = registry->register_call("40");
        // The hour-long time-out makes the 10 s check below fail unless taking the sender wakes
        // the waiter. pending is captured by reference and stays in scope until the future is
        // read.
        auto waited = std::async(std::launch::async, [&] { return wait_for_reply(std::chrono::hours(1), pending); });
        c.take_sender(registry);
        ASSERT_EQ(waited.wait_for(kLong), std::future_status::ready);
        const Reply reply = waited.get();
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().holds<vemar::ConnectionClosed>());
    }
}

TEST(TransportWaitingCallRegistry, ASecondRegistrationGetsTheReply) {
    WaitingCallRegistry registry;
    PendingReply first = registry.register_call("50");
    // Registering the same id again replaces the entry and, with it, the first waiter's sender.
    // The first waiter therefore gets ConnectionClosed and not the reply.
    PendingReply second = registry.register_call("50");
    ASSERT_TRUE(registry.resolve("50", ok("second")));
    EXPECT_EQ(display(wait_for_reply(0s, second)), R"("second")");
    EXPECT_TRUE(wait_for_reply(0s, first).error().holds<vemar::ConnectionClosed>());
}

TEST(TransportWaitingCallRegistry, DeregisteringAnUnknownIdChangesNothing) {
    WaitingCallRegistry registry;
    PendingReply pending = registry.register_call("60");
    registry.deregister("61");
    ASSERT_TRUE(registry.resolve("60", ok(6)));
    EXPECT_EQ(display(wait_for_reply(0s, pending)), "6");
}

TEST(TransportWaitingCallRegistry, TheTimeOutIsStrictlyExceeded) {
    WaitingCallRegistry registry;
    PendingReply pending = registry.register_call("70");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(wait_for_reply(20ms, pending).error().holds<vemar::Timeout>());
    // GT rather than GE: the wait must run past the full 20 ms before it reports Timeout.
    EXPECT_GT(std::chrono::steady_clock::now() - start, 20ms);
}

TEST(TransportWaitingCallRegistry, AHugeTimeOutWaitsWithoutOverflow) {
    WaitingCallRegistry registry;
    PendingReply pending = registry.register_call("80");
    ASSERT_TRUE(registry.resolve("80", ok(8)));
    // Adding duration max to the current time would overflow a deadline. With the reply already
    // queued, such a wait must still return it.
    EXPECT_EQ(display(wait_for_reply(std::chrono::steady_clock::duration::max(), pending)), "8");
}

// Runs inside EXPECT_EXIT, so the log capture exists only in a child process. ChildChecks gathers
// the results, and finish reports them to the parent through the exit code, which must be 0.
void check_registry_log_lines() {
    ChildChecks checks;
    CapturedLog log;
    {
        // Every entry is gone when this scope ends, and the exact comparison below shows that
        // releasing the registry writes no line.
        WaitingCallRegistry registry;
        PendingReply pending = registry.register_call("7");
        (void)registry.resolve("7", ok({{"a", 1}}));
        (void)registry.resolve("7", ok({{"a", 1}}));
        (void)registry.resolve("8", err(vemar::MessageError{"bad \"body\""}));
        registry.deregister("7");
        PendingReply live = registry.register_call("1");
        registry.cancel_all();
        registry.deregister("1");
        { PendingReply gone = registry.register_call("2"); }
        registry.cancel_all();
    }
    // The second resolve of 7 and the resolve of 8 both get the duplicate requestID warning,
    // because a delivered id has no entry left, just like one never registered. deregister logs
    // even when the id is absent. The last cancel_all still tries the released waiter 2 and logs
    // the failed send.
    const std::vector<LogLine> expected = {
        {"TRACE", std::string(kTarget), "registered 7"},
        {"TRACE", std::string(kTarget), R"(Resolving call: Ok({"a":1}))"},
        {"TRACE", std::string(kTarget), "response callid: 7"},
        {"TRACE", std::string(kTarget), R"(Resolving call: Ok({"a":1}))"},
        {"TRACE", std::string(kTarget), "response callid: 7"},
        {"WARN", std::string(kTarget), R"(duplicate requestID, 7 Ok({"a":1}))"},
        {"TRACE", std::string(kTarget), R"(Resolving call: Err(MessageError { message: "bad \"body\"" }))"},
        {"TRACE", std::string(kTarget), "response callid: 8"},
        {"WARN", std::string(kTarget), R"(duplicate requestID, 8 Err(MessageError { message: "bad \"body\"" }))"},
        {"TRACE", std::string(kTarget), "Deregistering call"},
        {"TRACE", std::string(kTarget), "registered 1"},
        {"TRACE", std::string(kTarget), "Cancelling outstanding method calls"},
        {"TRACE", std::string(kTarget), "Telling waiting method call 1 that the connection closed"},
        {"TRACE", std::string(kTarget), "Deregistering call"},
        {"TRACE", std::string(kTarget), "registered 2"},
        {"TRACE", std::string(kTarget), "Cancelling outstanding method calls"},
        {"TRACE", std::string(kTarget), "Telling waiting method call 2 that the connection closed"},
        {"TRACE", std::string(kTarget),
         "Couldn't send ConnectionClosed to waiting method call: 2 because SendError(Closed)"},
    };
    const std::vector<LogLine> lines = log.lines(kTarget);
    std::string shown;
    // On a mismatch only level and message are printed, since every expected line has the same
    // target.
    for (const LogLine& line : lines) shown += line.level + " " + line.message + "\n";
    checks.expect(lines == expected, "registry lines:\n" + shown);
    checks.finish();
}

TEST(TransportWaitingCallRegistryDeathTest, WritesItsLogLines) {
    // The threadsafe style re-runs the test binary for the child instead of forking the current
    // process as it stands.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(check_registry_log_lines(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sdk_core::transport
