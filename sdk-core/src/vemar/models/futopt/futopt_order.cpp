/*
 * Checks and converts futures and options orders. `FutOptOrder::check` vets the symbol, lot and
 * price, and `truncate_user_def` shortens the user text in place. `FutOptOrderRequest::from_order`
 * copies an order into the wire request and splits each leg's exchange symbol. The splitters read
 * a symbol from its end: a year digit matched to this year or the next, a month letter and, for
 * options, a five-character strike. `write_members` flattens a batch of requests into one JSON
 * body by numbering each order's keys.
 */
#include "vemar/models/futopt/futopt_order.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/number_text.hpp"
#include "vemar/models/utils/text.hpp"
#include "vemar/record/write.hpp"

namespace sdk_core::vemar::models::futopt {
namespace {

using constants::FutOptMarketType;
using constants::FutOptPriceType;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Plain decimal notation with a sign, read as a finite number: an optional leading minus, then
// digits with at most one point and at least one digit ("5.", ".5" and "-3.25" pass, "." and "-"
// do not), and not so long that it overflows a double.
bool is_signed_decimal(std::string_view text) {
    // Strips one leading minus, then requires points plus digits to equal the remaining length.
    // For "-3.25": the rest is "3.25" with 1 point and 3 digits, and 1 + 3 = 4 matches its size.
    // For "1-2": 0 points plus 2 digits is not 3, so it fails.
    const std::string_view unsigned_part = text.starts_with('-') ? text.substr(1) : text;
    const auto points = std::count(unsigned_part.begin(), unsigned_part.end(), '.');
    const auto digits = std::count_if(unsigned_part.begin(), unsigned_part.end(), is_digit);
    return points <= 1 && digits >= 1 && static_cast<std::size_t>(points + digits) == unsigned_part.size() &&
           util::is_finite_number(text);
}

// An empty price passes the first two tests and then fails is_signed_decimal, which needs a digit.
std::expected<void, OrderParamError> check_limit_price(const std::string& price) {
    const bool allowed =
        std::all_of(price.begin(), price.end(), [](char c) { return is_digit(c) || c == '-' || c == '.'; });
    const auto minus_signs = std::count(price.begin(), price.end(), '-');
    // `price.front()` is reached only when a minus is present, because the `== 0` test
    // short-circuits first. So it never runs on an empty string.
    const bool minus_first = minus_signs == 0 || price.front() == '-';
    // Any failure reports the price exactly as given, for example "12a" or "1-2".
    if (!allowed || minus_signs > 1 || !minus_first || !is_signed_decimal(price)) {
        return std::unexpected(OrderParamError::PriceFormatError{price});
    }
    return {};
}

// A byte where a UTF-8 character begins (not a continuation byte).
bool starts_character(std::string_view text, std::size_t position) {
    // A position at or past the end counts as a boundary. A byte is a continuation byte when its
    // top two bits are 10, that is 0x80 to 0xBF.
    return position >= text.size() || (static_cast<unsigned char>(text[position]) & 0xC0) != 0x80;
}

// The month of a month letter from `first` (A for calls and futures, M for puts): 1 to 12, or 0.
int month_from(char letter, char first) {
    // Counts twelve letters from `first`. 'C' from 'A' gives 3 and 'O' from 'M' gives 3. 'M' from
    // 'A' gives 0, because 'M' is 'A' + 12.
    return letter >= first && letter < first + 12 ? letter - first + 1 : 0;
}

// Appends the month as two digits: year "2025" with month 3 gives "202503". The callers here pass
// only months 1 to 12.
std::string expiry_text(const std::string& year, int month) {
    std::string text = year;
    text += static_cast<char>('0' + month / 10);
    text += static_cast<char>('0' + month % 10);
    return text;
}

int local_year() { return static_cast<int>(utils::local_date().year()); }

}  // namespace

std::expected<void, OrderParamError> FutOptOrder::check() const {
    if (symbol.empty()) return std::unexpected(OrderParamError::FieldEmptyError{"symbol"});
    if (lot && *lot <= 0) return std::unexpected(OrderParamError::QuantityLessThan1Error{*lot});
    // A non-Limit order returns here without its price text being read, so only Limit prices have
    // their format judged.
    if (price_type != FutOptPriceType::Limit) {
        if (price) return std::unexpected(OrderParamError::HavePriceError{});
        return {};
    }
    if (!price) return std::unexpected(OrderParamError::NoPriceError{});
    return check_limit_price(*price);
}

std::optional<std::string> FutOptOrder::truncate_user_def() {
    // Sizes count bytes, so exactly 10 bytes counts as fitting and is left alone.
    if (!user_def || user_def->size() <= 10) return std::nullopt;
    std::string full = utils::truncate_to_10_bytes(*user_def);
    // After the swap, `user_def` holds the cut text and `full` holds the original, which is
    // returned.
    full.swap(*user_def);
    return full;
}

// Compares only the last decimal digit. With year 2029 and digit '0', this year ends in 9 but 2030
// ends in 0, so the result is "2030". With digit '5', neither matches and the call fails.
std::expected<std::string, FutOptSymbolError> expiry_year_from_digit(char digit, int year) {
    std::string this_year = std::to_string(year);
    if (this_year.back() == digit) return this_year;
    std::string next_year = std::to_string(year + 1);
    if (next_year.back() == digit) return next_year;
    return std::unexpected(FutOptSymbolError::OptYearError{std::string(1, digit)});
}

std::expected<std::string, FutOptSymbolError> expiry_year_from_digit(char digit) {
    return expiry_year_from_digit(digit, local_year());
}

Result<OptionSymbolParts> split_option_symbol(std::string_view symbol, int year) {
    // Fields are read from the end: the year digit at n-1, the month letter at n-2 and the strike
    // at n-7 to n-3. The minimum of 10 bytes leaves a root of at least 3.
    const std::size_t n = symbol.size();
    // Cut points inside a multi-byte character cannot name a strike, a month or a year.
    if (n < 10 || !starts_character(symbol, n - 7) || !starts_character(symbol, n - 2) ||
        !starts_character(symbol, n - 1)) {
        return fail(FutOptSymbolError::SymbolLengthError{});
    }
    auto expiry_year = expiry_year_from_digit(symbol[n - 1], year);
    if (!expiry_year) return fail(std::move(expiry_year.error()));
    const char letter = symbol[n - 2];
    // Call letters A-L are tried first, and only a letter outside them is tried as a put from M.
    int month = month_from(letter, 'A');
    constants::CallPut call_put = constants::CallPut::Call;
    if (month == 0) {
        month = month_from(letter, 'M');
        call_put = constants::CallPut::Put;
    }
    if (month == 0) return fail(FutOptSymbolError::OptMonthError{});
    // For example, "ABC17500C5" with year 2025 gives root "ABC", strike "17500", 'C' as a March
    // call and '5' as 2025, so the expiry is "202503".
    std::string_view strike = symbol.substr(n - 7, 5);
    // A leading plus is allowed as well as a minus; from_chars takes only the minus.
    const bool plus = strike.starts_with('+');
    if (plus) strike.remove_prefix(1);
    std::int32_t strike_number = 0;
    const auto [end, error] = std::from_chars(strike.data(), strike.data() + strike.size(), strike_number);
    // Rejects parse failures, trailing non-digits such as "12a00", and "+-123", where a minus
    // follows the stripped plus. Text such as "-1234" parses to a negative number.
    if (error != std::errc() || end != strike.data() + strike.size() || (plus && strike.starts_with('-'))) {
        return fail(MessageError{"invalid digit found in string"});
    }
    return OptionSymbolParts{std::string(symbol.substr(0, n - 7)), expiry_text(*expiry_year, month), strike_number,
                             call_put};
}

Result<OptionSymbolParts> split_option_symbol(std::string_view symbol) {
    return split_option_symbol(symbol, local_year());
}

Result<FutureSymbolParts> split_future_symbol(std::string_view symbol, int year) {
    const std::size_t n = symbol.size();
    // Only the last two bytes are required, so a two-byte symbol such as "C5" passes with an empty
    // root.
    if (n < 2 || !starts_character(symbol, n - 2) || !starts_character(symbol, n - 1)) {
        return fail(FutOptSymbolError::SymbolLengthError{});
    }
    auto expiry_year = expiry_year_from_digit(symbol[n - 1], year);
    if (!expiry_year) return fail(std::move(expiry_year.error()));
    // Only call letters A-L are accepted. A letter from M on is OptMonthError, not a put.
    const int month = month_from(symbol[n - 2], 'A');
    if (month == 0) return fail(FutOptSymbolError::OptMonthError{});
    return FutureSymbolParts{std::string(symbol.substr(0, n - 2)), expiry_text(*expiry_year, month)};
}

Result<FutureSymbolParts> split_future_symbol(std::string_view symbol) {
    return split_future_symbol(symbol, local_year());
}

Result<FutOptOrderRequest> FutOptOrderRequest::from_order(FutOptOrder order, int year) {
    // The symbols are copied rather than moved because the splitters read them from `order` later.
    // The other strings are moved.
    FutOptOrderRequest request;
    request.oxtp = order.oxtp;
    request.market_type = order.market_type;
    request.buy_sell = order.buy_sell;
    request.symbol = order.symbol;
    request.market = std::move(order.market);
    request.price_type = order.price_type;
    request.price = std::move(order.price);
    request.lot = order.lot;
    request.time_in_force = order.time_in_force;
    request.order_type = order.order_type;
    request.symbol2 = order.symbol2;
    request.buy_sell2 = order.buy_sell2;
    request.user_def = std::move(order.user_def);
    request.date = std::move(order.date);

    // A split failure reaches the caller as OtherError carrying the splitter's text.
    const auto other = [](const Error& error) { return fail(SdkError::OtherError{error.display()}); };
    // For UnSupported and UnDefined nothing is split: the symbols stay as given, `expiry_date`
    // stays empty and the strike numbers stay 0.
    switch (order.market_type) {
        case FutOptMarketType::Option:
        case FutOptMarketType::OptionNight: {
            auto leg1 = split_option_symbol(order.symbol, year);
            if (!leg1) return other(leg1.error());
            request.symbol = std::move(leg1->root);
            request.expiry_date = std::move(leg1->expiry);
            // Only the numeric strike is set here, and `strike_price` is left empty.
            request.strike_number = leg1->strike_number;
            request.call_put = leg1->call_put;
            // Leg 2 is split only when `symbol2` is given, and by the same splitter as leg 1.
            if (order.symbol2) {
                auto leg2 = split_option_symbol(*order.symbol2, year);
                if (!leg2) return other(leg2.error());
                request.symbol2 = std::move(leg2->root);
                request.expiry_date2 = std::move(leg2->expiry);
                request.strike_number2 = leg2->strike_number;
                request.call_put2 = leg2->call_put;
            }
            break;
        }
        case FutOptMarketType::Future:
        case FutOptMarketType::FutureNight: {
            auto leg1 = split_future_symbol(order.symbol, year);
            if (!leg1) return other(leg1.error());
            request.symbol = std::move(leg1->root);
            request.expiry_date = std::move(leg1->expiry);
            if (order.symbol2) {
                auto leg2 = split_future_symbol(*order.symbol2, year);
                if (!leg2) return other(leg2.error());
                request.symbol2 = std::move(leg2->root);
                request.expiry_date2 = std::move(leg2->expiry);
            }
            break;
        }
        case FutOptMarketType::UnSupported:
        case FutOptMarketType::UnDefined:
            break;
    }
    return request;
}

Result<FutOptOrderRequest> FutOptOrderRequest::from_order(FutOptOrder order) {
    return from_order(std::move(order), local_year());
}

// For example, two orders give "_oxtp" "10", then keys such as "symb1" and "lino1", then "symb2"
// and "lino2". The suffix counts from 1 in vector order.
void write_members(const FutOptBatchOrderRequest& request, nlohmann::json& body) {
    body["_oxtp"] = "10";
    std::size_t position = 0;
    for (const FutOptOrderRequest& order : request.orders) {
        const std::string suffix = std::to_string(++position);
        // Fields marked not_on_wire (`date` and the strike numbers) are not part of the table's
        // wire keys.
        nlohmann::json members = record::to_json(order);
        // Each order's own "_oxtp" is dropped, so the batch's "10" is the only one in the body.
        members.erase("_oxtp");
        for (auto& [key, value] : members.get_ref<nlohmann::json::object_t&>()) body[key + suffix] = std::move(value);
    }
}

}  // namespace sdk_core::vemar::models::futopt
