#pragma once

// The state of one futures or options order, as order replies, order queries and order
// notifications carry it. The server sends the wire record `FutOptOrderResultHidden` (short keys,
// by key or by position); `FutOptOrderResult`, what queries, reports and Python see, is converted
// from it by `from_hidden`, which works out the market type, the status, the times, the error text
// and the order's steps.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/json_error.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/models/utils/codes.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

// What an order or a step says instead of its own error text when its "ttck" is "9090": the
// exchange's price stabilisation cancelled the remaining lots.
inline constexpr std::string_view kStabilisationCancelText = "交易所穩定價格機制啟動，剩餘口數已取消";

// One step of an order (a change, a cancellation or a fill) as the server sends it.
struct FutOptOrderDetailHidden {
    std::optional<std::int32_t> tttp;  // 50 marks a fill
    std::string tttm;
    std::optional<std::int64_t> ttov;
    std::optional<std::int64_t> ttva;
    std::optional<double> ttor;  // in a fill, the amount before; otherwise the price before
    std::optional<double> ttra;  // in a fill, the filled money; otherwise the price after
    std::optional<std::string> ttck;
    std::optional<std::int32_t> ttst;
    std::optional<std::string> ttec;
};

constexpr auto record_table(record::of<FutOptOrderDetailHidden>) {
    using namespace record;
    using D = FutOptOrderDetailHidden;
    return describe("FutOptOrderDetailHidden",
                    field("tttp", &D::tttp, optional),
                    field("tttm", &D::tttm),
                    field("ttov", &D::ttov, optional),
                    field("ttva", &D::ttva, optional),
                    field("ttor", &D::ttor, optional),
                    field("ttra", &D::ttra, optional),
                    field("ttck", &D::ttck, optional),
                    field("ttst", &D::ttst, optional),
                    field("ttec", &D::ttec, optional));
}

namespace order_result {

// The member "XBFTXSTTS" of an order result: it holds the steps under its own "XBFTXSTTS".
struct Wrapper {
    std::optional<std::vector<FutOptOrderDetailHidden>> xbftxstts;
};

constexpr auto record_table(record::of<Wrapper>) {
    using namespace record;
    return describe("Wrapper", field("XBFTXSTTS", &Wrapper::xbftxstts, optional));
}

}  // namespace order_result

// The steps of an order from the value of its "XBFTXSTTS". Never fails: a value that does not read
// as the wrapper (null, a text, an empty array, one bad step) gives no steps, so that the order
// itself still reads.
std::expected<std::optional<std::vector<FutOptOrderDetailHidden>>, JsonError> deserialize_order_details(
    const nlohmann::json& value);

// The wire record of one futures or options order; its array form takes the members in this order.
struct FutOptOrderResultHidden {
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
    std::optional<std::int32_t> txun;
    std::optional<std::string> curr;
    std::optional<std::string> exdt;
    std::optional<double> stpr;
    std::optional<constants::CallPut> capu;
    std::optional<constants::BSAction> losh;
    std::optional<std::string> sesy;
    std::optional<std::string> seed;
    std::optional<double> sesp;
    std::optional<constants::CallPut> secp;
    std::optional<constants::BSAction> sels;
    std::optional<constants::FutOptPriceType> txpt;
    std::optional<double> txpr;
    std::optional<double> txvp;
    std::optional<std::int64_t> txsh;
    std::optional<std::int32_t> txvs;
    std::optional<constants::TimeInForce> txcn;
    std::optional<constants::FutOptOrderType> txtr;
    std::optional<std::int32_t> txst;
    std::optional<std::int32_t> ttst;
    std::optional<std::int32_t> txex;
    std::optional<double> txem;
    std::optional<std::string> txtm;
    std::optional<std::int32_t> ttov;
    std::optional<double> ttor;
    std::optional<constants::FutOptPriceType> ttpt;
    std::optional<std::string> clor;
    std::optional<std::string> tttm;
    std::optional<std::string> ttec;
    std::optional<std::string> txec;
    std::optional<std::string> ttck;
    std::optional<std::vector<FutOptOrderDetailHidden>> xbftxstts;
};

