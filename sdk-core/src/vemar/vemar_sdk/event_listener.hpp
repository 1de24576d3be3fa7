#pragma once

// The session's event listener: takes the session events off their channel, keeps the logged-in
// flag in step with the connection, names each lost connection by what came before it, and
// forwards what the Python program is to see as reports of kind 6.

#include <atomic>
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

// The listener thread's body. Ends at the first pass that finds `stop` set, or when every sender
// of the event channel is gone. A report that cannot be sent is dropped.
void event_listener(util::Sender<Report> report_sender, std::shared_ptr<std::atomic<bool>> stop,
                    std::shared_ptr<Locked<util::Receiver<SdkEvent>>> receiver,
                    std::shared_ptr<std::atomic<bool>> logged_in);

}  // namespace sdk_core::vemar::vemar_sdk
