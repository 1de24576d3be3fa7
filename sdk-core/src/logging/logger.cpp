#include "logging/logger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "util/base64.hpp"

namespace sdk_core::logging {

namespace {

constexpr std::string_view kClientTarget = "client";
constexpr std::string_view kNotifyTarget = "notify";
constexpr std::string_view kVerboseTarget = "overly-verbose-target";

void report_failure(std::FILE* errors, std::string_view what) {
    fmt::print(errors, "Error performing logging. {}\n", what);
    std::fflush(errors);
}

std::string os_error_text(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Writes all of `bytes`, going on after partial writes and interruptions; 0 or the errno.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The targets of log sites are few and logged again and again, so each is kept once for the life of
// the process and a record holds a view of it rather than a copy. A thread looks first among the
// targets it used last, which spares it the shared table's lock. Never destroyed: detached threads
// may log while the process exits.
std::string_view kept_target(std::string_view target) {
    constexpr std::size_t kRecent = 8;
    thread_local std::array<std::string_view, kRecent> recent{};
    thread_local std::size_t next = 0;
    for (const std::string_view kept : recent) {
        if (kept.data() != nullptr && kept == target) return kept;
    }
    struct Table {
        std::mutex mutex;
        std::set<std::string, std::less<>> targets;
    };
    static Table* const table = new Table;
    std::string_view kept;
    {
        std::lock_guard lock(table->mutex);
        kept = *table->targets.emplace(target).first;
    }
    recent[next++ % kRecent] = kept;
    return kept;
}

// localtime_r keeps the zone it read first; tzset reads it again, at the price of a look at the
// zone file on every call. A record takes the time several times on the hot path, so the zone is
// read again only when TZ has changed since the last reading. The state is never destroyed: the
// connection's detached threads may log while the process exits.
void follow_zone_changes() {
    struct Reading {
        std::mutex mutex;
        bool done = false;
        std::optional<std::string> zone;  // TZ at the last reading; nothing when it was unset
    };
    static Reading& last = *new Reading;
    const char* current = std::getenv("TZ");
    std::lock_guard lock(last.mutex);
    const bool same = last.done && (current == nullptr ? !last.zone : last.zone && *last.zone == current);
    if (same) return;
    ::tzset();
    last.zone = current == nullptr ? std::nullopt : std::optional<std::string>(current);
    last.done = true;
}

// The offset from UTC of the local time at `seconds` since the epoch.
std::chrono::seconds offset_at(std::time_t seconds) {
    follow_zone_changes();
    std::tm broken{};
    return std::chrono::seconds{::localtime_r(&seconds, &broken) ? broken.tm_gmtoff : 0};
}

LocalTime local_at(std::chrono::system_clock::time_point now, std::chrono::seconds offset) {
    using namespace std::chrono;
    return {local_time<nanoseconds>{duration_cast<nanoseconds>(now.time_since_epoch()) + offset}, offset};
}

}  // namespace

LocalTime local_now() {
    const auto now = std::chrono::system_clock::now();
    return local_at(now, offset_at(std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count()));
}

LocalTime recent_local_now() {
    // The second of UTC and its offset in one word: second << 18 | (offset + 2^17). Offsets stay
    // within +-26 hours, well inside 2^17 seconds; 0 means nothing is known yet.
    constexpr int kOffsetBits = 18;
    constexpr std::int64_t kBias = std::int64_t{1} << (kOffsetBits - 1);
    static std::atomic<std::uint64_t> known{0};
    const auto now = std::chrono::system_clock::now();
    const std::int64_t second = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
    const std::uint64_t seen = known.load(std::memory_order_relaxed);
    if (seen != 0 && static_cast<std::int64_t>(seen >> kOffsetBits) == second) {
        const std::int64_t offset = static_cast<std::int64_t>(seen & ((std::uint64_t{1} << kOffsetBits) - 1)) - kBias;
        return local_at(now, std::chrono::seconds(offset));
    }
    const std::chrono::seconds offset = offset_at(second);
    if (second > 0) {
        known.store(static_cast<std::uint64_t>(second) << kOffsetBits |
                        static_cast<std::uint64_t>(offset.count() + kBias),
                    std::memory_order_relaxed);
    }
    return local_at(now, offset);
}

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "TRACE";
}

namespace {

// `value` in `width` decimal digits at least, zero-padded; a negative year keeps its sign.
void append_digits(std::string& out, long long value, int width) {
    if (value < 0) {
        out += '-';
        value = -value;
    }
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += digits[--n];
}

// The writer makes several lines for each record, so these are written digit by digit rather
// than through the general formatter.
void append_time(std::string& out, const LocalTime& time) {
    using namespace std::chrono;
    const auto day = floor<days>(time.local);
    const hh_mm_ss clock{time.local - day};
    // Lines come many to a second: the date and time of day are made once per second and thread.
    // Kept without a destructor, so that a thread may still log while its thread-local objects
    // are being destroyed (the main thread at exit).
    struct Second {
        local_seconds second = local_seconds::min();
        std::array<char, 32> text{};
        std::size_t size = 0;
    };
    thread_local Second last;
    if (const auto second = floor<seconds>(time.local); second != last.second) {
        const year_month_day date{day};
        std::string text;
        append_digits(text, static_cast<int>(date.year()), 4);
        text += '-';
        append_digits(text, static_cast<unsigned>(date.month()), 2);
        text += '-';
        append_digits(text, static_cast<unsigned>(date.day()), 2);
        text += ' ';
        append_digits(text, clock.hours().count(), 2);
        text += ':';
        append_digits(text, clock.minutes().count(), 2);
        text += ':';
        append_digits(text, clock.seconds().count(), 2);
        // At most "-32767-12-31 23:59:59": a year_month_day's year has five digits at most.
        last.second = second;
        last.size = text.copy(last.text.data(), last.text.size());
    }
    out.append(last.text.data(), last.size);

    const auto nanos = clock.subseconds().count();
    if (nanos % 1'000'000 == 0) {
        if (nanos != 0) {
            out += '.';
            append_digits(out, nanos / 1'000'000, 3);
        }
    } else if (nanos % 1'000 == 0) {
        out += '.';
        append_digits(out, nanos / 1'000, 6);
    } else {
        out += '.';
        append_digits(out, nanos, 9);
    }

    const auto offset = time.offset.count();
    const auto magnitude = offset < 0 ? -offset : offset;
    out += ' ';
    out += offset < 0 ? '-' : '+';
    append_digits(out, magnitude / 3600, 2);
    out += ':';
    append_digits(out, magnitude % 3600 / 60, 2);
    if (magnitude % 60 != 0) {
        out += ':';
        append_digits(out, magnitude % 60, 2);
    }
}

// "[<time> <LEVEL>", how every line begins.
void append_head(std::string& out, const LocalTime& time, Level level) {
    out += '[';
    append_time(out, time);
    out += ' ';
    out += level_name(level);
}

void append_plain_line(std::string& out, const LocalTime& time, Level level, std::string_view message) {
    append_head(out, time, level);
    out += "] ";
    out += message;
}

void append_program_line(std::string& out, const LocalTime& time, Level level, std::string_view target,
                         std::string_view message) {
    append_head(out, time, level);
    out += ' ';
    out += target;
    out += "] ";
    out += message;
}

}  // namespace

std::string format_time(const LocalTime& time) {
    std::string text;
    append_time(text, time);
    return text;
}

std::string file_date(const LocalTime& time) {
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(time.local)};
    std::string text;
    append_digits(text, static_cast<int>(date.year()), 4);
    append_digits(text, static_cast<unsigned>(date.month()), 2);
    append_digits(text, static_cast<unsigned>(date.day()), 2);
    return text;
}

std::string plain_line(const LocalTime& time, Level level, std::string_view message) {
    std::string line;
    append_plain_line(line, time, level, message);
    return line;
}

std::string program_line(const LocalTime& time, Level level, std::string_view target,
                         std::string_view message) {
    std::string line;
    append_program_line(line, time, level, target, message);
    return line;
}

LevelFilter::LevelFilter(std::uint64_t mode) {
    switch (mode) {
        case 0:
            base_ = Level::Info;
            verbose_target_ = Level::Warn;
            break;
        case 1:
            base_ = Level::Debug;
            verbose_target_ = Level::Info;
            break;
        case 2:
            base_ = Level::Debug;
            break;
        default:
            base_ = Level::Trace;
            break;
    }
}

bool LevelFilter::allows(Level level, std::string_view target) const {
    const Level limit = verbose_target_ && target == kVerboseTarget ? *verbose_target_ : base_;
    return level <= limit;
}

DailyFile::DailyFile(std::filesystem::path dir, std::string prefix, const std::string& date, std::FILE* errors)
    : dir_(std::move(dir)), prefix_(std::move(prefix)), errors_(errors) {
    open(date);
}

DailyFile::~DailyFile() { close(); }

int DailyFile::open(const std::string& date) {
    fd_ = ::open((dir_ / (prefix_ + date)).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        return errno;
    }
    date_ = date;
    return 0;
}

void DailyFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void DailyFile::write(const std::string& date, std::string_view lines) {
    if (fd_ < 0 || date != date_) {
        close();
        if (const int error = open(date); error != 0) {
            report_failure(errors_, fmt::format("Cannot open {}: {}", (dir_ / (prefix_ + date)).string(),
                                                os_error_text(error)));
            return;
        }
    }
    if (const int error = write_all(fd_, lines); error != 0) {
        report_failure(errors_, fmt::format("Cannot write {}: {}", (dir_ / (prefix_ + date_)).string(),
                                            os_error_text(error)));
        close();
    }
}

namespace {

enum Output : std::uint8_t { kProgram, kClient, kNotify, kConsole, kOutputCount };

// How long the writer gathers lines after a write before it writes again.
constexpr auto kGather = std::chrono::milliseconds(1);

}  // namespace

// What a log site hands to the writer: the message and the time of each of its lines.
struct Logger::Record {
    Level level;
    std::uint8_t outputs;  // bit i set: the line of Output i is written
    std::string_view target;  // kept for the life of the process (`kept_target`)
    std::string message;
    // Of a deferred message: its beginning (a text of the program's own) and the rest, both made
    // into the message by the thread that writes the record.
    std::string_view head;
    DeferredText tail;
    std::array<LocalTime, kOutputCount> times;
};

// The four outputs and the buffers their lines are gathered in; used by one thread at a time.
class Logger::Outputs {
public:
    Outputs(const std::filesystem::path& dir, const std::string& today, std::FILE* console, std::FILE* errors)
        : console_(console),
          errors_(errors),
          files_{DailyFile(dir, "program.log.", today, errors), DailyFile(dir, "client.log.", today, errors),
                 DailyFile(dir, "notify.log.", today, errors)} {}

