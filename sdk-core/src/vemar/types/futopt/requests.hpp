#pragma once

// The request data of the futures and options calls whose body the messages layer writes: the
// single cancel, the batch cancel and batch price change, the order-result, filled-history,
// margin-estimate and position queries.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/futopt/modify.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/record/table.hpp"
#include "vemar/types/numbered_keys.hpp"

namespace sdk_core::vemar::types::futopt {

struct FutOptCancelOrderRequest {
    constants::Oxtp oxtp = constants::Oxtp::CancelOrder;
    std::string txse;
    std::string order_no;  // empty when the order has none
    std::string date;
    std::string symbol;
};

constexpr auto record_table(record::of<FutOptCancelOrderRequest>) {
    using namespace record;
    return describe("FutOptCancelOrderRequest", some_style,
                    field("oxtp", &FutOptCancelOrderRequest::oxtp, key("_oxtp")),
                    field("txse", &FutOptCancelOrderRequest::txse),
                    field("order_no", &FutOptCancelOrderRequest::order_no, key("comm")),
                    field("date", &FutOptCancelOrderRequest::date),
                    field("symbol", &FutOptCancelOrderRequest::symbol, key("symb")));
}

namespace detail {

// The numbered keys of one item of a batch cancel.
struct CancelEntry {
    std::string lino;
    std::optional<std::string> comm;
};

constexpr auto record_table(record::of<CancelEntry>) {
    using namespace record;
    return describe("CancelEntry",
                    field("lino", &CancelEntry::lino),
                    field("comm", &CancelEntry::comm, null_if_absent));
}

// The numbered keys of one item of a batch price change.
struct PriceEntry {
    std::string lino;
    std::string txse;
    std::optional<std::string> ttra;
    std::optional<constants::FutOptPriceType> ttpt;
};

constexpr auto record_table(record::of<PriceEntry>) {
    using namespace record;
    return describe("PriceEntry",
                    field("lino", &PriceEntry::lino),
                    field("txse", &PriceEntry::txse),
                    field("ttra", &PriceEntry::ttra),
                    field("ttpt", &PriceEntry::ttpt));
}

std::string today();

}  // namespace detail

// The batch cancel: the order results to cancel, as the caller gave them. An order result has a
// `market_type` (FutOptMarketType) and an optional `order_no`.
template <class OrderResult>
struct FutOptBatchCancelRequest {
    std::vector<OrderResult> orders;
};

// Adds "_oxtp" "30", "date" (today, local, unless given) and per order i "lino<i>" (its market;
// empty for UnSupported and UnDefined) and "comm<i>" (its order number, null without one).
template <class OrderResult>
void write_members(const FutOptBatchCancelRequest<OrderResult>& request, nlohmann::json& body, std::string_view date) {
    body["_oxtp"] = "30";
    body["date"] = std::string(date);
    write_numbered(request.orders, body, [](const OrderResult& order) {
        return detail::CancelEntry{std::string(constants::batch_market_code(order.market_type)), order.order_no};
    });
}

template <class OrderResult>
void write_members(const FutOptBatchCancelRequest<OrderResult>& request, nlohmann::json& body) {
    write_members(request, body, detail::today());
}

// The batch price change, in the caller's order.
struct FutOptBatchModifyPriceRequest {
    std::vector<models::futopt::FutOptModifyPrice> orders;
};

// Adds "_oxtp" "15", "date" (today, local, unless given) and per change i "lino<i>", "txse<i>",
// "ttra<i>" (the new price, when given) and "ttpt<i>" (the new price type, when given). A change
// with neither a new price nor a new price type refuses the whole body with
// "modify price must use new_price".
Result<void> write_members(const FutOptBatchModifyPriceRequest& request, nlohmann::json& body, std::string_view date);
Result<void> write_members(const FutOptBatchModifyPriceRequest& request, nlohmann::json& body);

// The order-result queries and the order history. Without a market type the query asks for all
// four markets, sent as the list 1, 2, 31, 32 under "lino".
struct FutOptOrderResultRequest {
    std::optional<std::string> date;
    std::optional<std::string> date1;
    std::optional<std::string> txse;
    std::optional<std::string> symbol;
    std::optional<std::string> verb;
    std::optional<constants::FutOptMarketType> market_type;
    std::optional<std::vector<std::int32_t>> market_type2;
    std::int32_t zero = 0;

