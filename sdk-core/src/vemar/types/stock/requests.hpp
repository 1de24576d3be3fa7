#pragma once

// The request data of the stock calls whose body the messages layer writes: the order placement
// and the order, settlement, inventory, balance, profit, maintenance and quota queries, and the
// futures and option product list loaded after a login. Fixed values are the members' defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vemar/constants/order_enums.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::types::stock {

// The stock order. "sess" tells the odd-lot markets apart ("1" Odd, "0" IntradayOdd); an order
// without a price sends "txpr" as null; `date` is never sent.
struct Order {
    constants::Oxtp oxtp = constants::Oxtp::NewOrder;
    constants::MarketType market_type = constants::MarketType::Common;
    std::optional<std::string> sess;
    std::optional<std::string> date;
    constants::BSAction buy_sell = constants::BSAction::Buy;
    std::string stock_no;
    constants::PriceType price_type = constants::PriceType::Limit;
    std::optional<std::string> price;
    std::int64_t quantity = 0;
    constants::TimeInForce time_in_force = constants::TimeInForce::ROD;
    constants::OrderType order_type = constants::OrderType::Stock;
    std::optional<std::string> user_def;
};

constexpr auto record_table(record::of<Order>) {
    using namespace record;
    return describe("Order", some_style,
                    field("oxtp", &Order::oxtp, key("_oxtp")),
                    field("market_type", &Order::market_type, key("lino")),
                    field("sess", &Order::sess),
                    field("date", &Order::date, not_on_wire),
                    field("buy_sell", &Order::buy_sell, key("losh")),
                    field("stock_no", &Order::stock_no, key("symb")),
                    field("price_type", &Order::price_type, key("txpt")),
                    field("price", &Order::price, key("txpr"), null_if_absent),
                    field("quantity", &Order::quantity, key("txsh")),
                    field("time_in_force", &Order::time_in_force, key("txcn")),
                    field("order_type", &Order::order_type, key("txtr")),
                    field("user_def", &Order::user_def, key("clor")));
}

// The order-result queries of the day: `date` today (local); `verb` "1" for the detailed form.
struct OrderResultRequest {
    std::string date;
    std::optional<std::string> date1;
    std::optional<std::string> txse;
    std::optional<std::string> symbol;
    std::optional<std::string> verb;
    std::optional<constants::MarketType> market_type;
    std::int32_t zero = 0;
};

constexpr auto record_table(record::of<OrderResultRequest>) {
    using namespace record;
    return describe("OrderResultRequest", some_style,
                    field("date", &OrderResultRequest::date),
                    field("date1", &OrderResultRequest::date1),
                    field("txse", &OrderResultRequest::txse),
                    field("symbol", &OrderResultRequest::symbol, key("symb")),
                    field("verb", &OrderResultRequest::verb, key("_verb")),
                    field("market_type", &OrderResultRequest::market_type, key("lino")),
                    field("_zero", &OrderResultRequest::zero));
}

// The order history over a checked date range. "_verb" is a number here.
struct OrderHistoryRequest {
    std::string date;
    std::optional<std::string> date1;
    std::int32_t verb = 1;
    std::int32_t zero = 0;
};

constexpr auto record_table(record::of<OrderHistoryRequest>) {
    using namespace record;
    return describe("OrderHistoryRequest", some_style,
                    field("date", &OrderHistoryRequest::date),
                    field("date1", &OrderHistoryRequest::date1),
                    field("verb", &OrderHistoryRequest::verb, key("_verb")),
                    field("_zero", &OrderHistoryRequest::zero));
}

// The fill history from `date` (to `date1` when given).
struct DealtHistoryRequest {
    std::string date;
    std::optional<std::string> date1;
    std::int32_t zero = 0;
};

constexpr auto record_table(record::of<DealtHistoryRequest>) {
    using namespace record;
    return describe("DealtHistoryRequest", some_style,
                    field("date", &DealtHistoryRequest::date),
                    field("date1", &DealtHistoryRequest::date1),
                    field("_zero", &DealtHistoryRequest::zero));
}

