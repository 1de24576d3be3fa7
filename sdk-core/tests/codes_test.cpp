/*
 * Checks the reply-code converters, which turn a JSON integer into an enum variant (an optional
 * one in the option forms), turn unknown codes into an UnSupported or UnDefined variant or an
 * error, and report wrong JSON types as reader errors. One table, cases(), gives each converter,
 * input, expected outcome text and the Info message it should leave. The in-process test compares
 * only outcomes. A death test runs every case again in a child process that installs the process
 * logger, then reads the log files back and compares their messages with the table's log column in
 * table order. A further test shows the converters working as field readers for a small record in
 * both its object and array forms.
 */
#include "vemar/models/utils/codes.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"
#include "util/base64.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::utils {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What a conversion gave, as one text: the variant's name, "None" for absent, or "error: " and
// the reader's text.
template <class T>
std::string outcome(const std::expected<T, JsonError>& result) {
    // An error gives the reader's message, so wrong-type cases compare against that text.
    if (!result) return "error: " + result.error().message;
    // Option converters yield an optional, and the choice is made at compile time: a null result
    // gives "None" and any other result is unwrapped twice.
    if constexpr (record::is_optional_v<T>) {
        if (!*result) return "None";
        return std::string(variant_name(**result));
    } else {
        return std::string(variant_name(*result));
    }
}

// Each instantiation is an ordinary function with one signature, so converters with different
// return types fit the same Case pointer.
template <auto Fn>
std::string convert(const json& value) {
    return outcome(Fn(value));
}

// One row of the conversion table: a converter, its JSON input text and the outcome text it should
// give.
struct Case {
    std::string (*converter)(const json&);
    const char* input;
    // The text `outcome` should produce: a variant name, "None", or "error: " followed by the
    // message.
    const char* result;
    const char* log;  // the Info line it leaves, or nullptr
};

