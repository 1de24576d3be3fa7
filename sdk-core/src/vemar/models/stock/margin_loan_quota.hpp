#pragma once

// The margin quota and the day-trade information of one stock: both are rows of the same reply,
// told apart by their integer "ggno" (3: margin and short-sale quotas; any other: day-trade and
// pre-collection figures), and each is also what Python receives.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::stock {

struct MarginShortQuota {
    std::optional<std::string> stock_no;
    std::string date;
    std::optional<std::int64_t> shortsell_orig_quota;
    std::optional<std::int64_t> shortsell_tradable_quota;
    std::optional<std::int64_t> margin_orig_quota;
    std::optional<std::int64_t> margin_tradable_quota;
    std::optional<std::int32_t> margin_ratio;
    std::optional<std::int32_t> short_ratio;

    // The first row of group 3 at "/XBIFSINSS/XBIFSINSS/0/XPIGAUGES/XPIGAUGES"; every row of the
    // group must read. No rows there: `EmptyTargetResponseError`; none of group 3: `EmptyDataError`;
    // a row of the group that does not read, rows that are no array, or a row whose "ggno" is
    // missing or no integer: `OtherError` with the reader's text.
    static std::expected<MarginShortQuota, SdkError> from_reply(const nlohmann::json& reply);
};

constexpr auto record_table(record::of<MarginShortQuota>) {
    using namespace record;
    using Q = MarginShortQuota;
    return describe("MarginShortQuota",
                    field("stock_no", &Q::stock_no, key("symb"), optional),
                    field("date", &Q::date, key("ggdd")),
                    field("shortsell_orig_quota", &Q::shortsell_orig_quota, key("ggso"), optional),
                    field("shortsell_tradable_quota", &Q::shortsell_tradable_quota, key("ggsr"), optional),
                    field("margin_orig_quota", &Q::margin_orig_quota, key("gglo"), optional),
                    field("margin_tradable_quota", &Q::margin_tradable_quota, key("gglr"), optional),
                    field("margin_ratio", &Q::margin_ratio, key("gglx"), optional),
                    field("short_ratio", &Q::short_ratio, key("ggsx"), optional));
}

struct DayTradeStockInfo {
    std::optional<std::string> stock_no;
    std::string date;
    std::optional<std::int64_t> daytrade_orig_quota;
    std::optional<std::int64_t> daytrade_tradable_quota;
    std::optional<std::int64_t> precollect_single;
    std::optional<std::int64_t> precollect_accumulate;
    std::optional<std::int32_t> status;

    // The rows of every group but 3, at the same place as the margin rows; all must read. The
    // first row, its absent figures taken from the second row; the rest give nothing. Errors as
    // for the margin quota.
    static std::expected<DayTradeStockInfo, SdkError> from_reply(const nlohmann::json& reply);
};

constexpr auto record_table(record::of<DayTradeStockInfo>) {
    using namespace record;
    using D = DayTradeStockInfo;
    return describe("DayTradeStockInfo",
                    field("stock_no", &D::stock_no, key("symb"), optional),
                    field("date", &D::date, key("ggdd")),
                    field("daytrade_orig_quota", &D::daytrade_orig_quota, key("ggso"), optional),
                    field("daytrade_tradable_quota", &D::daytrade_tradable_quota, key("ggsr"), optional),
                    field("precollect_single", &D::precollect_single, key("gglo"), optional),
                    field("precollect_accumulate", &D::precollect_accumulate, key("gglr"), optional),
                    field("status", &D::status, key("ggif"), optional));
}

}  // namespace sdk_core::vemar::models::stock
