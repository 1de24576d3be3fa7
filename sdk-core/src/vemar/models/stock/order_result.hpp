#pragma once

// The state of one stock order, as order replies, order queries and order notifications carry it.
// The server sends the wire record `OrderResultHidden` (short keys, by key or by position);
// `OrderResult`, what queries, reports and Python see, is converted from it by `from_hidden`, which
// works out the market type, the status, the times, the error text and the order's steps.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/json_error.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/models/utils/codes.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::stock {

struct CancelOrder;

// One step of an order (a change, a cancellation or a fill) as the server sends it.
struct OrderDetailHidden {
    std::optional<std::int32_t> tttp;  // 50 marks a fill
    std::string tttm;
    std::optional<std::int64_t> ttov;
    std::optional<std::int64_t> ttva;
    std::optional<double> ttor;  // in a fill, the amount before; otherwise the price before
    std::optional<double> ttra;  // in a fill, the filled money; otherwise the price after
    std::optional<std::int32_t> ttst;
    std::optional<std::string> ttec;
};

constexpr auto record_table(record::of<OrderDetailHidden>) {
    using namespace record;
    return describe("OrderDetailHidden",
                    field("tttp", &OrderDetailHidden::tttp, optional),
                    field("tttm", &OrderDetailHidden::tttm),
                    field("ttov", &OrderDetailHidden::ttov, optional),
                    field("ttva", &OrderDetailHidden::ttva, optional),
                    field("ttor", &OrderDetailHidden::ttor, optional),
                    field("ttra", &OrderDetailHidden::ttra, optional),
                    field("ttst", &OrderDetailHidden::ttst, optional),
                    field("ttec", &OrderDetailHidden::ttec, optional));
}

namespace order_result {

// The member "XBFTXSTTS" of an order result: it holds the steps under its own "XBFTXSTTS".
struct Wrapper {
    std::optional<std::vector<OrderDetailHidden>> xbftxstts;
};

constexpr auto record_table(record::of<Wrapper>) {
    using namespace record;
    return describe("Wrapper", field("XBFTXSTTS", &Wrapper::xbftxstts, optional));
}

}  // namespace order_result

// The steps of an order from the value of its "XBFTXSTTS". Never fails: a value that does not read
// as the wrapper (null, a text, an empty array, one bad step) gives no steps, so that the order
// itself still reads.
std::expected<std::optional<std::vector<OrderDetailHidden>>, JsonError> deserialize_order_details(
    const nlohmann::json& value);

// Null gives absent; any number is rounded to a whole number, halves away from zero, saturating at
// the ends of the i64 range.
std::expected<std::optional<std::int64_t>, JsonError> deserialize_rounded_i64(const nlohmann::json& value);

// The wire record of one stock order; its array form takes the members in this order.
struct OrderResultHidden {
    std::optional<std::int32_t> oxtp;
    std::int32_t domn = 0;
    std::string date;
    std::optional<std::int32_t> lino;
    std::optional<std::int32_t> sess;
    std::string txse;
    std::string comp;
    std::string sett;
    std::optional<std::string> comm;
    std::optional<std::int32_t> asty;
    std::optional<std::string> mark;
    std::optional<std::string> symb;
    std::optional<constants::BSAction> losh;
    std::optional<constants::PriceType> txpt;
    std::optional<double> txpr;
    std::optional<std::int64_t> txsh;
    std::optional<constants::TimeInForce> txcn;
    std::optional<std::int32_t> txst;
    std::optional<std::int32_t> ttst;
    std::optional<constants::OrderType> txtr;
    std::optional<constants::PriceType> ttpt;
    std::optional<double> txvp;
    std::optional<std::int32_t> txun;
    std::optional<std::int32_t> txvs;
    std::optional<std::int32_t> txex;
    std::optional<std::int64_t> txem;
    std::optional<std::int32_t> ttov;
    std::optional<double> ttor;
    std::optional<std::string> clor;
    std::optional<std::string> tttm;
    std::optional<std::string> txtm;
    std::optional<std::string> ttec;
    std::optional<std::string> txec;
    std::optional<std::vector<OrderDetailHidden>> xbftxstts;
};

