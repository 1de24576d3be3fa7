#include "vemar/models/stock/unrealized.hpp"

#include <utility>

#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::stock {

std::expected<std::vector<UnrealizedData>, SdkError> UnrealizedData::list_from_reply(
    const std::optional<nlohmann::json>& value) {
    static const nlohmann::json::json_pointer rows_at("/XBBASLDRS/0/XBBASSETS/XBBASSETS");
    if (!value || !value->contains(rows_at)) return {};
    auto rows = record::read_list<UnrealizedData>(value->at(rows_at));
    if (!rows) return std::unexpected(SdkError(SdkError::ResponseParseError{std::move(rows.error().message)}));
    return std::move(*rows);
}

}  // namespace sdk_core::vemar::models::stock
