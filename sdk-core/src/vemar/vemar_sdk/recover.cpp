/*
 * Asks the server, once logged in, to recover events and reads its reply into per-account,
 * per-topic rows. The call runs under the connector lock, which is released as soon as the reply
 * returns. The reply is then read as RecoverResponse, and its recs are turned into Recover rows.
 */
#include "vemar/vemar_sdk/recover.hpp"

#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/types/recover_event.hpp"

namespace sdk_core::vemar::vemar_sdk {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::event";

}  // namespace

Result<std::vector<models::Recover>> recover_event_data(const Sdk& sdk) {
    // Reads the shared flag directly, with the same error check_login gives.
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    VLOG_DEBUG(kTarget, "[recover_event_data]");
    // The lambda scopes the connector guard, so the lock is released before the reply is parsed.
    Result<nlohmann::json> reply = [&] {
        auto connector = sdk.connector->lock();
        // Sent with no account and the stock template, not the futopt one.
        return connector->call_method(types::calls::recover_event,
                                      types::Command<types::RecoverEvent>{std::nullopt, sdk.stock_common, {}, 1});
    }();
    if (!reply) return fail(std::move(reply.error()));
    // A reply that is not the recovery record fails rather than passing for "nothing recovered".
    auto response = record::read<models::RecoverResponse>(std::move(*reply));
    if (!response) return fail(SdkError::ResponseParseError{std::move(response.error().message)});
    auto recovered = models::Recover::from_reply(std::move(response->recs));
    // Errors from turning the recs into rows are returned unchanged.
    if (!recovered) return fail(std::move(recovered.error()));
    return std::move(*recovered);
}

}  // namespace sdk_core::vemar::vemar_sdk