// Built once and shared by both the in-process test and the child process; the child builds its
// expected log from these rows in order, so rows cannot be reordered without changing that
// expected order.
const std::vector<Case>& cases() {
    // Rows whose log is nullptr must leave no line: known codes, null given to an option
    // converter, and type or range errors. The strict CallPut converter is the exception, logging
    // and also failing. For BSAction the full i64 range reaches the code check, while one past the
    // maximum fails in the reader.
    static const std::vector<Case> all = {
        // BSAction: 1 and 2 known; 3, 11, 12, 101, 102 unsupported; every other code undefined.
        {convert<&deserialize_bs_action>, "1", "Buy", nullptr},
        {convert<&deserialize_bs_action>, "2", "Sell", nullptr},
        {convert<&deserialize_bs_action>, "3", "UnSupported", "3, parse BSAction UnSupported Enum"},
        {convert<&deserialize_bs_action>, "11", "UnSupported", "11, parse BSAction UnSupported Enum"},
        {convert<&deserialize_bs_action>, "12", "UnSupported", "12, parse BSAction UnSupported Enum"},
        {convert<&deserialize_bs_action>, "101", "UnSupported", "101, parse BSAction UnSupported Enum"},
        {convert<&deserialize_bs_action>, "102", "UnSupported", "102, parse BSAction UnSupported Enum"},
        {convert<&deserialize_bs_action>, "0", "UnDefined", "0, parse BSAction Undefined Enum"},
        {convert<&deserialize_bs_action>, "-7", "UnDefined", "-7, parse BSAction Undefined Enum"},
        {convert<&deserialize_bs_action>, "-9223372036854775808", "UnDefined",
         "-9223372036854775808, parse BSAction Undefined Enum"},
        {convert<&deserialize_bs_action>, "9223372036854775807", "UnDefined",
         "9223372036854775807, parse BSAction Undefined Enum"},
        {convert<&deserialize_bs_action>, "9223372036854775808",
         "error: invalid value: integer `9223372036854775808`, expected i64", nullptr},
        {convert<&deserialize_bs_action>, "null", "error: invalid type: null, expected i64", nullptr},
        {convert<&deserialize_bs_action>, "1.0", "error: invalid type: floating point `1.0`, expected i64", nullptr},
        {convert<&deserialize_bs_action>, R"("1")", "error: invalid type: string \"1\", expected i64", nullptr},
        {convert<&deserialize_bs_action>, "true", "error: invalid type: boolean `true`, expected i64", nullptr},
        {convert<&deserialize_bs_action>, "[1]", "error: invalid type: sequence, expected i64", nullptr},
        {convert<&deserialize_bs_action>, R"({"a":1})", "error: invalid type: map, expected i64", nullptr},
        {convert<&deserialize_option_bs_action>, "null", "None", nullptr},
        {convert<&deserialize_option_bs_action>, "2", "Sell", nullptr},
        {convert<&deserialize_option_bs_action>, "12", "UnSupported", "12, parse BSAction UnSupported Enum"},
        {convert<&deserialize_option_bs_action>, "4", "UnDefined", "4, parse BSAction Undefined Enum"},
        {convert<&deserialize_option_bs_action>, R"("2")", "error: invalid type: string \"2\", expected i64", nullptr},

        // TimeInForce
        {convert<&deserialize_option_time_in_force>, "0", "ROD", nullptr},
        {convert<&deserialize_option_time_in_force>, "10", "FOK", nullptr},
        {convert<&deserialize_option_time_in_force>, "20", "IOC", nullptr},
        {convert<&deserialize_option_time_in_force>, "100", "UnSupported", "100, parse TimeInForce UnSupported Enum"},
        {convert<&deserialize_option_time_in_force>, "30", "UnDefined", "30, parse TimeInForce Undefined Enum"},
        {convert<&deserialize_option_time_in_force>, "null", "None", nullptr},

        // OrderType
        {convert<&deserialize_order_type>, "0", "Stock", nullptr},
        {convert<&deserialize_order_type>, "3", "Margin", nullptr},
        {convert<&deserialize_order_type>, "4", "Short", nullptr},
        {convert<&deserialize_order_type>, "6", "SBL", nullptr},
        {convert<&deserialize_order_type>, "10", "DayTrade", nullptr},
        {convert<&deserialize_order_type>, "5", "UnSupported", "5, parse OrderType UnSupported Enum"},
        {convert<&deserialize_order_type>, "13", "UnSupported", "13, parse OrderType UnSupported Enum"},
        {convert<&deserialize_order_type>, "14", "UnSupported", "14, parse OrderType UnSupported Enum"},
        {convert<&deserialize_order_type>, "7", "UnDefined", "7, parse OrderType Undefined Enum"},
        {convert<&deserialize_order_type>, "null", "error: invalid type: null, expected i64", nullptr},
        {convert<&deserialize_option_order_type>, "null", "None", nullptr},
        {convert<&deserialize_option_order_type>, "10", "DayTrade", nullptr},
        {convert<&deserialize_option_order_type>, "14", "UnSupported", "14, parse OrderType UnSupported Enum"},
        {convert<&deserialize_option_order_type>, "1", "UnDefined", "1, parse OrderType Undefined Enum"},

        // FutOptOrderType
        {convert<&deserialize_futopt_order_type>, "0", "New", nullptr},
        {convert<&deserialize_futopt_order_type>, "1", "Close", nullptr},
        {convert<&deserialize_futopt_order_type>, "2", "Auto", nullptr},
        {convert<&deserialize_futopt_order_type>, "4", "FdayTrade", nullptr},
        {convert<&deserialize_futopt_order_type>, "3", "UnSupported", "3, parse FutOptOrderType UnSupported Enum"},
        {convert<&deserialize_futopt_order_type>, "9", "UnSupported", "9, parse FutOptOrderType UnSupported Enum"},
        {convert<&deserialize_futopt_order_type>, "5", "UnDefined", "5, parse FutOptOrderType Undefined Enum"},
        {convert<&deserialize_futopt_order_type>, "null", "error: invalid type: null, expected i64", nullptr},
        {convert<&deserialize_option_futopt_order_type>, "null", "None", nullptr},
        {convert<&deserialize_option_futopt_order_type>, "4", "FdayTrade", nullptr},
        {convert<&deserialize_option_futopt_order_type>, "9", "UnSupported",
         "9, parse FutOptOrderType UnSupported Enum"},
        {convert<&deserialize_option_futopt_order_type>, "-1", "UnDefined", "-1, parse FutOptOrderType Undefined Enum"},

        // PriceType: the codes do not follow the declared order.
        {convert<&deserialize_option_price_type>, "0", "Limit", nullptr},
        {convert<&deserialize_option_price_type>, "10", "Market", nullptr},
        {convert<&deserialize_option_price_type>, "1", "LimitUp", nullptr},
        {convert<&deserialize_option_price_type>, "2", "LimitDown", nullptr},
        {convert<&deserialize_option_price_type>, "21", "Reference", nullptr},
        {convert<&deserialize_option_price_type>, "15", "UnSupported", "15, parse PriceType UnSupported Enum"},
        {convert<&deserialize_option_price_type>, "40", "UnSupported", "40, parse PriceType UnSupported Enum"},
        {convert<&deserialize_option_price_type>, "41", "UnSupported", "41, parse PriceType UnSupported Enum"},
        {convert<&deserialize_option_price_type>, "3", "UnDefined", "3, parse PriceType Undefined Enum"},
        {convert<&deserialize_option_price_type>, "null", "None", nullptr},

        // FutOptPriceType: 15 and 1 mean the opposite of PriceType's.
        {convert<&deserialize_option_futopt_price_type>, "0", "Limit", nullptr},
        {convert<&deserialize_option_futopt_price_type>, "10", "Market", nullptr},
        {convert<&deserialize_option_futopt_price_type>, "15", "RangeMarket", nullptr},
        {convert<&deserialize_option_futopt_price_type>, "21", "Reference", nullptr},
        {convert<&deserialize_option_futopt_price_type>, "1", "UnSupported",
         "1, parse FutOptPriceType UnSupported Enum"},
        {convert<&deserialize_option_futopt_price_type>, "2", "UnSupported",
         "2, parse FutOptPriceType UnSupported Enum"},
        {convert<&deserialize_option_futopt_price_type>, "40", "UnSupported",
         "40, parse FutOptPriceType UnSupported Enum"},
        {convert<&deserialize_option_futopt_price_type>, "41", "UnSupported",
         "41, parse FutOptPriceType UnSupported Enum"},
        {convert<&deserialize_option_futopt_price_type>, "20", "UnDefined", "20, parse FutOptPriceType Undefined Enum"},
        {convert<&deserialize_option_futopt_price_type>, "null", "None", nullptr},

        // CallPut, strict: 0 is unsupported without a line; other unknown codes fail after one.
        {convert<&deserialize_option_call_put>, "1", "Call", nullptr},
        {convert<&deserialize_option_call_put>, "2", "Put", nullptr},
        {convert<&deserialize_option_call_put>, "0", "UnSupported", nullptr},
        {convert<&deserialize_option_call_put>, "3", "error: 3 parse CallPut to Enum error",
         "3, parse CallPut Undefined Enum"},
        {convert<&deserialize_option_call_put>, "-1", "error: -1 parse CallPut to Enum error",
         "-1, parse CallPut Undefined Enum"},
        {convert<&deserialize_option_call_put>, "null", "None", nullptr},
        {convert<&deserialize_option_call_put>, "1.0", "error: invalid type: floating point `1.0`, expected i64",
         nullptr},

        // CallPut, lenient: no unsupported codes.
        {convert<&deserialize_option_call_put_or_undefined>, "1", "Call", nullptr},
        {convert<&deserialize_option_call_put_or_undefined>, "2", "Put", nullptr},
        {convert<&deserialize_option_call_put_or_undefined>, "0", "UnDefined", "0, parse CallPut Undefined Enum"},
        {convert<&deserialize_option_call_put_or_undefined>, "3", "UnDefined", "3, parse CallPut Undefined Enum"},
        {convert<&deserialize_option_call_put_or_undefined>, "null", "None", nullptr},
        {convert<&deserialize_option_call_put_or_undefined>, R"("1")",
         "error: invalid type: string \"1\", expected i64", nullptr},
    };
    // Callers receive a reference to the one static table.
    return all;
}