constexpr auto record_table(record::of<OrderResultHidden>) {
    using namespace record;
    using namespace utils;
    using H = OrderResultHidden;
    return describe("OrderResultHidden",
                    field("_oxtp", &H::oxtp, optional),
                    field("domn", &H::domn),
                    field("date", &H::date),
                    field("lino", &H::lino, optional),
                    field("sess", &H::sess, optional),
                    field("txse", &H::txse),
                    field("comp", &H::comp, number_as_text),
                    field("sett", &H::sett),
                    field("comm", &H::comm, optional),
                    field("asty", &H::asty, optional),
                    field("mark", &H::mark, optional),
                    field("symb", &H::symb, optional),
                    field("losh", &H::losh, read_with<&deserialize_option_bs_action>, defaulted),
                    field("txpt", &H::txpt, read_with<&deserialize_option_price_type>, defaulted),
                    field("txpr", &H::txpr, optional),
                    field("txsh", &H::txsh, optional),
                    field("txcn", &H::txcn, read_with<&deserialize_option_time_in_force>, defaulted),
                    field("txst", &H::txst, optional),
                    field("ttst", &H::ttst, optional),
                    field("txtr", &H::txtr, read_with<&deserialize_option_order_type>, defaulted),
                    field("ttpt", &H::ttpt, read_with<&deserialize_option_price_type>, defaulted),
                    field("txvp", &H::txvp, optional),
                    field("txun", &H::txun, optional),
                    field("txvs", &H::txvs, optional),
                    field("txex", &H::txex, optional),
                    field("txem", &H::txem, read_with<&deserialize_rounded_i64>, defaulted),
                    field("ttov", &H::ttov, optional),
                    field("ttor", &H::ttor, optional),
                    field("clor", &H::clor, optional),
                    field("tttm", &H::tttm, optional),
                    field("txtm", &H::txtm, optional),
                    field("ttec", &H::ttec, optional),
                    field("txec", &H::txec, optional),
                    field("XBFTXSTTS", &H::xbftxstts, read_with<&deserialize_order_details>, defaulted));
}

// One step of an order as Python sees it. In a fill the server sends amounts where the other steps
// have prices; the conversion turns them into prices per share.
struct OrderDetail {
    std::optional<std::int32_t> function_type;
    std::string modified_time;
    std::optional<std::int64_t> before_qty;
    std::optional<std::int64_t> after_qty;
    std::optional<double> before_price;
    std::optional<double> after_price;
    std::optional<double> filled_money;  // fills only
    std::optional<std::int32_t> status;
    std::optional<std::string> err_msg;

    static OrderDetail from_hidden(OrderDetailHidden hidden);
};

constexpr auto record_table(record::of<OrderDetail>) {
    using namespace record;
    return describe("OrderDetail",
                    field("function_type", &OrderDetail::function_type, not_on_wire),
                    field("modified_time", &OrderDetail::modified_time, not_on_wire),
                    field("before_qty", &OrderDetail::before_qty, not_on_wire),
                    field("after_qty", &OrderDetail::after_qty, not_on_wire),
                    field("before_price", &OrderDetail::before_price, not_on_wire),
                    field("after_price", &OrderDetail::after_price, not_on_wire),
                    field("filled_money", &OrderDetail::filled_money, not_on_wire),
                    field("status", &OrderDetail::status, not_on_wire),
                    field("err_msg", &OrderDetail::err_msg, not_on_wire));
}

