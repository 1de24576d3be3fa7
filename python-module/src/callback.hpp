#pragma once

// The callback table of a `CoreSDK` and its callback thread, which takes the reports off the
// report channel one at a time and calls the Python callable registered for the report's kind:
// kinds 0 to 5 (order and fill notifications) with the message text or None and a new record
// object, kind 6 (session events) with the event's code and text.

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <variant>

#include "binding/python.hpp"
#include "util/channel.hpp"
#include "vemar/ws_connector/report.hpp"

namespace vemar_lyx::callback {

// One slot per report kind, in kind order: on_order, on_order_changed, on_filled, on_futopt_order,
// on_order_futopt_changed, on_futopt_filled, on_event.
inline constexpr std::size_t kSlotCount = std::variant_size_v<sdk_core::vemar::Report::Variant>;

// The slots hold Python references, so the table is released only with the interpreter lock
// held. The mutex is held only to read or swap a slot, never while Python code runs.
struct Callbacks {
    std::mutex mutex;
    std::array<binding::Ref, kSlotCount> slots;
};

// Puts `callable` into `slot` (None empties it). Called with the interpreter lock held. The
// object it replaces is released after the table is unlocked, so that a finaliser that calls a
// setter does not wait for itself.
void set_slot(Callbacks& table, std::size_t slot, binding::Ref callable);

// Starts the detached callback thread of one `CoreSDK`. It ends when it finds `stop` set between
// two reports, when the channel has no sender left, or when the interpreter exits; a callable
// still running when the interpreter begins to exit is waited for.
void start_callback_thread(sdk_core::util::Receiver<sdk_core::vemar::Report> reports,
                           std::shared_ptr<Callbacks> table, std::shared_ptr<std::atomic<bool>> stop);

}  // namespace vemar_lyx::callback
