#pragma once

// The close-position query's row as the trading server sends it, the journal entries it carries,
// and the `CloseRecord` built from a row: the closed position with the fee and the tax that its
// journal books.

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

namespace close_record {

// Account keys and expiry months arrive as numbers and are kept as their digits; strike prices
// arrive in tenths. "CAFJOURNS" holds the journal whole: an object whose own "CAFJOURNS" lists the
// entries.
struct InventoryInner {
    std::string date;
    std::string comp;
    std::string sett;
    std::int32_t coli = 0;
    std::string comm;
    constants::FutOptOrderType ortr = constants::FutOptOrderType::UnDefined;
    std::string mark;
    std::string symb;
    std::string exdt;
    std::optional<double> stpr;
    std::optional<constants::CallPut> capu;
    constants::BSAction losh = constants::BSAction::UnDefined;
    double pric = 0;
    std::int32_t lots = 0;
    std::optional<nlohmann::json> cafjourns;
};

constexpr auto record_table(record::of<InventoryInner>) {
    using namespace record;
    using namespace utils;
    using I = InventoryInner;
    return describe("InventoryInner",
                    field("date", &I::date),
                    field("comp", &I::comp, number_as_text),
                    field("sett", &I::sett, number_as_text),
                    field("coli", &I::coli),
                    field("comm", &I::comm),
                    field("ortr", &I::ortr, read_with<&deserialize_futopt_order_type>),
                    field("mark", &I::mark),
                    field("symb", &I::symb),
                    field("exdt", &I::exdt, number_as_text),
                    field("stpr", &I::stpr, tenths, defaulted),
                    field("capu", &I::capu, read_with<&deserialize_option_call_put_or_undefined>, defaulted),
                    field("losh", &I::losh, read_with<&deserialize_bs_action>),
                    field("pric", &I::pric),
                    field("lots", &I::lots),
                    field("CAFJOURNS", &I::cafjourns, optional));
}

}  // namespace close_record

// One journal entry of a closed position; "jono" tells its kind (10 the fee, 20 the tax).
struct InventoryCell {
    std::int64_t jono = 0;
    std::string curr;
    std::string acco;
    double joco = 0;
    double jocr = 0;
    double jocv = 0;
    double joci = 0;
    double jodo = 0;
    double jodr = 0;
    double jodv = 0;
    double jodi = 0;
};

constexpr auto record_table(record::of<InventoryCell>) {
    using namespace record;
    using C = InventoryCell;
    return describe("InventoryCell",
                    field("jono", &C::jono),
                    field("curr", &C::curr),
                    field("acco", &C::acco),
                    field("joco", &C::joco),
                    field("jocr", &C::jocr),
                    field("jocv", &C::jocv),
                    field("joci", &C::joci),
                    field("jodo", &C::jodo),
                    field("jodr", &C::jodr),
                    field("jodv", &C::jodv),
                    field("jodi", &C::jodi));
}

struct CloseRecord {
    std::string date;
    std::string branch_no;
    std::string account;
    std::int32_t position_kind = 0;
    std::string order_no;
    constants::FutOptOrderType order_type = constants::FutOptOrderType::UnDefined;
    std::string market;
    std::string symbol;
    std::string expiry_date;
    std::optional<double> strike_price;
    std::optional<constants::CallPut> call_put;
    constants::BSAction buy_sell = constants::BSAction::UnDefined;
    double price = 0;
    std::int32_t orig_lots = 0;
    std::optional<double> transaction_fee;
    std::optional<double> tax;

    // The rows of "/OBBINVOIS/OBBINVOIS" that carry a journal, in order; a row without one gives no
    // record. No such member: `EmptyTargetResponseError`. A member that is no list, a row, a
    // journal or an entry that does not read: `ResponseParseError` with the reader's text.
    static std::expected<std::vector<CloseRecord>, SdkError> list_from_reply(nlohmann::json& reply);
    // A row that carries a journal: fee and tax are "joco" less "jodo" of the last entry of kind 10
    // and of kind 20; a kind the journal lacks leaves its field absent.
    static std::expected<CloseRecord, SdkError> from_inner(close_record::InventoryInner&& inner);
};

constexpr auto record_table(record::of<CloseRecord>) {
    using namespace record;
    using C = CloseRecord;
    return describe("CloseRecord",
                    field("date", &C::date, not_on_wire),
                    field("branch_no", &C::branch_no, not_on_wire),
                    field("account", &C::account, not_on_wire),
                    field("position_kind", &C::position_kind, not_on_wire),
                    field("order_no", &C::order_no, not_on_wire),
                    field("order_type", &C::order_type, not_on_wire),
                    field("market", &C::market, not_on_wire),
                    field("symbol", &C::symbol, not_on_wire),
                    field("expiry_date", &C::expiry_date, not_on_wire),
                    field("strike_price", &C::strike_price, not_on_wire),
                    field("call_put", &C::call_put, not_on_wire),
                    field("buy_sell", &C::buy_sell, not_on_wire),
                    field("price", &C::price, not_on_wire),
                    field("orig_lots", &C::orig_lots, not_on_wire),
                    field("transaction_fee", &C::transaction_fee, not_on_wire),
                    field("tax", &C::tax, not_on_wire));
}

}  // namespace sdk_core::vemar::models::futopt