// The state of one stock order. It has no wire form of its own: it is always read as an
// `OrderResultHidden` and converted, so read it with `read` (never with record::read).
struct OrderResult {
    std::optional<std::int32_t> function_type;
    std::string date;
    std::string seq_no;
    std::string branch_no;
    std::string account;
    std::optional<std::string> order_no;
    std::optional<std::int32_t> asset_type;
    std::optional<std::string> market;
    constants::MarketType market_type = constants::MarketType::UnDefined;
    std::optional<std::string> stock_no;
    std::optional<constants::BSAction> buy_sell;
    std::optional<constants::PriceType> price_type;
    std::optional<double> price;
    std::optional<std::int64_t> quantity;
    std::optional<constants::TimeInForce> time_in_force;
    std::optional<constants::OrderType> order_type;
    bool is_pre_order = false;
    std::optional<std::int32_t> status;
    std::optional<constants::PriceType> after_price_type;
    std::optional<double> after_price;
    std::optional<std::int32_t> unit;
    std::optional<std::int32_t> after_qty;
    std::optional<std::int32_t> filled_qty;
    std::optional<std::int64_t> filled_money;
    std::optional<std::int32_t> before_qty;
    std::optional<double> before_price;
    std::optional<std::string> user_def;
    std::string last_time;
    std::optional<std::vector<OrderDetail>> details;
    std::optional<std::string> error_message;

    // Never fails; an unknown market leaves an Info line (the market type is then UnSupported or
    // UnDefined).
    static OrderResult from_hidden(OrderResultHidden hidden);

    // One order result in either form; the error is the wire record's reading error.
    static std::expected<OrderResult, JsonError> read(const nlohmann::json& value);
    static std::expected<OrderResult, JsonError> read(nlohmann::json&& value);

    // The order result at "/XBFTXORD" of an order action's reply. No such member:
    // `EmptyTargetResponseError`; a member that does not read: `ResponseParseError` with the
    // reader's text.
    static std::expected<OrderResult, SdkError> from_reply(const nlohmann::json& reply);

    // The order results at "/XBFTXORDS/XBFTXORDS" of a batch or query reply, in order; the errors
    // as for `from_reply` (a value that is no array, or one element that does not read, fails the
    // whole list).
    static std::expected<std::vector<OrderResult>, SdkError> list_from_reply(const nlohmann::json& reply);

    // The cancellation of this order (modify.hpp): CanNotModifyError without a symbol; an absent
    // order number becomes the empty text.
    std::expected<CancelOrder, SdkError> to_cancel_request() const;
};

constexpr auto record_table(record::of<OrderResult>) {
    using namespace record;
    using R = OrderResult;
    return describe("OrderResult",
                    field("function_type", &R::function_type, not_on_wire),
                    field("date", &R::date, not_on_wire),
                    field("seq_no", &R::seq_no, not_on_wire),
                    field("branch_no", &R::branch_no, not_on_wire),
                    field("account", &R::account, not_on_wire),
                    field("order_no", &R::order_no, not_on_wire),
                    field("asset_type", &R::asset_type, not_on_wire),
                    field("market", &R::market, not_on_wire),
                    field("market_type", &R::market_type, not_on_wire),
                    field("stock_no", &R::stock_no, not_on_wire),
                    field("buy_sell", &R::buy_sell, not_on_wire),
                    field("price_type", &R::price_type, not_on_wire),
                    field("price", &R::price, not_on_wire),
                    field("quantity", &R::quantity, not_on_wire),
                    field("time_in_force", &R::time_in_force, not_on_wire),
                    field("order_type", &R::order_type, not_on_wire),
                    field("is_pre_order", &R::is_pre_order, not_on_wire),
                    field("status", &R::status, not_on_wire),
                    field("after_price_type", &R::after_price_type, not_on_wire),
                    field("after_price", &R::after_price, not_on_wire),
                    field("unit", &R::unit, not_on_wire),
                    field("after_qty", &R::after_qty, not_on_wire),
                    field("filled_qty", &R::filled_qty, not_on_wire),
                    field("filled_money", &R::filled_money, not_on_wire),
                    field("before_qty", &R::before_qty, not_on_wire),
                    field("before_price", &R::before_price, not_on_wire),
                    field("user_def", &R::user_def, not_on_wire),
                    field("last_time", &R::last_time, not_on_wire),
                    field("details", &R::details, not_on_wire, printed_multiline),
                    field("error_message", &R::error_message, not_on_wire));
}

}  // namespace sdk_core::vemar::models::stock
