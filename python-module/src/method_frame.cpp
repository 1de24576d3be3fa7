#include "method_frame.hpp"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "logging/log.hpp"
#include "util/duration_text.hpp"

namespace vemar_lyx {
namespace interpreter_gate {
namespace {

class Gate {
public:
    // A thread already inside passes again: a callback that makes a round trip takes the lock
    // back while its thread is counted, and the exit waits for that thread.
    bool enter() {
        const std::lock_guard lock(mutex_);
        if (closed_ && depth_ == 0 && std::this_thread::get_id() != exiting_) return false;
        ++inside_;
        ++depth_;
        return true;
    }

    void leave() {
        {
            const std::lock_guard lock(mutex_);
            --inside_;
            --depth_;
        }
        changed_.notify_all();
    }

    bool closing() {
        const std::lock_guard lock(mutex_);
        return closed_;
    }

    // Called by the exiting thread with the interpreter lock held, which it gives up while the
    // threads inside finish taking it back.
    void close() {
        std::unique_lock lock(mutex_);
        closed_ = true;
        exiting_ = std::this_thread::get_id();
        if (inside_ == 0) return;
        lock.unlock();
        PyThreadState* state = PyEval_SaveThread();
        lock.lock();
        changed_.wait(lock, [this] { return inside_ == 0; });
        lock.unlock();
        PyEval_RestoreThread(state);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    std::thread::id exiting_;
    int inside_ = 0;
    // How often the calling thread is inside.
    static thread_local int depth_;
};

thread_local int Gate::depth_ = 0;

// Used by detached threads until the process ends, so never destroyed.
Gate& gate() {
    static Gate* const instance = new Gate;
    return *instance;
}

PyObject* close_gate(PyObject*, PyObject*) {
    gate().close();
    Py_RETURN_NONE;
}

PyMethodDef kExitHookDef = {"_vemar_lyx_close_interpreter_gate", close_gate, METH_NOARGS, nullptr};

}  // namespace

bool enter() { return gate().enter(); }

void leave() { gate().leave(); }

bool closing() { return gate().closing(); }

void stop_thread() {
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    for (;;) never.wait(lock);
}

bool install_exit_hook() {
    // Guarded by the interpreter lock, which every caller holds.
    static bool installed = false;
    if (installed) return true;
    const binding::Ref atexit = binding::Ref::steal(PyImport_ImportModule("atexit"));
    if (!atexit) return false;
    const binding::Ref hook = binding::Ref::steal(PyCFunction_NewEx(&kExitHookDef, nullptr, nullptr));
    if (!hook) return false;
    const binding::Ref registered =
        binding::Ref::steal(PyObject_CallMethod(atexit.get(), "register", "O", hook.get()));
    if (!registered) return false;
    installed = true;
    return true;
}

}  // namespace interpreter_gate


void log_order_timing(std::string_view timing_text, std::chrono::steady_clock::duration elapsed) {
    if (!sdk_core::logging::enabled(sdk_core::logging::Level::Info)) return;
    VLOG_INFO("client", "{}{}", timing_text,
              sdk_core::util::duration_text(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)));
}

PyObject* failure_result(const sdk_core::vemar::Error& error) {
    return binding::to_python(py_model::CustomReturn::failure(error.display()));
}

PyObject* success_result(PyObject* data) {
    if (data == nullptr) return nullptr;
    return binding::to_python(py_model::CustomReturn::success(binding::Ref::steal(data)));
}

PyObject* raise_value_error(const sdk_core::vemar::Error& error) {
    // Decoded leniently: a text from the operating system or a peer need not be UTF-8.
    const binding::Ref text = binding::Ref::steal(binding::text_to_python(error.display()));
    if (text) PyErr_SetObject(PyExc_ValueError, text.get());
    return nullptr;
}

}  // namespace vemar_lyx