constexpr auto record_table(record::of<FutOptOrderResultHidden>) {
    using namespace record;
    using namespace utils;
    using H = FutOptOrderResultHidden;
    return describe("FutOptOrderResultHidden",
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
                    field("txun", &H::txun, optional),
                    field("curr", &H::curr, optional),
                    field("exdt", &H::exdt, optional_integer_as_text, defaulted),
                    field("stpr", &H::stpr, tenths, defaulted),
                    field("capu", &H::capu, read_with<&deserialize_option_call_put>, defaulted),
                    field("losh", &H::losh, read_with<&deserialize_option_bs_action>, defaulted),
                    field("sesy", &H::sesy, optional),
                    field("seed", &H::seed, optional_integer_as_text, defaulted),
                    field("sesp", &H::sesp, tenths, defaulted),
                    field("secp", &H::secp, read_with<&deserialize_option_call_put>, defaulted),
                    field("sels", &H::sels, read_with<&deserialize_option_bs_action>, defaulted),
                    field("txpt", &H::txpt, read_with<&deserialize_option_futopt_price_type>, defaulted),
                    field("txpr", &H::txpr, optional),
                    field("txvp", &H::txvp, optional),
                    field("txsh", &H::txsh, optional),
                    field("txvs", &H::txvs, optional),
                    field("txcn", &H::txcn, read_with<&deserialize_option_time_in_force>, defaulted),
                    field("txtr", &H::txtr, read_with<&deserialize_option_futopt_order_type>, defaulted),
                    field("txst", &H::txst, optional),
                    field("ttst", &H::ttst, optional),
                    field("txex", &H::txex, optional),
                    field("txem", &H::txem, optional),
                    field("txtm", &H::txtm, optional),
                    field("ttov", &H::ttov, optional),
                    field("ttor", &H::ttor, optional),
                    field("ttpt", &H::ttpt, read_with<&deserialize_option_futopt_price_type>, defaulted),
                    field("clor", &H::clor, optional),
                    field("tttm", &H::tttm, optional),
                    field("ttec", &H::ttec, optional),
                    field("txec", &H::txec, optional),
                    field("ttck", &H::ttck, optional),
                    field("XBFTXSTTS", &H::xbftxstts, read_with<&deserialize_order_details>, defaulted));
}

// One step of an order as Python sees it. In a fill the server sends amounts where the other steps
// have prices; the conversion turns them into prices per lot.
struct FutOptOrderDetail {
    std::optional<std::int32_t> function_type;
    std::string modified_time;
    std::optional<std::int64_t> before_lot;
    std::optional<std::int64_t> after_lot;
    std::optional<double> before_price;
    std::optional<double> after_price;
    std::optional<double> filled_money;  // fills only
    std::optional<std::string> error_message;
    std::optional<std::int32_t> status;
    std::optional<std::string> err_msg;

    static FutOptOrderDetail from_hidden(FutOptOrderDetailHidden hidden);
};

constexpr auto record_table(record::of<FutOptOrderDetail>) {
    using namespace record;
    using D = FutOptOrderDetail;
    return describe("FutOptOrderDetail",
                    field("function_type", &D::function_type, not_on_wire),
                    field("modified_time", &D::modified_time, not_on_wire),
                    field("before_lot", &D::before_lot, not_on_wire),
                    field("after_lot", &D::after_lot, not_on_wire),
                    field("before_price", &D::before_price, not_on_wire),
                    field("after_price", &D::after_price, not_on_wire),
                    field("filled_money", &D::filled_money, not_on_wire),
                    field("error_message", &D::error_message, not_on_wire),
                    field("status", &D::status, not_on_wire),
                    field("err_msg", &D::err_msg, not_on_wire));
}

// The state of one futures or options order. It has no wire form of its own: it is always read as
// a `FutOptOrderResultHidden` and converted, so read it with `deserialize` (never with
// record::read).
struct FutOptOrderResult {
    std::optional<std::int32_t> function_type;
    std::string date;
    std::string seq_no;
    std::string branch_no;
    std::string account;
    std::optional<std::string> order_no;
    std::optional<std::int32_t> asset_type;
    std::optional<std::string> market;
    constants::FutOptMarketType market_type = constants::FutOptMarketType::UnDefined;
    std::optional<std::string> symbol;
    std::optional<std::int32_t> unit;
    std::optional<std::string> currency;
    std::optional<std::string> expiry_date;
    std::optional<double> strike_price;
    std::optional<constants::CallPut> call_put;
    std::optional<constants::BSAction> buy_sell;
    std::optional<std::string> symbol_leg2;
    std::optional<std::string> expiry_date_leg2;
    std::optional<double> strike_price_leg2;
    std::optional<constants::CallPut> call_put_leg2;
    std::optional<constants::BSAction> buy_sell_leg2;
    std::optional<constants::FutOptPriceType> price_type;
    std::optional<double> price;
    std::optional<double> after_price;
    std::optional<std::int64_t> lot;
    std::optional<std::int32_t> after_lot;
    std::optional<constants::TimeInForce> time_in_force;
    std::optional<constants::FutOptOrderType> order_type;
    std::optional<std::int32_t> status;
    bool is_pre_order = false;
    std::optional<constants::FutOptPriceType> after_price_type;
    std::optional<std::int32_t> filled_lot;
    std::optional<double> filled_money;
    std::optional<std::int32_t> before_lot;
    std::optional<double> before_price;
    std::optional<std::string> user_def;
    std::string last_time;
    std::optional<std::vector<FutOptOrderDetail>> details;
    std::optional<std::string> error_message;

