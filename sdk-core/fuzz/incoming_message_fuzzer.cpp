// Feeds one text from the server through everything that reads it: the incoming-message parser,
// the reply status check, the record readers of replies and notifications, the conversions of
// order results, and the printed forms and log texts of whatever reads. Nothing a server sends may
// crash the process, so any sanitizer report or uncaught exception here is a fault.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/errors/error.hpp"
#include "vemar/json/writer.hpp"
#include "vemar/methods/calendar.hpp"
#include "vemar/methods/headers.hpp"
#include "vemar/methods/incoming_message.hpp"
#include "vemar/methods/json_stream.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/contract/response.hpp"
#include "vemar/models/contract/result.hpp"
#include "vemar/models/futopt/close_record.hpp"
#include "vemar/models/futopt/equity.hpp"
#include "vemar/models/futopt/estimate_margin.hpp"
#include "vemar/models/futopt/filled.hpp"
#include "vemar/models/futopt/hybrid_position.hpp"
#include "vemar/models/futopt/order_result.hpp"
#include "vemar/models/futopt/position.hpp"
#include "vemar/models/recover.hpp"
#include "vemar/models/stock/bank_remain.hpp"
#include "vemar/models/stock/batch.hpp"
#include "vemar/models/stock/filled.hpp"
#include "vemar/models/stock/inventory.hpp"
#include "vemar/models/stock/maintenance.hpp"
#include "vemar/models/stock/margin_loan_quota.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/models/stock/realized.hpp"
#include "vemar/models/stock/settlement.hpp"
#include "vemar/models/stock/unrealized.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/reply_check.hpp"
#include "vemar/types/ta_status.hpp"
#include "vemar/vemar_sdk/futopt/futopt_result.hpp"
#include "vemar/vemar_sdk/stock/batch.hpp"
#include "vemar/ws_connector/report.hpp"

