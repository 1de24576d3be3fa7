#include "logging/logger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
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

}  // namespace

LocalTime local_now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = floor<std::chrono::seconds>(now).time_since_epoch().count();
    follow_zone_changes();
    std::tm broken{};
    const std::chrono::seconds offset{::localtime_r(&seconds, &broken) ? broken.tm_gmtoff : 0};
    return {local_time<nanoseconds>{duration_cast<nanoseconds>(now.time_since_epoch()) + offset},
            offset};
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

std::string format_time(const LocalTime& time) {
    using namespace std::chrono;
    const auto day = floor<days>(time.local);
    const year_month_day date{day};
    const hh_mm_ss clock{time.local - day};
    std::string text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(date.year()),
                                   static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                   clock.hours().count(), clock.minutes().count(), clock.seconds().count());

    const auto nanos = clock.subseconds().count();
    if (nanos % 1'000'000 == 0) {
        if (nanos != 0) {
            text += fmt::format(".{:03}", nanos / 1'000'000);
        }
    } else if (nanos % 1'000 == 0) {
        text += fmt::format(".{:06}", nanos / 1'000);
    } else {
        text += fmt::format(".{:09}", nanos);
    }

    const auto offset = time.offset.count();
    const auto magnitude = offset < 0 ? -offset : offset;
    text += fmt::format(" {}{:02}:{:02}", offset < 0 ? '-' : '+', magnitude / 3600, magnitude % 3600 / 60);
    if (magnitude % 60 != 0) {
        text += fmt::format(":{:02}", magnitude % 60);
    }
    return text;
}

std::string file_date(const LocalTime& time) {
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(time.local)};
    return fmt::format("{:04}{:02}{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

std::string plain_line(const LocalTime& time, Level level, std::string_view message) {
    return fmt::format("[{} {}] {}", format_time(time), level_name(level), message);
}

std::string program_line(const LocalTime& time, Level level, std::string_view target,
                         std::string_view message) {
    return fmt::format("[{} {} {}] {}", format_time(time), level_name(level), target, message);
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

DailyFile::DailyFile(std::filesystem::path dir, std::string prefix, Clock clock, std::FILE* errors)
    : dir_(std::move(dir)), prefix_(std::move(prefix)), clock_(std::move(clock)), errors_(errors) {
    open(file_date(clock_()));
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

void DailyFile::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    const std::string date = file_date(clock_());
    if (fd_ < 0 || date != date_) {
        close();
        if (const int error = open(date); error != 0) {
            report_failure(errors_, fmt::format("Cannot open {}: {}", (dir_ / (prefix_ + date)).string(),
                                                os_error_text(error)));
            return;
        }
    }
    if (const int error = write_all(fd_, line); error != 0) {
        report_failure(errors_, fmt::format("Cannot write {}: {}", (dir_ / (prefix_ + date_)).string(),
                                            os_error_text(error)));
        close();
    }
}

Logger::Logger(std::uint64_t mode, std::filesystem::path log_dir, Clock clock, std::FILE* console,
               std::FILE* errors)
    : filter_(mode),
      clock_(std::move(clock)),
      console_(console),
      errors_(errors),
      program_(log_dir, "program.log.", clock_, errors),
      client_(log_dir, "client.log.", clock_, errors),
      notify_(log_dir, "notify.log.", clock_, errors) {}

void Logger::vlog(Level level, std::string_view target, fmt::string_view format, fmt::format_args args) {
    if (!filter_.allows(level, target)) {
        return;
    }
    // A log site must never fail because of its record: a formatter that throws loses the record.
    try {
        const std::string message = fmt::vformat(format, args);
        if (target != kNotifyTarget) {
            program_.write(util::base64_encode(program_line(clock_(), level, target, message)) + '\n');
        }
        if (target == kClientTarget) {
            client_.write(plain_line(clock_(), level, message) + '\n');
        }
        if (target == kNotifyTarget) {
            notify_.write(plain_line(clock_(), level, message) + '\n');
        }
        write_console(plain_line(clock_(), level, message) + '\n');
    } catch (const std::exception& error) {
        report_failure(errors_, error.what());
    }
}

void Logger::write_console(std::string_view line) {
    std::lock_guard lock(console_mutex_);
    if (std::fwrite(line.data(), 1, line.size(), console_) != line.size() || std::fflush(console_) != 0) {
        const int error = errno;
        std::clearerr(console_);
        report_failure(errors_, fmt::format("Cannot write to standard output: {}", os_error_text(error)));
    }
}

}  // namespace sdk_core::logging
