#pragma once

// The log-site API of the core and the set-up of the process-wide logger.
//
// A log site names its level, its target and a fmt format string with arguments:
//
//     constexpr std::string_view kTarget = "sdk_core::vemar::ws_connector";
//     VLOG_DEBUG(kTarget, "[method call] = {}", text);
//
// The macros test the process-wide maximum level (one atomic load) before anything else, so a
// disabled record neither evaluates its arguments nor formats its message.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

namespace sdk_core::logging {

// From most to least severe; the numbering is what the maximum level is compared against.
enum class Level : std::uint8_t { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

namespace detail {

// Least severe level any record may have to be written; 0 lets nothing through, which is the
// state until a logger is installed.
inline std::atomic<std::uint8_t> max_level{0};

// Hands the record to the installed logger, which applies its filters and formats the message
// only when some output will write it.
void vlog(Level level, std::string_view target, fmt::string_view format, fmt::format_args args);

}  // namespace detail

// The part of a message that the logger's writer thread makes rather than the log site: for texts
// that cost more to make than to queue, such as the text form of a received document. `append`
// adds the text of `object`, which is shared with the record and must not change once logged.
struct DeferredText {
    std::shared_ptr<const void> object;
    void (*append)(const void* object, std::string& out) = nullptr;
};

// The deferred text of `object`, made by `Append`.
template <class T, void (*Append)(std::string&, const T&)>
DeferredText defer(std::shared_ptr<const T> object) {
    return {std::move(object),
            [](const void* shared, std::string& out) { Append(out, *static_cast<const T*>(shared)); }};
}

// Writes one record whose message is `head` followed by the text of `tail`. `head` is a text of
// the program's own (a literal): it is held, not copied. The line keeps its place among the lines
// logged around it and the time it is logged at.
void log_deferred(Level level, std::string_view target, std::string_view head, DeferredText tail);

// True when records of this level can be written at all (before the per-target rules).
inline bool enabled(Level level) noexcept {
    return static_cast<std::uint8_t>(level) <= detail::max_level.load(std::memory_order_relaxed);
}

// Writes one record. The arguments are evaluated by the caller; prefer the VLOG_* macros where
// computing an argument costs something.
template <typename... Args>
void log(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (enabled(level)) {
        detail::vlog(level, target, format, fmt::make_format_args(args...));
    }
}

// Installs the one logger of the process with the level filter of `mode`: creates "./log",
// opens the three daily files there and writes to them and to standard output from then on.
// Fails with the operating system's error text when the directory cannot be created, or when a
// logger is already installed (that one stays in place).
// Lines are written by the logger's writer thread; what is still queued at the normal end of the
// process is written first.
std::expected<void, std::string> setup_logger(std::uint64_t mode);

// Waits until every line logged so far by the installed logger is written (at most a few
// seconds, in case an output is stuck); at once when no logger is installed.
void flush_logger();

}  // namespace sdk_core::logging

#define VLOG(level, target, ...)                                      \
    do {                                                              \
        if (::sdk_core::logging::enabled(level)) {                    \
            ::sdk_core::logging::log((level), (target), __VA_ARGS__); \
        }                                                             \
    } while (0)

#define VLOG_ERROR(target, ...) VLOG(::sdk_core::logging::Level::Error, target, __VA_ARGS__)
#define VLOG_WARN(target, ...) VLOG(::sdk_core::logging::Level::Warn, target, __VA_ARGS__)
#define VLOG_INFO(target, ...) VLOG(::sdk_core::logging::Level::Info, target, __VA_ARGS__)
#define VLOG_DEBUG(target, ...) VLOG(::sdk_core::logging::Level::Debug, target, __VA_ARGS__)
#define VLOG_TRACE(target, ...) VLOG(::sdk_core::logging::Level::Trace, target, __VA_ARGS__)
