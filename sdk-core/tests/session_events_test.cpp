// The event listener's mapping of session events onto reports and the logged-in flag.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vemar/vemar_sdk/auth/auth.hpp"
#include "vemar/vemar_sdk/event_listener.hpp"

namespace sdk_core::vemar::vemar_sdk {
namespace {

using R = DisconnectReason;

// handle_event returns the report to show, or nullopt, and updates the carried reason and the
// logged-in flag. LogoutAttempt and LoginFailed report nothing but set the reason. A later
// Disconnect reports as ManualDisconnect or LoginFailed and clears the flag. LoggedIn resets the
// reason to none without setting the flag. Incoming ManualDisconnect and Error report nothing.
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
        // Every case starts logged in with no reason, so a Disconnect step shows the flag falling
        // to false.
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
    // LogoutAttempt has an empty code. A Notice's text is its own string, and UserDefTooLong
    // embeds the given text in a fixed message.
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
    // With "auec" missing there is no notice even if "auea" is present. A missing "auea" leaves
    // "auec" followed by the full-width comma, and two empty strings still give the comma alone.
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


// A connection that ends while a login is under way is named by the login's outcome, which its
// thread sends a moment after the end.
TEST(SessionEventListener, AnEndDuringALoginIsNamedByItsOutcome) {
    using E = SdkEvent;
    struct Case {
        const char* name;
        std::vector<SdkEvent> events;
        std::vector<SdkEvent> reports;
        bool logged_in_after;
    };
    // A Disconnect between LoginBegins and LoginEnds is held. A later LoginFailed replaces it. A
    // later LoggedIn is shown first and the Disconnect follows it. With no outcome, LoginEnds
    // releases the Disconnect. A Disconnect outside a login is shown at once, and the LoginFailed
    // that follows it is not reported.
    const Case cases[] = {
        {"refused after the end",
         {E::LoginBegins{}, E::Disconnect{}, E::LoginFailed{}, E::LoginEnds{}},
         {E::LoginFailed{}},
         false},
        {"refused before the end",
         {E::LoginBegins{}, E::LoginFailed{}, E::LoginEnds{}, E::Disconnect{}},
         {E::LoginFailed{}},
         false},
        {"logged in after the end",
         {E::LoginBegins{}, E::Disconnect{}, E::LoggedIn{}, E::LoginEnds{}},
         {E::LoggedIn{}, E::Disconnect{}},
         false},
        {"settled without an outcome",
         {E::LoginBegins{}, E::Disconnect{}, E::LoginEnds{}},
         {E::Disconnect{}},
         false},
        {"notice of a login, then its success, then the end",
         {E::LoginBegins{}, E::Notice{"A，B"}, E::LoggedIn{}, E::LoginEnds{}, E::Disconnect{}},
         {E::Notice{"A，B"}, E::LoggedIn{}, E::Disconnect{}},
         false},
        {"an end outside any login is shown at once",
         {E::Disconnect{}, E::LoginBegins{}, E::LoginFailed{}, E::LoginEnds{}},
         {E::Disconnect{}},
         false},
        {"a login that stays logged in",
         {E::Connected{}, E::LoginBegins{}, E::LoggedIn{}, E::LoginEnds{}},
         {E::Connected{}, E::LoggedIn{}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state persists across all events of one case, which is what lets a Disconnect be
        // held until the login settles.
        ListenerState state;
        std::atomic<bool> logged_in{false};
        std::vector<SdkEvent> reports;
        for (const SdkEvent& event : c.events) {
            // The flag is set before listen sees LoggedIn. A held Disconnect released afterwards
            // still clears it, so the flag ends false in those cases.
            if (std::holds_alternative<E::LoggedIn>(event.variant)) logged_in.store(true);  // as the login does
            for (SdkEvent& report : listen(event, state, logged_in)) reports.push_back(std::move(report));
        }
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(logged_in.load(), c.logged_in_after);
        // Every sequence ends with nothing held, since each one closes its login or has none open.
        EXPECT_FALSE(state.disconnect_held);
    }
}

}  // namespace
}  // namespace sdk_core::vemar::vemar_sdk
