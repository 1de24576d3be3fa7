#pragma once

// The session's event listener: takes the session events off their channel, keeps the logged-in
// flag in step with the connection, names each lost connection by what came before it, and
// forwards what the Python program is to see as reports of kind 6.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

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

// Marks a login call under way, from the call until the login has sent its outcome. A connection
// that ends meanwhile is named by that outcome, which comes a moment after the end (the login
// learns of it from its reply): the listener holds the Disconnect until the login has settled, so
// that a phase 2 refused just before the server closes is reported as "login failed", and a login
// that succeeded just before the end is followed by "disconnect" rather than left logged in.
class LoginUnderWay {
public:
    explicit LoginUnderWay(std::atomic<int>& count) : count_(count) { count_.fetch_add(1); }
    ~LoginUnderWay() { count_.fetch_sub(1); }
    LoginUnderWay(const LoginUnderWay&) = delete;
    LoginUnderWay& operator=(const LoginUnderWay&) = delete;

private:
    std::atomic<int>& count_;
};

// How long a Disconnect is held at most for a login under way.
inline constexpr std::chrono::seconds kLoginSettleWait{2};

// The listener thread's body. Ends at the first pass that finds `stop` set, or when every sender
// of the event channel is gone. A report that cannot be sent is dropped.
void event_listener(util::Sender<Report> report_sender, std::shared_ptr<std::atomic<bool>> stop,
                    std::shared_ptr<Locked<util::Receiver<SdkEvent>>> receiver,
                    std::shared_ptr<std::atomic<bool>> logged_in, std::shared_ptr<std::atomic<int>> logins);

}  // namespace sdk_core::vemar::vemar_sdk
