/*
 * Turns the session's event stream into reports. A thread loop takes each event off the shared
 * receiver. `listen` counts the logins under way and holds back a Disconnect that arrives during
 * one. `handle_event` updates the disconnect reason and the logged-in flag and decides what is
 * forwarded. The reason set by LoginFailed or LogoutAttempt names every later Disconnect until a
 * LoggedIn resets it. `ListenerState` lives only inside the loop, so the events must be read in
 * the order they were sent on the one channel.
 */
#include "vemar/vemar_sdk/event_listener.hpp"

#include <chrono>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "logging/log.hpp"

namespace sdk_core::vemar::vemar_sdk {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk";

}  // namespace

// Each alternative is picked at compile time, and `reason` carries over between calls. Example:
// LoginFailed sets login_failed and gives no report. A following Disconnect clears the flag and is
// reported as LoginFailed. A later Disconnect is reported the same way until a LoggedIn sets the
// reason back to none.
std::optional<SdkEvent> handle_event(const SdkEvent& event, DisconnectReason& reason, std::atomic<bool>& logged_in) {
    return std::visit(
        [&](const auto& e) -> std::optional<SdkEvent> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, SdkEvent::LoggedIn>) {
                reason = DisconnectReason::none;
                return event;
            } else if constexpr (std::is_same_v<E, SdkEvent::LoginFailed>) {
                reason = DisconnectReason::login_failed;
                return std::nullopt;
            } else if constexpr (std::is_same_v<E, SdkEvent::LogoutAttempt>) {
                reason = DisconnectReason::logout_attempted;
                return std::nullopt;
            } else if constexpr (std::is_same_v<E, SdkEvent::Disconnect>) {
                // The flag is cleared for every Disconnect, whatever the reason, before the report
                // is chosen.
                logged_in.store(false);
                switch (reason) {
                    case DisconnectReason::logout_attempted: return SdkEvent(SdkEvent::ManualDisconnect{});
                    case DisconnectReason::login_failed: return SdkEvent(SdkEvent::LoginFailed{});
                    // With no known reason, the Disconnect itself is forwarded.
                    case DisconnectReason::none: break;
                }
                return event;
            } else if constexpr (std::is_same_v<E, SdkEvent::ManualDisconnect> || std::is_same_v<E, SdkEvent::Error> ||
                                 std::is_same_v<E, SdkEvent::LoginBegins> || std::is_same_v<E, SdkEvent::LoginEnds>) {
                // These are never forwarded; the login markers only get here if `listen` is
                // bypassed, since it consumes them itself.
                return std::nullopt;
            } else {
                // Any other alternative passes through unchanged.
                return event;
            }
        },
        event.variant);
}

// Example: LoginBegins sets logins to 1, and a Disconnect is then held. LoginFailed sets reason
// login_failed and reports nothing. Because it is an outcome, the held Disconnect is applied next
// and reported as LoginFailed. The later LoginEnds drops logins to 0 and finds nothing held.
std::vector<SdkEvent> listen(const SdkEvent& event, ListenerState& state, std::atomic<bool>& logged_in) {
    std::vector<SdkEvent> reports;
    auto apply = [&](const SdkEvent& e) {
        if (auto report = handle_event(e, state.reason, logged_in)) reports.push_back(std::move(*report));
    };
    auto release_held = [&] {
        // The flag is cleared before applying, so a held Disconnect is released at most once even
        // if both an outcome and a LoginEnds follow.
        if (!state.disconnect_held) return;
        state.disconnect_held = false;
        apply(SdkEvent::Disconnect{});
    };
    if (std::holds_alternative<SdkEvent::LoginBegins>(event.variant)) {
        ++state.logins;
    } else if (std::holds_alternative<SdkEvent::LoginEnds>(event.variant)) {
        // An unmatched LoginEnds leaves the count at zero rather than negative.
        if (state.logins > 0) --state.logins;
        if (state.logins == 0) release_held();
    } else if (std::holds_alternative<SdkEvent::Disconnect>(event.variant) && state.logins > 0) {
        // Only one Disconnect is held: a second one during the same login just leaves the flag
        // set.
        state.disconnect_held = true;
    } else {
        apply(event);
        const bool outcome = std::holds_alternative<SdkEvent::LoginFailed>(event.variant) ||
                             std::holds_alternative<SdkEvent::LoggedIn>(event.variant);
        // A held Disconnect is released on an outcome even when other logins are still counted as
        // under way.
        if (outcome) release_held();
    }
    return reports;
}

// `state` persists across iterations. Stop is checked only between events, so a stop set while
// waiting on `recv` takes effect after that call returns.
void event_listener(util::Sender<Report> report_sender, std::shared_ptr<std::atomic<bool>> stop,
                    std::shared_ptr<Locked<util::Receiver<SdkEvent>>> receiver,
                    std::shared_ptr<std::atomic<bool>> logged_in) {
    ListenerState state;
    for (bool first = true;; first = false) {
        // A short breath between events, so that a burst is handed on one at a time.
        if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stop->load()) {
            VLOG_INFO(kTarget, "====stop event listener====");
            return;
        }
        // The receiver's lock is held only for the one `recv` call, because the lock object
        // returned by `lock()` is a temporary that ends with the lambda's return statement.
        auto event = [&] { return (*receiver->lock()).recv(); }();
        // An empty result ends the thread and is logged as a receive error.
        if (!event) {
            VLOG_INFO(kTarget, "error: RecvError");
            return;
        }
        // A failed send is ignored, so losing the report receiver does not stop the loop.
        for (SdkEvent& report : listen(*event, state, *logged_in)) {
            (void)report_sender.send(Report{Report::Event{std::move(report)}});
        }
    }
}

}  // namespace sdk_core::vemar::vemar_sdk
