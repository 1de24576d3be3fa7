/*
 * Builds `MaintenanceData` from the "XPXFIAST" value. The caller's account, branch and date are
 * the fallbacks. Each header member overrides its fallback only when present, the position rows
 * come through `block_rows`, and the totals are read from the whole value.
 */
#include "vemar/models/stock/maintenance.hpp"

#include <string_view>
#include <utility>

#include "vemar/models/stock/block_rows.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using json = nlohmann::json;

}  // namespace

std::expected<MaintenanceData, SdkError> MaintenanceData::from_reply(const std::optional<json>& value,
                                                                     std::string account, std::string branch_no,
                                                                     std::string today) {
    if (!value) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    // Positional order follows `MaintenanceData`: date, branch, account, then an empty summary and
    // an empty row list.
    MaintenanceData out{std::move(today), std::move(branch_no), std::move(account), {}, {}};
    // `block_member` gives null when the value is not an object or lacks the key, so the fallback
    // stays.
    if (const json* scvd = block_member(*value, "scvd")) {
        auto date = record::read_text(*scvd);
        if (!date) return response_parse_error(std::move(date.error()));
        out.date = std::move(*date);
    }
    if (const json* comp = block_member(*value, "comp")) {
        auto branch = record::read_i64(*comp);
        if (!branch) return response_parse_error(std::move(branch.error()));
        // The branch is read as an integer and stored in decimal, so a "comp" of 5 gives "5".
        out.branch_no = std::to_string(*branch);
    }
    if (const json* ptid = block_member(*value, "ptid")) {
        auto number = record::read_text(*ptid);
        if (!number) return response_parse_error(std::move(number.error()));
        out.account = std::move(*number);
    }
    static const json::json_pointer rows_at("/XPXFSINSS/XPXFSINSS");
    auto rows = block_rows(value, rows_at, [](const json& row) { return record::read<MaintenanceDetail>(row); });
    if (!rows) return std::unexpected(std::move(rows.error()));
    // Rows exist only when the pointer was found; otherwise the list stays empty.
    if (*rows) out.maintenance_detail = std::move(**rows);
    // Totals that do not read are shown as zero totals; the rows stand on their own.
    if (auto summary = record::read<MaintenanceSummary>(*value)) out.maintenance_summary = std::move(*summary);
    return out;
}

}  // namespace sdk_core::vemar::models::stock
