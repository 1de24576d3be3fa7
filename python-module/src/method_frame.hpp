#pragma once

// What every Python method that talks to the trading server shares: the session handle, the
// release of the interpreter lock around each round trip, the order actions' send-then-wait with
// their timing line, and the turning of a core result into a `CustomReturnType`.
//
// Lock order: the interpreter lock is given up before the session lock is taken and taken back
// only after the session lock is released. No thread ever waits for the interpreter lock while it
// holds the session lock, so a slow or silent server never freezes other Python threads or the
// callback thread, and calls stay serialised by the session lock.

#include <chrono>
#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "binding/convert.hpp"
#include "binding/python.hpp"
#include "py_model.hpp"
#include "transport/waiting_call_registry.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/vemar_sdk/sdk.hpp"
#include "vemar/ws_connector/ws_connector.hpp"

namespace vemar_lyx {

// The session of one `CoreSDK`, behind the session lock, shared with every object taken from it.
using SessionLock = sdk_core::vemar::vemar_sdk::Locked<std::unique_ptr<sdk_core::vemar::vemar_sdk::Sdk>>;
using Session = std::shared_ptr<SessionLock>;

// Whether a thread may take the interpreter lock (back). A thread that takes it once the
// interpreter is finalising is ended inside the interpreter, unwinding through frames that are
// not made for it; so the gate closes when the interpreter begins to exit (an atexit hook, which
// runs before finalisation), once every thread that passed it has left. From then on only the
// exiting thread passes. Every entry into the interpreter from a thread of ours, and every taking
// back of the lock after a server round trip, goes through it.
namespace interpreter_gate {

// True when the caller may take the interpreter lock; the caller then calls `leave` once it
// holds it again or has given up entering.
bool enter();
void leave();

// True once the interpreter has begun to exit: a thread inside should leave as soon as it can,
// since the exit waits for it.
bool closing();

// Stops the calling thread for the rest of the process: what a thread does that may not go back
// into an exiting interpreter. It holds no lock of ours at that point.
[[noreturn]] void stop_thread();

// Registers the exit hook that closes the gate, once per process. Called with the interpreter
// lock held; false with a Python error set.
bool install_exit_hook();

}  // namespace interpreter_gate

// Gives up the interpreter lock for its scope. Nothing inside may touch a Python object. When the
// interpreter has begun to exit meanwhile, a thread other than the exiting one stays stopped
// instead of taking the lock back.
class InterpreterReleased {
public:
    InterpreterReleased() : state_(PyEval_SaveThread()) {}
    ~InterpreterReleased() {
        if (!interpreter_gate::enter()) interpreter_gate::stop_thread();
        PyEval_RestoreThread(state_);
        interpreter_gate::leave();
    }
    InterpreterReleased(const InterpreterReleased&) = delete;
    InterpreterReleased& operator=(const InterpreterReleased&) = delete;

private:
    PyThreadState* state_;
};

// One holder's share of the session: `CoreSDK` and each object of its trading classes hold one.
// Dropping the last share ends the session, which shuts its connection down and waits for it, so
// the interpreter lock is given up meanwhile. Dropped with the interpreter lock held.
class SessionShare {
public:
    SessionShare() = default;
    explicit SessionShare(Session session) : session_(std::move(session)) {}
    SessionShare(const SessionShare&) = default;
    SessionShare(SessionShare&&) noexcept = default;
    SessionShare& operator=(const SessionShare&) = delete;
    SessionShare& operator=(SessionShare&& other) noexcept {
        if (this != &other) {
            reset();
            session_ = std::move(other.session_);
        }
        return *this;
    }
    ~SessionShare() { reset(); }

    SessionLock& operator*() const { return *session_; }
    void reset() {
        if (session_ && session_.use_count() == 1) {
            const InterpreterReleased released;
            session_.reset();
        }
        session_.reset();
    }

private:
    Session session_;
};

// Runs `body(Sdk&)` under the session lock with the interpreter lock released; returns what the
// body returns. Entered and left with the interpreter lock held.
template <class Body>
auto with_session(SessionLock& session, Body&& body) {
    const InterpreterReleased released;
    auto sdk = session.lock();
    return std::forward<Body>(body)(**sdk);
}

// Writes the timing line of an order action under the target "client": `timing_text` followed by
// the elapsed time ("[place_order]: 12.345678ms").
void log_order_timing(std::string_view timing_text, std::chrono::steady_clock::duration elapsed);

// An order action: `send(Sdk&)` checks and sends the request under the session lock and gives
// the pending reply (or the core's refusal); the reply is then awaited with no lock held, so
// other order actions, queries and callbacks run meanwhile. A reply that passes its status check
// is logged with the time since the action began, the wait for the session lock included.
template <class Send>
sdk_core::vemar::Result<nlohmann::json> order_action(SessionLock& session, std::string_view timing_text,
                                                     Send&& send) {
    const InterpreterReleased released;
    const auto start = std::chrono::steady_clock::now();
    sdk_core::vemar::Result<sdk_core::transport::PendingReply> pending = [&] {
        auto sdk = session.lock();
        return std::forward<Send>(send)(**sdk);
    }();
    if (!pending) return sdk_core::vemar::fail(std::move(pending.error()));
    auto reply = sdk_core::vemar::wait_pending_reply(std::move(*pending));
    if (reply) log_order_timing(timing_text, std::chrono::steady_clock::now() - start);
    return reply;
}

// A failed call as Python sees it: a `CustomReturnType` failure carrying the error's text.
PyObject* failure_result(const sdk_core::vemar::Error& error);

// A success carrying `data` (a new reference, or null with a Python error set, which is passed on).
PyObject* success_result(PyObject* data);

// A core result as a `CustomReturnType`: the value made into new Python objects, or the error's text.
template <class T>
PyObject* custom_return(sdk_core::vemar::Result<T>&& result) {
    if (!result) return failure_result(result.error());
    return success_result(binding::to_python(std::move(*result)));
}

// A call made for one account: the Python account made into the core's, `body(sdk, account)` run
// under the session lock with the interpreter lock released, the outcome as a `CustomReturnType`.
template <class Owner, class Body>
PyObject* account_call(const Owner& self, py_model::Account account, Body&& body) {
    const auto core_account = py_model::to_core_account(std::move(account));
    return custom_return(with_session(*self.session, [&](sdk_core::vemar::vemar_sdk::Sdk& sdk) {
        return std::forward<Body>(body)(sdk, core_account);
    }));
}

// An order action's reply, read by `read` (json -> expected<value, error>) once the interpreter
// lock is held again: the value, or the failure of the call, the wait, the status check or the read.
template <class Read>
PyObject* reply_result(sdk_core::vemar::Result<nlohmann::json>&& reply, Read&& read) {
    if (!reply) return failure_result(reply.error());
    auto value = std::forward<Read>(read)(*reply);
    if (!value) return failure_result(sdk_core::vemar::Error(std::move(value.error())));
    return success_result(binding::to_python(std::move(*value)));
}

// Raises ValueError with the error's text; returns null for the caller to return.
PyObject* raise_value_error(const sdk_core::vemar::Error& error);

}  // namespace vemar_lyx