    // The orders of the trading day at UTC+8; a night market before 05:00 there still trades on
    // the previous day's date. `verb` is "1" for the detailed form.
    static FutOptOrderResultRequest for_today(std::optional<std::string> verb,
                                              std::optional<constants::FutOptMarketType> market_type);
    static FutOptOrderResultRequest for_today(std::optional<std::string> verb,
                                              std::optional<constants::FutOptMarketType> market_type,
                                              std::chrono::system_clock::time_point now);
    // The orders of a checked date range ("%Y%m%d" texts).
    static FutOptOrderResultRequest for_history(std::string date, std::optional<std::string> date1,
                                                std::optional<constants::FutOptMarketType> market_type);
};

constexpr auto record_table(record::of<FutOptOrderResultRequest>) {
    using namespace record;
    return describe("FutOptOrderResultRequest", some_style,
                    field("date", &FutOptOrderResultRequest::date),
                    field("date1", &FutOptOrderResultRequest::date1),
                    field("txse", &FutOptOrderResultRequest::txse),
                    field("symbol", &FutOptOrderResultRequest::symbol, key("symb")),
                    field("verb", &FutOptOrderResultRequest::verb, key("_verb")),
                    field("market_type", &FutOptOrderResultRequest::market_type, key("lino")),
                    field("market_type2", &FutOptOrderResultRequest::market_type2, key("lino")),
                    field("_zero", &FutOptOrderResultRequest::zero));
}

// The filled history over a checked date range.
struct DealtHistoryRequest {
    constants::FutOptMarketType market_type = constants::FutOptMarketType::Future;
    std::string date;
    std::optional<std::string> date1;
    std::int32_t zero = 0;
};

constexpr auto record_table(record::of<DealtHistoryRequest>) {
    using namespace record;
    return describe("DealtHistoryRequest", some_style,
                    field("market_type", &DealtHistoryRequest::market_type, key("lino")),
                    field("date", &DealtHistoryRequest::date),
                    field("date1", &DealtHistoryRequest::date1),
                    field("_zero", &DealtHistoryRequest::zero));
}

// The margin estimate of an order, built from the checked order with its symbols split; an order
// without a lot sends "txsh" as null.
struct EstimateMarginRequest {
    constants::Oxtp oxtp = constants::Oxtp::EstimateMargin;
    constants::FutOptMarketType market_type = constants::FutOptMarketType::Future;
    constants::BSAction buy_sell = constants::BSAction::Buy;
    std::string symbol;
    std::string market;
    std::string expired_date;
    std::optional<std::int64_t> lot;
    std::optional<constants::CallPut> call_put;
    std::optional<std::string> exercise_price;
    std::optional<std::string> second_symbol;
    std::optional<constants::CallPut> second_call_put;
    std::optional<std::string> second_exercise_price;
    std::optional<std::string> second_expired_date;
    std::optional<constants::BSAction> second_buy_sell;
};

constexpr auto record_table(record::of<EstimateMarginRequest>) {
    using namespace record;
    using R = EstimateMarginRequest;
    return describe("EstimateMarginRequest", some_style,
                    field("oxtp", &R::oxtp, key("_oxtp")),
                    field("market_type", &R::market_type, key("lino")),
                    field("buy_sell", &R::buy_sell, key("losh")),
                    field("symbol", &R::symbol, key("symb")),
                    field("market", &R::market, key("mark")),
                    field("expired_date", &R::expired_date, key("exdt")),
                    field("lot", &R::lot, key("txsh"), null_if_absent),
                    field("call_put", &R::call_put, key("capu")),
                    field("exercise_price", &R::exercise_price, key("stpr")),
                    field("second_symbol", &R::second_symbol, key("sesy")),
                    field("second_call_put", &R::second_call_put, key("secp")),
                    field("second_exercise_price", &R::second_exercise_price, key("sesp")),
                    field("second_expired_date", &R::second_expired_date, key("seed")),
                    field("second_buy_sell", &R::second_buy_sell, key("sels")));
}

// "qlookup" is a number here, a text in the equity and close-record queries.
struct SinglePositionRequest {
    std::string qcategory = "100";
    std::int32_t lino = 0;
    std::int32_t polt = 1;
    std::int32_t polt1 = 99999;
    std::int32_t dwel = 4;
    std::int32_t qlookup = 31;
};

constexpr auto record_table(record::of<SinglePositionRequest>) {
    using namespace record;
    return describe("SinglePositionRequest", some_style,
                    field("qcategory", &SinglePositionRequest::qcategory),
                    field("lino", &SinglePositionRequest::lino),
                    field("polt", &SinglePositionRequest::polt),
                    field("polt1", &SinglePositionRequest::polt1),
                    field("dwel", &SinglePositionRequest::dwel),
                    field("qlookup", &SinglePositionRequest::qlookup));
}

struct HybridPositionRequest {
    std::string qcategory = "800";
};

constexpr auto record_table(record::of<HybridPositionRequest>) {
    using namespace record;
    return describe("HybridPositionRequest", some_style, field("qcategory", &HybridPositionRequest::qcategory));
}

}  // namespace sdk_core::vemar::types::futopt
