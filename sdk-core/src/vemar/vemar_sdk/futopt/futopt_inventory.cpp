#include "vemar/vemar_sdk/futopt/futopt_inventory.hpp"

#include <chrono>
#include <string_view>
#include <type_traits>
#include <utility>

#include "logging/log.hpp"
#include "util/duration_text.hpp"
#include "vemar/models/futopt/account_query.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/types/futopt/requests.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::futopt::futopt_inventory";

Result<void> check_account(const Sdk& sdk, const models::auth::Account& account) {
    if (account.account_type != "futopt") return fail(SdkError::AccountTypeError{});
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    return {};
}

// One waiting call with `data` under the connector lock, timed from before the lock is taken;
// the timing line is written whether the call succeeded or not.
template <class Data>
Result<nlohmann::json> query(const Sdk& sdk, models::auth::Account&& account, const types::CallDescriptor& call,
                             Data&& data, std::string_view timing_text) {
    const auto start = std::chrono::steady_clock::now();
    Result<nlohmann::json> reply = [&] {
        auto connector = sdk.connector->lock();
        return connector->call_method(
            call, types::Command<std::remove_cvref_t<Data>>{std::move(account), sdk.futopt_common,
                                                            std::forward<Data>(data), 1});
    }();
    VLOG_INFO("client", "{}{}", timing_text, util::duration_text(std::chrono::steady_clock::now() - start));
    return reply;
}

// The records of a reply, or the conversion's error as a plain one with the same text.
template <class Records>
Result<Records> converted(std::expected<Records, SdkError>&& records) {
    if (!records) return fail(SdkError::OtherError{records.error().display()});
    return std::move(*records);
}

}  // namespace

Result<std::vector<models::futopt::Equity>> get_equity(const Sdk& sdk, models::auth::Account account) {
    if (auto checked = check_account(sdk, account); !checked) return fail(std::move(checked.error()));
    VLOG_DEBUG(kTarget, "[get_equity]");
    auto reply = query(sdk, std::move(account), types::calls::equity, models::futopt::EquityRequest{}, "[get equity]: ");
    if (!reply) return fail(std::move(reply.error()));
    return converted(models::futopt::Equity::list_from_reply(*reply));
}

Result<std::vector<models::futopt::CloseRecord>> get_inventory(const Sdk& sdk, models::auth::Account account,
                                                       std::string start_date, std::optional<std::string> end_date) {
    if (auto checked = check_account(sdk, account); !checked) return fail(std::move(checked.error()));
    VLOG_DEBUG(kTarget, "[get_inventory]");
    auto reply = query(sdk, std::move(account), types::calls::close_position_record,
                       models::futopt::InventoryRequest::make(std::move(start_date), std::move(end_date)),
                       "[get inventory]: ");
    if (!reply) return fail(std::move(reply.error()));
    return converted(models::futopt::CloseRecord::list_from_reply(*reply));
}

Result<std::vector<models::futopt::Position>> query_single_position(const Sdk& sdk, models::auth::Account account) {
    if (auto checked = check_account(sdk, account); !checked) return fail(std::move(checked.error()));
    VLOG_DEBUG(kTarget, "[query_single_position]");
    auto reply = query(sdk, std::move(account), types::calls::single_position, types::futopt::SinglePositionRequest{},
                       "[query_single_position]: ");
    if (!reply) return fail(std::move(reply.error()));
    return converted(models::futopt::Position::list_from_reply(*reply));
}

Result<std::vector<models::futopt::HybridPosition>> query_hybrid_position(const Sdk& sdk, models::auth::Account account) {
    if (auto checked = check_account(sdk, account); !checked) return fail(std::move(checked.error()));
    VLOG_DEBUG(kTarget, "[query_hybrid_position]");
    auto reply = query(sdk, std::move(account), types::calls::hybrid_position, types::futopt::HybridPositionRequest{},
                       "[query_hybrid_position]: ");
    if (!reply) return fail(std::move(reply.error()));
    return converted(models::futopt::HybridPosition::list_from_reply(*reply));
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt
