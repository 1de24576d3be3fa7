#pragma once

// The rows of a reply list that a query picks by one member of each row, as the bank balance picks
// its "TWD" rows and the margin and day-trade queries pick their groups by "ggno".

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::stock {

// Every row of the list at `at` whose member `key` `pick` (json -> expected<bool, JsonError>) wants,
// read as R, in order; every wanted row must read. Nothing at `at`: `EmptyTargetResponseError`. A
// list that is no array, a row that is no object (`row_kind` names what was expected) or lacks
// `key`, a `key` that `pick` cannot read and a wanted row that does not read fail with `OtherError`
// and the reader's text.
template <class R, class Pick>
std::expected<std::vector<R>, SdkError> picked_rows(const nlohmann::json& reply,
                                                    const nlohmann::json::json_pointer& at, std::string_view row_kind,
                                                    std::string_view key, Pick&& pick) {
    const auto fail = [](JsonError error) {
        return std::unexpected(SdkError(SdkError::OtherError{std::move(error.message)}));
    };
    if (!reply.contains(at)) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    const nlohmann::json& rows = reply.at(at);
    if (!rows.is_array()) return fail(record::invalid_type(rows, "a sequence"));
    std::vector<R> picked;
    for (const nlohmann::json& row : rows) {
        if (!row.is_object()) return fail(record::invalid_type(row, row_kind));
        const auto member = row.find(key);
        if (member == row.end()) return fail(JsonError{"missing field `" + std::string(key) + "`"});
        std::expected<bool, JsonError> wanted = pick(*member);
        if (!wanted) return fail(std::move(wanted.error()));
        if (!*wanted) continue;
        auto read = record::read<R>(row);
        if (!read) return fail(std::move(read.error()));
        picked.push_back(std::move(*read));
    }
    return picked;
}

}  // namespace sdk_core::vemar::models::stock
