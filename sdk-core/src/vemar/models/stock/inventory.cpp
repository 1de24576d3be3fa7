/*
 * Turns the rows of an inventory reply into `Inventory` values. `list_from_reply` finds the rows
 * through `block_rows`, reads each row as `InventoryInner` and flattens it with `from_inner`.
 */
#include "vemar/models/stock/inventory.hpp"

#include <utility>

#include "vemar/models/stock/block_rows.hpp"

namespace sdk_core::vemar::models::stock {

Inventory Inventory::from_inner(InventoryInner inner) {
    // Stays valid while the strings are moved out, because only the text members of `inner` are
    // moved.
    const InventoryStock& s = inner.stock_part;
    // Positional: the order must follow the members of `Inventory`. The odd group starts zeroed.
    Inventory out{std::move(inner.date),
                  std::move(inner.account),
                  std::move(inner.branch_no),
                  std::move(inner.stock_no),
                  inner.order_type,
                  s.lastday_qty,
                  s.buy_qty,
                  s.buy_filled_qty,
                  s.buy_value,
                  s.today_qty,
                  s.tradable_qty,
                  s.sell_qty,
                  s.sell_filled_qty,
                  s.sell_value,
                  InventoryOdd{}};
    // For example, a row whose "fsno" is not a stock position and whose "fsdw" is 5 still gives
    // `odd.today_qty` 0.
    if (out.order_type == constants::OrderType::Stock) out.odd = inner.odd_part;
    return out;
}

std::expected<std::vector<Inventory>, SdkError> Inventory::list_from_reply(const std::optional<nlohmann::json>& value) {
    static const nlohmann::json::json_pointer rows_at("/XBBACCFSS/XBBACCFSS");
    auto rows = block_rows(value, rows_at, [](const nlohmann::json& row) {
        auto inner = record::read<InventoryInner>(row);
        // Both returns name the same `expected` type so the lambda has a single return type.
        if (!inner) return std::expected<Inventory, JsonError>(std::unexpect, std::move(inner.error()));
        return std::expected<Inventory, JsonError>(Inventory::from_inner(std::move(*inner)));
    });
    if (!rows) return std::unexpected(std::move(rows.error()));
    // No value, or nothing at the pointer, comes back as `nullopt` from `block_rows` and becomes
    // an empty list here.
    return std::move(*rows).value_or(std::vector<Inventory>{});
}

}  // namespace sdk_core::vemar::models::stock
