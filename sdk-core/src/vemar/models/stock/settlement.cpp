/*
 * Builds the per-day settlement records of a stock account from the reply block. from_reply finds
 * the account, the branch and the day list, then reads each day as SettlementHidden, whose values
 * pass through deserialize_settlement_values. Settlement::from_hidden then takes the day's first
 * value and adds the totals.
 */
#include "vemar/models/stock/settlement.hpp"

#include <string_view>
#include <utility>

#include "vemar/models/stock/block_rows.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using json = nlohmann::json;

std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
// Negation in unsigned arithmetic: INT64_MIN negates to itself instead of overflowing.
std::int64_t wrapping_neg(std::int64_t a) { return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a)); }

// Absent counts as 0, so a total is present even when both of its parts are absent.
std::int64_t sum(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
    return wrapping_add(a.value_or(0), b.value_or(0));
}

}  // namespace

std::expected<std::optional<std::vector<SettlementValue>>, JsonError> deserialize_settlement_values(const json& value) {
    auto wrapper = record::read<settlement::Wrapper>(value);
    // This reader never returns an error; any read failure of the wrapper is dropped here.
    if (!wrapper) return std::nullopt;
    return std::move(wrapper->values);
}

Settlement Settlement::from_hidden(SettlementHidden hidden) {
    Settlement out;
    out.date = std::move(hidden.date);
    if (!hidden.values || hidden.values->empty()) return out;
    SettlementValue& v = hidden.values->front();
    out.settlement_date = std::move(v.settlement_date);
    out.buy_value = v.buy_value;
    out.buy_fee = v.buy_fee;
    // Buy settlement is stored negated, and only when it is present.
    if (v.buy_settlement) out.buy_settlement = wrapping_neg(*v.buy_settlement);
    out.buy_tax = v.buy_tax;
    out.sell_value = v.sell_value;
    out.sell_fee = v.sell_fee;
    out.sell_settlement = v.sell_settlement;
    out.sell_tax = v.sell_tax;
    out.total_bs_value = sum(v.buy_value, v.sell_value);
    out.total_fee = sum(v.buy_fee, v.sell_fee);
    out.total_tax = sum(v.buy_tax, v.sell_tax);
    // Net settlement is sell minus buy: sell 1000 and buy 600 give 400.
    out.total_settlement_amount =
        wrapping_add(v.sell_settlement.value_or(0), wrapping_neg(v.buy_settlement.value_or(0)));
    out.currency = std::move(v.currency);
    return out;
}

std::expected<SettlementData, SdkError> SettlementData::from_reply(const std::optional<json>& value) {
    // With no value every lookup is null, which leads to the empty-response error below.
    const auto member = [&](std::string_view key) { return value ? block_member(*value, key) : nullptr; };
    const json* ptid = member("ptid");
    const json* comp = member("comp");
    const json* days = member("XBBOPACCS");
    if (ptid == nullptr || comp == nullptr || days == nullptr) {
        return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    }
    auto account = record::read_text(*ptid);
    if (!account) return response_parse_error(std::move(account.error()));
    auto branch = record::read_i64(*comp);
    if (!branch) return response_parse_error(std::move(branch.error()));
    auto details = record::read_list(*days, [](const json& day) {
        auto inner = record::read<SettlementHidden>(day);
        if (!inner) return std::expected<Settlement, JsonError>(std::unexpect, std::move(inner.error()));
        return std::expected<Settlement, JsonError>(Settlement::from_hidden(std::move(*inner)));
    });
    if (!details) return response_parse_error(std::move(details.error()));
    // The branch is read as an integer and written back in decimal, so a comp of 123 becomes
    // "123".
    return SettlementData{auth::AccountRes{std::to_string(*branch), std::move(*account)}, std::move(*details)};
}

}  // namespace sdk_core::vemar::models::stock
