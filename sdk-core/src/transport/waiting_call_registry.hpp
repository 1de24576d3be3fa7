#pragma once

// Where a method call waiting for its reply meets the thread that reads the replies: the caller
// registers its call id and keeps the receiving end of a fresh reply channel; the incoming loop
// delivers the reply carrying that id into it.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <variant>

#include <nlohmann/json.hpp>

#include "transport/transport_message.hpp"
#include "util/channel.hpp"
#include "vemar/errors/error.hpp"

namespace sdk_core::transport {

// A reply body as the reading thread hands it over: a value, or the checked text of a received
// reply, which the waiting caller reads into its value on its own thread (which then also frees
// it, as cheaply as it built it).
using ReplyBody = std::variant<nlohmann::json, std::shared_ptr<const ReceivedText>>;

// A reply: the reply body, or an error delivered in its place.
using Reply = vemar::Result<ReplyBody>;

// The value of a reply's body: a value as it is, a text read here, on the calling thread.
vemar::Result<nlohmann::json> read_reply(Reply reply);

// The receiving end of one call's reply channel. Releasing it tells the registry that nobody
// waits for that reply any more.
using PendingReply = util::Receiver<Reply>;

class WaitingCallRegistry {
public:
    // Registers `call_id` and returns the receiving end of its reply channel. A call id that is
    // registered already is taken over: the earlier waiter's channel loses its sender, which ends
    // that wait with ConnectionClosed.
    PendingReply register_call(std::string call_id);

    // Removes the entry of `call_id` and delivers `reply` to its waiter. A call id without entry
    // is warned about and otherwise ignored. Fails with the text "sending on a closed channel"
    // when the waiter has released its PendingReply; the reply is then dropped.
    vemar::Result<void> resolve(std::string call_id, Reply reply);

    // Removes the entry of `call_id`, if there is one.
    void deregister(std::string call_id);

    // Delivers ConnectionClosed to every waiter. The entries stay, so that a waiter's later
    // reply still finds its own; entries whose waiter is gone are removed, since nobody can use
    // them any more.
    void cancel_all();

private:
    std::mutex mutex_;
    std::unordered_map<std::string, util::Sender<Reply>> calls_;
};

// Waits for the reply on `pending`: the reply (or the error delivered in its place) as soon as
// it arrives; Timeout once more than `timeout` has passed (exactly `timeout` is not yet too
// long); ConnectionClosed when nothing can arrive any more because the registry no longer holds
// the sending end. An item already there is returned even with a zero time-out.
Reply wait_for_reply(std::chrono::steady_clock::duration timeout, const PendingReply& pending);

}  // namespace sdk_core::transport
