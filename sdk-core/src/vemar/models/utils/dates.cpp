/*
 * Reads and writes `year_month_day` dates in the slashed and compact patterns, finds today's date
 * from a clock, and checks order dates and query ranges. Parsing is a chain of small readers that
 * consume a `string_view` taken by reference: `parse_date` calls `read_number` and
 * `read_separator` in turn for year, month and day. `parse_either` tries the slashed pattern and
 * then the compact one. The order-date checks return slashed text, while the history range returns
 * compact text.
 */
#include "vemar/models/utils/dates.hpp"

#include <cstdio>
#include <ctime>

#include "vemar/models/utils/text.hpp"

namespace sdk_core::vemar::models::utils {

namespace {

namespace chr = std::chrono;

// Largest number of days allowed from start to end in `normalize_date_range`.
constexpr int longest_query_period_days = 30;

// Tests a decoded code point, so non-ASCII blanks such as U+3000 are skipped too.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Reads a number field: blanks, then one to `max_digits` digits. Advances `text` past what it read.
std::optional<unsigned> read_number(std::string_view& text, std::size_t max_digits) {
    // Skipping stops at the first non-blank character, at a malformed UTF-8 byte, or at the end.
    while (const auto c = decode_utf8_char(text)) {
        if (!is_white_space(c->code_point)) break;
        text.remove_prefix(c->length);
    }
    unsigned value = 0;
    std::size_t count = 0;
    // Only ASCII digits count, and at most `max_digits` of them; for compact "20240305" this
    // splits 2024, 03 and 05 without separators.
    while (count < max_digits && count < text.size() && text[count] >= '0' && text[count] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[count] - '0');
        ++count;
    }
    // With no digit the read fails, though any blanks before it are already consumed.
    if (count == 0) return std::nullopt;
    text.remove_prefix(count);
    return value;
}

bool read_separator(std::string_view& text, DatePattern pattern) {
    // The compact pattern has no separator, so only the digit limits divide its fields.
    if (pattern == DatePattern::Compact) return true;
    if (text.empty() || text.front() != '/') return false;
    text.remove_prefix(1);
    return true;
}

std::optional<Date> parse_either(std::string_view text) {
    // "20240305" fails the slashed try at its fifth character ('0' is not '/') and then reads as
    // compact.
    if (auto date = parse_date(text, DatePattern::Slashed)) return date;
    return parse_date(text, DatePattern::Compact);
}

}  // namespace

