/*
 * Reads the open-position rows of the reply's XBBASLDRS block as UnrealizedData records through
 * block_rows.
 */
#include "vemar/models/stock/unrealized.hpp"

#include <utility>

#include "vemar/models/stock/block_rows.hpp"

namespace sdk_core::vemar::models::stock {

std::expected<std::vector<UnrealizedData>, SdkError> UnrealizedData::list_from_reply(
    const std::optional<nlohmann::json>& value) {
    static const nlohmann::json::json_pointer rows_at("/XBBASLDRS/0/XBBASSETS/XBBASSETS");
    auto rows = block_rows(value, rows_at, [](const nlohmann::json& row) { return record::read<UnrealizedData>(row); });
    if (!rows) return std::unexpected(std::move(rows.error()));
    // An absent row list becomes an empty vector rather than an error.
    return std::move(*rows).value_or(std::vector<UnrealizedData>{});
}

}  // namespace sdk_core::vemar::models::stock
