#include "callback.hpp"

#include <exception>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "binding/convert.hpp"
#include "classes/futopt_records.hpp"
#include "classes/stock_records.hpp"
#include "logging/log.hpp"
#include "method_frame.hpp"

namespace vemar_lyx::callback {
namespace {

using binding::Ref;
using sdk_core::vemar::Report;

constexpr std::string_view kTarget = "vemar_lyx::callback";
// Reports delivered at most under one hold of the interpreter lock.
constexpr std::size_t kBatch = 64;

// The two arguments of a delivery; null with a Python error set when one cannot be made.
std::pair<Ref, Ref> arguments_of(Report&& report) {
    return std::visit(
        [](auto&& item) -> std::pair<Ref, Ref> {
            using Item = std::remove_cvref_t<decltype(item)>;
            if constexpr (std::is_same_v<Item, Report::Event>) {
                return {Ref::steal(binding::text_to_python(item.event.code())),
                        Ref::steal(binding::text_to_python(item.event.text()))};
            } else {
                return {Ref::steal(binding::to_python(item.message)),
                        Ref::steal(binding::to_python(std::move(*item.record)))};
            }
        },
        std::move(report.value));
}

// Calls the slot of the report's kind, with the interpreter lock held. The callable is taken under
// the table lock and called after unlocking, so that it may call a setter. An empty slot drops the
// report before any object is made; whatever the callable returns or raises is dropped.
void deliver(Callbacks& table, Report&& report) {
    Ref callable;
    {
        const std::lock_guard lock(table.mutex);
        callable = table.slots[report.kind()];
    }
    if (!callable) return;
    try {
        auto [first, second] = arguments_of(std::move(report));
        if (first && second) {
            const Ref result =
                Ref::steal(PyObject_CallFunctionObjArgs(callable.get(), first.get(), second.get(), nullptr));
        }
    } catch (const std::exception&) {
        // An object that could not be made loses this report only.
    }
    PyErr_Clear();
}

// Keeps the table for the rest of the process: with the interpreter exiting, its Python objects
// can no longer be released.
void abandon(std::shared_ptr<Callbacks> table) { new std::shared_ptr<Callbacks>(std::move(table)); }

void callback_loop(sdk_core::util::Receiver<Report> reports, std::shared_ptr<Callbacks> table,
                   std::shared_ptr<std::atomic<bool>> stop) {
    // One thread state for the thread's whole life, made once rather than per report.
    if (!interpreter_gate::enter()) {
        abandon(std::move(table));
        return;
    }
    const PyGILState_STATE outer = PyGILState_Ensure();
    PyThreadState* state = PyEval_SaveThread();
    interpreter_gate::leave();

    std::vector<Report> batch;
    batch.reserve(kBatch);
    auto take = [&batch](Report&& report) {
        if (sdk_core::vemar::read_report(report)) batch.push_back(std::move(report));
    };
    while (!stop->load()) {
        // Notifications come in bursts: a short look for the next one spares the I/O thread the
        // cost of waking this thread for each of them.
        reports.spin_for(sdk_core::util::kShortSpin);
        auto report = reports.recv();
        if (!report) {
            VLOG_INFO(kTarget, "error: RecvError");
            break;
        }
        // Records are read before the interpreter lock is taken, together with the reports
        // already queued, which are then delivered under the same hold of the lock; other Python
        // threads still get it while a callable runs.
        batch.clear();
        take(std::move(*report));
        while (batch.size() < kBatch) {
            auto next = reports.try_recv();
            if (!next) break;
            take(std::move(*next));
        }
        if (batch.empty()) continue;
        if (!interpreter_gate::enter()) break;
        PyEval_RestoreThread(state);
        // An exit waits for this thread, so once it has begun no further report is delivered.
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (i > 0 && (stop->load() || interpreter_gate::closing())) break;
            deliver(*table, std::move(batch[i]));
        }
        state = PyEval_SaveThread();
        interpreter_gate::leave();
    }
    VLOG_INFO(kTarget, "====stop callback loop====");

    if (!interpreter_gate::enter()) {
        abandon(std::move(table));
        return;
    }
    PyEval_RestoreThread(state);
    table.reset();
    PyGILState_Release(outer);  // ends this thread's state and gives up the interpreter lock
    interpreter_gate::leave();
}

}  // namespace

void set_slot(Callbacks& table, std::size_t slot, Ref callable) {
    if (callable.get() == Py_None) callable = Ref();
    {
        const std::lock_guard lock(table.mutex);
        std::swap(table.slots[slot], callable);
    }
    // `callable` now holds the replaced object, released here with the table unlocked.
}

void start_callback_thread(sdk_core::util::Receiver<Report> reports, std::shared_ptr<Callbacks> table,
                           std::shared_ptr<std::atomic<bool>> stop) {
    std::thread(callback_loop, std::move(reports), std::move(table), std::move(stop)).detach();
}

}  // namespace vemar_lyx::callback
