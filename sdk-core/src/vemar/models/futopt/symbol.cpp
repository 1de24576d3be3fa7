/*
 * Reads the product-mapping rows and trims a leading FI from product symbols.
 */
#include "vemar/models/futopt/symbol.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::futopt {

std::expected<std::vector<FutOptSymbolMeta>, SdkError> FutOptSymbolMeta::list_from_reply(
    const nlohmann::json& reply) {
    static const nlohmann::json::json_pointer rows_at("/NFOMACOMS/NFOMACOMS");
    // A missing path gives EmptyTargetResponseError before any row is read.
    if (!reply.contains(rows_at)) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    auto rows = record::read_list<FutOptSymbolMeta>(reply.at(rows_at));
    // A single failing row discards every row.
    if (!rows) return std::unexpected(SdkError(SdkError::OtherError{std::move(rows.error().message)}));
    return std::move(*rows);
}

std::string strip_fi_prefix(std::string_view symbol) {
    // Only one prefix comes off: "FIFI1" gives "FI1", "FI" gives an empty string, and "fi1" is
    // unchanged.
    if (symbol.starts_with("FI")) symbol.remove_prefix(2);
    return std::string(symbol);
}

}  // namespace sdk_core::vemar::models::futopt
