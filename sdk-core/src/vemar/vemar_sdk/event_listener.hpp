#pragma once

// The session's event listener: takes the session events off their channel, keeps the logged-in
// flag in step with the connection, names each lost connection by what came before it, and
// forwards what the Python program is to see as reports of kind 6.

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "util/channel.hpp"
#include "vemar/vemar_sdk/event.hpp"
#include "vemar/vemar_sdk/sdk.hpp"
#include "vemar/ws_connector/report.hpp"

namespace sdk_core::vemar::vemar_sdk {

// Why the next Disconnect happens, as far as the listener knows.
enum class DisconnectReason { none, logout_attempted, login_failed };

// One event's effect: the report to forward (none when the event is not shown) and the reason
// from then on. Clears `logged_in` on Disconnect.
std::optional<SdkEvent> handle_event(const SdkEvent& event, DisconnectReason& reason, std::atomic<bool>& logged_in);

// Marks a login call under way, from the call until the login has sent its outcome, with an event
// at each end. A connection that ends in between is named by that outcome, which the login sends
// a moment after the end (it learns of it from its reply): the listener holds such a Disconnect
// until the outcome or the end of the login, so that a phase 2 refused just before the server
// closes is reported as "login failed", and a login that succeeded just before the end is followed
// by "disconnect" rather than left logged in. The events travel in order on the one event channel,
// so nothing depends on when the listener gets to them.
class LoginUnderWay {
public:
    explicit LoginUnderWay(const util::Sender<SdkEvent>& events) : events_(events) {
        (void)events_.send(SdkEvent::LoginBegins{});
    }
    ~LoginUnderWay() { (void)events_.send(SdkEvent::LoginEnds{}); }
    LoginUnderWay(const LoginUnderWay&) = delete;
    LoginUnderWay& operator=(const LoginUnderWay&) = delete;

private:
    const util::Sender<SdkEvent>& events_;
};

// What the listener knows beyond the reason: the logins under way, and a Disconnect held for them.
struct ListenerState {
    DisconnectReason reason = DisconnectReason::none;
    int logins = 0;
    bool disconnect_held = false;
};

// One event's reports, in order (none, one, or a held Disconnect's after a login's outcome).
std::vector<SdkEvent> listen(const SdkEvent& event, ListenerState& state, std::atomic<bool>& logged_in);

// The listener thread's body. Ends at the first pass that finds `stop` set, or when every sender
// of the event channel is gone. A report that cannot be sent is dropped.
void event_listener(util::Sender<Report> report_sender, std::shared_ptr<std::atomic<bool>> stop,
                    std::shared_ptr<Locked<util::Receiver<SdkEvent>>> receiver,
                    std::shared_ptr<std::atomic<bool>> logged_in);

}  // namespace sdk_core::vemar::vemar_sdk
