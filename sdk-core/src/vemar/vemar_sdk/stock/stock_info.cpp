#include "vemar/vemar_sdk/stock/stock_info.hpp"

#include <chrono>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "logging/log.hpp"
#include "util/duration_text.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/types/stock/requests.hpp"
#include "vemar/vemar_sdk/stock/frame.hpp"

namespace sdk_core::vemar::vemar_sdk::stock {

namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::stock::stock_info";

using models::futopt::FutOptSymbolMeta;
using constants::FutOptMarketType;

// The key of a futures row in `futures_code_map`: its exchange code, except that a row without one
// and of type "1" is known by its product symbol less one leading "FI".
std::string trading_code(const FutOptSymbolMeta& row) {
    if (!row.txsy.empty() || row.type != "1") return row.txsy;
    return models::futopt::strip_fi_prefix(row.symb);
}

std::int32_t multiplier(const FutOptSymbolMeta& row) { return row.sptp.value_or(10); }

// The rows of the day kind followed by those of the night kind; both queries run before any map
// is touched, so a failure of either leaves the maps as they were.
Result<std::vector<FutOptSymbolMeta>> day_and_night_rows(const Sdk& sdk, FutOptMarketType day,
                                                         FutOptMarketType night) {
    auto rows = future_option_mapping(sdk, day);
    if (!rows) return fail(std::move(rows.error()));
    auto night_rows = future_option_mapping(sdk, night);
    if (!night_rows) return fail(std::move(night_rows.error()));
    rows->insert(rows->end(), std::make_move_iterator(night_rows->begin()),
                 std::make_move_iterator(night_rows->end()));
    return std::move(*rows);
}

// The one call of the symbol queries; `convert` reads the reply into the query's record.
template <class Convert>
auto symbol_query(const Sdk& sdk, const models::auth::Account& account, std::string symbol,
                  std::string_view debug_text, std::string_view timing_text, Convert&& convert)
    -> Result<typename std::invoke_result_t<Convert&, const nlohmann::json&>::value_type> {
    if (auto ok = check_stock_account(sdk, account); !ok) return fail(std::move(ok.error()));
    VLOG_DEBUG(kTarget, "{}", debug_text);
    types::stock::MarginLoanQuota data;
    data.symb = std::move(symbol);
    auto reply = call_stock_query(sdk, types::calls::margin_loan_quota, account, std::move(data), timing_text);
    if (!reply) return fail(std::move(reply.error()));
    auto record = convert(*reply);
    if (!record) return fail(MessageError{record.error().display()});
    return std::move(*record);
}

}  // namespace

Result<models::stock::MarginShortQuota> margin_quota(const Sdk& sdk, models::auth::Account account,
                                                     std::string symbol) {
    return symbol_query(sdk, account, std::move(symbol), "[margin_quota]", "[margin loan quota]: ",
                        &models::stock::MarginShortQuota::from_reply);
}

Result<models::stock::DayTradeStockInfo> daytrade_and_stock_info(const Sdk& sdk, models::auth::Account account,
                                                                 std::string symbol) {
    return symbol_query(sdk, account, std::move(symbol), "[daytrade_and_stock_info]", "[daytrade_and_stock_info]: ",
                        &models::stock::DayTradeStockInfo::from_reply);
}

Result<std::vector<FutOptSymbolMeta>> future_option_mapping(const Sdk& sdk, FutOptMarketType kind) {
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    VLOG_DEBUG(kTarget, "[future_option_mapping] {}", constants::variant_name(kind));
    const auto start = std::chrono::steady_clock::now();
    Result<nlohmann::json> reply = [&] {
        types::stock::FutOptItems items;
        items.market_type = kind;
        auto connector = sdk.connector->lock();
        return connector->call_method(types::calls::futopt_items,
                                      types::Command<types::stock::FutOptItems>{std::nullopt, std::nullopt,
                                                                                std::move(items), 1});
    }();
    VLOG_INFO("client", "[future_option_mapping]: {}",
              util::duration_text(std::chrono::steady_clock::now() - start));
    if (!reply) return fail(std::move(reply.error()));
    auto rows = FutOptSymbolMeta::list_from_reply(*reply);
    if (!rows) return fail(MessageError{rows.error().display()});
    return std::move(*rows);
}

Result<void> load_futures_symbol_maps(const Sdk& sdk) {
    auto rows = day_and_night_rows(sdk, FutOptMarketType::Future, FutOptMarketType::FutureNight);
    if (!rows) return fail(std::move(rows.error()));
    // One order for the two locks, taken only once both queries are done, so that no map is
    // locked while the server is awaited.
    auto symbols = sdk.futures_symbol_map->lock();
    for (const FutOptSymbolMeta& row : *rows) symbols->try_emplace(row.symb, row.txsy);
    auto codes = sdk.futures_code_map->lock();
    for (const FutOptSymbolMeta& row : *rows) codes->try_emplace(trading_code(row), row.symb);
    return {};
}

Result<void> load_option_symbol_maps(const Sdk& sdk) {
    auto rows = day_and_night_rows(sdk, FutOptMarketType::Option, FutOptMarketType::OptionNight);
    if (!rows) return fail(std::move(rows.error()));
    auto symbols = sdk.option_symbol_map->lock();
    for (const FutOptSymbolMeta& row : *rows) symbols->try_emplace(row.symb, row.txsy, multiplier(row));
    auto multipliers = sdk.option_multiplier_map->lock();
    for (const FutOptSymbolMeta& row : *rows) {
        if (row.orsy && row.orsy->empty()) multipliers->try_emplace(row.symb, multiplier(row));
    }
    return {};
}

}  // namespace sdk_core::vemar::vemar_sdk::stock
