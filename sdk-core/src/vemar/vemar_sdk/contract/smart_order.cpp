/*
 * Carries each smart-order operation through one path: the request object is written to text,
 * wrapped as ConditionSet or ConditionGet data in a command with a fresh common template, and sent
 * under the connector lock. The reply's "RESPONSE" member then goes to one of three readers, which
 * share read_envelope to turn reader errors and service refusals into failures. The remaining
 * helpers are the checks and inputs an operation needs before it calls: dates, account and login,
 * request objects and the subscriber.
 */
#include "vemar/vemar_sdk/contract/smart_order.hpp"

#include <chrono>
#include <utility>

#include "logging/log.hpp"
#include "util/duration_text.hpp"
#include "vemar/json/writer.hpp"
#include "vemar/models/contract/checks.hpp"
#include "vemar/models/utils/dates.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/command.hpp"

namespace sdk_core::vemar::vemar_sdk::contract {
namespace {

namespace models = sdk_core::vemar::models;

// The connector guard is a local, so the lock is held until call_method returns and two calls
// never interleave on the connector.
template <class Data>
Result<nlohmann::json> call_with(const Sdk& sdk, const types::CallDescriptor& descriptor, Data data,
                                 std::string_view domain) {
    types::StockCommon common{std::nullopt, std::nullopt, std::string(domain), "0", std::nullopt};
    auto connector = sdk.connector->lock();
    return connector->call_method(descriptor,
                                  types::Command<Data>{std::nullopt, std::move(common), std::move(data), 1});
}

// The envelope of `response`, or the reader's error; a refusal of the service fails with its advisory.
template <class Envelope>
Result<Envelope> read_envelope(Result<nlohmann::json>&& response) {
    // A transport error passes through unchanged; only a reply that arrived is read.
    if (!response) return fail(std::move(response.error()));
    auto envelope = record::read<Envelope>(std::move(*response));
    if (!envelope) return fail(std::move(envelope.error()));
    // The advisory is moved out of the envelope into the error, so a refusal keeps the service's
    // own text.
    if (!envelope->reply.succeeded()) return fail(SdkError::OtherError{std::move(envelope->reply.advisory)});
    return std::move(*envelope);
}

}  // namespace

Result<nlohmann::json> smart_order_call(const Sdk& sdk, const SmartCall& call, const nlohmann::json& request) {
    // Written before the clock starts, so the timing line measures only the call, not the writing
    // of the request.
    std::string text = json::write(request);
    std::optional<std::string> lino;
    // Without a code from call_lino the field stays absent, rather than set to an empty text.
    if (auto code = constants::call_lino(call.market)) lino = std::string(*code);
    const auto start = std::chrono::steady_clock::now();
    // Both branches carry the same three fields; only the query flag decides the descriptor and
    // the data type.
    Result<nlohmann::json> reply =
        call.query ? call_with(sdk, types::calls::condition_get,
                               ConditionGet{std::string(call.webapi), std::move(text), std::move(lino)}, call.domain)
                   : call_with(sdk, types::calls::condition_set,
                               ConditionSet{std::string(call.webapi), std::move(text), std::move(lino)}, call.domain);
    // The elapsed time is measured only when Info is enabled, and the line is written before the
    // error check, so failed calls are timed too.
    if (logging::enabled(logging::Level::Info)) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        VLOG_INFO("client", "{}{}", call.label,
                  util::duration_text(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)));
    }
    if (!reply) return fail(std::move(reply.error()));
    // A reply that is not an object, or an object without "RESPONSE", yields JSON null instead of
    // a failure here.
    if (reply->is_object()) {
        if (auto it = reply->find("RESPONSE"); it != reply->end()) return std::move(*it);
    }
    return nlohmann::json(nullptr);
}

Result<models::contract::ConditionOrderResult> placement_result(Result<nlohmann::json> response) {
    auto envelope = read_envelope<models::contract::ConditionResult>(std::move(response));
    if (!envelope) return fail(std::move(envelope.error()));
    // Only the SmartOrderResponse member is kept; the rest of the envelope is dropped.
    return std::move(envelope->SmartOrderResponse);
}

Result<std::string> cancel_result(Result<nlohmann::json> response) {
    auto envelope = read_envelope<models::contract::CancelResult>(std::move(response));
    if (!envelope) return fail(std::move(envelope.error()));
    // Success still returns the advisory text, the same field a refusal would carry as its error.
    return std::move(envelope->reply.advisory);
}

Result<std::vector<models::contract::ConditionDetail>> detail_result(Result<nlohmann::json> response) {
    auto envelope = read_envelope<models::contract::ConditionDetailResult>(std::move(response));
    if (!envelope) return fail(std::move(envelope.error()));
    // The reply check runs first, so a refused reply fails with its advisory even when `responses`
    // is also missing.
    if (!envelope->responses) return fail(SdkError::ResponseParseError{"missing field `responses`"});
    return std::move(*envelope->responses);
}

Result<PlacementDates> placement_dates(const std::string& start, const std::string& end, std::uint32_t days,
                                       std::string_view window) {
    // The start date is checked first, so a bad start is reported even when the end date is also
    // bad.
    auto first = models::utils::normalize_date(start);
    if (!first) return fail(std::move(first.error()));
    // The end date alone is held to the `days` window, e.g. 90 with kConditionWindowDays, and
    // `window` goes along to that check.
    auto last = models::utils::check_date_in_range(end, days, window);
    if (!last) return fail(std::move(last.error()));
    return PlacementDates{std::move(*first), std::move(*last)};
}

// Any market value, whichever enumerator it is, gives "2".
std::string_view domain_of(std::optional<constants::FutOptConditionMarketType> market) { return market ? "2" : "1"; }

Result<void> require_account_for(const models::auth::Account& account,
                                 std::optional<constants::FutOptConditionMarketType> market) {
    return market ? models::contract::require_futopt_account(account)
                  : models::contract::require_stock_account(account);
}

Result<void> require_account_and_login(const Sdk& sdk, const models::auth::Account& account,
                                       std::optional<constants::FutOptConditionMarketType> market) {
    // The account check comes first, so a wrong kind of account is reported even when the session
    // is logged out.
    if (auto ok = require_account_for(account, market); !ok) return ok;
    return require_login(sdk);
}

nlohmann::json text_object(std::initializer_list<std::pair<const char*, std::string>> members) {
    nlohmann::json object = nlohmann::json::object();
    // A key given twice keeps its last value, because assignment overwrites the earlier member.
    for (const auto& [key, value] : members) object[key] = value;
    return object;
}

Result<models::contract::Subscriber> subscriber(const Sdk& sdk, const models::auth::Account& account) {
    // A session without the login's personal information cannot name the subscriber: nothing is sent.
    if (!sdk.personal_info) return fail(SdkError::NotLoginError{});
    // A present personal_info is enough here; the logged-in flag is not read.
    return models::contract::Subscriber::of(*sdk.personal_info, account);
}

Result<void> require_login(const Sdk& sdk) {
    // The flag is read once at the time of the call, so a logout after this check does not stop a
    // call already past it.
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    return {};
}

}  // namespace sdk_core::vemar::vemar_sdk::contract
