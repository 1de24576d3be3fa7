// The event listener's mapping of session events onto reports and the logged-in flag.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vemar/vemar_sdk/auth/auth.hpp"
#include "vemar/vemar_sdk/event_listener.hpp"
#include "vemar/ws_connector/report.hpp"

namespace sdk_core::vemar::vemar_sdk {
namespace {

using R = DisconnectReason;

TEST(SessionEventListener, MapsEachEventByTheReasonBeforeIt) {
    struct Step {
        SdkEvent event;
        std::optional<SdkEvent> report;
        R reason_after;
        bool logged_in_after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"plain disconnect",
         {{SdkEvent::Connected{}, SdkEvent::Connected{}, R::none, true},
          {SdkEvent::LoggedIn{}, SdkEvent::LoggedIn{}, R::none, true},
          {SdkEvent::Disconnect{}, SdkEvent::Disconnect{}, R::none, false}}},
        {"logout",
         {{SdkEvent::LogoutAttempt{}, std::nullopt, R::logout_attempted, true},
          {SdkEvent::Disconnect{}, SdkEvent::ManualDisconnect{}, R::logout_attempted, false},
          {SdkEvent::Disconnect{}, SdkEvent::ManualDisconnect{}, R::logout_attempted, false}}},
        {"failed login",
         {{SdkEvent::LoginFailed{}, std::nullopt, R::login_failed, true},
          {SdkEvent::PongMissed{}, SdkEvent::PongMissed{}, R::login_failed, true},
          {SdkEvent::Disconnect{}, SdkEvent::LoginFailed{}, R::login_failed, false},
          {SdkEvent::LoggedIn{}, SdkEvent::LoggedIn{}, R::none, false}}},
        {"unshown events",
         {{SdkEvent::ManualDisconnect{}, std::nullopt, R::none, true},
          {SdkEvent::Error{}, std::nullopt, R::none, true},
          {SdkEvent::Notice{"A，B"}, SdkEvent::Notice{"A，B"}, R::none, true},
          {SdkEvent::UserDefTooLong{"abcdefghijkl"}, SdkEvent::UserDefTooLong{"abcdefghijkl"}, R::none, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        R reason = R::none;
        std::atomic<bool> logged_in{true};
        for (const Step& step : c.steps) {
            EXPECT_EQ(handle_event(step.event, reason, logged_in), step.report) << step.event.text();
            EXPECT_EQ(reason, step.reason_after) << step.event.text();
            EXPECT_EQ(logged_in.load(), step.logged_in_after) << step.event.text();
        }
    }
}

TEST(SessionEventListener, EventTextsAndCodes) {
    struct Case {
        SdkEvent event;
        const char* text;
        const char* code;
    };
    const Case cases[] = {
        {SdkEvent::LoggedIn{}, "logged in", "200"},
        {SdkEvent::LoginFailed{}, "login failed", "303"},
        {SdkEvent::LogoutAttempt{}, "logout attempt", ""},
        {SdkEvent::ManualDisconnect{}, "manual disconnect", "302"},
        {SdkEvent::Notice{"A，"}, "A，", "201"},
        {SdkEvent::UserDefTooLong{"abcdefghijkl"},
         "[委託單資訊] 自訂欄位長度超過10位元，您的文字[abcdefghijkl]，系統將進行自動截取；請檢視自訂欄位的長度。", "400"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event.text(), c.text);
        EXPECT_EQ(c.event.code(), c.code);
    }
}

// The notice of a login reply: only "auec" makes one; "auea" may be missing.
TEST(SessionEventListener, LoginNotice) {
    struct Case {
        std::optional<std::string> auec;
        std::optional<std::string> auea;
        std::optional<std::string> notice;
    };
    const Case cases[] = {
        {std::nullopt, "B", std::nullopt},
        {"A", std::nullopt, "A，"},
        {"A", "B", "A，B"},
        {"", "", "，"},
    };
    for (const Case& c : cases) {
        models::auth::PersonalInfo info;
        info.auec = c.auec;
        info.auea = c.auea;
        EXPECT_EQ(auth::login_notice(info), c.notice) << c.auec.value_or("(absent)");
    }
}


// The listener thread with a login under way when the connection ends: the login's outcome, which
// its thread sends a moment after the end, names the end.
class LoginUnderWayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto [events, event_receiver] = util::Channel<SdkEvent>::unbounded();
        auto [report_sender, reports] = util::Channel<Report>::unbounded();
        events_ = std::move(events);
        reports_ = std::move(reports);
        std::thread(event_listener, std::move(report_sender), stop_,
                    std::make_shared<Locked<util::Receiver<SdkEvent>>>(std::move(event_receiver)), logged_in_, logins_)
            .detach();
    }
    void TearDown() override {
        stop_->store(true);
        events_ = {};
    }

    // The next report's event, or nothing within `wait`.
    std::optional<SdkEvent> next(std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
        auto report = reports_.recv_for(wait);
        if (!report) return std::nullopt;
        return std::get<Report::Event>(report->value).event;
    }

    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> logged_in_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> logins_ = std::make_shared<std::atomic<int>>(0);
    util::Sender<SdkEvent> events_;
    util::Receiver<Report> reports_;
};

TEST_F(LoginUnderWayTest, ARefusalThatComesAfterTheEndIsReportedAsLoginFailed) {
    {
        const LoginUnderWay login(*logins_);
        ASSERT_TRUE(events_.send(SdkEvent::Disconnect{}));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the login's thread is slow to wake
        ASSERT_TRUE(events_.send(SdkEvent::LoginFailed{}));
    }
    EXPECT_EQ(next(), SdkEvent(SdkEvent::LoginFailed{}));
    EXPECT_EQ(next(std::chrono::milliseconds(100)), std::nullopt);
}

TEST_F(LoginUnderWayTest, ASuccessThatComesAfterTheEndIsFollowedByTheDisconnect) {
    {
        const LoginUnderWay login(*logins_);
        ASSERT_TRUE(events_.send(SdkEvent::Disconnect{}));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        logged_in_->store(true);
        ASSERT_TRUE(events_.send(SdkEvent::LoggedIn{}));
    }
    EXPECT_EQ(next(), SdkEvent(SdkEvent::LoggedIn{}));
    EXPECT_EQ(next(), SdkEvent(SdkEvent::Disconnect{}));
    EXPECT_FALSE(logged_in_->load());  // the session does not stay logged in on a closed connection
}

TEST_F(LoginUnderWayTest, ALoginThatSettlesWithoutAnOutcomeReleasesTheDisconnect) {
    {
        const LoginUnderWay login(*logins_);
        ASSERT_TRUE(events_.send(SdkEvent::Disconnect{}));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(next(), SdkEvent(SdkEvent::Disconnect{}));
    // Without a login under way, an end is reported at once and events keep their order.
    ASSERT_TRUE(events_.send(SdkEvent::Disconnect{}));
    ASSERT_TRUE(events_.send(SdkEvent::LoginFailed{}));
    EXPECT_EQ(next(), SdkEvent(SdkEvent::Disconnect{}));
    EXPECT_EQ(next(std::chrono::milliseconds(100)), std::nullopt);
}

}  // namespace
}  // namespace sdk_core::vemar::vemar_sdk
