#pragma once

// The logger behind the log-site API: level filter, line formats, the daily files and standard
// output. `setup_logger` installs one instance per process; the pieces are usable on their own so
// that a logger can be built with its own directory, clock and streams.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// Now, in the zone local_now gives; the zone is looked up at most once per second of UTC (a zone's
// offset changes only on whole seconds), so a change of TZ shows within a second.
LocalTime recent_local_now();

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
// file changes with the first line of a new local date (no timer). A file that cannot be opened
// or written loses the lines, reports on `errors`, and is opened again for the next ones. Used
// by one thread at a time.
class DailyFile {
public:
    // Opens the file of `date` at once; a failure here is silent, the first line tries again.
    DailyFile(std::filesystem::path dir, std::string prefix, const std::string& date, std::FILE* errors);
    ~DailyFile();
    DailyFile(const DailyFile&) = delete;
    DailyFile& operator=(const DailyFile&) = delete;

    // Lines of the local date `date` ("YYYYMMDD"), each with its line feed.
    void write(const std::string& date, std::string_view lines);

private:
    int open(const std::string& date);  // 0, or the errno of the failed open
    void close();

    std::filesystem::path dir_;
    std::string prefix_;
    std::FILE* errors_;
    int fd_ = -1;
    std::string date_;  // the date of the open file
};

// Routes each record that passes the level filter to four outputs: the program log (every target
// but "notify", each line base64-encoded), the client log (target "client"), the notify log
// (target "notify") and the console (every record). Targets compare exactly and in full.
//
// A log site never waits on a file or the console: it formats the message, takes the time of
// each of its lines and queues the record; a writer thread of the logger turns records into lines
// and writes them, each output's lines in the order their records were queued, usually within a
// millisecond. Nothing is dropped: when the backlog is full, a log site waits for room.
class Logger {
public:
    // Records the backlog holds before a log site waits for room.
    static constexpr std::size_t kBacklog = 1 << 16;

    // The daily files go to `log_dir`, which must exist; `console` plays standard output and
    // `errors` standard error. Starts the writer thread.
    Logger(std::uint64_t mode, std::filesystem::path log_dir, Clock clock = recent_local_now,
           std::FILE* console = stdout, std::FILE* errors = stderr);
    // Writes every queued line, then ends the writer thread.
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    Level max_level() const { return filter_.max_level(); }

    template <typename... Args>
    void log(Level level, std::string_view target, fmt::format_string<Args...> format,
             Args&&... args) {
        vlog(level, target, format, fmt::make_format_args(args...));
    }

    // The message is formatted once, and only when the level filter lets the record through;
    // each output's line takes the time anew, here, before the record is queued.
    void vlog(Level level, std::string_view target, fmt::string_view format, fmt::format_args args);

    // A record whose message is `head` (a text of the program's own, kept for its whole run)
    // followed by the text of `tail`, both joined by the writer thread; the times are taken here,
    // as for any record.
    void log_deferred(Level level, std::string_view target, std::string_view head, DeferredText tail);

    // Waits until every line queued before the call is written, at most `timeout`; true if so.
    bool flush(std::chrono::steady_clock::duration timeout);

    // Writes every queued line (waiting at most `timeout`) and ends the writer thread; from then
    // on each record is written by the thread that logs it. For the end of the process, after
    // which no writer thread may run.
    void stop(std::chrono::steady_clock::duration timeout);

private:
    struct Record;
    class Outputs;

    // Queues a record that the filter lets through, with the time of each of its lines.
    void submit(Level level, std::string_view target, std::string message, std::string_view head,
                DeferredText tail);
    void enqueue(Record&& record);
    void run();

    LevelFilter filter_;
    Clock clock_;
    std::FILE* errors_;
    std::unique_ptr<Outputs> outputs_;

    std::mutex mutex_;
    std::condition_variable has_work_;   // the writer waits for records
    std::condition_variable has_room_;   // log sites wait for room in the backlog
    std::condition_variable written_;    // flushes wait for their lines
    std::vector<Record> queue_;
    std::uint64_t queued_ = 0;           // records queued so far
    std::uint64_t done_ = 0;             // records written so far
    int flushes_ = 0;                    // flushes waiting for the writer
    bool writer_waiting_ = false;
    bool stopping_ = false;
    bool direct_ = false;                // no writer thread: log sites write themselves
    std::mutex write_mutex_;             // held while the outputs are written; after mutex_
    std::thread writer_;
};

}  // namespace sdk_core::logging
