#include "vemar/models/contract/contract_symbol.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include "vemar/models/utils/dates.hpp"

namespace sdk_core::vemar::models::contract {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kProductCodes{{
    {"CPF", "FICP"}, {"EXF", "FITE"}, {"FXF", "FITF"}, {"GBF", "FIGB"}, {"GDF", "FIGD"}, {"MX1", "FIMT1"},
    {"MX2", "FIMT2"}, {"MX4", "FIMT4"}, {"MX5", "FIMT5"}, {"MXF", "FIMTX"}, {"T5F", "FIT5"}, {"TXF", "FITX"},
}};

std::string product_code(std::string_view root) {
    for (const auto& [from, to] : kProductCodes) {
        if (from == root) return std::string(to);
    }
    return std::string(root);
}

// Root, month letter "A" to "L", year digit: the root and "YYYYMM", the year being the current or
// the next one (at UTC+8) that ends in the digit.
std::optional<std::pair<std::string_view, std::string>> split_future_symbol(std::string_view symbol) {
    if (symbol.size() < 3) return std::nullopt;
    const char month = symbol[symbol.size() - 2];
    const char digit = symbol[symbol.size() - 1];
    if (month < 'A' || month > 'L' || digit < '0' || digit > '9') return std::nullopt;
    const utils::Date today = utils::date_at_offset(std::chrono::system_clock::now(), utils::utc_plus_8);
    const int current = static_cast<int>(today.year());
    int year = current - current % 10 + (digit - '0');
    if (year < current) year += 10;
    std::string expiry = std::to_string(year);
    const int month_number = month - 'A' + 1;
    if (month_number < 10) expiry += '0';
    expiry += std::to_string(month_number);
    return std::pair{symbol.substr(0, symbol.size() - 2), std::move(expiry)};
}

std::string futures_form(std::string_view symbol) {
    if (auto split = split_future_symbol(symbol)) return product_code(split->first) + split->second;
    const std::size_t cut = symbol.size() < 2 ? 0 : symbol.size() - 2;
    return product_code(symbol.substr(0, cut)) + std::string(symbol.substr(cut));
}

std::string option_form(std::string_view symbol) {
    if (symbol.size() <= 7) return std::string(symbol);
    return product_code(symbol.substr(0, symbol.size() - 7)) + std::string(symbol.substr(symbol.size() - 7));
}

}  // namespace

std::string to_contract_symbol(std::string_view symbol) {
    return symbol.size() < 8 ? futures_form(symbol) : option_form(symbol);
}

std::string futopt_ticket_symbol(std::string_view symbol, constants::FutOptConditionMarketType market) {
    using enum constants::FutOptConditionMarketType;
    return market == Future || market == FutureNight ? futures_form(symbol) : option_form(symbol);
}

}  // namespace sdk_core::vemar::models::contract
