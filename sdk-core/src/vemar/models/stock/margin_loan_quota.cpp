/*
 * Picks stock rows out of the quota reply by their "ggno" group. `group_rows` selects either group
 * 3 or every other group, then the two `from_reply` functions take the first selected row. The
 * day-trade one also fills that row's absent figures from the second row.
 */
#include "vemar/models/stock/margin_loan_quota.hpp"

#include <utility>
#include <vector>

#include "vemar/models/stock/picked_rows.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using json = nlohmann::json;

// The "ggno" value that marks margin and short-sale rows.
constexpr std::int64_t kMarginGroup = 3;

// The rows of the margin group (`margin` true) or of every other group, read as R, in order;
// `EmptyDataError` when there is none.
template <class R>
std::expected<std::vector<R>, SdkError> group_rows(const json& reply, bool margin) {
    // The rows sit under the first element of the outer "XBIFSINSS" list.
    static const json::json_pointer rows_at("/XBIFSINSS/XBIFSINSS/0/XPIGAUGES/XPIGAUGES");
    auto rows = picked_rows<R>(reply, rows_at, "a map", "ggno",
                               [margin](const json& ggno) -> std::expected<bool, JsonError> {
                                   auto group = record::read_i64(ggno);
                                   if (!group) return std::unexpected(std::move(group.error()));
                                   // Keeps a row when its group matches the side asked for. For
                                   // example, "ggno" 3 with `margin` false gives (true == false),
                                   // so the row is skipped.
                                   return (*group == kMarginGroup) == margin;
                               });
    // Errors from `picked_rows` pass through unchanged. Only a successful but empty selection
    // becomes `EmptyDataError`.
    if (rows && rows->empty()) return std::unexpected(SdkError(SdkError::EmptyDataError{}));
    return rows;
}

template <class T>
void fill_absent(std::optional<T>& mine, const std::optional<T>& theirs) {
    // A value already in the first row wins, even when the second row holds a different one.
    if (!mine) mine = theirs;
}

}  // namespace

std::expected<MarginShortQuota, SdkError> MarginShortQuota::from_reply(const json& reply) {
    auto rows = group_rows<MarginShortQuota>(reply, true);
    if (!rows) return std::unexpected(std::move(rows.error()));
    // Safe, because `group_rows` never returns an empty list as success.
    return std::move(rows->front());
}

std::expected<DayTradeStockInfo, SdkError> DayTradeStockInfo::from_reply(const json& reply) {
    auto rows = group_rows<DayTradeStockInfo>(reply, false);
    if (!rows) return std::unexpected(std::move(rows.error()));
    DayTradeStockInfo out = std::move(rows->front());
    // For example, if the first row lacks "ggso" and the second has 500, the result's
    // `daytrade_orig_quota` is 500. A third row is never looked at.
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
