/*
 * Holds one margin-equity row as read from the wire (`EquityInner`) and the figures shown to
 * callers (`Equity`). `EquityInner` is read through its record table, which maps each wire key to
 * the member of the same name. Every field in `Equity`'s table is marked not_on_wire, so its
 * figures are worked out by `from_inner` and not read from a reply. `list_from_reply` finds the
 * reply's list, reads each row as an `EquityInner` and turns it into an `Equity`, keeping the
 * rows' order. The two text functions print a finished `Equity`.
 */
#pragma once

// The margin-equity query's row as the trading server sends it (one per currency), and the
// `Equity` built from it. The row's amounts come in pairs of a debit key ("db...") and a credit key
// ("cr...") with the same code; `Equity` takes each figure from one amount or the difference of a
// pair.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

// The account keys arrive as numbers and are kept as their digits. The code 1006 pairs "dbvl1006"
// with "cror1006".
struct EquityInner {
    // `date` and `curr` are read as text without any modifier, unlike `comp` and `sett`, which
    // take number_as_text in the table.
    std::string date;
    // `comp` and `sett` are read with number_as_text, so a numeric wire value is kept as its
    // digits rather than as a number.
    std::string comp;
    std::string sett;
    std::string curr;
    // Each amount is a std::optional<double> and is marked optional in the table, so a key the row
    // lacks is left empty rather than set to 0.
    std::optional<double> dbor0;
    std::optional<double> cror0;
    std::optional<double> dbor1;
    std::optional<double> cror1;
    std::optional<double> dbor10;
    std::optional<double> cror10;
    std::optional<double> dbor14;
    std::optional<double> cror14;
    std::optional<double> dbor20;
    std::optional<double> cror20;
    std::optional<double> dbor60;
    std::optional<double> cror60;
    std::optional<double> dbor70;
    std::optional<double> cror70;
    std::optional<double> dbor90;
    std::optional<double> cror90;
    std::optional<double> dbor360;
    std::optional<double> cror360;
    std::optional<double> dbor500;
    std::optional<double> cror500;
    // Code 500 comes in four pairs (prefixes "or", "pr", "vl" and "if"), and each pair is read
    // under its own keys.
    std::optional<double> dbpr500;
    std::optional<double> crpr500;
    std::optional<double> dbvl500;
    std::optional<double> crvl500;
    std::optional<double> dbif500;
    std::optional<double> crif500;
    std::optional<double> dbor900;
    std::optional<double> cror900;
    std::optional<double> dbor1000;
    std::optional<double> cror1000;
    // In this pair only, the debit and the credit use different letters ("vl" against "or"), so
    // each member must keep its exact wire key.
    std::optional<double> dbvl1006;
    std::optional<double> cror1006;
    std::optional<double> dbor1060;
    std::optional<double> cror1060;
    std::optional<double> dbor1070;
    std::optional<double> cror1070;
    std::optional<double> dbor60001;
    std::optional<double> cror60001;
};

// Lists the keys in the order of the members. Text fields come first, then debit and credit pairs,
// each debit key directly before the credit key with the same code. A key spelled differently from
// the wire leaves its member empty.
constexpr auto record_table(record::of<EquityInner>) {
    using namespace record;
    using E = EquityInner;
    return describe("EquityInner",
                    field("date", &E::date),
                    field("comp", &E::comp, number_as_text),
                    field("sett", &E::sett, number_as_text),
                    field("curr", &E::curr),
                    field("dbor0", &E::dbor0, optional),
                    field("cror0", &E::cror0, optional),
                    field("dbor1", &E::dbor1, optional),
                    field("cror1", &E::cror1, optional),
                    field("dbor10", &E::dbor10, optional),
                    field("cror10", &E::cror10, optional),
                    field("dbor14", &E::dbor14, optional),
                    field("cror14", &E::cror14, optional),
                    field("dbor20", &E::dbor20, optional),
                    field("cror20", &E::cror20, optional),
                    field("dbor60", &E::dbor60, optional),
                    field("cror60", &E::cror60, optional),
                    field("dbor70", &E::dbor70, optional),
                    field("cror70", &E::cror70, optional),
                    field("dbor90", &E::dbor90, optional),
                    field("cror90", &E::cror90, optional),
                    field("dbor360", &E::dbor360, optional),
                    field("cror360", &E::cror360, optional),
                    field("dbor500", &E::dbor500, optional),
                    field("cror500", &E::cror500, optional),
                    field("dbpr500", &E::dbpr500, optional),
                    field("crpr500", &E::crpr500, optional),
                    field("dbvl500", &E::dbvl500, optional),
                    field("crvl500", &E::crvl500, optional),
                    field("dbif500", &E::dbif500, optional),
                    field("crif500", &E::crif500, optional),
                    field("dbor900", &E::dbor900, optional),
                    field("cror900", &E::cror900, optional),
                    field("dbor1000", &E::dbor1000, optional),
                    field("cror1000", &E::cror1000, optional),
                    field("dbvl1006", &E::dbvl1006, optional),
                    field("cror1006", &E::cror1006, optional),
                    field("dbor1060", &E::dbor1060, optional),
                    field("cror1060", &E::cror1060, optional),
                    field("dbor1070", &E::dbor1070, optional),
                    field("cror1070", &E::cror1070, optional),
                    field("dbor60001", &E::dbor60001, optional),
                    field("cror60001", &E::cror60001, optional));
}