// With no logger installed (as in this process) the conversions give the same results and write
// nothing.
TEST(ReplyCodes, EveryConverterAndCode) {
    for (const Case& c : cases()) {
        // The input text goes through json::parse first, so rows are written as JSON source; the
        // input is attached to a failure to show which row broke.
        EXPECT_EQ(c.converter(json::parse(c.input)), c.result) << c.input;
    }
}

// The converters serve field tables in both record forms.
struct Fill {
    // buy_sell has no nullable form and starts as Buy; the two optionals start empty.
    constants::BSAction buy_sell = constants::BSAction::Buy;
    std::optional<constants::CallPut> call_put;
    std::optional<constants::PriceType> price_type;
};
// The record table for Fill: it gives its name and, for each field, a member, an object key, the
// converter that reads it, and whether the field may be missing or null.
constexpr auto record_table(record::of<Fill>) {
    using namespace record;
    return describe("Fill",
                    field("buy_sell", &Fill::buy_sell, key("losh"), read_with<&deserialize_bs_action>),
                    field("call_put", &Fill::call_put, key("capu"), read_with<&deserialize_option_call_put>, optional),
                    field("price_type", &Fill::price_type, key("txpt"), read_with<&deserialize_option_price_type>,
                          defaulted));
}

TEST(ReplyCodes, ConvertersReadRecordFields) {
    // Object form: fields are found by key, capu null becomes nullopt, and txpt 10 becomes Market.
    auto object = record::read<Fill>(json::parse(R"({"losh": 2, "capu": null, "txpt": 10})"));
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(object->buy_sell, constants::BSAction::Sell);
    EXPECT_EQ(object->call_put, std::nullopt);
    EXPECT_EQ(object->price_type, constants::PriceType::Market);

    // Array form: positions follow the field order, so 1 is buy_sell and 2 is call_put, and the
    // missing third element leaves the defaulted price_type empty.
    auto array = record::read<Fill>(json::parse("[1, 2]"));
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(array->buy_sell, constants::BSAction::Buy);
    EXPECT_EQ(array->call_put, constants::CallPut::Put);
    EXPECT_EQ(array->price_type, std::nullopt);

    // Converter errors come out of read with their text unchanged, whether the field came from an
    // object or from an array position. A missing required key and a wrong JSON type give the
    // reader's own messages.
    const std::pair<const char*, const char*> errors[] = {
        {R"({"losh": 1, "capu": 5})", "5 parse CallPut to Enum error"},
        {R"([1, 7, 0])", "7 parse CallPut to Enum error"},
        {R"({"capu": 1})", "missing field `losh`"},
        {R"({"losh": "1"})", "invalid type: string \"1\", expected i64"},
    };
    for (const auto& [input, error] : errors) {
        auto r = record::read<Fill>(json::parse(input));
        ASSERT_FALSE(r) << input;
        EXPECT_EQ(r.error().message, error) << input;
    }
}

