/*
 * Tests for the logging layer. Pure formatting helpers build the timestamp, the line and the daily
 * file names. A LevelFilter maps a mode number to per-target level limits. A Logger sends each
 * record, by target, to a program log (base64 lines carrying the target), a client file, a notify
 * file and a console stream, and reports failures to an error stream. Each Logger test gets its
 * own directory, streams and hand-set clock, and calls flush with a bound before reading outputs.
 * The process-wide logger installs once, so it is tested in a child process.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logging/log.hpp"
#include "logging/logger.hpp"
#include "util/base64.hpp"

namespace {

// Formatting this argument counts, so a test can see whether a message was formatted at all.
struct CountedArg {
    // Incremented each time the fmt formatter below runs; the int it points to must outlive every
    // log call that uses the argument.
    int* formatted;
};

}  // namespace

template <>
struct fmt::formatter<CountedArg> {
    // Accepts no format spec, so a plain "{}" is the only usable placeholder.
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <typename Context>
    auto format(const CountedArg& arg, Context& ctx) const {
        ++*arg.formatted;
        return fmt::format_to(ctx.out(), "counted");
    }
};

namespace sdk_core::logging {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Builds a LocalTime from wall-clock fields and an offset; the fields are taken as local time, not
// converted. The offset defaults to +8 hours.
LocalTime at(int y, unsigned m, unsigned d, int h, int mi, int s, std::int64_t ns = 0,
             seconds offset = hours(8)) {
    return {local_days{year{y} / month{m} / day{d}} + hours(h) + minutes(mi) + seconds(s) + nanoseconds(ns),
            offset};
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vemar_logging_XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so it needs a writable buffer.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A temporary stream standing in for standard output or standard error.
class Stream {
public:
    Stream() : file_(std::tmpfile()) {}
    ~Stream() { std::fclose(file_); }
    std::FILE* get() const { return file_; }
    // Reads everything written so far, then seeks back to the end so later writes append rather
    // than overwrite what was read.
    std::string text() const {
        std::fflush(file_);
        std::rewind(file_);
        std::string out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
            out.append(buffer, n);
        }
        std::fseek(file_, 0, SEEK_END);
        return out;
    }

private:
    std::FILE* file_;
};

// A file that cannot be opened reads as an empty string, which the tests compare with "" for
// outputs that got nothing.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each line without its '\n'; a trailing newline does not produce an extra empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A clock the test sets by hand; every reading the logger takes returns the current setting.
struct ManualClock {
    // Shared pointer so the logger's clock and the test see one value: setting *now changes every
    // later reading.
    std::shared_ptr<LocalTime> now = std::make_shared<LocalTime>(at(2024, 1, 2, 9, 5, 3, 250'000'000));
    Clock clock() const {
        return [now = now] { return *now; };
    }
};

// A logger writing into its own directory and streams.
struct Fixture {
    // dir, clock and the streams are declared before logger, so they exist when it is built and
    // outlive it when it is destroyed.
    explicit Fixture(std::uint64_t mode) : logger(mode, dir.path(), clock.clock(), console.get(), errors.get()) {}

    // Daily files are named prefix plus YYYYMMDD; the default date is the day of the clock's
    // starting time.
    std::string file(std::string_view prefix, std::string_view date = "20240102") const {
        return slurp(dir.path() / (std::string(prefix) + std::string(date)));
    }

    TempDir dir;
    ManualClock clock;
    Stream console;
    Stream errors;
    Logger logger;
};

// Bounds the wait for the writer thread in these tests.
constexpr auto kBound = std::chrono::seconds(10);

// Program log lines are the base64 of the line followed by a newline.
std::string encoded(const std::string& line) { return util::base64_encode(line) + "\n"; }

// The fraction uses the fewest of 3, 6 or 9 digits that are exact, so 250'000 ns shows as .000250,
// and is dropped when zero. The offset gains :SS only when its seconds are nonzero.
TEST(LoggingFormat, TimeShowsTheFewestExactFractionDigitsAndTheOffset) {
    const struct {
        LocalTime time;
        const char* text;
    } cases[] = {
        {at(2024, 1, 2, 9, 5, 3, 250'000'000), "2024-01-02 09:05:03.250 +08:00"},
        {at(2024, 1, 2, 9, 5, 3), "2024-01-02 09:05:03 +08:00"},
        {at(2024, 1, 2, 9, 5, 3, 250'000), "2024-01-02 09:05:03.000250 +08:00"},
        {at(2024, 1, 2, 9, 5, 3, 1'000), "2024-01-02 09:05:03.000001 +08:00"},
        {at(2024, 1, 2, 9, 5, 3, 1), "2024-01-02 09:05:03.000000001 +08:00"},
        {at(2024, 1, 2, 9, 5, 3, 123'456'789), "2024-01-02 09:05:03.123456789 +08:00"},
        {at(2024, 1, 2, 9, 5, 3, 999'000'000), "2024-01-02 09:05:03.999 +08:00"},
        {at(2024, 12, 31, 23, 59, 59, 0, seconds(0)), "2024-12-31 23:59:59 +00:00"},
        {at(1999, 3, 4, 0, 0, 0, 0, -hours(5)), "1999-03-04 00:00:00 -05:00"},
        {at(2024, 1, 2, 9, 5, 3, 0, hours(5) + minutes(30)), "2024-01-02 09:05:03 +05:30"},
        {at(2024, 1, 2, 9, 5, 3, 0, -(minutes(44) + seconds(30))), "2024-01-02 09:05:03 -00:44:30"},
        {at(2024, 1, 2, 9, 5, 3, 0, hours(5) + minutes(30) + seconds(15)), "2024-01-02 09:05:03 +05:30:15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_time(c.time), c.text);
    }
}

TEST(LoggingFormat, LinesAndFileDates) {
    const LocalTime time = at(2024, 1, 2, 9, 5, 3, 250'000'000);
    // The message is copied verbatim, so braces in it are not treated as format placeholders.
    EXPECT_EQ(plain_line(time, Level::Info, "m"), "[2024-01-02 09:05:03.250 +08:00 INFO] m");
    EXPECT_EQ(plain_line(time, Level::Warn, ""), "[2024-01-02 09:05:03.250 +08:00 WARN] ");
    EXPECT_EQ(program_line(time, Level::Info, "client", "x"), "[2024-01-02 09:05:03.250 +08:00 INFO client] x");
    EXPECT_EQ(program_line(time, Level::Debug, "sdk_core::vemar::ws_connector", "下單 {}"),
              "[2024-01-02 09:05:03.250 +08:00 DEBUG sdk_core::vemar::ws_connector] 下單 {}");

    const std::pair<Level, const char*> names[] = {{Level::Error, "ERROR"}, {Level::Warn, "WARN"},
                                                   {Level::Info, "INFO"},   {Level::Debug, "DEBUG"},
                                                   {Level::Trace, "TRACE"}};
    for (const auto& [level, name] : names) {
        EXPECT_EQ(level_name(level), name);
    }

    EXPECT_EQ(file_date(time), "20240102");
    EXPECT_EQ(file_date(at(2024, 11, 30, 23, 59, 59, 999'999'999)), "20241130");
}

// Sets TZ for one test and puts the previous value back; the logger notices the change itself.
class ScopedTz {
public:
    // The old value is copied because a later setenv may invalidate the pointer getenv returned.
    explicit ScopedTz(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
    }
    ~ScopedTz() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
    }

private:
    std::optional<std::string> old_;
};

TEST(LoggingFormat, LocalNowFollowsTz) {
    // POSIX TZ strings invert the sign: "CST-8" is eight hours east of UTC, giving an offset of
    // +8h.
    const std::pair<const char*, seconds> zones[] = {
        {"UTC0", seconds(0)},
        {"CST-8", hours(8)},
        {"EST+5", -hours(5)},
        {"ODD-05:30:15", hours(5) + minutes(30) + seconds(15)},
    };
    for (const auto& [zone, offset] : zones) {
        ScopedTz tz(zone);
        const LocalTime now = local_now();
        EXPECT_EQ(now.offset, offset) << zone;
    }
    ScopedTz tz("ODD-05:30:15");
    EXPECT_TRUE(format_time(local_now()).ends_with(" +05:30:15"));
}

// Modes above 3 act as 3. In modes 0 and 1 the verbose target is held one level below the others.
TEST(LoggingFilter, ModesLetThroughTheirLevels) {
    constexpr std::string_view kModule = "sdk_core::vemar::ws_connector";
    constexpr std::string_view kVerbose = "overly-verbose-target";
    const struct {
        std::uint64_t mode;
        Level max;
        Level module_limit;
        Level verbose_limit;
    } cases[] = {
        {0, Level::Info, Level::Info, Level::Warn},
        {1, Level::Debug, Level::Debug, Level::Info},
        {2, Level::Debug, Level::Debug, Level::Debug},
        {3, Level::Trace, Level::Trace, Level::Trace},
        {std::numeric_limits<std::uint64_t>::max(), Level::Trace, Level::Trace, Level::Trace},
    };
    for (const auto& c : cases) {
        const LevelFilter filter(c.mode);
        EXPECT_EQ(filter.max_level(), c.max) << c.mode;
        for (const Level level : {Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace}) {
            EXPECT_EQ(filter.allows(level, kModule), level <= c.module_limit) << c.mode << level_name(level);
            EXPECT_EQ(filter.allows(level, kVerbose), level <= c.verbose_limit) << c.mode << level_name(level);
            // Only the exact target name gets the stricter rule.
            EXPECT_EQ(filter.allows(level, "overly-verbose-targetX"), level <= c.module_limit);
        }
    }
}

// Matching is exact and case-sensitive. Only "notify" skips the program log, and only "client"
// also reaches the client file. The console gets the plain line for every target. A fresh Fixture
// per case keeps the files empty.
TEST(LoggingOutputs, EachTargetReachesItsOutputs) {
    const struct {
        const char* target;
        bool program, client, notify;
    } cases[] = {
        {"sdk_core::vemar::ws_connector", true, false, false},
        {"vemar_lyx::stock", true, false, false},
        {"client", true, true, false},
        {"notify", false, false, true},
        {"Client", true, false, false},
        {"clientX", true, false, false},
        {"notifyX", true, false, false},
        {"Notify", true, false, false},
        {"notif", true, false, false},
        {"", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Fixture f(2);
        f.logger.log(Level::Info, c.target, "m {}", 7);
        ASSERT_TRUE(f.logger.flush(kBound));
        // The clock never moved, so the expected lines use the time the logger read.
        const LocalTime time = *f.clock.now;
        const std::string plain = plain_line(time, Level::Info, "m 7") + "\n";
        EXPECT_EQ(f.file("program.log."), c.program ? encoded(program_line(time, Level::Info, c.target, "m 7")) : "");
        EXPECT_EQ(f.file("client.log."), c.client ? plain : "");
        EXPECT_EQ(f.file("notify.log."), c.notify ? plain : "");
        EXPECT_EQ(f.console.text(), plain);
        EXPECT_EQ(f.errors.text(), "");
    }
}

TEST(LoggingOutputs, ProgramLineDecodesToTheTargetLine) {
    Fixture f(2);
    f.logger.log(Level::Info, "client", "x");
    ASSERT_TRUE(f.logger.flush(kBound));
    const std::string file = f.file("program.log.");
    // The trailing newline is stripped before decoding, since it is not part of the encoded line.
    ASSERT_TRUE(file.ends_with("\n"));
    EXPECT_EQ(util::base64_decode(file.substr(0, file.size() - 1)), "[2024-01-02 09:05:03.250 +08:00 INFO client] x");
}

// The filter is checked before formatting, so a dropped record never touches its arguments. The
// counter is shared by both fixtures, so the Debug record below raises it from 0 to 1.
TEST(LoggingOutputs, RecordsTheFilterDropsAreNeverFormatted) {
    Fixture f(2);
    int formatted = 0;
    f.logger.log(Level::Trace, "sdk_core::vemar::ws_connector", "{}", CountedArg{&formatted});
    EXPECT_EQ(formatted, 0);
    ASSERT_TRUE(f.logger.flush(kBound));
    for (const char* prefix : {"program.log.", "client.log.", "notify.log."}) {
        EXPECT_EQ(f.file(prefix), "") << prefix;
    }
    EXPECT_EQ(f.console.text(), "");

    // Mode 0 formats nothing for the overly verbose target below Warn.
    Fixture quiet(0);
    quiet.logger.log(Level::Info, "overly-verbose-target", "{}", CountedArg{&formatted});
    EXPECT_EQ(formatted, 0);
    ASSERT_TRUE(quiet.logger.flush(kBound));
    EXPECT_EQ(quiet.console.text(), "");

    // A record written to three outputs is formatted once.
    f.logger.log(Level::Debug, "client", "{}", CountedArg{&formatted});
    EXPECT_EQ(formatted, 1);
    ASSERT_TRUE(f.logger.flush(kBound));
    EXPECT_EQ(f.file("client.log."), plain_line(*f.clock.now, Level::Debug, "counted") + "\n");
}

// Scans the /proc/self/fd links, so it works on Linux only; canonical needs the file to exist.
bool is_open_in_this_process(const fs::path& file) {
    const fs::path wanted = fs::canonical(file);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == wanted) {
            return true;
        }
    }
    return false;
}

// Day changes are driven by record timestamps. The old file stays open after midnight until a
// record arrives, then is closed, while an existing file is appended to, not truncated.
TEST(LoggingOutputs, FilesChangeWithTheFirstRecordAfterMidnight) {
    TempDir dir;
    ManualClock clock;
    *clock.now = at(2024, 1, 2, 23, 59, 59, 500'000'000);
    std::ofstream(dir.path() / "client.log.20240102") << "earlier\n";
    Stream console, errors;
    Logger logger(2, dir.path(), clock.clock(), console.get(), errors.get());

    logger.log(Level::Info, "client", "before");
    ASSERT_TRUE(logger.flush(kBound));
    const std::string before = plain_line(*clock.now, Level::Info, "before") + "\n";
    *clock.now = at(2024, 1, 3, 0, 0, 0);
    EXPECT_TRUE(is_open_in_this_process(dir.path() / "client.log.20240102"));
    EXPECT_FALSE(fs::exists(dir.path() / "client.log.20240103"));  // no timer switches files

    logger.log(Level::Info, "client", "after");
    ASSERT_TRUE(logger.flush(kBound));
    const std::string after = plain_line(*clock.now, Level::Info, "after") + "\n";
    EXPECT_EQ(slurp(dir.path() / "client.log.20240102"), "earlier\n" + before);
    EXPECT_EQ(slurp(dir.path() / "client.log.20240103"), after);
    EXPECT_FALSE(is_open_in_this_process(dir.path() / "client.log.20240102"));
    EXPECT_FALSE(is_open_in_this_process(dir.path() / "program.log.20240102"));
    EXPECT_EQ(lines_of(slurp(dir.path() / "program.log.20240103")).size(), 1U);
    EXPECT_EQ(console.text(), before + after);
}

// A directory in the file's place makes the open fail. Only that output loses the line, one report
// goes to the error stream, and the next record opens the file again without a second report.
TEST(LoggingOutputs, AFileThatCannotBeOpenedLosesTheLineAndIsRetried) {
    Fixture f(2);
    *f.clock.now = at(2024, 1, 3, 0, 0, 1);
    const fs::path blocked = f.dir.path() / "client.log.20240103";
    fs::create_directory(blocked);

    f.logger.log(Level::Info, "client", "lost");
    ASSERT_TRUE(f.logger.flush(kBound));
    const std::vector<std::string> reports = lines_of(f.errors.text());
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_TRUE(reports[0].starts_with("Error performing logging.")) << reports[0];
    // The other outputs are not affected.
    const std::string lost = plain_line(*f.clock.now, Level::Info, "lost") + "\n";
    EXPECT_EQ(f.console.text(), lost);
    EXPECT_EQ(f.file("program.log.", "20240103"), encoded(program_line(*f.clock.now, Level::Info, "client", "lost")));

    fs::remove(blocked);
    f.logger.log(Level::Info, "client", "kept");
    ASSERT_TRUE(f.logger.flush(kBound));
    EXPECT_EQ(f.file("client.log.", "20240103"), plain_line(*f.clock.now, Level::Info, "kept") + "\n");
    EXPECT_EQ(lines_of(f.errors.text()).size(), 1U);
}

// Eight threads write 200 long lines each. The jthreads join when the block ends, before flush.
// Each whole line must match one record, so any interleaving fails the regex.
TEST(LoggingOutputs, ConcurrentLinesNeverInterleave) {
    Fixture f(2);
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    const std::string padding(300, 'p');
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kLines; ++i) {
                    f.logger.log(Level::Info, "client", "{}-{} {}", t, i, padding);
                }
            });
        }
    }
    ASSERT_TRUE(f.logger.flush(kBound));
    const std::string prefix = plain_line(*f.clock.now, Level::Info, "");
    // Escapes [ ] . and + in the prefix ($& is the matched text). \d fits the single-digit thread
    // index 0 to 7.
    const std::regex plain(std::regex_replace(prefix, std::regex(R"([\[\]\.\+])"), R"(\$&)") + R"(\d-\d+ p{300})");
    for (const std::string& text : {f.file("client.log."), f.console.text()}) {
        const std::vector<std::string> lines = lines_of(text);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
        for (const std::string& line : lines) {
            ASSERT_TRUE(std::regex_match(line, plain)) << line;
        }
    }
    const std::vector<std::string> program = lines_of(f.file("program.log."));
    ASSERT_EQ(program.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const std::string& line : program) {
        const std::optional<std::string> decoded = util::base64_decode(line);
        ASSERT_TRUE(decoded && decoded->starts_with("[2024-01-02 09:05:03.250 +08:00 INFO client] ")) << line;
    }
}

// Collects what went wrong in the child process that exercises the process-wide facility.
class Checks {
public:
    // Failures are collected as text because the child reports through standard error and its exit
    // code, not through gtest.
    void expect(bool ok, const std::string& what) {
        if (!ok) {
            failures_ += what + "\n";
        }
    }
    const std::string& failures() const { return failures_; }

private:
    std::string failures_;
};

class ScopedCwd {
public:
    // setup_logger works relative to the current directory, creating its log directory there.
    explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCwd() { fs::current_path(old_); }

private:
    fs::path old_;
};

// The one file of `dir` whose name is `prefix` and eight digits.
std::string daily_file(const fs::path& dir, const std::string& prefix) {
    // Every matching file is appended, so a stray second daily file would show up as extra lines.
    const std::regex name(prefix + R"(\d{8})");
    std::string text;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (std::regex_match(entry.path().filename().string(), name)) {
            text += slurp(entry.path());
        }
    }
    return text;
}

// Redirects standard output to a file with dup2 so console lines can be read back. Checks that
// logging stays off before and after a failed set-up, and that a second set-up is rejected without
// changing the level. Then compares the console and all three daily files.
std::string check_process_logger() {
    Checks checks;
    TempDir dir;
    const fs::path console = dir.path() / "stdout";
    std::fflush(stdout);  // what the test runner printed stays out of the captured lines
    const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);

    int evaluated = 0;
    auto side_effect = [&evaluated] { return ++evaluated; };

    // Before any set-up the macro must skip evaluating its arguments, so side_effect never runs.
    VLOG_ERROR("client", "{}", side_effect());
    checks.expect(!enabled(Level::Error), "records pass before set-up");
    checks.expect(evaluated == 0, "a disabled log site evaluated its arguments");

    fs::create_directory(dir.path() / "plain");
    std::ofstream(dir.path() / "plain" / "log") << "not a directory";
    {
        ScopedCwd cwd(dir.path() / "plain");
        const auto result = setup_logger(2);
        checks.expect(!result.has_value() && !result.error().empty(), "set-up over a plain file ./log succeeded");
        checks.expect(!enabled(Level::Error), "a failed set-up enabled logging");
    }

    fs::create_directory(dir.path() / "work");
    ScopedCwd cwd(dir.path() / "work");
    const auto first = setup_logger(2);
    checks.expect(first.has_value(), "first set-up failed: " + (first ? std::string() : first.error()));
    checks.expect(fs::is_directory("log"), "./log was not created");
    checks.expect(enabled(Level::Debug) && !enabled(Level::Trace), "mode 2 sets the maximum level to Debug");

    int formatted = 0;
    // The macro skips evaluating arguments for a filtered level. The log call below receives
    // already-evaluated arguments but must not format them.
    VLOG_TRACE("sdk_core::vemar::ws_connector", "{} {}", side_effect(), CountedArg{&formatted});
    log(Level::Trace, "sdk_core::vemar::ws_connector", "{}", CountedArg{&formatted});
    checks.expect(evaluated == 0 && formatted == 0, "a Trace record was evaluated or formatted in mode 2");
    VLOG_DEBUG("sdk_core::vemar::ws_connector", "[method call] = {}", R"({"_oprn":"X"})");

    const auto second = setup_logger(3);
    checks.expect(!second.has_value() && second.error() == "a logger is already installed",
                  "second set-up did not fail as already installed");
    checks.expect(!enabled(Level::Trace), "second set-up changed the maximum level");
    VLOG_INFO("client", "[login] personal_id={}", "A123");
    log(Level::Info, "notify", "[notify] body={}", 1);
    // flush_logger drains the process logger; stdout is then flushed so the redirected file holds
    // every line.
    flush_logger();
    std::fflush(stdout);

    // The clock and TZ are real here, so the pattern allows 0, 3, 6 or 9 fraction digits and an
    // optional seconds part in the offset.
    const std::string time = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})? [+-]\d\d:\d\d(:\d\d)?)";
    const std::regex debug_line(R"(\[)" + time + R"( DEBUG\] \[method call\] = \{"_oprn":"X"\})");
    const std::regex client_line(R"(\[)" + time + R"( INFO\] \[login\] personal_id=A123)");
    const std::regex notify_line(R"(\[)" + time + R"( INFO\] \[notify\] body=1)");
    const std::regex program_debug(R"(\[)" + time +
                                   R"( DEBUG sdk_core::vemar::ws_connector\] \[method call\] = \{"_oprn":"X"\})");
    const std::regex program_client(R"(\[)" + time + R"( INFO client\] \[login\] personal_id=A123)");

    const std::vector<std::string> out = lines_of(slurp(console));
    checks.expect(out.size() == 3 && std::regex_match(out[0], debug_line) && std::regex_match(out[1], client_line) &&
                      std::regex_match(out[2], notify_line),
                  "standard output:\n" + slurp(console));

    // Only the Debug and client records reach the program log: the Trace record was filtered and
    // notify is excluded.
    const std::vector<std::string> program = lines_of(daily_file("log", "program.log."));
    const auto decoded = [&](std::size_t i) { return util::base64_decode(program[i]).value_or(""); };
    checks.expect(program.size() == 2 && std::regex_match(decoded(0), program_debug) &&
                      std::regex_match(decoded(1), program_client),
                  "program log:\n" + daily_file("log", "program.log."));

    const std::vector<std::string> client = lines_of(daily_file("log", "client.log."));
    checks.expect(client.size() == 1 && std::regex_match(client[0], client_line), "client log");
    const std::vector<std::string> notify = lines_of(daily_file("log", "notify.log."));
    checks.expect(notify.size() == 1 && std::regex_match(notify[0], notify_line), "notify log");
    return checks.failures();
}

// The process-wide facility can be installed once per process, so it is exercised in a child
// process of its own, which reports what went wrong on standard error.
[[noreturn]] void exercise_process_logger() {
    const std::string failures = check_process_logger();
    std::fputs(failures.c_str(), stderr);
    std::exit(failures.empty() ? 0 : 1);
}

TEST(LoggingSetupDeathTest, InstallsOneProcessLoggerOnce) {
    // The threadsafe style runs the child as a fresh execution of the test binary, so the process
    // logger starts uninstalled; standard error is not matched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exercise_process_logger(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sdk_core::logging
