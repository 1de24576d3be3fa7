#include "vemar/models/stock/margin_loan_quota.hpp"

#include <utility>
#include <vector>

#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using json = nlohmann::json;

constexpr std::int64_t kMarginGroup = 3;

std::unexpected<SdkError> other_error(JsonError error) {
    return std::unexpected(SdkError(SdkError::OtherError{std::move(error.message)}));
}

// Every row whose group is (or, with `margin` false, is not) the margin group, read as R, in order.
template <class R>
std::expected<std::vector<R>, SdkError> group_rows(const json& reply, bool margin) {
    static const json::json_pointer rows_at("/XBIFSINSS/XBIFSINSS/0/XPIGAUGES/XPIGAUGES");
    if (!reply.contains(rows_at)) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    const json& rows = reply.at(rows_at);
    if (!rows.is_array()) return other_error(record::invalid_type(rows, "a sequence"));
    std::vector<R> out;
    for (const json& row : rows) {
        if (!row.is_object()) return other_error(record::invalid_type(row, "a map"));
        const auto ggno = row.find("ggno");
        if (ggno == row.end()) return other_error(JsonError{"missing field `ggno`"});
        auto group = record::read_i64(*ggno);
        if (!group) return other_error(std::move(group.error()));
        if ((*group == kMarginGroup) != margin) continue;
        auto read = record::read<R>(row);
        if (!read) return other_error(std::move(read.error()));
        out.push_back(std::move(*read));
    }
    if (out.empty()) return std::unexpected(SdkError(SdkError::EmptyDataError{}));
    return out;
}

template <class T>
void fill_absent(std::optional<T>& mine, const std::optional<T>& theirs) {
    if (!mine) mine = theirs;
}

}  // namespace

std::expected<MarginShortQuota, SdkError> MarginShortQuota::from_reply(const json& reply) {
    auto rows = group_rows<MarginShortQuota>(reply, true);
    if (!rows) return std::unexpected(std::move(rows.error()));
    return std::move(rows->front());
}

std::expected<DayTradeStockInfo, SdkError> DayTradeStockInfo::from_reply(const json& reply) {
    auto rows = group_rows<DayTradeStockInfo>(reply, false);
    if (!rows) return std::unexpected(std::move(rows.error()));
    DayTradeStockInfo out = std::move(rows->front());
    if (rows->size() >= 2) {
        const DayTradeStockInfo& second = (*rows)[1];
        fill_absent(out.daytrade_orig_quota, second.daytrade_orig_quota);
        fill_absent(out.daytrade_tradable_quota, second.daytrade_tradable_quota);
        fill_absent(out.precollect_single, second.precollect_single);
        fill_absent(out.precollect_accumulate, second.precollect_accumulate);
        fill_absent(out.status, second.status);
    }
    return out;
}

}  // namespace sdk_core::vemar::models::stock
