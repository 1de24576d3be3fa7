/*
 * Builds `Equity` values from the margin-equity reply and writes them out as JSON text.
 * `list_from_reply` finds the rows under "CAFMAFUNS" through `rows_at`, reads each one into
 * `EquityInner`, and hands it to `from_inner`. `from_inner` turns the debit and credit pairs into
 * single amounts, counting a missing amount as zero. The compact and indented text forms share one
 * writer, which walks the fields of `Equity` in `record_table` order and differs only in its
 * separators.
 */
#include "vemar/models/futopt/equity.hpp"

#include <string_view>
#include <type_traits>
#include <utility>

#include "vemar/json/writer.hpp"
#include "vemar/models/futopt/account_reply.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::futopt {
namespace {

// Every field is a text or a double; the layout's separators are all that differ.
std::string equity_json(const Equity& equity, std::string_view open, std::string_view separator,
                        std::string_view colon, std::string_view close) {
    std::string out(open);
    bool first = true;
    // A string member is quoted through `append_string`; any other member goes through
    // `append_float`.
    record::for_each_field<Equity>([&]<class F>(F) {
        if (!first) out += separator;
        first = false;
        json::append_string(out, F::field.name);
        out += colon;
        const auto& value = equity.*(F::field.member);
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string>) {
            json::append_string(out, value);
        } else {
            json::append_float(out, value);
        }
    });
    out += close;
    return out;
}

}  // namespace

Equity Equity::from_inner(EquityInner&& inner) {
    Equity out;
    out.date = std::move(inner.date);
    out.branch_no = std::move(inner.comp);
    out.account = std::move(inner.sett);
    out.currency = std::move(inner.curr);
    // Balances, equity, available margin and profit and loss are debit less credit; the margins, the
    // fee and the tax credit less debit.
    out.yesterday_balance = amount(inner.dbor0) - amount(inner.cror0);
    out.today_balance = amount(inner.dbor90) - amount(inner.cror90);
    out.initial_margin = amount(inner.cror500) - amount(inner.dbor500);
    out.maintenance_margin = amount(inner.crpr500) - amount(inner.dbpr500);
    out.clearing_margin = amount(inner.crvl500) - amount(inner.dbvl500);
    out.today_equity = amount(inner.dbor900) - amount(inner.cror900);
    out.today_deposit = amount(inner.dbor1);
    out.today_withdrawal = amount(inner.cror1);
    // Two pairs are added together. For example, cror14 5, dbor14 1, cror10 20 and dbor10 0 give
    // (5 − 1) + (20 − 0) = 24.
    out.today_trading_fee =
        (amount(inner.cror14) - amount(inner.dbor14)) + (amount(inner.cror10) - amount(inner.dbor10));
    out.today_trading_tax = amount(inner.cror20) - amount(inner.dbor20);
    out.receivable_premium = amount(inner.dbor70);
    out.payable_premium = amount(inner.cror70);
    // Taken from two results already computed above, not from the reply, so it must come after
    // them. For example, equity 1000 and initial margin 300 give 700.
    out.excess_margin = out.today_equity - out.initial_margin;
    out.available_margin = amount(inner.dbor1000) - amount(inner.cror1000);
    out.disgorgement = amount(inner.cror1006);
    out.opt_pnl = amount(inner.dbor1060) - amount(inner.cror1060);
    out.opt_value = amount(inner.dbor1070) - amount(inner.cror1070);
    out.opt_long_value = amount(inner.dbor1070);
    out.opt_short_value = amount(inner.cror1070);
    out.fut_realized_pnl = amount(inner.dbor60) - amount(inner.cror60);
    out.fut_unrealized_pnl = amount(inner.dbor360) - amount(inner.cror360);
    // Buy lots come from the credit side and sell lots from the debit side of the same pair.
    out.buy_lot = amount(inner.cror60001);
    out.sell_lot = amount(inner.dbor60001);
    return out;
}

std::expected<std::vector<Equity>, SdkError> Equity::list_from_reply(nlohmann::json& reply) {
    auto rows = rows_at(reply, "CAFMAFUNS", "CAFMAFUNS");
    if (!rows) return std::unexpected(std::move(rows.error()));
    std::vector<Equity> out;
    out.reserve(record::detail::cautious_capacity((*rows)->size(), sizeof(Equity)));
    for (nlohmann::json& row : **rows) {
        auto inner = record::read<EquityInner>(std::move(row));
        row = nullptr;
        // A row that fails to read gives `OtherError` with the reader's text, not the
        // `ResponseParseError` that close records use.
        if (!inner) return std::unexpected(SdkError::OtherError{std::move(inner.error().message)});
        out.push_back(from_inner(std::move(*inner)));
    }
    return out;
}

std::string equity_compact_text(const Equity& equity) { return equity_json(equity, "{", ",", ":", "}"); }

std::string equity_indented_text(const Equity& equity) {
    // Puts each field on its own line, indented two spaces, wrapped in "Equity({" and "})".
    return equity_json(equity, "Equity({\n  ", ",\n  ", ": ", "\n})");
}

}  // namespace sdk_core::vemar::models::futopt
