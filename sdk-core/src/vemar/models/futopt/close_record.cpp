/*
 * Turns the close-position reply into `CloseRecord`s. `list_from_reply` takes the rows that
 * `rows_at` finds, reads each one into `InventoryInner`, and passes only the rows that carry a
 * journal to `from_inner`. `from_inner` copies the row's fields and takes the fee and tax from the
 * journal entries. Each row is moved out and set to null as it is read, so the reply is consumed.
 * Any row that fails ends the whole list with `ResponseParseError`; failures from `rows_at` are
 * passed on as they came.
 */
#include "vemar/models/futopt/close_record.hpp"

#include <utility>

#include "vemar/models/futopt/account_reply.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::futopt {
namespace {

constexpr std::int64_t kFee = 10;
constexpr std::int64_t kTax = 20;

SdkError unreadable(JsonError&& error) { return SdkError::ResponseParseError{std::move(error.message)}; }

// The entries listed under the journal's own "CAFJOURNS".
std::expected<std::vector<InventoryCell>, SdkError> journal_cells(const nlohmann::json& journal) {
    // A journal that is not an object fails with the reader's type-error text naming "struct
    // CAFJOURNS".
    if (!journal.is_object()) return std::unexpected(unreadable(record::invalid_type(journal, "struct CAFJOURNS")));
    const auto cells = journal.find("CAFJOURNS");
    if (cells == journal.end()) return std::unexpected(unreadable(JsonError{"missing field `CAFJOURNS`"}));
    auto read = record::read_list<InventoryCell>(*cells);
    if (!read) return std::unexpected(unreadable(std::move(read.error())));
    return std::move(*read);
}

}  // namespace

std::expected<CloseRecord, SdkError> CloseRecord::from_inner(close_record::InventoryInner&& inner) {
    CloseRecord out;
    if (inner.cafjourns) {
        auto cells = journal_cells(*inner.cafjourns);
        if (!cells) return std::unexpected(std::move(cells.error()));
        for (const InventoryCell& cell : *cells) {
            // A later entry of the same kind overwrites an earlier one. For example, kind 10
            // entries with joco 50, jodo 5 and then joco 30, jodo 0 leave a fee of 30, not 45.
            if (cell.jono == kFee) out.transaction_fee = cell.joco - cell.jodo;
            if (cell.jono == kTax) out.tax = cell.joco - cell.jodo;
        }
    }
    out.date = std::move(inner.date);
    out.branch_no = std::move(inner.comp);
    out.account = std::move(inner.sett);
    out.position_kind = inner.coli;
    out.order_no = std::move(inner.comm);
    out.order_type = inner.ortr;
    out.market = std::move(inner.mark);
    out.symbol = std::move(inner.symb);
    out.expiry_date = std::move(inner.exdt);
    out.strike_price = inner.stpr;
    out.call_put = inner.capu;
    out.buy_sell = inner.losh;
    out.price = inner.pric;
    out.orig_lots = inner.lots;
    return out;
}

std::expected<std::vector<CloseRecord>, SdkError> CloseRecord::list_from_reply(nlohmann::json& reply) {
    auto rows = rows_at(reply, "OBBINVOIS", "OBBINVOIS");
    if (!rows) return std::unexpected(std::move(rows.error()));
    std::vector<CloseRecord> out;
    out.reserve(record::detail::cautious_capacity((*rows)->size(), sizeof(CloseRecord)));
    for (nlohmann::json& row : **rows) {
        auto inner = record::read<close_record::InventoryInner>(std::move(row));
        // Nulls the moved-from row, so after the loop the reply's array holds only nulls for the
        // rows already read.
        row = nullptr;
        if (!inner) return std::unexpected(unreadable(std::move(inner.error())));
        // A closed position without a journal is not reported.
        if (!inner->cafjourns) continue;
        auto record = from_inner(std::move(*inner));
        if (!record) return std::unexpected(std::move(record.error()));
        out.push_back(std::move(*record));
    }
    return out;
}

}  // namespace sdk_core::vemar::models::futopt
