#include "logging/log.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "logging/logger.hpp"

namespace sdk_core::logging {

namespace {

// The installed logger is never destroyed: detached threads may log until the process ends.
std::atomic<Logger*> installed{nullptr};

// Bounds a wait for lines to be written, should an output be stuck (standard output into a full
// pipe nobody reads).
constexpr auto kFlushBound = std::chrono::seconds(5);

// At the end of the process the queued lines are written and the writer thread ends; records of
// threads still running then are written by those threads themselves.
void write_all_at_exit() {
    if (Logger* logger = installed.load(std::memory_order_acquire)) logger->stop(kFlushBound);
}

}  // namespace

void detail::vlog(Level level, std::string_view target, fmt::string_view format, fmt::format_args args) {
    if (Logger* logger = installed.load(std::memory_order_acquire)) {
        logger->vlog(level, target, format, args);
    }
}

void log_deferred(Level level, std::string_view target, std::string_view head, DeferredText tail) {
    if (!enabled(level)) return;
    if (Logger* logger = installed.load(std::memory_order_acquire)) {
        logger->log_deferred(level, target, head, std::move(tail));
    }
}

std::expected<void, std::string> setup_logger(std::uint64_t mode) {
    const std::filesystem::path dir = "./log";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        return std::unexpected(error.message());
    }

    auto logger = std::make_unique<Logger>(mode, dir);
    Logger* expected = nullptr;
    if (!installed.compare_exchange_strong(expected, logger.get(), std::memory_order_acq_rel)) {
        return std::unexpected(std::string("a logger is already installed"));
    }
    detail::max_level.store(static_cast<std::uint8_t>(logger.release()->max_level()), std::memory_order_release);
    std::atexit(write_all_at_exit);
    return {};
}

void flush_logger() {
    if (Logger* logger = installed.load(std::memory_order_acquire)) logger->flush(kFlushBound);
}

}  // namespace sdk_core::logging