    // Writes the lines of `records` in order: each file once per run of lines of one date, the
    // console once.
    void write(std::span<Record> records) {
        for (Record& record : records) {
            try {
                if (record.tail.object) {
                    record.message.assign(record.head);
                    record.tail.append(record.tail.object.get(), record.message);
                    record.tail.object.reset();
                }
                for (const Output output : {kProgram, kClient, kNotify}) {
                    if (record.outputs & (1U << output)) add_file_line(output, record);
                }
                if (record.outputs & (1U << kConsole)) {
                    append_plain_line(console_text_, record.times[kConsole], record.level, record.message);
                    console_text_ += '\n';
                }
            } catch (const std::exception& error) {
                report_failure(errors_, error.what());
            }
        }
        for (std::size_t file = 0; file < files_.size(); ++file) write_file(file);
        write_console();
    }

private:
    void add_file_line(Output output, const Record& record) {
        const LocalTime& time = record.times[output];
        std::string date = file_date(time);
        if (date != dates_[output]) {
            write_file(output);
            dates_[output] = std::move(date);
        }
        std::string& text = texts_[output];
        if (output == kProgram) {
            line_.clear();
            append_program_line(line_, time, record.level, record.target, record.message);
            util::base64_append(text, line_);
        } else {
            append_plain_line(text, time, record.level, record.message);
        }
        text += '\n';
    }

