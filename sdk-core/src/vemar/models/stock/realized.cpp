/*
 * Turns the realized-trade rows of the reply block into one record per trade, or sums them per
 * stock, side and order type. Both list_from_reply functions go through realized_rows, which reads
 * each row as RealizedInner and flattens it with Realized::from_inner. They differ only when the
 * rows are absent: trades give an empty list and summaries give an error.
 */
#include "vemar/models/stock/realized.hpp"

#include <map>
#include <tuple>
#include <utility>

#include "vemar/models/stock/block_rows.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

// The realized rows of the block, none when it has none; all are read before any is used.
std::expected<std::optional<std::vector<Realized>>, SdkError> realized_rows(
    const std::optional<nlohmann::json>& value) {
    // Static, so the pointer is parsed once; it reaches the XBBOPRNSS list inside the first
    // element of XBBOPACCS.
    static const nlohmann::json::json_pointer rows_at("/XBBOPACCS/0/XBBOPRNSS/XBBOPRNSS");
    return block_rows(value, rows_at, [](const nlohmann::json& row) {
        auto inner = record::read<RealizedInner>(row);
        if (!inner) return std::expected<Realized, JsonError>(std::unexpect, std::move(inner.error()));
        return std::expected<Realized, JsonError>(Realized::from_inner(std::move(*inner)));
    });
}

// Sums that wrap around instead of overflowing.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    // Unsigned addition is defined modulo 2^32 and the cast back is modular, so INT32_MAX + 1
    // gives INT32_MIN rather than undefined behaviour.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace

Realized Realized::from_inner(RealizedInner inner) {
    // Only the first detail counts; with no details the default DetailInner leaves both optionals
    // empty, so profit and loss become 0.
    const DetailInner first = inner.details.empty() ? DetailInner{} : inner.details.front();
    return Realized{std::move(inner.date),
                    std::move(inner.branch_no),
                    std::move(inner.account),
                    std::move(inner.stock_no),
                    inner.buy_sell,
                    inner.filled_qty,
                    inner.filled_price,
                    inner.order_type,
                    first.realized_profit.value_or(0),
                    first.realized_loss.value_or(0)};
}

std::expected<std::vector<Realized>, SdkError> Realized::list_from_reply(const std::optional<nlohmann::json>& value) {
    auto rows = realized_rows(value);
    if (!rows) return std::unexpected(std::move(rows.error()));
    return std::move(*rows).value_or(std::vector<Realized>{});
}

std::expected<std::vector<RealizedSummary>, SdkError> RealizedSummary::list_from_reply(
    const std::optional<nlohmann::json>& value, const std::string& start_date, const std::string& end_date) {
    auto realized = realized_rows(value);
    if (!realized) return std::unexpected(std::move(realized.error()));
    // Absent rows are an error here, while a present but empty list yields an empty summary.
    if (!*realized) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));

    std::vector<RealizedSummary> groups;
    std::vector<double> amounts;
    // Maps each (stock, side, order type) key to its index in groups, so output keeps first-seen
    // order and amounts stays parallel to groups by index.
    std::map<std::tuple<std::string, int, int>, std::size_t> group_of;
    for (const Realized& row : **realized) {
        const auto [it, opened] = group_of.try_emplace(
            {row.stock_no, static_cast<int>(row.buy_sell), static_cast<int>(row.order_type)}, groups.size());
        const std::size_t g = it->second;
        if (opened) {
            // Branch and account come from the group's first row only; later rows do not change
            // them.
            groups.push_back(RealizedSummary{start_date, end_date, row.branch_no, row.account, row.stock_no,
                                             row.buy_sell, row.order_type, 0, 0, 0});
            amounts.push_back(0);
        }
        RealizedSummary& group = groups[g];
        group.filled_qty = wrapping_add(group.filled_qty, row.filled_qty);
        amounts[g] += static_cast<double>(row.filled_qty) * row.filled_price;
        // Profit is widened to 64 bits before the loss is subtracted: profit 500 and loss 200 add
        // 300.
        group.realized_profit_and_loss =
            wrapping_add(group.realized_profit_and_loss,
                         static_cast<std::int64_t>(row.realized_profit) - static_cast<std::int64_t>(row.realized_loss));
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // The average is the summed amount over the summed quantity: 100 at 10.0 and 300 at 12.0
        // give 4600 / 400 = 11.5.
        groups[g].filled_avg_price = amounts[g] / static_cast<double>(groups[g].filled_qty);
    }
    return groups;
}

}  // namespace sdk_core::vemar::models::stock