struct QuerySettlementsRequest {
    std::string oxtp = "300";
    std::string asac = "0";
    std::string peri;

    // The period of the caller's range text: "3d" asks for "5", any other text for "0".
    static QuerySettlementsRequest for_range(std::string_view range);
};

constexpr auto record_table(record::of<QuerySettlementsRequest>) {
    using namespace record;
    return describe("QuerySettlementsRequest", some_style,
                    field("_oxtp", &QuerySettlementsRequest::oxtp),
                    field("asac", &QuerySettlementsRequest::asac),
                    field("peri", &QuerySettlementsRequest::peri));
}

// The data of the inventories query (not the inventory row of its reply).
struct Inventory {
    std::string lino = "0";
    std::string sess = "0";
    std::string txcp = "IK1SBB";
};

constexpr auto record_table(record::of<Inventory>) {
    using namespace record;
    return describe("Inventory", some_style,
                    field("lino", &Inventory::lino),
                    field("sess", &Inventory::sess),
                    field("txcp", &Inventory::txcp));
}

// The data of the bank balance query (not the balance record of its reply).
struct BankRemain {
    std::string asac = "0";
    std::string txcp = "-";
};

constexpr auto record_table(record::of<BankRemain>) {
    using namespace record;
    return describe("BankRemain", some_style,
                    field("asac", &BankRemain::asac),
                    field("txcp", &BankRemain::txcp));
}

struct UnrealizedProfit {
    std::string oxtp = "301";
    std::string asac = "0";
};

constexpr auto record_table(record::of<UnrealizedProfit>) {
    using namespace record;
    return describe("UnrealizedProfit", some_style,
                    field("_oxtp", &UnrealizedProfit::oxtp),
                    field("asac", &UnrealizedProfit::asac));
}

// The realized profit queries; both dates are the trading date, sent as "agld" and "date".
struct RealizedProfit {
    std::string oxtp = "301";
    std::string asac = "0";
    std::string peri = "9";
    std::string date;
    std::string date1;
};

constexpr auto record_table(record::of<RealizedProfit>) {
    using namespace record;
    return describe("RealizedProfit", some_style,
                    field("_oxtp", &RealizedProfit::oxtp),
                    field("asac", &RealizedProfit::asac),
                    field("peri", &RealizedProfit::peri),
                    field("date", &RealizedProfit::date, key("agld")),
                    field("date1", &RealizedProfit::date1, key("date")));
}

// The maintenance-ratio query; `ptid` is the account of the call.
struct MaintenanceNew {
    std::string mode = "0";
    std::string txcp = "1001";
    std::string asac = "0";
    std::string ptid;
};

constexpr auto record_table(record::of<MaintenanceNew>) {
    using namespace record;
    return describe("MaintenanceNew", some_style,
                    field("mode", &MaintenanceNew::mode),
                    field("txcp", &MaintenanceNew::txcp),
                    field("asac", &MaintenanceNew::asac),
                    field("ptid", &MaintenanceNew::ptid));
}

// The margin quota and day-trade information queries of one symbol.
struct MarginLoanQuota {
    std::string lino = "0";
    std::string symb;
    std::string mref = "2";
};

constexpr auto record_table(record::of<MarginLoanQuota>) {
    using namespace record;
    return describe("MarginLoanQuota", some_style,
                    field("lino", &MarginLoanQuota::lino),
                    field("symb", &MarginLoanQuota::symb),
                    field("_mref", &MarginLoanQuota::mref));
}

// The futures or option product list of one kind; its call has no account and no template.
struct FutOptItems {
    std::string mark = "TAIMEX";
    constants::FutOptMarketType market_type = constants::FutOptMarketType::Future;
};

constexpr auto record_table(record::of<FutOptItems>) {
    using namespace record;
    return describe("FutOptItems", some_style,
                    field("mark", &FutOptItems::mark),
                    field("market_type", &FutOptItems::market_type, key("lino")));
}

}  // namespace sdk_core::vemar::types::stock
