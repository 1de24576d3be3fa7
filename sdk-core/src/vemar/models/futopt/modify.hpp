#pragma once

// The request data of changing the price or the lot of futures and options orders, singly and in
// batches.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/models/futopt/order_result.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

struct FutOptModifyPrice {
    std::string txse;
    std::string order_no;  // empty when the order has none
    std::string date;
    std::string asty;
    constants::FutOptMarketType market_type = constants::FutOptMarketType::Future;
    constants::FutOptPriceType price_type = constants::FutOptPriceType::Limit;  // the order's, before the change
    std::string stock_no;
    std::optional<std::string> new_price;
    std::optional<constants::FutOptPriceType> new_price_type;

    // `asty` is "1"; without a new price type, a new price means `Limit`.
    static FutOptModifyPrice make(std::string txse, std::string order_no, std::string date, std::string stock_no,
                                  constants::FutOptMarketType market_type, constants::FutOptPriceType price_type,
                                  std::optional<std::string> new_price,
                                  std::optional<constants::FutOptPriceType> new_price_type);

    // The price change of a reported order; `CanNotModifyError` when the order has no symbol or no
    // price type. Nothing of the new price is judged here: `check` does that when it is sent.
    static std::expected<FutOptModifyPrice, SdkError> from_order_result(
        const FutOptOrderResult& order, std::optional<std::string> price,
        std::optional<constants::FutOptPriceType> price_type);

    // Whether the change may be sent: the new price and the new price type must agree, a market
    // or range-market order cannot become a limit order, and a limit price must read as a number
    // (sign, exponent and the words for infinity and not-a-number included).
    std::expected<void, OrderParamError> check() const;
};

constexpr auto record_table(record::of<FutOptModifyPrice>) {
    using namespace record;
    return describe("FutOptModifyPrice", some_style,
                    field("txse", &FutOptModifyPrice::txse),
                    field("order_no", &FutOptModifyPrice::order_no, key("comm")),
                    field("date", &FutOptModifyPrice::date),
                    field("asty", &FutOptModifyPrice::asty),
                    field("market_type", &FutOptModifyPrice::market_type, not_on_wire),
                    field("price_type", &FutOptModifyPrice::price_type, not_on_wire),
                    field("stock_no", &FutOptModifyPrice::stock_no, key("symb")),
                    field("new_price", &FutOptModifyPrice::new_price, key("ttra")),
                    field("new_price_type", &FutOptModifyPrice::new_price_type, key("ttpt")));
}

struct FutOptModifyLot {
    std::string txse;
    std::string order_no;  // empty when the order has none
    std::string date;
    std::string asty;
    constants::FutOptMarketType market_type = constants::FutOptMarketType::Future;
    std::string symbol;
    std::int64_t new_quantity = 0;

    // `asty` is "1".
    static FutOptModifyLot make(std::string txse, std::string order_no, std::string date,
                                constants::FutOptMarketType market_type, std::string symbol,
                                std::int64_t new_quantity);

    // The lot change of a reported order; `CanNotModifyError` when the order has no symbol. The
    // lot is not judged: zero and negative lots are sent as they are.
    static std::expected<FutOptModifyLot, SdkError> from_order_result(const FutOptOrderResult& order,
                                                                      std::int64_t lot);
};

constexpr auto record_table(record::of<FutOptModifyLot>) {
    using namespace record;
    return describe("FutOptModifyLot", some_style,
                    field("txse", &FutOptModifyLot::txse),
                    field("order_no", &FutOptModifyLot::order_no, key("comm")),
                    field("date", &FutOptModifyLot::date),
                    field("asty", &FutOptModifyLot::asty),
                    field("market_type", &FutOptModifyLot::market_type, not_on_wire),
                    field("symbol", &FutOptModifyLot::symbol, key("symb")),
                    field("new_quantity", &FutOptModifyLot::new_quantity, key("ttva")));
}

// The body data of a batch lot change. Its keys are numbered per order, so it has no field table:
// `write_members` writes it.
struct FutOptBatchModifyLotRequest {
    std::vector<FutOptModifyLot> orders;
};

// Adds "_oxtp" "20", "date" and, for the i-th order counted from 1, "lino<i>" (its market, empty
// for `UnSupported` and `UnDefined`), "txse<i>" and "ttva<i>" (the new lot as a JSON integer).
// "date" is the local calendar date at the time of writing, or the given one.
void write_members(const FutOptBatchModifyLotRequest& request, nlohmann::json& body);
void write_members(const FutOptBatchModifyLotRequest& request, nlohmann::json& body, std::string_view date);

}  // namespace sdk_core::vemar::models::futopt
