// The event listener's mapping of session events onto reports and the logged-in flag.

#include <atomic>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "vemar/vemar_sdk/event_listener.hpp"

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

}  // namespace
}  // namespace sdk_core::vemar::vemar_sdk