std::optional<Date> parse_date(std::string_view text, DatePattern pattern) {
    const auto year = read_number(text, 4);
    if (!year || !read_separator(text, pattern)) return std::nullopt;
    const auto month = read_number(text, 2);
    if (!month || !read_separator(text, pattern)) return std::nullopt;
    const auto day = read_number(text, 2);
    // Anything after the day, trailing blanks included, rejects the text.
    if (!day || !text.empty()) return std::nullopt;
    const Date date{chr::year{static_cast<int>(*year)}, chr::month{*month}, chr::day{*day}};
    // Rejects dates that do not exist, such as "2023/2/29" or month 13.
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string format_date(Date date, DatePattern pattern) {
    const char* layout = pattern == DatePattern::Slashed ? "%04d/%02u/%02u" : "%04d%02u%02u";
    char text[32];
    // The year is cast to int for `%04d`; month and day are unsigned for `%02u`.
    const int length = std::snprintf(text, sizeof text, layout, static_cast<int>(date.year()),
                                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return std::string(text, static_cast<std::size_t>(length));
}

Date date_at_offset(chr::system_clock::time_point now, chr::seconds offset) {
    // Seconds are floored first and the offset is added before the day is floored: 2024-03-04
    // 17:30 UTC with `utc_plus_8` becomes 01:30 on 2024-03-05, so the date is 2024-03-05.
    return Date{chr::floor<chr::days>(chr::floor<chr::seconds>(now) + offset)};
}

Date local_date(chr::system_clock::time_point now) {
    // `localtime_r` takes a `time_t` of whole seconds since the epoch.
    const auto seconds = static_cast<std::time_t>(chr::floor<chr::seconds>(now).time_since_epoch().count());
    std::tm local{};
    // If the zone conversion fails, the UTC date is used instead.
    if (localtime_r(&seconds, &local) == nullptr) return date_at_offset(now, chr::seconds{0});
    // `tm_year` counts from 1900 and `tm_mon` from 0, hence the corrections.
    return Date{chr::year{local.tm_year + 1900}, chr::month{static_cast<unsigned>(local.tm_mon + 1)},
                chr::day{static_cast<unsigned>(local.tm_mday)}};
}

Date local_date() { return local_date(chr::system_clock::now()); }

std::expected<std::string, ContractOrderError> normalize_date(std::string_view text) {
    const auto date = parse_either(text);
    if (!date) return std::unexpected(ContractOrderError::DateFormatError{});
    return format_date(*date, DatePattern::Slashed);
}

std::expected<std::string, ContractOrderError> check_date_in_range(std::string_view text, std::uint32_t days,
                                                                  std::string_view name) {
    return check_date_in_range(text, days, name, chr::system_clock::now());
}

std::expected<std::string, ContractOrderError> check_date_in_range(std::string_view text, std::uint32_t days,
                                                                  std::string_view name,
                                                                  chr::system_clock::time_point now) {
    const auto date = parse_either(text);
    if (!date) return std::unexpected(ContractOrderError::DateFormatError{});
    // Today is taken at offset zero, i.e. the UTC date, whatever the machine's zone.
    const chr::sys_days today{date_at_offset(now, chr::seconds{0})};
    const chr::sys_days last = today + chr::days{days};
    const chr::sys_days day{*date};
    // Both ends are inclusive: with today 2024-03-01 and `days` 30, 2024-03-31 passes and
    // 2024-04-01 fails.
    if (day < today || day > last)
        return std::unexpected(ContractOrderError::DateOutOfRangeError{std::string(name), std::to_string(days)});
    return format_date(*date, DatePattern::Slashed);
}

std::expected<DateRangeTexts, OrderParamError> normalize_date_range(const std::optional<std::string>& start,
                                                                   const std::optional<std::string>& end) {
    using ReadDate = std::expected<std::optional<Date>, OrderParamError>;
    // An absent text stays absent and is not an error.
    const auto read = [](const std::optional<std::string>& text) -> ReadDate {
        if (!text) return std::optional<Date>{};
        // The pattern is chosen once, by whether a '/' appears, with no fallback: "2024/0305" is
        // read as slashed and fails.
        const auto pattern = text->find('/') != std::string::npos ? DatePattern::Slashed : DatePattern::Compact;
        const auto date = parse_date(*text, pattern);
        if (!date) return std::unexpected(OrderParamError::DateFormatError{});
        return date;
    };
    const auto start_date = read(start);
    if (!start_date) return std::unexpected(start_date.error());
    const auto end_date = read(end);
    if (!end_date) return std::unexpected(end_date.error());
    // Checked only when both dates are given; 2024-03-01 to 2024-03-31 is 30 days and passes, to
    // 2024-04-01 is 31 and fails, and a negative difference always passes.
    if (*start_date && *end_date &&
        (chr::sys_days{**end_date} - chr::sys_days{**start_date}).count() > longest_query_period_days)
        return std::unexpected(OrderParamError::DateRangeError{});
    const auto written = [](const std::optional<Date>& date) -> std::optional<std::string> {
        if (!date) return std::nullopt;
        return format_date(*date, DatePattern::Compact);
    };
    // Both dates come back in the compact pattern, whichever pattern they were given in.
    return DateRangeTexts{written(*start_date), written(*end_date)};
}

}  // namespace sdk_core::vemar::models::utils
