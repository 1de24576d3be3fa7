#pragma once

// Stock batches: the four actions that place, change or cancel up to 100 orders in one signed
// "BatXBFTXOrd" call and return its pending reply at once (read it with
// `OrderResult::list_from_reply`), and the two queries of the batches sent today. Every action
// checks, in this order, the account, the login, the number of items (BatchOrderLengthTooLong
// beyond 100) and each item; nothing is sent when a check fails. The caller holds the session lock.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "transport/waiting_call_registry.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/stock/batch.hpp"
#include "vemar/models/stock/modify.hpp"
#include "vemar/models/stock/modify_quantity.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/types/stock/requests.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::batch {

// The order results of a batch action's reply, as `OrderResult::list_from_reply` reads them;
// when the reply has no list and its status reports an error, that error (ResponseError).
Result<std::vector<models::stock::OrderResult>> results_from_reply(const nlohmann::json& reply);

// Every user text of more than 10 bytes is cut and reported by a UserDefTooLong event before the
// count and the orders are checked, so a refused batch has already sent its events.
Result<transport::PendingReply> batch_place_order(const Sdk& sdk, const models::auth::Account& account,
                                                  std::vector<types::stock::Order> orders);

// Each change must keep to the lot rule of its market.
Result<transport::PendingReply> batch_modify_quantity(const Sdk& sdk, const models::auth::Account& account,
                                                      std::vector<models::stock::ModifyQuantity> changes);

// Each change must pass `ModifyPrice::check`.
Result<transport::PendingReply> batch_modify_price(const Sdk& sdk, const models::auth::Account& account,
                                                   std::vector<models::stock::ModifyPrice> changes);

Result<transport::PendingReply> batch_cancel_order(const Sdk& sdk, const models::auth::Account& account,
                                                   std::vector<models::stock::OrderResult> orders);

// The batches sent today (local date). A reply without a list gives no batches; a list that does
// not read fails with ResponseParseError and the reader's text.
Result<std::vector<models::stock::BatchResult>> batch_order_list(const Sdk& sdk,
                                                                 const models::auth::Account& account);

// The orders of one batch, by its date and sequence number; a reply without a list gives none.
Result<std::vector<models::stock::OrderResult>> batch_order_result(const Sdk& sdk,
                                                                   const models::auth::Account& account,
                                                                   const models::stock::BatchResult& batch);

}  // namespace sdk_core::vemar::vemar_sdk::stock::batch
