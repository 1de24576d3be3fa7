#pragma once

// Taking a record or a list of records out of a checked reply. A member that is missing means the
// server has nothing for the query (`EmptyTargetResponseError`); a member that is there but does
// not read is a broken reply and fails with the reader's text (`ResponseParseError`), never an
// empty or zeroed result.

#include <expected>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::utils {

namespace detail {

inline const nlohmann::json* find_member(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

}  // namespace detail

// reply[key], read by `read` (json -> expected<R, JsonError>).
template <class Reader>
auto member_from_reply(const nlohmann::json& reply, std::string_view key, Reader&& read)
    -> std::expected<typename std::invoke_result_t<Reader&, const nlohmann::json&>::value_type, SdkError> {
    const nlohmann::json* member = detail::find_member(reply, key);
    if (member == nullptr) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    auto result = read(*member);
    if (!result) return std::unexpected(SdkError(SdkError::ResponseParseError{std::move(result.error().message)}));
    return std::move(*result);
}

// reply[outer][inner], a list whose every element is read by `read`.
template <class Reader>
auto list_from_reply(const nlohmann::json& reply, std::string_view outer, std::string_view inner, Reader&& read)
    -> std::expected<std::vector<typename std::invoke_result_t<Reader&, const nlohmann::json&>::value_type>,
                     SdkError> {
    const nlohmann::json* outer_member = detail::find_member(reply, outer);
    const nlohmann::json* list = outer_member == nullptr ? nullptr : detail::find_member(*outer_member, inner);
    if (list == nullptr) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    auto rows = record::read_list(*list, read);
    if (!rows) return std::unexpected(SdkError(SdkError::ResponseParseError{std::move(rows.error().message)}));
    return std::move(*rows);
}

}  // namespace sdk_core::vemar::models::utils