    void write_file(std::size_t file) {
        if (texts_[file].empty()) return;
        files_[file].write(dates_[file], texts_[file]);
        texts_[file].clear();
    }

    void write_console() {
        if (console_text_.empty()) return;
        if (std::fwrite(console_text_.data(), 1, console_text_.size(), console_) != console_text_.size() ||
            std::fflush(console_) != 0) {
            const int error = errno;
            std::clearerr(console_);
            report_failure(errors_, fmt::format("Cannot write to standard output: {}", os_error_text(error)));
        }
        console_text_.clear();
    }

    std::FILE* console_;
    std::FILE* errors_;
    std::array<DailyFile, 3> files_;
    std::array<std::string, 3> texts_;
    std::array<std::string, 3> dates_;
    std::string console_text_;
    std::string line_;  // a program line before its encoding
};

Logger::Logger(std::uint64_t mode, std::filesystem::path log_dir, Clock clock, std::FILE* console,
               std::FILE* errors)
    : filter_(mode),
      clock_(std::move(clock)),
      errors_(errors),
      outputs_(std::make_unique<Outputs>(log_dir, file_date(clock_()), console, errors)),
      writer_([this] { run(); }) {}

Logger::~Logger() { stop(std::chrono::steady_clock::duration::max()); }

void Logger::vlog(Level level, std::string_view target, fmt::string_view format, fmt::format_args args) {
    if (!filter_.allows(level, target)) {
        return;
    }
    // A log site must never fail because of its record: a formatter that throws loses the record.
    try {
        submit(level, target, fmt::vformat(format, args), {}, {});
    } catch (const std::exception& error) {
        report_failure(errors_, error.what());
    }
}

void Logger::log_deferred(Level level, std::string_view target, std::string_view head, DeferredText tail) {
    if (!filter_.allows(level, target)) {
        return;
    }
    try {
        submit(level, target, {}, head, std::move(tail));
    } catch (const std::exception& error) {
        report_failure(errors_, error.what());
    }
}

void Logger::submit(Level level, std::string_view target, std::string message, std::string_view head,
                    DeferredText tail) {
    Record record{level, 0, kept_target(target), std::move(message), head, std::move(tail), {}};
    auto add = [&](Output output) {
        record.outputs |= static_cast<std::uint8_t>(1U << output);
        record.times[output] = clock_();
    };
    if (target != kNotifyTarget) add(kProgram);
    if (target == kClientTarget) add(kClient);
    if (target == kNotifyTarget) add(kNotify);
    add(kConsole);
    enqueue(std::move(record));
}

void Logger::enqueue(Record&& record) {
    std::unique_lock lock(mutex_);
    if (queue_.size() >= kBacklog) {
        lock.unlock();
        has_work_.notify_one();  // the writer may be gathering
        lock.lock();
        has_room_.wait(lock, [this] { return queue_.size() < kBacklog || direct_; });
    }
    if (direct_) {
        lock.unlock();
        std::lock_guard writing(write_mutex_);
        outputs_->write(std::span<Record>(&record, 1));
        return;
    }
    queue_.push_back(std::move(record));
    ++queued_;
    const bool wake = writer_waiting_;
    writer_waiting_ = false;
    lock.unlock();
    if (wake) has_work_.notify_one();
}

void Logger::run() {
    std::vector<Record> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            if (stopping_) break;
            writer_waiting_ = true;
            has_work_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            writer_waiting_ = false;
            continue;
        }
        batch.swap(queue_);
        const std::uint64_t upto = queued_;
        lock.unlock();
        has_room_.notify_all();
        {
            std::lock_guard writing(write_mutex_);
            outputs_->write(batch);
        }
        batch.clear();
        lock.lock();
        done_ = upto;
        written_.notify_all();
        // Lines logged in the next moment are gathered into the same writes; log sites do not
        // wake the writer meanwhile, which would cost them a system call per line.
        has_work_.wait_for(lock, kGather,
                           [this] { return stopping_ || flushes_ > 0 || queue_.size() >= kBacklog / 2; });
    }
}

bool Logger::flush(std::chrono::steady_clock::duration timeout) {
    std::unique_lock lock(mutex_);
    if (direct_) return true;
    const std::uint64_t target = queued_;
    auto written = [&] { return done_ >= target || direct_; };
    if (written()) return true;
    ++flushes_;
    lock.unlock();
    has_work_.notify_one();
    lock.lock();
    const auto now = std::chrono::steady_clock::now();
    bool done = true;
    if (timeout >= std::chrono::steady_clock::time_point::max() - now) {
        written_.wait(lock, written);
    } else {
        done = written_.wait_until(lock, now + timeout, written);
    }
    --flushes_;
    return done;
}

void Logger::stop(std::chrono::steady_clock::duration timeout) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    has_work_.notify_one();
    // The writer ends once the queue is empty; one stuck on an output is left behind.
    const bool drained = flush(timeout);
    {
        std::lock_guard lock(mutex_);
        direct_ = true;
    }
    has_room_.notify_all();
    written_.notify_all();
    if (drained) {
        writer_.join();
    } else {
        writer_.detach();
    }
}

}  // namespace sdk_core::logging
