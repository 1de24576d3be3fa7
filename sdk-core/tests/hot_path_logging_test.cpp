// The process logger writes its lines on a thread of its own: every line logged reaches its
// outputs in order, the backlog never drops one, and the end of the process writes what is still
// queued.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logging/log.hpp"
#include "logging/logger.hpp"
#include "util/base64.hpp"

namespace sdk_core::logging {
namespace {

namespace fs = std::filesystem;

// More lines than the backlog holds, so that log sites wait for room on the way.
constexpr int kLines = Logger::kBacklog * 2 + 123;

fs::path fresh_dir() {
    std::string pattern = (fs::temp_directory_path() / "vemar_hot_path_XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The messages of a program log's lines, in file order.
std::vector<std::string> program_messages(const fs::path& dir) {
    std::vector<std::string> messages;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.path().filename().string().starts_with("program.log.")) continue;
        for (const std::string& line : lines_of(entry.path())) {
            const std::string decoded = util::base64_decode(line).value_or("not base64: " + line);
            messages.push_back(decoded.substr(decoded.find("] ") + 2));
        }
    }
    return messages;
}

std::vector<std::string> numbered(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("line " + std::to_string(i));
    return out;
}

TEST(HotPathLogging, EveryLineOfSeveralThreadsIsWrittenInTheOrderOfEachThread) {
    const fs::path dir = fresh_dir();
    std::FILE* console = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    {
        Logger logger(2, dir, recent_local_now, console, errors);
        std::vector<std::jthread> threads;
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < kLines / 3; ++i) logger.log(Level::Info, "client", "{} {}", t, i);
            });
        }
        threads.clear();
        ASSERT_TRUE(logger.flush(std::chrono::seconds(30)));
        // Written when flush returns: the three outputs agree line for line.
        const auto client = [&] {
            for (const auto& entry : fs::directory_iterator(dir)) {
                if (entry.path().filename().string().starts_with("client.log.")) return lines_of(entry.path());
            }
            return std::vector<std::string>();
        }();
        const std::vector<std::string> program = program_messages(dir);
        ASSERT_EQ(program.size(), static_cast<std::size_t>(kLines / 3 * 3));
        std::vector<int> next(3, 0);
        for (std::size_t i = 0; i < program.size(); ++i) {
            std::istringstream fields(program[i]);
            int thread = -1, n = -1;
            fields >> thread >> n;
            ASSERT_TRUE(thread >= 0 && thread < 3) << program[i];
            ASSERT_EQ(n, next[thread]++) << "thread " << thread;
            ASSERT_TRUE(client[i].ends_with("] " + program[i])) << client[i];
        }
    }
    std::fclose(console);
    std::fclose(errors);
    fs::remove_all(dir);
}

// Logs more lines than the backlog holds as fast as it can and ends the process at once.
[[noreturn]] void log_and_exit(const fs::path& dir) {
    std::fflush(stdout);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    fs::current_path(dir);
    if (!setup_logger(2)) std::abort();
    for (int i = 0; i < kLines; ++i) VLOG_INFO("sdk_core::vemar::ws_connector", "line {}", i);
    std::exit(0);
}

void append_shared(std::string& out, const std::string& text) { out += text; }

TEST(HotPathLogging, ADeferredMessageIsMadeByTheWriterInItsPlace) {
    const fs::path dir = fresh_dir();
    std::FILE* console = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    auto tail = std::make_shared<const std::string>(R"({"a":1})");
    // A target that changes once logged: the line keeps the one it was logged with.
    std::string target = "a::target::longer::than::a::short::string";
    {
        Logger logger(2, dir, recent_local_now, console, errors);
        logger.log(Level::Info, target, "before");
        logger.log_deferred(Level::Info, target, "[head] body=", defer<std::string, &append_shared>(tail));
        target = "another::target::of::the::same::length::x";
        logger.log(Level::Info, target, "after");
        logger.log_deferred(Level::Trace, target, "filtered out", defer<std::string, &append_shared>(tail));
        ASSERT_TRUE(logger.flush(std::chrono::seconds(30)));
        EXPECT_EQ(tail.use_count(), 1);  // the writer lets go of what it has written
    }
    EXPECT_EQ(program_messages(dir), (std::vector<std::string>{"before", R"([head] body={"a":1})", "after"}));
    std::vector<std::string> targets;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.path().filename().string().starts_with("program.log.")) continue;
        for (const std::string& line : lines_of(entry.path())) {
            const std::string decoded = util::base64_decode(line).value_or("");
            const auto end = decoded.find("] ");
            targets.push_back(decoded.substr(decoded.rfind(' ', end) + 1, end - decoded.rfind(' ', end) - 1));
        }
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"a::target::longer::than::a::short::string",
                                                 "a::target::longer::than::a::short::string",
                                                 "another::target::of::the::same::length::x"}));
    std::fclose(console);
    std::fclose(errors);
    fs::remove_all(dir);
}

TEST(HotPathLoggingDeathTest, TheEndOfTheProcessWritesEveryQueuedLine) {
    // The child is forked, so that it logs into the directory made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    const fs::path dir = fresh_dir();
    EXPECT_EXIT(log_and_exit(dir), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(program_messages(dir / "log"), numbered(kLines));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sdk_core::logging
