#pragma once

// What the stock account conversions share to take their rows and members out of a reply block:
// a row or member that is there but does not read fails the query with the reader's text
// (`ResponseParseError`), never an empty or zeroed result.

#include <expected>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::stock {

inline std::unexpected<SdkError> response_parse_error(JsonError error) {
    return std::unexpected(SdkError(SdkError::ResponseParseError{std::move(error.message)}));
}

// The member `key` of `value` when `value` is an object that has it, else null.
inline const nlohmann::json* block_member(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

// The rows at `at` inside `block`, each read by `read` (json -> expected<R, JsonError>), in order;
// none when there is no block or nothing at `at`.
template <class Reader>
auto block_rows(const std::optional<nlohmann::json>& block, const nlohmann::json::json_pointer& at, Reader&& read)
    -> std::expected<
        std::optional<std::vector<typename std::invoke_result_t<Reader&, const nlohmann::json&>::value_type>>,
        SdkError> {
    if (!block || !block->contains(at)) return std::nullopt;
    auto rows = record::read_list(block->at(at), std::forward<Reader>(read));
    if (!rows) return response_parse_error(std::move(rows.error()));
    return std::move(*rows);
}

}  // namespace sdk_core::vemar::models::stock
