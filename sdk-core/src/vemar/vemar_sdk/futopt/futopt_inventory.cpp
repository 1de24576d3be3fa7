/*
 * Runs the four futures and options account queries. Each query checks the account, logs at debug
 * level under this file's target, and waits for its reply through `call_futopt_query`. It then
 * reads the records with the model's `list_from_reply`. `converted` turns a failed read into an
 * OtherError carrying the displayed text, so callers see one plain error kind for replies that
 * cannot be read.
 */
#include "vemar/vemar_sdk/futopt/futopt_inventory.hpp"

#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "vemar/models/futopt/account_query.hpp"
#include "vemar/types/futopt/requests.hpp"
#include "vemar/vemar_sdk/futopt/frame.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::futopt::futopt_inventory";

// The records of a reply, or the conversion's error as a plain one with the same text.
template <class Records>
Result<Records> converted(std::expected<Records, SdkError>&& records) {
    if (!records) return fail(SdkError::OtherError{records.error().display()});
    return std::move(*records);
}

}  // namespace

Result<std::vector<models::futopt::Equity>> get_equity(const Sdk& sdk, models::auth::Account account) {
    // The account check comes first, so a refused call sends nothing and logs nothing here.
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    VLOG_DEBUG(kTarget, "[get_equity]");
    auto reply = call_futopt_query(sdk, types::calls::equity, std::move(account), models::futopt::EquityRequest{},
                                   "[get equity]: ");
    // A failed call passes its error through unchanged, unlike a failed conversion.
    if (!reply) return fail(std::move(reply.error()));
    return converted(models::futopt::Equity::list_from_reply(*reply));
}

Result<std::vector<models::futopt::CloseRecord>> get_inventory(const Sdk& sdk, models::auth::Account account,
                                                                std::string start_date,
                                                                std::optional<std::string> end_date) {
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    VLOG_DEBUG(kTarget, "[get_inventory]");
    // The dates are moved into the request as given; no normalisation happens here, unlike in
    // `get_filled`.
    auto reply = call_futopt_query(sdk, types::calls::close_position_record, std::move(account),
                                   models::futopt::InventoryRequest::make(std::move(start_date), std::move(end_date)),
                                   "[get inventory]: ");
    if (!reply) return fail(std::move(reply.error()));
    return converted(models::futopt::CloseRecord::list_from_reply(*reply));
}

Result<std::vector<models::futopt::Position>> query_single_position(const Sdk& sdk, models::auth::Account account) {
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    VLOG_DEBUG(kTarget, "[query_single_position]");
    // The single and hybrid position queries differ only in their call, request type and record
    // type.
    auto reply = call_futopt_query(sdk, types::calls::single_position, std::move(account),
                                   types::futopt::SinglePositionRequest{}, "[query_single_position]: ");
    if (!reply) return fail(std::move(reply.error()));
    return converted(models::futopt::Position::list_from_reply(*reply));
}

Result<std::vector<models::futopt::HybridPosition>> query_hybrid_position(const Sdk& sdk,
                                                                          models::auth::Account account) {
    if (auto checked = check_futopt_account(sdk, account); !checked) return fail(std::move(checked.error()));
    VLOG_DEBUG(kTarget, "[query_hybrid_position]");
    auto reply = call_futopt_query(sdk, types::calls::hybrid_position, std::move(account),
                                   types::futopt::HybridPositionRequest{}, "[query_hybrid_position]: ");
    if (!reply) return fail(std::move(reply.error()));
    return converted(models::futopt::HybridPosition::list_from_reply(*reply));
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt
