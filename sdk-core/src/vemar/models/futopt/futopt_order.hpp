#pragma once

// A futures or options order as Python code writes it: one leg, or two for a spread. The order is
// made without judging any value; placing it checks it, cuts its user text and builds the wire
// record from it, splitting each exchange order symbol into a product root, an expiry month and,
// for options, a strike and a side.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

struct FutOptOrder {
    constants::Oxtp oxtp = constants::Oxtp::NewOrder;
    constants::FutOptMarketType market_type = constants::FutOptMarketType::Future;
    std::string date;  // "%Y%m%d", the local date when the order was made
    constants::BSAction buy_sell = constants::BSAction::Buy;
    std::string symbol;
    std::string market = "TAIMEX";
    constants::FutOptPriceType price_type = constants::FutOptPriceType::Limit;
    std::optional<std::string> price;
    std::optional<std::int64_t> lot;
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::FutOptOrderType order_type = constants::FutOptOrderType::New;
    std::optional<std::string> symbol2;
    std::optional<constants::BSAction> buy_sell2;
    std::optional<std::string> user_def;

    // A new order dated today (local time, read once): an order made before midnight and placed
    // after it keeps the earlier date.
    static FutOptOrder make(constants::FutOptMarketType market_type, constants::FutOptPriceType price_type,
                            constants::TimeInForce time_in_force, constants::FutOptOrderType order_type,
                            constants::BSAction buy_sell, std::string symbol,
                            std::optional<constants::BSAction> buy_sell2, std::optional<std::string> symbol2,
                            std::optional<std::int64_t> lot, std::optional<std::string> price,
                            std::optional<std::string> user_def) {
        FutOptOrder order;
        order.market_type = market_type;
        order.date = utils::format_date(utils::local_date(), utils::DatePattern::Compact);
        order.buy_sell = buy_sell;
        order.symbol = std::move(symbol);
        order.price_type = price_type;
        order.price = std::move(price);
        order.lot = lot;
        order.time_in_force = time_in_force;
        order.order_type = order_type;
        order.symbol2 = std::move(symbol2);
        order.buy_sell2 = buy_sell2;
        order.user_def = std::move(user_def);
        return order;
    }

    // Whether the order may be sent; the first rule broken decides: a leg-1 symbol, a lot of at
    // least 1 when given, no price unless Limit, and a Limit price in plain decimal notation (an
    // optional leading minus, digits and at most one point).
    std::expected<void, OrderParamError> check() const;

    // Cuts a user text longer than 10 bytes to whole characters within 10 bytes and returns the
    // uncut text; nothing when the text fits or is absent.
    std::optional<std::string> truncate_user_def();
};

constexpr auto record_table(record::of<FutOptOrder>) {
    using namespace record;
    return describe("FutOptOrder",
                    field("oxtp", &FutOptOrder::oxtp),
                    field("market_type", &FutOptOrder::market_type),
                    field("date", &FutOptOrder::date),
                    field("buy_sell", &FutOptOrder::buy_sell),
                    field("symbol", &FutOptOrder::symbol),
                    field("market", &FutOptOrder::market),
                    field("price_type", &FutOptOrder::price_type),
                    field("price", &FutOptOrder::price),
                    field("lot", &FutOptOrder::lot),
                    field("time_in_force", &FutOptOrder::time_in_force),
                    field("order_type", &FutOptOrder::order_type),
                    field("symbol2", &FutOptOrder::symbol2),
                    field("buy_sell2", &FutOptOrder::buy_sell2),
                    field("user_def", &FutOptOrder::user_def));
}

// The year an exchange order symbol's year digit names: this year or the next, whichever ends in
// `digit`; `OptYearError` otherwise. Without `year`, this year on the local calendar.
std::expected<std::string, FutOptSymbolError> expiry_year_from_digit(char digit, int year);
std::expected<std::string, FutOptSymbolError> expiry_year_from_digit(char digit);

struct OptionSymbolParts {
    std::string root;
    std::string expiry;  // "YYYYMM"
    std::int32_t strike_number = 0;
    constants::CallPut call_put = constants::CallPut::Call;
};

struct FutureSymbolParts {
    std::string root;
    std::string expiry;  // "YYYYMM"
};