namespace {

using Json = nlohmann::json;
namespace vemar = sdk_core::vemar;
namespace auth = vemar::models::auth;
namespace stock = vemar::models::stock;
namespace futopt = vemar::models::futopt;
namespace contract = vemar::models::contract;
namespace methods = vemar::methods;

// Every text made is folded in here, so that the optimiser keeps the work that made it.
volatile std::size_t g_sink = 0;

// A volatile write cannot be dropped, so each text must really be built. Only its size is folded
// in, and the unsigned sum may wrap around, which is defined for size_t.
void keep(const std::string& text) { g_sink = g_sink + text.size(); }

// Records that keep part of a reply as a raw JSON value have no printed form.
template <class T>
constexpr bool kPrintable = true;
// keep_read tests this flag with if constexpr inside a template, so print_oneline is never
// instantiated for the types set to false. The read itself still runs for them.
template <>
constexpr bool kPrintable<auth::AccountResponse> = false;
template <>
constexpr bool kPrintable<stock::FilledResponse> = false;
template <>
constexpr bool kPrintable<futopt::FilledDataResponse> = false;
template <>
constexpr bool kPrintable<vemar::models::RecoverResponse> = false;
template <>
constexpr bool kPrintable<methods::ResponseHeader> = false;
template <>
constexpr bool kPrintable<futopt::close_record::InventoryInner> = false;
template <>
constexpr bool kPrintable<stock::InventoryResponse> = false;
template <>
constexpr bool kPrintable<stock::UnrealizedResponse> = false;
template <>
constexpr bool kPrintable<stock::RealizedResponse> = false;
template <>
constexpr bool kPrintable<stock::SettlementResponse> = false;
template <>
constexpr bool kPrintable<stock::MaintenanceNewResponse> = false;

template <class T>
void keep_read(const std::expected<T, vemar::JsonError>& outcome) {
    // A failed read keeps the error's debug text. A successful one keeps its one-line print when
    // the type has one.
    if (!outcome) {
        keep(outcome.error().debug());
    } else if constexpr (kPrintable<T>) {
        keep(vemar::record::print_oneline(*outcome));
    }
}

// Both reading paths of a record (the borrowed value and the one given up, which moves texts out
// of it), and the one-line form of what reads.
template <class T>
void read_record(const Json& value) {
    // The first read leaves value untouched. The second works on a copy so that the caller's body
    // stays intact for every later reader.
    keep_read(vemar::record::read<T>(value));
    Json owned = value;
    keep_read(vemar::record::read<T>(std::move(owned)));
}

template <class T>
void read_rows(const Json& value) {
    // Unlike keep_read, this prints every row without checking kPrintable, so each row type given
    // to it needs a one-line form. On failure only the error's message is kept.
    if (auto rows = vemar::record::read_list<T>(value)) {
        for (const T& row : *rows) keep(vemar::record::print_oneline(row));
    } else {
        keep(rows.error().message);
    }
}

// Picks the text by success type. Json and std::string are tested before the begin() check because
// both also have begin(), and a string would otherwise fall into the per-element branch. An error
// keeps both its display and its debug text.
template <class T, class E>
void keep_outcome(const std::expected<T, E>& outcome) {
    if (!outcome) {
        keep(outcome.error().display());
        keep(outcome.error().debug());
    } else if constexpr (std::is_same_v<T, Json>) {
        keep(vemar::json::write(*outcome));
    } else if constexpr (std::is_same_v<T, std::string>) {
        keep(*outcome);
    } else if constexpr (requires { outcome->begin(); }) {
        for (const auto& element : *outcome) keep(vemar::record::print_multiline(element));
    } else {
        keep(vemar::record::print_multiline(*outcome));
    }
}

// The lists of replies stand one or two levels below the body ("XBFTXFILS" inside "XBFTXFILS").
void read_nested_rows(const Json& value, int depth) {
    // Every row type is tried on the same value, whatever it holds. A mismatch only produces a
    // failure text.
    read_rows<stock::BatchResult>(value);
    read_rows<stock::FilledData>(value);
    read_rows<futopt::FutOptFilledData>(value);
    read_rows<auth::AccountInner>(value);
    read_rows<vemar::models::RecoverInner>(value);
    read_rows<futopt::position::PositionInner>(value);
    read_rows<futopt::hybrid_position::PositionInner>(value);
    read_rows<futopt::EquityInner>(value);
    read_rows<futopt::InventoryCell>(value);
    read_rows<stock::InventoryInner>(value);
    read_rows<stock::UnrealizedData>(value);
    read_rows<stock::RealizedInner>(value);
    read_rows<stock::SettlementHidden>(value);
    read_rows<stock::MaintenanceDetail>(value);
    keep_outcome(auth::read_account_rows(value));
    // Descends only into objects and stops at depth 2. From body at depth 0, it reaches body["A"]
    // at depth 1 and body["A"]["B"] at depth 2, which is read but not entered. Arrays are read as
    // lists but never searched inside.
    if (depth == 2 || !value.is_object()) return;
    for (const auto& member : value.items()) read_nested_rows(member.value(), depth + 1);
}

void read_login_reply(const Json& body) {
    // A body that does not read as an AccountResponse ends this check. read_body has already kept
    // that failure through read_record.
    auto reply = vemar::record::read<auth::AccountResponse>(body);
    if (!reply) return;
    // All three conversions start from the same read reply. The login IP comes from its xpsauthn
    // member alone.
    keep_outcome(auth::Account::from_reply(*reply));
    keep_outcome(auth::Account::from_dma_reply(*reply));
    keep_outcome(auth::dma_login_ip(reply->xpsauthn));
}

void read_recover_reply(const Json& body) {
    auto reply = vemar::record::read<vemar::models::RecoverResponse>(body);
    if (!reply) return;
    // recs is moved out because the local reply is not used again.
    keep_outcome(vemar::models::Recover::from_reply(std::move(reply->recs)));
}

// The smart-order service's envelopes, read from the member "RESPONSE" (null when there is none).
void read_smart_order_reply(const Json& body) {
    // The tests come first because operator[] on a const json with a missing key is undefined
    // behaviour, and it throws on a non-object. The member is copied, so the readers get null when
    // it is absent.
    const Json response = body.is_object() && body.contains("RESPONSE") ? body["RESPONSE"] : Json(nullptr);
    read_record<contract::ConditionResult>(response);
    read_record<contract::CancelResult>(response);
    read_record<contract::ConditionDetailResult>(response);
    read_rows<contract::ConditionDetail>(response);
    read_rows<contract::ParentChildRecord>(response);
}

// The futures and options account lists, each from a copy of the body that it may take apart.
void read_account_replies(const Json& body) {
    // list_from_reply takes the copy by non-const reference. Reassigning body before each call
    // means no reader sees what an earlier one left.
    Json copy = body;
    keep_outcome(futopt::Position::list_from_reply(copy));
    copy = body;
    keep_outcome(futopt::HybridPosition::list_from_reply(copy));
    copy = body;
    keep_outcome(futopt::CloseRecord::list_from_reply(copy));
    copy = body;
    auto equity = futopt::Equity::list_from_reply(copy);
    keep_outcome(equity);
    // The two text forms of each row are built only when the whole list has read.
    if (equity) {
        for (const futopt::Equity& row : *equity) {
            keep(futopt::equity_compact_text(row));
            keep(futopt::equity_indented_text(row));
        }
    }
}

// The stock account queries' bodies, through the conversions their queries make.
void read_stock_account_replies(const Json& body) {
    // Each envelope and inner record is first read on its own from the same body.
    read_record<stock::InventoryResponse>(body);
    read_record<stock::UnrealizedResponse>(body);
    read_record<stock::RealizedResponse>(body);
    read_record<stock::SettlementResponse>(body);
    read_record<stock::MaintenanceNewResponse>(body);
    read_record<stock::MaintenanceSummary>(body);
    read_record<stock::BankRemain>(body);
    read_record<stock::MarginShortQuota>(body);
    read_record<stock::DayTradeStockInfo>(body);
    read_record<stock::SettlementValue>(body);
    read_record<stock::settlement::Wrapper>(body);
    read_record<stock::DetailInner>(body);

    keep_outcome(stock::BankRemain::from_reply(body));
    keep_outcome(stock::MarginShortQuota::from_reply(body));
    keep_outcome(stock::DayTradeStockInfo::from_reply(body));
    // Each list conversion needs a member of its envelope, so it runs only when the envelope
    // reads. A failed envelope read has already been kept above.
    if (auto r = vemar::record::read<stock::InventoryResponse>(body)) {
        keep_outcome(stock::Inventory::list_from_reply(r->xbftxacc));
    }
    if (auto r = vemar::record::read<stock::UnrealizedResponse>(body)) {
        keep_outcome(stock::UnrealizedData::list_from_reply(r->xbbasldrs));
    }
    if (auto r = vemar::record::read<stock::RealizedResponse>(body)) {
        keep_outcome(stock::Realized::list_from_reply(r->xbbopaccs));
        // The two texts here, and the account, branch and date below, are fixed sample inputs that
        // these conversions take.
        keep_outcome(stock::RealizedSummary::list_from_reply(r->xbbopaccs, "d", "d"));
    }
    if (auto r = vemar::record::read<stock::SettlementResponse>(body)) {
        keep_outcome(stock::SettlementData::from_reply(r->xbbopaccs));
    }
    if (auto r = vemar::record::read<stock::MaintenanceNewResponse>(body)) {
        keep_outcome(stock::MaintenanceData::from_reply(r->xpxfiast, "26", "6460", "20240102"));
    }
}

// Whatever a caller may read out of a reply or a notification body.
void read_body(const Json& body) {
    // The order is: the written form, the reply status check, every record reader, the order and
    // fill conversions, the per-reply helpers, then the nested lists. All of them take the body by
    // const reference or work on copies, so each sees it unchanged.
    keep(vemar::json::write(body));
    keep_outcome(vemar::types::check_reply(body));

    read_record<vemar::types::TAStatus>(body);
    read_record<auth::AccountResponse>(body);
    read_record<auth::PersonalInfo>(body);
    read_record<auth::AccountInner>(body);
    read_record<auth::Account>(body);
    read_record<auth::AccountRes>(body);
    read_record<stock::BatchResult>(body);
    read_record<stock::FilledData>(body);
    read_record<stock::FilledResponse>(body);
    read_record<stock::OrderResultHidden>(body);
    read_record<stock::OrderDetailHidden>(body);
    read_record<futopt::FutOptFilledData>(body);
    read_record<futopt::FilledDataResponse>(body);
    read_record<futopt::FutOptOrderResultHidden>(body);
    read_record<futopt::FutOptOrderDetailHidden>(body);
    read_record<vemar::models::RecoverResponse>(body);
    read_record<vemar::models::RecoverInner>(body);
    read_record<methods::Calendar>(body);
    read_record<methods::CalendarUnit>(body);
    read_record<futopt::position::PositionInner>(body);
    read_record<futopt::hybrid_position::PositionInner>(body);
    read_record<futopt::EquityInner>(body);
    read_record<futopt::close_record::InventoryInner>(body);
    read_record<futopt::InventoryCell>(body);

    // Each reader with an rvalue overload is called twice: once on the borrowed body, and once on
    // a temporary copy, Json(body), that it may move from.
    keep_outcome(stock::OrderResult::read(body));
    keep_outcome(stock::OrderResult::read(Json(body)));
    keep_outcome(stock::OrderResult::from_reply(body));
    keep_outcome(stock::OrderResult::list_from_reply(body));
    keep_outcome(vemar::vemar_sdk::stock::batch::results_from_reply(body));
    keep_outcome(futopt::FutOptOrderResult::deserialize(body));
    keep_outcome(futopt::FutOptOrderResult::deserialize(Json(body)));
    keep_outcome(futopt::FutOptOrderResult::from_reply(body));
    keep_outcome(futopt::FutOptOrderResult::list_from_reply(body));
    keep_outcome(futopt::EstimateMargin::from_reply(body));
    keep_outcome(vemar::vemar_sdk::futopt::futopt_result::filled_list_from_reply(body));

    read_login_reply(body);
    read_recover_reply(body);
    read_smart_order_reply(body);
    read_account_replies(body);
    read_stock_account_replies(body);
    read_nested_rows(body, 0);
}

// A notification body as the incoming loop reports it: its message, then its record.
template <class R>
void report(const Json& body) {
    // A body with no message adds nothing here. The record is converted whether or not a message
    // was found.
    if (auto message = vemar::notify_message(body)) keep(*message);
    auto converted = vemar::report_from_notify<R>(body);
    if (converted) {
        // second of the converted pair is the record, and its multiline form is kept.
        keep(vemar::record::print_multiline(converted->second));
    } else {
        keep(converted.error().message);
    }
}

// A notification body that is only checked while routing, read as the report's consumer reads it.
template <class R>
void report(std::string_view text) {
    // Used for kinds whose body is still raw text, which is parsed first. A parse failure keeps
    // only its message. A parsed body is reported and then also read the way any reply would be.
    auto body = methods::read_body(text);
    if (!body) return keep(body.error().message);
    report<R>(*body);
    read_body(*body);
}

// The visitor is a generic lambda, so for each alternative of the variant the branches are chosen
// at compile time. Every branch returns void, which is why return keep(...) is allowed.
void route(const methods::IncomingMessage::Variant& message) {
    using M = methods::IncomingMessage;
    std::visit(
        [](const auto& m) {
            using V = std::remove_cvref_t<decltype(m)>;
            if constexpr (std::is_same_v<V, M::Calendar>) {
                keep(vemar::record::print_multiline(m.calendar));
            } else {
                // A Response keeps its call id and then falls through to the body handling below,
                // since no report branch matches it.
                if constexpr (std::is_same_v<V, M::Response>) keep(m.call_id);
                if constexpr (std::is_same_v<V, M::StockOrder> || std::is_same_v<V, M::StockOrderChanged>) {
                    // report<R>(m.body) picks the Json or the string_view overload by the type of
                    // m.body for that alternative.
                    report<stock::OrderResult>(m.body);
                } else if constexpr (std::is_same_v<V, M::StockFilled>) {
                    report<stock::FilledData>(m.body);
                } else if constexpr (std::is_same_v<V, M::FutOptOrder> || std::is_same_v<V, M::FutOptOrderChanged>) {
                    report<futopt::FutOptOrderResult>(m.body);
                } else if constexpr (std::is_same_v<V, M::FutOptFilled>) {
                    report<futopt::FutOptFilledData>(m.body);
                } else if constexpr (std::is_same_v<decltype(m.body), std::string_view>) {
                    // A reply's body, read by its waiting caller.
                    auto body = methods::read_body(m.body);
                    // Here m.body is raw text. A parse failure keeps the message and leaves.
                    if (!body) return keep(body.error().message);
                    read_body(*body);
                } else {
                    // The remaining alternatives carry a body that is already parsed.
                    read_body(m.body);
                }
            }
        },
        message);
}

// The header alone, as each header record reads it.
void read_header(std::string_view text) {
    // The header is read straight from the raw text, apart from parse_incoming_message, so the
    // headers of messages it rejects are still read.
    methods::JsonStream stream(text);
    auto header = stream.next();
    // Returns on a stream error or when there is no first value. Otherwise the first JSON value is
    // taken as the header.
    if (!header || !*header) return;
    // All four header records read the same value, and one failing does not stop the others.
    read_record<methods::ResponseHeader>(**header);
    read_record<methods::NotifyHeader>(**header);
    read_record<methods::SystemHeader>(**header);
    read_record<methods::Header>(**header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes are viewed, not copied. The view covers exactly size bytes, including any NUL.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = methods::parse_incoming_message(text);
    // A parsed message goes to route. A rejected one keeps its error in both forms and, when one
    // was recovered, the call id of the reply it belonged to.
    if (parsed) {
        route(parsed->variant);
    } else {
        keep(parsed.error().error.display());
        keep(parsed.error().error.debug());
        if (parsed.error().reply_call_id) keep(*parsed.error().reply_call_id);
    }
    // Runs for every input, parsed or not.
    read_header(text);
    // libFuzzer expects 0 here. Faults show up only as crashes, sanitizer reports or uncaught
    // exceptions.
    return 0;
}
