/*
 * Turns the hybrid position rows of a reply into `HybridPosition` values, each with its spread
 * legs where the row has any. `list_from_reply` finds the rows at "OBBPOSITS"/"OBBPOSITS" and
 * hands each one to `from_row`. `from_row` first reads the row's "OBBPOSIT" legs as
 * `SpreadPosition`s and then reads the row itself. Rows and legs both go through `read_inner` and
 * the shared `from_hybrid_inner` mapping. Rows and legs are moved out of the reply as they are
 * read, so the reply is used up, and the first row or leg that fails to read fails the whole list.
 */
#include "vemar/models/futopt/hybrid_position.hpp"

#include <utility>

#include "vemar/models/futopt/account_reply.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::futopt {
namespace {

// A row and a leg are built alike; only a row has `is_spread` and `spreads`.
template <class Out>
Out from_hybrid_inner(hybrid_position::PositionInner&& inner) {
    // Keys and codes are copied or moved across as they are. Amounts are taken through `amount`,
    // and most of them are the difference of a paired "joc"/"jod" member.
    Out out;
    out.date = std::move(inner.date);
    out.branch_no = std::move(inner.comp);
    out.account = std::move(inner.sett);
    out.position_kind = inner.coli;
    out.symbol = std::move(inner.symb);
    out.expiry_date = std::move(inner.exdt);
    out.strike_price = inner.stpr;
    out.call_put = inner.capu;
    out.buy_sell = inner.losh;
    out.price = inner.pric;
    out.orig_lots = inner.lots;
    out.tradable_lot = inner.polt;
    out.order_type = inner.ortr;
    out.currency = std::move(inner.curr);
    out.market_price = market_price_of(inner.jocd1060, inner.jocd360);
    out.initial_margin = amount(inner.joco);
    out.maintenance_margin = amount(inner.jocr500) - amount(inner.jodr500);
    out.clearing_margin = amount(inner.jocv500) - amount(inner.jodv500);
    out.initial_margin_all_single = amount(inner.joci500) - amount(inner.jodi500);
    out.opt_long_value = amount(inner.jodo1070);
    out.opt_short_value = amount(inner.joco1070);
    // This is worked out from the two values set just above, so it must come after them; a long
    // value of 50 and a short value of 20 give 30.
    out.opt_value = out.opt_long_value - out.opt_short_value;
    // The "1360" pair is used first; the "1060" pair is used only when the first pair gives no
    // value, and the result is 0.0 when neither pair gives one.
    out.profit_or_loss = both_difference(inner.jodo1360, inner.joco1360)
                             .or_else([&] { return both_difference(inner.jodo1060, inner.joco1060); })
                             .value_or(0.0);
    out.premium = amount(inner.jodo70) - amount(inner.joco70);
    return out;
}

// A reading failure becomes `OtherError` carrying the reader's message, for rows and legs alike.
std::expected<hybrid_position::PositionInner, SdkError> read_inner(nlohmann::json&& value) {
    auto inner = record::read<hybrid_position::PositionInner>(std::move(value));
    if (!inner) return std::unexpected(SdkError::OtherError{std::move(inner.error().message)});
    return std::move(*inner);
}

}  // namespace

SpreadPosition SpreadPosition::from_inner(hybrid_position::PositionInner&& inner) {
    return from_hybrid_inner<SpreadPosition>(std::move(inner));
}

HybridPosition HybridPosition::from_inner(hybrid_position::PositionInner&& inner) {
    // Read before `inner` is handed over and moved from; a `lino` of 20 marks a spread row, and
    // any other value does not.
    const bool is_spread = inner.lino == 20;
    HybridPosition out = from_hybrid_inner<HybridPosition>(std::move(inner));
    out.is_spread = is_spread;
    return out;
}

// An absent "OBBPOSIT" leaves `spreads` empty (no value), while an empty array gives an empty
// vector. A row that is not an object skips the legs and is left for `read_inner` to reject.
std::expected<HybridPosition, SdkError> HybridPosition::from_row(nlohmann::json&& row) {
    std::optional<std::vector<SpreadPosition>> spreads;
    if (row.is_object()) {
        if (const auto legs = row.find("OBBPOSIT"); legs != row.end()) {
            if (!legs->is_array()) {
                // A legs member that is not an array is a `ResponseParseError`, whereas a leg that
                // fails to read is an `OtherError` from `read_inner`.
                return std::unexpected(
                    SdkError::ResponseParseError{record::invalid_type(*legs, "a sequence").message});
            }
            auto& elements = legs->get_ref<nlohmann::json::array_t&>();
            spreads.emplace();
            spreads->reserve(record::detail::cautious_capacity(elements.size(), sizeof(SpreadPosition)));
            for (nlohmann::json& leg : elements) {
                // Each leg is moved out, which leaves its slot in the row null before the row
                // itself is read below.
                auto inner = read_inner(std::move(leg));
                if (!inner) return std::unexpected(std::move(inner.error()));
                spreads->push_back(SpreadPosition::from_inner(std::move(*inner)));
            }
        }
    }
    auto inner = read_inner(std::move(row));
    if (!inner) return std::unexpected(std::move(inner.error()));
    HybridPosition out = from_inner(std::move(*inner));
    // `from_inner` never sets `spreads`, so the legs are attached afterwards.
    out.spreads = std::move(spreads);
    return out;
}

std::expected<std::vector<HybridPosition>, SdkError> HybridPosition::list_from_reply(nlohmann::json& reply) {
    auto rows = rows_at(reply, "OBBPOSITS", "OBBPOSITS");
    if (!rows) return std::unexpected(std::move(rows.error()));
    std::vector<HybridPosition> out;
    out.reserve(record::detail::cautious_capacity((*rows)->size(), sizeof(HybridPosition)));
    for (nlohmann::json& row : **rows) {
        auto position = from_row(std::move(row));
        // Clears the row's slot in the reply as soon as the row has been consumed.
        row = nullptr;
        // The first row that fails ends the call, and the positions already built are discarded.
        if (!position) return std::unexpected(std::move(position.error()));
        out.push_back(std::move(*position));
    }
    return out;
}

}  // namespace sdk_core::vemar::models::futopt
