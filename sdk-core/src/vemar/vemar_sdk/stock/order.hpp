#pragma once

// The four single stock order actions. Each checks the account, the login and its input, sends
// one signed "SetXBFTXOrd" call under the connector lock and returns its pending reply at once;
// the caller waits for it with every lock released and reads it with `OrderResult::from_reply`.
// Nothing is sent when a check fails. The caller holds the session lock.

#include "transport/waiting_call_registry.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/stock/modify.hpp"
#include "vemar/models/stock/modify_quantity.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/types/stock/requests.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::order {

// A user text of more than 10 bytes is cut to at most 10 before the send and the uncut text goes
// out as a UserDefTooLong event. `unblock` asks the server to answer before the order is done
// ("_asyn" 2).
Result<transport::PendingReply> place_order(const Sdk& sdk, const models::auth::Account& account,
                                            types::stock::Order order, bool unblock);

// CanNotModifyError for an order result without a symbol.
Result<transport::PendingReply> cancel_order(const Sdk& sdk, const models::auth::Account& account,
                                             const models::stock::OrderResult& order, bool unblock);

Result<transport::PendingReply> modify_price(const Sdk& sdk, const models::auth::Account& account,
                                             const models::stock::ModifyPrice& change, bool unblock);

Result<transport::PendingReply> modify_quantity(const Sdk& sdk, const models::auth::Account& account,
                                                const models::stock::ModifyQuantity& change, bool unblock);

}  // namespace sdk_core::vemar::vemar_sdk::stock::order
