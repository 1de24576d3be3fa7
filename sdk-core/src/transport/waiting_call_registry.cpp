#include "transport/waiting_call_registry.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/json/writer.hpp"
#include "vemar/methods/incoming_message.hpp"

namespace sdk_core::transport {
namespace {

constexpr std::string_view kTarget = "sdk_core::transport::waiting_call_registry";

// "Ok(" JSON text ")" or "Err(" the error's debug form ")".
std::string reply_debug(const Reply& reply) {
    if (!reply) return "Err(" + reply.error().debug() + ")";
    auto value = read_reply(*reply);
    if (!value) return "Err(" + value.error().debug() + ")";
    return "Ok(" + vemar::json::write(*value) + ")";
}

}  // namespace

vemar::Result<nlohmann::json> read_reply(Reply reply) {
    if (!reply) return std::unexpected(std::move(reply.error()));
    if (auto* value = std::get_if<nlohmann::json>(&*reply)) return std::move(*value);
    const auto& received = std::get<std::shared_ptr<const ReceivedText>>(*reply);
    // The text was checked when it arrived; only a want of memory can fail here.
    auto value = vemar::methods::read_body(received->body);
    if (!value) {
        return std::unexpected(vemar::Error(
            vemar::SdkError::ResponseParseError{"中台回傳 body 錯誤(" + value.error().message + ")"}));
    }
    return std::move(*value);
}

PendingReply WaitingCallRegistry::register_call(std::string call_id) {
    auto [sender, receiver] = util::Channel<Reply>::unbounded();
    {
        std::lock_guard lock(mutex_);
        auto [entry, inserted] = calls_.try_emplace(std::move(call_id), std::move(sender));
        if (!inserted) {
            // The replaced sender is released when `sender` goes out of scope, after unlocking.
            std::swap(entry->second, sender);
        }
        VLOG_TRACE(kTarget, "registered {}", entry->first);
    }
    return std::move(receiver);
}

vemar::Result<void> WaitingCallRegistry::resolve(std::string call_id, Reply reply) {
    VLOG_TRACE(kTarget, "Resolving call: {}", reply_debug(reply));
    VLOG_TRACE(kTarget, "response callid: {}", call_id);
    std::optional<util::Sender<Reply>> sender;
    {
        std::lock_guard lock(mutex_);
        if (auto node = calls_.extract(call_id)) sender.emplace(std::move(node.mapped()));
    }
    if (!sender) {
        VLOG_WARN(kTarget, "duplicate requestID, {} {}", call_id, reply_debug(reply));
        return {};
    }
    if (!sender->send(std::move(reply))) {
        return vemar::fail(vemar::MessageError{std::string(util::closed_channel_send_text)});
    }
    return {};
}

void WaitingCallRegistry::deregister(std::string call_id) {
    VLOG_TRACE(kTarget, "Deregistering call");
    std::optional<util::Sender<Reply>> sender;
    std::lock_guard lock(mutex_);
    if (auto node = calls_.extract(call_id)) sender.emplace(std::move(node.mapped()));
    // Declared before the lock, `sender` is released after unlocking.
}

void WaitingCallRegistry::cancel_all() {
    VLOG_TRACE(kTarget, "Cancelling outstanding method calls");
    std::lock_guard lock(mutex_);
    for (auto entry = calls_.begin(); entry != calls_.end();) {
        VLOG_TRACE(kTarget, "Telling waiting method call {} that the connection closed", entry->first);
        if (entry->second.send(vemar::fail(vemar::ConnectionClosed{}))) {
            ++entry;
            continue;
        }
        VLOG_TRACE(kTarget, "Couldn't send ConnectionClosed to waiting method call: {} because SendError(Closed)",
                   entry->first);
        entry = calls_.erase(entry);
    }
}

Reply wait_for_reply(std::chrono::steady_clock::duration timeout, const PendingReply& pending) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The wait ends one clock tick after `timeout`, so that an elapsed time equal to it is not
    // yet a time-out; a deadline past the clock's range means no deadline.
    timeout = std::max(timeout, Clock::duration::zero());
    auto item = timeout < Clock::time_point::max() - start ? pending.recv_until(start + timeout + Clock::duration(1))
                                                           : pending.recv();
    if (item) return std::move(*item);
    if (item.error() == util::RecvError::Timeout) return vemar::fail(vemar::Timeout{});
    return vemar::fail(vemar::ConnectionClosed{});
}

}  // namespace sdk_core::transport
