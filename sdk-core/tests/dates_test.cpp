/*
 * Tests for the date helpers. They cover parsing calendar dates in a slashed year/month/day
 * pattern or a compact digit pattern, and writing dates back with fixed-width fields. They also
 * cover normalizing either form to the slashed one, checking a date against a window that starts
 * on today's UTC date, and normalizing an optional start and end to compact text under a 30-day
 * limit. Last come taking the calendar date of a moment at a fixed offset or in the process time
 * zone. The clock-dependent helpers take the current moment as an argument, so each test fixes it
 * with utc. Only the local_date test changes process state, through the TimeZone guard, which
 * restores TZ when each block ends.
 */
#include "vemar/models/utils/dates.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace sdk_core::vemar::models::utils {
namespace {

using namespace std::chrono;

// A UTC moment from its calendar parts.
system_clock::time_point utc(int y, unsigned m, unsigned d, hours h = 0h, minutes min = 0min, seconds s = 0s) {
    return sys_days{year{y} / month{m} / day{d}} + h + min + s;
}

// The expected value in the assertions; ymd(24, 1, 1) is the year 24, not 2024.
constexpr Date ymd(int y, unsigned m, unsigned d) { return year{y} / month{m} / day{d}; }

TEST(ParseDate, ReadsBothPatterns) {
    struct Case {
        const char* text;
        DatePattern pattern;
        std::optional<Date> date;
    };
    // Slashed text accepts one- or two-digit months and days, and whitespace (a leading U+3000
    // ideographic space included) before each field, but nothing after the day and nothing before
    // a slash. A two-digit year stays year 24. Leap days follow the calendar, so 2024/02/29 parses
    // and 2023/02/29 does not. Compact text takes eight digits and may hold spaces; the
    // seven-digit 2024035 reads as 5 March, while 2024030, six digits and nine digits all fail.
    const Case cases[] = {
        {"2024/03/05", DatePattern::Slashed, ymd(2024, 3, 5)},
        {"2024/3/5", DatePattern::Slashed, ymd(2024, 3, 5)},
        {" 2024/ 3/\t5", DatePattern::Slashed, ymd(2024, 3, 5)},
        {"\u30002024/03/05", DatePattern::Slashed, ymd(2024, 3, 5)},
        {"24/1/1", DatePattern::Slashed, ymd(24, 1, 1)},
        {"2024/02/29", DatePattern::Slashed, ymd(2024, 2, 29)},
        {"2024/03/05 ", DatePattern::Slashed, std::nullopt},
        {"2024 /03/05", DatePattern::Slashed, std::nullopt},
        {"2024-03-05", DatePattern::Slashed, std::nullopt},
        {"20240305", DatePattern::Slashed, std::nullopt},
        {"2023/02/29", DatePattern::Slashed, std::nullopt},
        {"2024/02/30", DatePattern::Slashed, std::nullopt},
        {"2024/13/01", DatePattern::Slashed, std::nullopt},
        {"2024/00/10", DatePattern::Slashed, std::nullopt},
        {"2024/01/00", DatePattern::Slashed, std::nullopt},
        {"2024/003/05", DatePattern::Slashed, std::nullopt},
        {"12024/01/01", DatePattern::Slashed, std::nullopt},
        {"+2024/01/01", DatePattern::Slashed, std::nullopt},
        {"2024/01/", DatePattern::Slashed, std::nullopt},
        {"", DatePattern::Slashed, std::nullopt},
        {"20240305", DatePattern::Compact, ymd(2024, 3, 5)},
        {"2024035", DatePattern::Compact, ymd(2024, 3, 5)},
        {"2024 03 05", DatePattern::Compact, ymd(2024, 3, 5)},
        {"202435", DatePattern::Compact, std::nullopt},
        {"2024/03/05", DatePattern::Compact, std::nullopt},
        {"202403051", DatePattern::Compact, std::nullopt},
        {"2024030", DatePattern::Compact, std::nullopt},
    };
    // EXPECT_EQ compares the optionals whole, so a case expecting nullopt fails if any date comes
    // back.
    for (const Case& c : cases) EXPECT_EQ(parse_date(c.text, c.pattern), c.date) << c.text;
}

// Years are zero-padded to four digits and months and days to two, so the year 24 is written 0024.
TEST(FormatDate, WritesFixedWidthFields) {
    EXPECT_EQ(format_date(ymd(2024, 3, 5), DatePattern::Slashed), "2024/03/05");
    EXPECT_EQ(format_date(ymd(2024, 3, 5), DatePattern::Compact), "20240305");
    EXPECT_EQ(format_date(ymd(24, 1, 1), DatePattern::Slashed), "0024/01/01");
    EXPECT_EQ(format_date(ymd(2024, 12, 31), DatePattern::Compact), "20241231");
}

TEST(NormalizeDate, AcceptsEitherPatternAndWritesSlashes) {
    // The short slashed form and the compact form both come back as the zero-padded slashed text.
    for (const char* text : {"2024/03/05", "2024/3/5", "20240305"}) EXPECT_EQ(normalize_date(text), "2024/03/05") << text;
    // Wrong separators, empty text, an impossible day and non-digits all give the same
    // DateFormatError, whose display text is the fixed message checked below.
    for (const char* text : {"2024-03-05", "", "2024/02/30", "abc"}) {
        const auto result = normalize_date(text);
        ASSERT_FALSE(result.has_value()) << text;
        EXPECT_TRUE(result.error().holds<ContractOrderError::DateFormatError>());
        EXPECT_EQ(result.error().display(), "日期格式錯誤");
    }
}

TEST(CheckDateInRange, JudgesTodayInUtc) {
    // 07:30 on 10 March in a UTC+8 zone is 23:30 on 9 March in UTC: today is 9 March.
    const auto now = utc(2024, 3, 9, 23h, 30min);
    // The out-of-range message is the given name, then "only support", the day count and "-day
    // validity period.".
    const std::string conditional = "Conditional orders only support 90-day validity period.";
    struct Case {
        const char* text;
        std::uint32_t days;
        const char* name;
        std::optional<std::string> written;  // the accepted date, or
        std::string error;                   // the failure's text
    };
    // Accepted dates run from today through today plus days, inclusive. With now on 9 March and 90
    // days, 7 June is the 90th day after (22 days left in March, 30 in April, 31 in May, 7 in
    // June) and passes, while 8 June and yesterday, 8 March, fail. With 180 days the last day is 5
    // September. With 0 days only today passes, and the largest 32-bit count still accepts
    // 9999/12/31. A malformed text gives the format error rather than a range error.
    const Case cases[] = {
        {"2024/03/09", 90, "Conditional orders", "2024/03/09", ""},
        {"20240607", 90, "Conditional orders", "2024/06/07", ""},
        {"2024/3/9", 90, "Conditional orders", "2024/03/09", ""},
        {"2024/03/08", 90, "Conditional orders", std::nullopt, conditional},
        {"2024/06/08", 90, "Conditional orders", std::nullopt, conditional},
        {"2024/09/05", 180, "Time Slice Order condition orders", "2024/09/05", ""},
        {"2024/09/06", 180, "Time Slice Order condition orders", std::nullopt,
         "Time Slice Order condition orders only support 180-day validity period."},
        {"2024-03-09", 90, "Conditional orders", std::nullopt, "日期格式錯誤"},
        {"2024/03/09", 0, "Conditional orders", "2024/03/09", ""},
        {"2024/03/10", 0, "Conditional orders", std::nullopt, "Conditional orders only support 0-day validity period."},
        {"9999/12/31", 4294967295u, "Conditional orders", "9999/12/31", ""},
    };
    for (const Case& c : cases) {
        const auto result = check_date_in_range(c.text, c.days, c.name, now);
        if (c.written) {
            EXPECT_EQ(result, *c.written) << c.text;
        } else {
            ASSERT_FALSE(result.has_value()) << c.text;
            EXPECT_EQ(result.error().display(), c.error) << c.text;
        }
    }
    // Besides its display text, the range failure carries the name and the day count as text.
    const auto out_of_range = check_date_in_range("2024/06/08", 90, "Conditional orders", now);
    ASSERT_FALSE(out_of_range.has_value());
    const auto* carried = out_of_range.error().get_if<ContractOrderError::DateOutOfRangeError>();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->name, "Conditional orders");
    EXPECT_EQ(carried->range, "90");
}

