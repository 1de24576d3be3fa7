/*
 * Picks the TWD bank balance out of the balance reply. It hands picked_rows the row path, the
 * record name and a predicate on each row's curr member, then keeps one match.
 */
#include "vemar/models/stock/bank_remain.hpp"

#include <utility>

#include "vemar/models/stock/picked_rows.hpp"

namespace sdk_core::vemar::models::stock {

std::expected<BankRemain, SdkError> BankRemain::from_reply(const nlohmann::json& reply) {
    static const nlohmann::json::json_pointer rows_at("/XBBASLDRS/XBBASLDRS/0/XBBASLDRS/XBBASLDRS");
    auto rows = picked_rows<BankRemain>(reply, rows_at, "struct BankRemain", "curr",
                                        [](const nlohmann::json& curr) -> std::expected<bool, JsonError> {
                                            // The predicate fails with the reader's error when
                                            // curr is not text, and matches only the exact text
                                            // "TWD".
                                            auto text = record::read_text(curr);
                                            if (!text) return std::unexpected(std::move(text.error()));
                                            return *text == "TWD";
                                        });
    if (!rows) return std::unexpected(std::move(rows.error()));
    if (rows->empty()) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    // Several TWD rows may be picked; only the first is returned.
    return std::move(rows->front());
}

}  // namespace sdk_core::vemar::models::stock
