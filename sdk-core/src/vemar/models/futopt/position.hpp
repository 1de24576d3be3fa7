/*
 * Declares the two shapes of one position and the tables that tie them to the record reader.
 * position::PositionInner mirrors a row under its wire keys and is filled by record::read through
 * the first record_table. Position is the caller-facing record that from_inner builds from it.
 * Position's own table carries only its member names, and each is flagged not_on_wire.
 */
#pragma once

// The single-position query's row as the trading server sends it, and the `Position` built from it:
// the open position with its margins, premium and profit or loss, each the difference of a debit
// and a credit amount of the row.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/sdk_error.hpp"
#include "vemar/models/utils/codes.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

namespace position {

// Account keys and expiry months arrive as numbers and are kept as their digits; strike prices
// arrive in tenths.
struct PositionInner {
    // Copied to Position::date.
    std::string date;
    // Becomes Position::branch_no.
    std::string comp;
    // Becomes Position::account.
    std::string sett;
    // Becomes Position::position_kind.
    std::int32_t coli = 0;
    // Becomes Position::order_no.
    std::string comm;
    // Becomes Position::symbol.
    std::string symb;
    // Becomes Position::expiry_date.
    std::string exdt;
    // Becomes Position::strike_price, already scaled by the tenths reader.
    std::optional<double> stpr;
    // Becomes Position::call_put.
    std::optional<constants::CallPut> capu;
    // Becomes Position::buy_sell.
    constants::BSAction losh = constants::BSAction::UnDefined;
    // Becomes Position::price.
    std::optional<double> pric;
    // Becomes Position::orig_lots.
    std::int64_t lots = 0;
    // Becomes Position::tradable_lot.
    std::int64_t polt = 0;
    // Becomes Position::order_type.
    std::optional<constants::FutOptOrderType> ortr;
    // Becomes Position::currency.
    std::optional<std::string> curr500;
    // Second choice for Position::market_price, after jocd1060.
    std::optional<std::string> jocd360;
    // With joco360, the first pair tried for profit_or_loss.
    std::optional<double> jodo360;
    std::optional<double> joco360;
    // With joco500, gives initial_margin as joco500 less jodo500.
    std::optional<double> jodo500;
    std::optional<double> joco500;
    // With jodr500, gives maintenance_margin as jocr500 less jodr500.
    std::optional<double> jocr500;
    std::optional<double> jodr500;
    // With jodv500, gives clearing_margin as jocv500 less jodv500.
    std::optional<double> jocv500;
    std::optional<double> jodv500;
    // With joco1060, the fallback pair for profit_or_loss when the 360 pair gives no value.
    std::optional<double> jodo1060;
    std::optional<double> joco1060;
    // First choice for Position::market_price.
    std::optional<std::string> jocd1060;
    // With joco70, gives premium as jodo70 less joco70.
    std::optional<double> jodo70;
    std::optional<double> joco70;
};

// Maps each PositionInner member to a wire key that equals the member name. comp, sett and exdt go
// through number_as_text, and stpr goes through tenths. capu, losh and ortr are read with the
// order-enum deserializers. Keep this list in step with the struct when adding a member, or the
// new member is never filled.
constexpr auto record_table(record::of<PositionInner>) {
    using namespace record;
    using namespace utils;
    using P = PositionInner;
    return describe("PositionInner",
                    field("date", &P::date),
                    field("comp", &P::comp, number_as_text),
                    field("sett", &P::sett, number_as_text),
                    field("coli", &P::coli),
                    field("comm", &P::comm),
                    field("symb", &P::symb),
                    field("exdt", &P::exdt, number_as_text),
                    field("stpr", &P::stpr, tenths, defaulted),
                    field("capu", &P::capu, read_with<&deserialize_option_call_put>, defaulted),
                    field("losh", &P::losh, read_with<&deserialize_bs_action>),
                    field("pric", &P::pric, optional),
                    field("lots", &P::lots),
                    field("polt", &P::polt),
                    field("ortr", &P::ortr, read_with<&deserialize_option_futopt_order_type>, defaulted),
                    field("curr500", &P::curr500, optional),
                    field("jocd360", &P::jocd360, optional),
                    field("jodo360", &P::jodo360, optional),
                    field("joco360", &P::joco360, optional),
                    field("jodo500", &P::jodo500, optional),
                    field("joco500", &P::joco500, optional),
                    field("jocr500", &P::jocr500, optional),
                    field("jodr500", &P::jodr500, optional),
                    field("jocv500", &P::jocv500, optional),
                    field("jodv500", &P::jodv500, optional),
                    field("jodo1060", &P::jodo1060, optional),
                    field("joco1060", &P::joco1060, optional),
                    field("jocd1060", &P::jocd1060, optional),
                    field("jodo70", &P::jodo70, optional),
                    field("joco70", &P::joco70, optional));
}

}  // namespace position

