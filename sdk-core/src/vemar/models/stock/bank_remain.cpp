#include "vemar/models/stock/bank_remain.hpp"

#include <optional>
#include <utility>

#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using json = nlohmann::json;

// Whether a row is in TWD; a row that cannot say fails the reply rather than being passed over.
std::expected<bool, JsonError> in_twd(const json& row) {
    if (!row.is_object()) return std::unexpected(record::invalid_type(row, "struct BankRemain"));
    const auto curr = row.find("curr");
    if (curr == row.end()) return std::unexpected(JsonError{"missing field `curr`"});
    auto text = record::read_text(*curr);
    if (!text) return std::unexpected(std::move(text.error()));
    return *text == "TWD";
}

}  // namespace

std::expected<BankRemain, SdkError> BankRemain::from_reply(const json& reply) {
    static const json::json_pointer rows_at("/XBBASLDRS/XBBASLDRS/0/XBBASLDRS/XBBASLDRS");
    if (!reply.contains(rows_at)) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    const json& rows = reply.at(rows_at);
    auto fail = [](JsonError error) {
        return std::unexpected(SdkError(SdkError::OtherError{std::move(error.message)}));
    };
    if (!rows.is_array()) return fail(record::invalid_type(rows, "a sequence"));
    std::optional<BankRemain> first;
    for (const json& row : rows) {
        auto twd = in_twd(row);
        if (!twd) return fail(std::move(twd.error()));
        if (!*twd) continue;
        auto read = record::read<BankRemain>(row);
        if (!read) return fail(std::move(read.error()));
        if (!first) first = std::move(*read);
    }
    if (!first) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    return std::move(*first);
}

}  // namespace sdk_core::vemar::models::stock