// One currency's figures. Every amount starts at 0, so any figure that `from_inner` does not set
// reads as 0.
struct Equity {
    std::string date;
    // `branch_no` and `account` are the caller-facing text fields next to `date` and `currency`.
    std::string branch_no;
    std::string account;
    std::string currency;
    // The amounts that follow are all doubles, including the lot counts `buy_lot` and `sell_lot`.
    double yesterday_balance = 0;
    double today_balance = 0;
    double initial_margin = 0;
    double maintenance_margin = 0;
    double clearing_margin = 0;
    double today_equity = 0;
    double today_deposit = 0;
    double today_withdrawal = 0;
    double today_trading_fee = 0;
    double today_trading_tax = 0;
    double receivable_premium = 0;
    double payable_premium = 0;
    double excess_margin = 0;
    double available_margin = 0;
    double disgorgement = 0;
    double opt_pnl = 0;
    double opt_value = 0;
    double opt_long_value = 0;
    double opt_short_value = 0;
    double fut_realized_pnl = 0;
    double fut_unrealized_pnl = 0;
    double buy_lot = 0;
    double sell_lot = 0;

    // The rows of "/CAFMAFUNS/CAFMAFUNS", in order. No such member: `EmptyTargetResponseError`; a
    // member that is no list: `ResponseParseError`; a row that does not read: `OtherError` with the
    // reader's text.
    static std::expected<std::vector<Equity>, SdkError> list_from_reply(nlohmann::json& reply);
    // Takes the row as an rvalue, so the caller hands the row over and should not use it
    // afterwards.
    static Equity from_inner(EquityInner&& inner);
};

// Sets the names and order of `Equity`'s fields. Because every field is not_on_wire, this table is
// never used to read an `Equity` from a reply.
constexpr auto record_table(record::of<Equity>) {
    using namespace record;
    using E = Equity;
    return describe("Equity",
                    field("date", &E::date, not_on_wire),
                    field("branch_no", &E::branch_no, not_on_wire),
                    field("account", &E::account, not_on_wire),
                    field("currency", &E::currency, not_on_wire),
                    field("yesterday_balance", &E::yesterday_balance, not_on_wire),
                    field("today_balance", &E::today_balance, not_on_wire),
                    field("initial_margin", &E::initial_margin, not_on_wire),
                    field("maintenance_margin", &E::maintenance_margin, not_on_wire),
                    field("clearing_margin", &E::clearing_margin, not_on_wire),
                    field("today_equity", &E::today_equity, not_on_wire),
                    field("today_deposit", &E::today_deposit, not_on_wire),
                    field("today_withdrawal", &E::today_withdrawal, not_on_wire),
                    field("today_trading_fee", &E::today_trading_fee, not_on_wire),
                    field("today_trading_tax", &E::today_trading_tax, not_on_wire),
                    field("receivable_premium", &E::receivable_premium, not_on_wire),
                    field("payable_premium", &E::payable_premium, not_on_wire),
                    field("excess_margin", &E::excess_margin, not_on_wire),
                    field("available_margin", &E::available_margin, not_on_wire),
                    field("disgorgement", &E::disgorgement, not_on_wire),
                    field("opt_pnl", &E::opt_pnl, not_on_wire),
                    field("opt_value", &E::opt_value, not_on_wire),
                    field("opt_long_value", &E::opt_long_value, not_on_wire),
                    field("opt_short_value", &E::opt_short_value, not_on_wire),
                    field("fut_realized_pnl", &E::fut_realized_pnl, not_on_wire),
                    field("fut_unrealized_pnl", &E::fut_unrealized_pnl, not_on_wire),
                    field("buy_lot", &E::buy_lot, not_on_wire),
                    field("sell_lot", &E::sell_lot, not_on_wire));
}

// The printed forms: the fields under their names, in order, as one JSON object; compact for str(),
// and for repr() "Equity(" with the object indented by two blanks per member, then ")".
std::string equity_compact_text(const Equity& equity);
// Both forms take their field names and order from the `Equity` record table. They differ only in
// layout: compact for str(), indented and wrapped in "Equity(" … ")" for repr().
std::string equity_indented_text(const Equity& equity);

}  // namespace sdk_core::vemar::models::futopt