// --- the log lines, in a child process that installs the process logger -------------------------

std::string slurp(const fs::path& path) {
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The messages of the program log's records, each checked to be an Info record of the converters'
// target; a record of another level or target is returned whole, so that it fails the comparison.
std::vector<std::string> converter_messages(const fs::path& log_dir) {
    logging::flush_logger();  // lines are written by the logger's own thread
    std::vector<std::string> messages;
    for (const auto& entry : fs::directory_iterator(log_dir)) {
        // rfind from position 0 works as a prefix test, so only files whose names start with
        // "program.log." are read.
        if (entry.path().filename().string().rfind("program.log.", 0) != 0) continue;
        std::istringstream lines(slurp(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            // Each file line is decoded from base64; a line that does not decode is kept with a
            // marker so that it fails the comparison.
            const std::string decoded = util::base64_decode(line).value_or("(not base64) " + line);
            const std::string header = " INFO sdk_core::vemar::models::utils] ";
            // A record counts only if it contains this exact level and target text; its message is
            // everything after that text.
            const std::size_t at = decoded.find(header);
            messages.push_back(at == std::string::npos ? decoded : decoded.substr(at + header.size()));
        }
    }
    return messages;
}

// Body of the child process; it ends through std::exit with 0 only if the log matched, so
// EXPECT_EXIT judges it by exit code alone.
[[noreturn]] void convert_with_logger() {
    // mkdtemp fills in the XXXXXX in place, which is why a writable string buffer is passed.
    std::string pattern = (fs::temp_directory_path() / "vemar_codes_XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    // The log files are then looked for under dir/log, relative to this new working directory.
    fs::current_path(dir);
    // stdout is flushed before it is pointed at /dev/null, so buffered output is written out
    // first; failures are reported on stderr instead.
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);

    std::string failures;
    // A failed set-up is recorded but the run goes on, so the log comparison still shows what was
    // or wasn't written.
    if (const auto ok = logging::setup_logger(0); !ok) failures += "logger set-up failed: " + ok.error() + "\n";
    std::vector<std::string> expected;
    for (const Case& c : cases()) {
        // Each converter runs only for its logging; the result is ignored here because the
        // in-process test already checks it.
        c.converter(json::parse(c.input));
        if (c.log != nullptr) expected.emplace_back(c.log);
    }
    const std::vector<std::string> written = converter_messages(dir / "log");
    // Vector equality demands the same messages in the same order, exactly one per logged row and
    // nothing more.
    if (written != expected) {
        failures += "log lines differ; written:\n";
        for (const auto& line : written) failures += "  " + line + "\n";
        failures += "expected:\n";
        for (const auto& line : expected) failures += "  " + line + "\n";
    }
    // The error_code overload lets a failed clean-up pass without throwing, so it cannot change
    // the exit code.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    std::fputs(failures.c_str(), stderr);
    // Exits with 1 whenever anything went wrong, with the reasons already on stderr.
    std::exit(failures.empty() ? 0 : 1);
}

TEST(ReplyCodesDeathTest, UnknownCodesLeaveOneInfoLineEach) {
    // The threadsafe style starts the child as a fresh run of the test binary, so the logger it
    // installs never reaches this process, which must stay without one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any stderr output, so only the exit code decides the result.
    EXPECT_EXIT(convert_with_logger(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sdk_core::vemar::models::utils
