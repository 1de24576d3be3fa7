#include "vemar/vemar_sdk/event_listener.hpp"

#include <algorithm>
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

// The events that come after a Disconnect while a login is under way, up to the login's outcome
// (LoginFailed or LoggedIn), or until the login has settled without one. The wait is cut into
// short slices only to see the count fall, and lasts at most kLoginSettleWait.
std::vector<SdkEvent> settle_login(Locked<util::Receiver<SdkEvent>>& receiver, const std::atomic<int>& logins) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kSlice = std::chrono::milliseconds(5);
    const auto deadline = Clock::now() + kLoginSettleWait;
    std::vector<SdkEvent> held;
    for (;;) {
        const bool under_way = logins.load() > 0;
        const auto now = Clock::now();
        auto next = under_way && now < deadline ? (*receiver.lock()).recv_until(std::min(deadline, now + kSlice))
                                                : (*receiver.lock()).try_recv();
        if (!next) {
            if (next.error() == util::RecvError::Timeout) continue;
            return held;  // settled with nothing more queued, or the channel is closed
        }
        const bool outcome = std::holds_alternative<SdkEvent::LoginFailed>(next->variant) ||
                             std::holds_alternative<SdkEvent::LoggedIn>(next->variant);
        held.push_back(std::move(*next));
        if (outcome) return held;
    }
}

}  // namespace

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
                logged_in.store(false);
                switch (reason) {
                    case DisconnectReason::logout_attempted: return SdkEvent(SdkEvent::ManualDisconnect{});
                    case DisconnectReason::login_failed: return SdkEvent(SdkEvent::LoginFailed{});
                    case DisconnectReason::none: break;
                }
                return event;
            } else if constexpr (std::is_same_v<E, SdkEvent::ManualDisconnect> || std::is_same_v<E, SdkEvent::Error>) {
                return std::nullopt;
            } else {
                return event;
            }
        },
        event.variant);
}

void event_listener(util::Sender<Report> report_sender, std::shared_ptr<std::atomic<bool>> stop,
                    std::shared_ptr<Locked<util::Receiver<SdkEvent>>> receiver,
                    std::shared_ptr<std::atomic<bool>> logged_in, std::shared_ptr<std::atomic<int>> logins) {
    DisconnectReason reason = DisconnectReason::none;
    for (bool first = true;; first = false) {
        // A short breath between events, so that a burst is handed on one at a time.
        if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stop->load()) {
            VLOG_INFO(kTarget, "====stop event listener====");
            return;
        }
        auto event = [&] { return (*receiver->lock()).recv(); }();
        if (!event) {
            VLOG_INFO(kTarget, "error: RecvError");
            return;
        }
        auto forward = [&](const SdkEvent& e) {
            if (auto report = handle_event(e, reason, *logged_in)) {
                (void)report_sender.send(Report{Report::Event{std::move(*report)}});
            }
        };
        if (std::holds_alternative<SdkEvent::Disconnect>(event->variant) && logins->load() > 0) {
            for (const SdkEvent& earlier : settle_login(*receiver, *logins)) forward(earlier);
        }
        forward(*event);
    }
}

}  // namespace sdk_core::vemar::vemar_sdk
