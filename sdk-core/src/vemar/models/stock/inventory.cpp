#include "vemar/models/stock/inventory.hpp"

#include <utility>

#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::stock {

Inventory Inventory::from_inner(InventoryInner inner) {
    const InventoryStock& s = inner.stock_part;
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
    if (out.order_type == constants::OrderType::Stock) out.odd = inner.odd_part;
    return out;
}

std::expected<std::vector<Inventory>, SdkError> Inventory::list_from_reply(const std::optional<nlohmann::json>& value) {
    if (!value) return {};
    const nlohmann::json::json_pointer rows_at("/XBBACCFSS/XBBACCFSS");
    if (!value->contains(rows_at)) return {};
    auto rows = record::read_list((*value)[rows_at], [](const nlohmann::json& row) {
        auto inner = record::read<InventoryInner>(row);
        if (!inner) return std::expected<Inventory, JsonError>(std::unexpect, std::move(inner.error()));
        return std::expected<Inventory, JsonError>(Inventory::from_inner(std::move(*inner)));
    });
    if (!rows) return std::unexpected(SdkError(SdkError::ResponseParseError{std::move(rows.error().message)}));
    return std::move(*rows);
}

}  // namespace sdk_core::vemar::models::stock
