/*
 * Turns a futures or option symbol into the smart-order service's form by swapping its product
 * root for the code from a fixed twelve-entry table and keeping the tail. A futures symbol first
 * goes through the futures order's splitter, so its expiry comes out as "YYYYMM". An option keeps
 * its last seven characters. `to_contract_symbol` picks the form by length; `futopt_ticket_symbol`
 * picks it by market.
 */
#include "vemar/models/contract/contract_symbol.hpp"

#include <array>
#include <utility>

#include "vemar/models/futopt/futopt_order.hpp"

namespace sdk_core::vemar::models::contract {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kProductCodes{{
    {"CPF", "FICP"}, {"EXF", "FITE"}, {"FXF", "FITF"}, {"GBF", "FIGB"}, {"GDF", "FIGD"}, {"MX1", "FIMT1"},
    {"MX2", "FIMT2"}, {"MX4", "FIMT4"}, {"MX5", "FIMT5"}, {"MXF", "FIMTX"}, {"T5F", "FIT5"}, {"TXF", "FITX"},
}};

// Matching is exact and case-sensitive, and a root not in the table comes back unchanged: "TXF"
// becomes "FITX", while "txf" or "ABC" stay as they are.
std::string product_code(std::string_view root) {
    for (const auto& [from, to] : kProductCodes) {
        if (from == root) return std::string(to);
    }
    return std::string(root);
}

// A futures symbol that splits takes its product code and its expiry "YYYYMM"; one that does not
// keeps its last two characters as they stand.
std::string futures_form(std::string_view symbol) {
    if (auto split = futopt::split_future_symbol(symbol)) return product_code(split->root) + split->expiry;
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