TEST(NormalizeDateRange, ChecksFormAndLengthOnly) {
    using Texts = DateRangeTexts;
    const std::string too_long = "Maximum query period is 30 days. Please adjust the parameters.";
    const std::string bad_form = "日期格式錯誤";
    struct Case {
        std::optional<std::string> start, end;
        std::optional<Texts> written;  // the result, or
        std::string error;             // the failure's text
    };
    // Results are in the compact form. The span may be 30 days but not 31: 1 to 31 January passes
    // and 1 January to 1 February fails. 2024 is a leap year, so 28 February to 29 March is 30
    // days and to 30 March is 31. An end before the start passes, since only form and length are
    // checked, and a missing side skips the length check. A malformed side on either end gives the
    // format error.
    const Case cases[] = {
        {"2024/01/01", "2024/01/31", Texts{"20240101", "20240131"}, ""},
        {"20240101", "2024/1/31", Texts{"20240101", "20240131"}, ""},
        {"2024/01/01", "2024/02/01", std::nullopt, too_long},
        {"2024/02/28", "2024/03/30", std::nullopt, too_long},
        {"2024/02/28", "2024/03/29", Texts{"20240228", "20240329"}, ""},
        {"20240301", "20240201", Texts{"20240301", "20240201"}, ""},
        {std::nullopt, "2024/1/5", Texts{std::nullopt, "20240105"}, ""},
        {"2024/01/01", std::nullopt, Texts{"20240101", std::nullopt}, ""},
        {std::nullopt, std::nullopt, Texts{std::nullopt, std::nullopt}, ""},
        {"20240101", "2024-01-05", std::nullopt, bad_form},
        {"2024/0101", "20240105", std::nullopt, bad_form},
        {"2024-01-01", "2025/01/01", std::nullopt, bad_form},
        {"20240101", "2025/13/01", std::nullopt, bad_form},
    };
    for (const Case& c : cases) {
        const auto result = normalize_date_range(c.start, c.end);
        // A missing side shows as "-" in the failure label.
        const std::string label = c.start.value_or("-") + " .. " + c.end.value_or("-");
        if (c.written) {
            EXPECT_EQ(result, *c.written) << label;
        } else {
            ASSERT_FALSE(result.has_value()) << label;
            EXPECT_EQ(result.error().display(), c.error) << label;
        }
    }
}

