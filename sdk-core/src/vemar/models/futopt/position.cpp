/*
 * Turns the position-query reply into Position values. list_from_reply finds the row array and
 * reads each row into a position::PositionInner through its record table. It then nulls the row
 * and passes the inner record to from_inner, which renames the scalar members and derives the
 * money members from pairs of row amounts. The first row that fails to read ends the whole list
 * with an error.
 */
#include "vemar/models/futopt/position.hpp"

#include <utility>

#include "vemar/models/futopt/account_reply.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::futopt {

// Moves the text members out of inner, so inner is spent afterwards.
Position Position::from_inner(position::PositionInner&& inner) {
    Position out;
    out.date = std::move(inner.date);
    out.branch_no = std::move(inner.comp);
    out.account = std::move(inner.sett);
    out.position_kind = inner.coli;
    out.order_no = std::move(inner.comm);
    out.symbol = std::move(inner.symb);
    out.expiry_date = std::move(inner.exdt);
    out.strike_price = inner.stpr;
    out.call_put = inner.capu;
    out.buy_sell = inner.losh;
    out.price = inner.pric;
    out.orig_lots = inner.lots;
    out.tradable_lot = inner.polt;
    out.order_type = inner.ortr;
    out.currency = std::move(inner.curr500);
    // The futures pair wins over the options pair; the settlement price prefers the option value.
    out.profit_or_loss = both_difference(inner.jodo360, inner.joco360)
                             .or_else([&] { return both_difference(inner.jodo1060, inner.joco1060); })
                             .value_or(0.0);
    out.market_price = market_price_of(inner.jocd1060, inner.jocd360);
    // Mind the operand order. The three margins take the jodo amount from the matching joco, jocr
    // or jocv amount, while premium takes joco70 from jodo70.
    out.initial_margin = amount(inner.joco500) - amount(inner.jodo500);
    out.maintenance_margin = amount(inner.jocr500) - amount(inner.jodr500);
    out.clearing_margin = amount(inner.jocv500) - amount(inner.jodv500);
    out.premium = amount(inner.jodo70) - amount(inner.joco70);
    return out;
}

std::expected<std::vector<Position>, SdkError> Position::list_from_reply(nlohmann::json& reply) {
    auto rows = rows_at(reply, "OBBPOSITS", "OBBPOSITS");
    if (!rows) return std::unexpected(std::move(rows.error()));
    std::vector<Position> out;
    out.reserve(record::detail::cautious_capacity((*rows)->size(), sizeof(Position)));
    for (nlohmann::json& row : **rows) {
        auto inner = record::read<position::PositionInner>(std::move(row));
        // What is left of the row goes now, while it is still in the cache.
        row = nullptr;
        // Rows before the failing one are already nulled in reply, so on error reply is left
        // partly consumed.
        if (!inner) return std::unexpected(SdkError::OtherError{std::move(inner.error().message)});
        out.push_back(from_inner(std::move(*inner)));
    }
    return out;
}

}  // namespace sdk_core::vemar::models::futopt