    // Never fails; an unknown market leaves an Info line (the market type is then UnSupported or
    // UnDefined).
    static FutOptOrderResult from_hidden(FutOptOrderResultHidden hidden);

    // One order result in either form; the error is the wire record's reading error.
    static std::expected<FutOptOrderResult, JsonError> deserialize(const nlohmann::json& value);
    static std::expected<FutOptOrderResult, JsonError> deserialize(nlohmann::json&& value);

    // The order result at "/XBFTXORD" of an order action's reply. No such member:
    // `EmptyTargetResponseError`; a member that does not read: `ResponseParseError` with the
    // reader's text.
    static std::expected<FutOptOrderResult, SdkError> from_reply(const nlohmann::json& reply);

    // The order results at "/XBFTXORDS/XBFTXORDS" of a batch or query reply, in order; the errors
    // as for `from_reply` (a value that is no array, or one element that does not read, fails the
    // whole list).
    static std::expected<std::vector<FutOptOrderResult>, SdkError> list_from_reply(const nlohmann::json& reply);
};

constexpr auto record_table(record::of<FutOptOrderResult>) {
    using namespace record;
    using R = FutOptOrderResult;
    return describe("FutOptOrderResult",
                    field("function_type", &R::function_type, not_on_wire),
                    field("date", &R::date, not_on_wire),
                    field("seq_no", &R::seq_no, not_on_wire),
                    field("branch_no", &R::branch_no, not_on_wire),
                    field("account", &R::account, not_on_wire),
                    field("order_no", &R::order_no, not_on_wire),
                    field("asset_type", &R::asset_type, not_on_wire),
                    field("market", &R::market, not_on_wire),
                    field("market_type", &R::market_type, not_on_wire),
                    field("symbol", &R::symbol, not_on_wire),
                    field("unit", &R::unit, not_on_wire),
                    field("currency", &R::currency, not_on_wire),
                    field("expiry_date", &R::expiry_date, not_on_wire),
                    field("strike_price", &R::strike_price, not_on_wire),
                    field("call_put", &R::call_put, not_on_wire),
                    field("buy_sell", &R::buy_sell, not_on_wire),
                    field("symbol_leg2", &R::symbol_leg2, not_on_wire),
                    field("expiry_date_leg2", &R::expiry_date_leg2, not_on_wire),
                    field("strike_price_leg2", &R::strike_price_leg2, not_on_wire),
                    field("call_put_leg2", &R::call_put_leg2, not_on_wire),
                    field("buy_sell_leg2", &R::buy_sell_leg2, not_on_wire),
                    field("price_type", &R::price_type, not_on_wire),
                    field("price", &R::price, not_on_wire),
                    field("after_price", &R::after_price, not_on_wire),
                    field("lot", &R::lot, not_on_wire),
                    field("after_lot", &R::after_lot, not_on_wire),
                    field("time_in_force", &R::time_in_force, not_on_wire),
                    field("order_type", &R::order_type, not_on_wire),
                    field("status", &R::status, not_on_wire),
                    field("is_pre_order", &R::is_pre_order, not_on_wire),
                    field("after_price_type", &R::after_price_type, not_on_wire),
                    field("filled_lot", &R::filled_lot, not_on_wire),
                    field("filled_money", &R::filled_money, not_on_wire),
                    field("before_lot", &R::before_lot, not_on_wire),
                    field("before_price", &R::before_price, not_on_wire),
                    field("user_def", &R::user_def, not_on_wire),
                    field("last_time", &R::last_time, not_on_wire),
                    field("details", &R::details, not_on_wire),
                    field("error_message", &R::error_message, not_on_wire));
}

}  // namespace sdk_core::vemar::models::futopt
