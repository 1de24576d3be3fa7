#include "vemar/models/stock/maintenance.hpp"

#include <string_view>
#include <utility>

#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using json = nlohmann::json;

std::unexpected<SdkError> parse_error(JsonError error) {
    return std::unexpected(SdkError(SdkError::ResponseParseError{std::move(error.message)}));
}

const json* member(const json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

}  // namespace

std::expected<MaintenanceData, SdkError> MaintenanceData::from_reply(const std::optional<json>& value,
                                                                     std::string account, std::string branch_no,
                                                                     std::string today) {
    if (!value) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    MaintenanceData out{std::move(today), std::move(branch_no), std::move(account), {}, {}};
    if (const json* scvd = member(*value, "scvd")) {
        auto date = record::read_text(*scvd);
        if (!date) return parse_error(std::move(date.error()));
        out.date = std::move(*date);
    }
    if (const json* comp = member(*value, "comp")) {
        auto branch = record::read_i64(*comp);
        if (!branch) return parse_error(std::move(branch.error()));
        out.branch_no = std::to_string(*branch);
    }
    if (const json* ptid = member(*value, "ptid")) {
        auto number = record::read_text(*ptid);
        if (!number) return parse_error(std::move(number.error()));
        out.account = std::move(*number);
    }
    static const json::json_pointer rows_at("/XPXFSINSS/XPXFSINSS");
    if (value->contains(rows_at)) {
        auto rows = record::read_list<MaintenanceDetail>(value->at(rows_at));
        if (!rows) return parse_error(std::move(rows.error()));
        out.maintenance_detail = std::move(*rows);
    }
    // Totals that do not read are shown as zero totals; the rows stand on their own.
    if (auto summary = record::read<MaintenanceSummary>(*value)) out.maintenance_summary = std::move(*summary);
    return out;
}

}  // namespace sdk_core::vemar::models::stock