// An option symbol: root, five strike characters, a month letter (A-L calls, M-X puts) and a year
// digit. Errors: `SymbolLengthError`, `OptYearError` (judged first), `OptMonthError`, or the text
// "invalid digit found in string" for a strike that is not a number.
Result<OptionSymbolParts> split_option_symbol(std::string_view symbol, int year);
Result<OptionSymbolParts> split_option_symbol(std::string_view symbol);

// A futures symbol: root, a month letter (A-L) and a year digit. Errors: `SymbolLengthError`,
// `OptYearError` (judged first), `OptMonthError`.
Result<FutureSymbolParts> split_future_symbol(std::string_view symbol, int year);
Result<FutureSymbolParts> split_future_symbol(std::string_view symbol);

// The order as the placement call sends it. The roots of futures legs are replaced by the broker's
// product symbols, and the option strikes written, by `resolve_order_symbols` before sending.
struct FutOptOrderRequest {
    constants::Oxtp oxtp = constants::Oxtp::NewOrder;
    constants::FutOptMarketType market_type = constants::FutOptMarketType::Future;
    constants::BSAction buy_sell = constants::BSAction::Buy;
    std::string symbol;
    std::string market;
    std::string expiry_date;
    constants::FutOptPriceType price_type = constants::FutOptPriceType::Limit;
    std::optional<std::string> price;
    std::optional<std::int64_t> lot;
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::FutOptOrderType order_type = constants::FutOptOrderType::New;
    std::optional<constants::CallPut> call_put;
    std::optional<std::string> strike_price;
    std::optional<std::string> symbol2;
    std::optional<constants::CallPut> call_put2;
    std::optional<std::string> strike_price2;
    std::optional<std::string> expiry_date2;
    std::optional<constants::BSAction> buy_sell2;
    std::optional<std::string> user_def;
    std::string date;
    std::int32_t strike_number = 0;
    std::int32_t strike_number2 = 0;

    // Copies the order and splits its symbols by its market type (none for UnSupported and
    // UnDefined); a failed split is `OtherError` with the splitter's text, leg 1 judged first.
    static Result<FutOptOrderRequest> from_order(FutOptOrder order, int year);
    static Result<FutOptOrderRequest> from_order(FutOptOrder order);
};

constexpr auto record_table(record::of<FutOptOrderRequest>) {
    using namespace record;
    using R = FutOptOrderRequest;
    return describe("FutOptOrderRequest",
                    field("oxtp", &R::oxtp, key("_oxtp")),
                    field("market_type", &R::market_type, key("lino")),
                    field("buy_sell", &R::buy_sell, key("losh")),
                    field("symbol", &R::symbol, key("symb")),
                    field("market", &R::market, key("mark")),
                    field("expiry_date", &R::expiry_date, key("exdt")),
                    field("price_type", &R::price_type, key("txpt")),
                    field("price", &R::price, key("txpr"), null_if_absent),
                    field("lot", &R::lot, key("txsh"), null_if_absent),
                    field("time_in_force", &R::time_in_force, key("txcn")),
                    field("order_type", &R::order_type, key("txtr")),
                    field("call_put", &R::call_put, key("capu")),
                    field("strike_price", &R::strike_price, key("stpr")),
                    field("symbol2", &R::symbol2, key("sesy")),
                    field("call_put2", &R::call_put2, key("secp")),
                    field("strike_price2", &R::strike_price2, key("sesp")),
                    field("expiry_date2", &R::expiry_date2, key("seed")),
                    field("buy_sell2", &R::buy_sell2, key("sels")),
                    field("user_def", &R::user_def, key("clor")),
                    field("date", &R::date, not_on_wire),
                    field("strike_number", &R::strike_number, not_on_wire),
                    field("strike_number2", &R::strike_number2, not_on_wire));
}

// The body data of a batch placement: "_oxtp" "10" once, then each order's keys but "_oxtp" with
// its position (from 1) appended. No "date" key.
struct FutOptBatchOrderRequest {
    std::vector<FutOptOrderRequest> orders;
};

void write_members(const FutOptBatchOrderRequest& request, nlohmann::json& body);

}  // namespace sdk_core::vemar::models::futopt