// The record handed to callers. Its first fifteen members are PositionInner's under readable
// names, and the last six are derived in from_inner.
struct Position {
    std::string date;
    std::string branch_no;
    std::string account;
    std::int32_t position_kind = 0;
    std::string order_no;
    std::string symbol;
    std::string expiry_date;
    std::optional<double> strike_price;
    std::optional<constants::CallPut> call_put;
    constants::BSAction buy_sell = constants::BSAction::UnDefined;
    std::optional<double> price;
    std::int64_t orig_lots = 0;
    std::int64_t tradable_lot = 0;
    std::optional<constants::FutOptOrderType> order_type;
    std::optional<std::string> currency;
    // The jodo360/joco360 difference, else the jodo1060/joco1060 difference, else 0.
    double profit_or_loss = 0;
    // Text from market_price_of, which is given jocd1060 before jocd360.
    std::string market_price;
    // joco500 less jodo500, each passed through amount().
    double initial_margin = 0;
    // jocr500 less jodr500, each passed through amount().
    double maintenance_margin = 0;
    // jocv500 less jodv500, each passed through amount().
    double clearing_margin = 0;
    // jodo70 less joco70, the reverse operand order of the margins.
    double premium = 0;

    // The rows of "/OBBPOSITS/OBBPOSITS", in order. No such member: `EmptyTargetResponseError`; a
    // member that is no list: `ResponseParseError`; a row that does not read: `OtherError` with
    // the reader's text. Rows are moved out of `reply`.
    static std::expected<std::vector<Position>, SdkError> list_from_reply(nlohmann::json& reply);
    // Consumes inner, since its strings are moved out. Call it only with a record that is not used
    // afterwards.
    static Position from_inner(position::PositionInner&& inner);
};

// Names every member under its own name and flags each not_on_wire. There are no wire keys or
// readers here, because Position values in this code are built by from_inner rather than read.
constexpr auto record_table(record::of<Position>) {
    using namespace record;
    using P = Position;
    return describe("Position",
                    field("date", &P::date, not_on_wire),
                    field("branch_no", &P::branch_no, not_on_wire),
                    field("account", &P::account, not_on_wire),
                    field("position_kind", &P::position_kind, not_on_wire),
                    field("order_no", &P::order_no, not_on_wire),
                    field("symbol", &P::symbol, not_on_wire),
                    field("expiry_date", &P::expiry_date, not_on_wire),
                    field("strike_price", &P::strike_price, not_on_wire),
                    field("call_put", &P::call_put, not_on_wire),
                    field("buy_sell", &P::buy_sell, not_on_wire),
                    field("price", &P::price, not_on_wire),
                    field("orig_lots", &P::orig_lots, not_on_wire),
                    field("tradable_lot", &P::tradable_lot, not_on_wire),
                    field("order_type", &P::order_type, not_on_wire),
                    field("currency", &P::currency, not_on_wire),
                    field("profit_or_loss", &P::profit_or_loss, not_on_wire),
                    field("market_price", &P::market_price, not_on_wire),
                    field("initial_margin", &P::initial_margin, not_on_wire),
                    field("maintenance_margin", &P::maintenance_margin, not_on_wire),
                    field("clearing_margin", &P::clearing_margin, not_on_wire),
                    field("premium", &P::premium, not_on_wire));
}

}  // namespace sdk_core::vemar::models::futopt
