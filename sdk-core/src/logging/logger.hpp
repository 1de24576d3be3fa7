#pragma once

// The logger behind the log-site API: level filter, line formats, the daily files and standard
// output. `setup_logger` installs one instance per process; the pieces are usable on their own so
// that a logger can be built with its own directory, clock and streams.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "logging/log.hpp"

namespace sdk_core::logging {

// A wall-clock reading in the local time zone.
struct LocalTime {
    std::chrono::local_time<std::chrono::nanoseconds> local;  // local date and time
    std::chrono::seconds offset;                              // local time minus UTC
};

using Clock = std::function<LocalTime()>;

// Now, in the zone of the TZ environment variable (read again whenever it changes) or the
// system's (read once).
LocalTime local_now();

std::string_view level_name(Level level);

// "YYYY-MM-DD HH:MM:SS", the fraction of the second in 3, 6 or 9 digits (the fewest that are
// exact, none when it is zero), a blank and the offset "+HH:MM" (":SS" appended when non-zero).
std::string format_time(const LocalTime& time);

// "YYYYMMDD", the date part of a daily file's name.
std::string file_date(const LocalTime& time);

// "[<time> <LEVEL>] <message>" without line feed.
std::string plain_line(const LocalTime& time, Level level, std::string_view message);

// "[<time> <LEVEL> <target>] <message>" without line feed, before its base64 encoding.
std::string program_line(const LocalTime& time, Level level, std::string_view target,
                         std::string_view message);

// Which records a mode lets through: a base level, and for modes 0 and 1 a stricter level for
// the target "overly-verbose-target".
class LevelFilter {
public:
    explicit LevelFilter(std::uint64_t mode);

    bool allows(Level level, std::string_view target) const;

    // The least severe level that the filter lets through for any target.
    Level max_level() const { return base_; }

private:
    Level base_;
    std::optional<Level> verbose_target_;
};

// A daily file "<dir>/<prefix><YYYYMMDD>", opened for appending and created when missing. The
// file changes with the first line written after local midnight (no timer). A file that cannot
// be opened or written loses the line, reports on `errors`, and is opened again for the next one.
class DailyFile {
public:
    // Opens today's file at once; a failure here is silent, the first line tries again.
    DailyFile(std::filesystem::path dir, std::string prefix, Clock clock, std::FILE* errors);
    ~DailyFile();
    DailyFile(const DailyFile&) = delete;
    DailyFile& operator=(const DailyFile&) = delete;

    // `line` ends with its line feed.
    void write(std::string_view line);

private:
    int open(const std::string& date);  // 0, or the errno of the failed open
    void close();

    std::filesystem::path dir_;
    std::string prefix_;
    Clock clock_;
    std::FILE* errors_;
    std::mutex mutex_;
    int fd_ = -1;
    std::string date_;  // the date of the open file
};

// Routes each record that passes the level filter to four outputs: the program log (every target
// but "notify", each line base64-encoded), the client log (target "client"), the notify log
// (target "notify") and the console (every record). Targets compare exactly and in full.
class Logger {
public:
    // The daily files go to `log_dir`, which must exist; `console` plays standard output and
    // `errors` standard error.
    Logger(std::uint64_t mode, std::filesystem::path log_dir, Clock clock = local_now,
           std::FILE* console = stdout, std::FILE* errors = stderr);

    Level max_level() const { return filter_.max_level(); }

    template <typename... Args>
    void log(Level level, std::string_view target, fmt::format_string<Args...> format,
             Args&&... args) {
        vlog(level, target, format, fmt::make_format_args(args...));
    }

    // The message is formatted once, and only when the level filter lets the record through;
    // each output then takes the time anew and formats its own line.
    void vlog(Level level, std::string_view target, fmt::string_view format, fmt::format_args args);

private:
    void write_console(std::string_view line);

    LevelFilter filter_;
    Clock clock_;
    std::FILE* console_;
    std::FILE* errors_;
    std::mutex console_mutex_;
    DailyFile program_;
    DailyFile client_;
    DailyFile notify_;
};

}  // namespace sdk_core::logging