TEST(DateAtOffset, TakesTheCalendarDateAtAFixedOffset) {
    // 04:59:59 on 1 March 2025 at UTC+8.
    const auto now = utc(2025, 2, 28, 20h, 59min, 59s);
    // 20:59:59 UTC plus eight hours is 04:59:59 the next day, so the date at UTC+8 is 1 March
    // while offset zero stays on 28 February.
    EXPECT_EQ(date_at_offset(now, utc_plus_8), ymd(2025, 3, 1));
    EXPECT_EQ(date_at_offset(now, 0s), ymd(2025, 2, 28));
    EXPECT_EQ(date_at_offset(utc(2024, 3, 7, 23h, 30min), utc_plus_8), ymd(2024, 3, 8));
    EXPECT_EQ(date_at_offset(utc(2024, 3, 7, 15h, 59min, 59s), utc_plus_8), ymd(2024, 3, 7));
    // 16:00 UTC is exactly midnight at UTC+8, the first moment of 8 March; one second earlier is
    // still 7 March.
    EXPECT_EQ(date_at_offset(utc(2024, 3, 7, 16h), utc_plus_8), ymd(2024, 3, 8));
    // Before 1970 the day is still the one the moment lies in.
    EXPECT_EQ(date_at_offset(utc(1970, 1, 1) - 500ms, 0s), ymd(1969, 12, 31));
}

// Sets the process time zone for one test and puts the previous one back.
class TimeZone {
public:
    // Keeps the old TZ only when it was set, so the destructor can tell an unset variable from one
    // holding any text. tzset makes the C library reread TZ after the change.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // When TZ was absent before, it is unset rather than left at the test's zone; tzset then runs
    // again so later tests see the restored zone.
    ~TimeZone() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // Copying is deleted, since two guards would each restore TZ when destroyed.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    // Empty when TZ was not set at construction.
    std::optional<std::string> previous_;
};

TEST(LocalDate, FollowsTheMachineTimeZone) {
    {
        const TimeZone zone("UTC-8");  // POSIX notation: eight hours east of UTC
        // With the zone eight hours east, 23:30 UTC on 7 March is 07:30 on 8 March.
        EXPECT_EQ(local_date(utc(2024, 3, 7, 23h, 30min)), ymd(2024, 3, 8));
    }
    {
        // POSIX signs are reversed, so UTC+5 is five hours west: 02:00 UTC on 8 March is 21:00 on
        // 7 March, and 04:59 UTC on 1 January is still 31 December.
        const TimeZone zone("UTC+5");
        EXPECT_EQ(local_date(utc(2024, 3, 8, 2h)), ymd(2024, 3, 7));
        EXPECT_EQ(local_date(utc(2024, 1, 1, 4h, 59min)), ymd(2023, 12, 31));
    }
}

}  // namespace
}  // namespace sdk_core::vemar::models::utils
