#pragma once

// The single futures and options order actions: place, cancel, change the price, change the lot.
// Each checks the account and the session, builds its request and sends it signed (when a signing
// key is installed) under the connector lock, then hands back the pending reply at once; the
// caller awaits it with no lock held. A refusal sends nothing.

#include <optional>
#include <string>
#include <string_view>

#include "transport/waiting_call_registry.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/futopt/futopt_order.hpp"
#include "vemar/models/futopt/modify.hpp"
#include "vemar/models/futopt/order_result.hpp"
#include "vemar/types/futopt/requests.hpp"
#include "vemar/vemar_sdk/futopt/frame.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt {

// Replaces the futures roots of a split order by the broker's product symbols, or writes the option
// strikes in tenths of the product's multiplier ("stpr", and "sesp" for a second leg). A product
// missing from the session's maps is `SymbolNameError`. Each map is locked only for its lookups.
Result<void> resolve_order_symbols(const Sdk& sdk, models::futopt::FutOptOrderRequest& request);

// One order of a placement as it goes out: checked, its user text cut (the `UserDefTooLong` event
// carrying the full text; a failed send of it is an Error line under `log_target`), the wire record
// built and its symbols resolved.
Result<models::futopt::FutOptOrderRequest> order_request(const Sdk& sdk, models::futopt::FutOptOrder order,
                                                         std::string_view log_target);

// Checks the order, cuts its user text (sending the `UserDefTooLong` event with the full text),
// builds the wire record and resolves its symbols before sending.
Result<transport::PendingReply> place_futopt_order(const Sdk& sdk, models::auth::Account account,
                                                   models::futopt::FutOptOrder order, bool unblock);

// The cancellation of a reported order; `CanNotModifyError` when the order has no symbol.
Result<types::futopt::FutOptCancelOrderRequest> to_cancel_request(const models::futopt::FutOptOrderResult& order);

Result<transport::PendingReply> cancel_order(const Sdk& sdk, models::auth::Account account,
                                             models::futopt::FutOptOrderResult order, bool unblock);

// The change is checked before it is sent.
Result<transport::PendingReply> modify_price(const Sdk& sdk, models::auth::Account account,
                                             models::futopt::FutOptModifyPrice change, bool unblock);

// The new lot is sent as it is.
Result<transport::PendingReply> modify_lot(const Sdk& sdk, models::auth::Account account,
                                           models::futopt::FutOptModifyLot change, bool unblock);

}  // namespace sdk_core::vemar::vemar_sdk::futopt
