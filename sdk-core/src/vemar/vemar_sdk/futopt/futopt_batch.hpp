#pragma once

// Futures and options batches: up to 100 new orders, lot changes, price changes or cancellations
// in one signed call, sent without waiting (the caller awaits the pending reply with no lock
// held), and the two queries of the day's batches, which wait for their reply. A batch is all or
// nothing on this side: one refused entry, or more than 100 entries, sends nothing.

#include <cstddef>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "transport/waiting_call_registry.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/futopt/futopt_order.hpp"
#include "vemar/models/futopt/modify.hpp"
#include "vemar/models/futopt/order_result.hpp"
#include "vemar/models/stock/batch.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt {

// The most entries one batch action sends.
inline constexpr std::size_t kBatchLimit = 100;

// Every order is checked, its user text cut (with its event) and its symbols resolved before the
// count is judged, so a batch too long still sends the events of its orders.
Result<transport::PendingReply> batch_place_order(const Sdk& sdk, models::auth::Account account,
                                                  std::vector<models::futopt::FutOptOrder> orders);

// The lots are not judged.
Result<transport::PendingReply> batch_modify_lot(const Sdk& sdk, models::auth::Account account,
                                                 std::vector<models::futopt::FutOptModifyLot> orders);

// The count is judged before the first change is checked.
Result<transport::PendingReply> batch_modify_price(const Sdk& sdk, models::auth::Account account,
                                                   std::vector<models::futopt::FutOptModifyPrice> orders);

Result<transport::PendingReply> batch_cancel_order(const Sdk& sdk, models::auth::Account account,
                                                   std::vector<models::futopt::FutOptOrderResult> orders);

// Today's batches (local calendar), in reply order. A reply without a list is none, unless its
// status reports an error, which fails the call; a list that does not read is
// `ResponseParseError` with the reader's text.
Result<std::vector<models::stock::BatchResult>> batch_order_list(const Sdk& sdk, models::auth::Account account);

// The order results of one batch, read as `batch_order_list` reads its list. The account sent is
// `account`, whatever account the batch names.
// The order results of a batch action's reply, at "/XBFTXORDS/XBFTXORDS". A reply without them
// fails with the error its status reports, else with `EmptyTargetResponseError`.
Result<std::vector<models::futopt::FutOptOrderResult>> batch_results_from_reply(const nlohmann::json& reply);

Result<std::vector<models::futopt::FutOptOrderResult>> batch_order_result(const Sdk& sdk,
                                                                          models::auth::Account account,
                                                                          models::stock::BatchResult batch);

}  // namespace sdk_core::vemar::vemar_sdk::futopt
