#pragma once

// The envelope of every call to the smart-order service: the service command ("webapi"), the
// service request as a JSON text carried in a JSON string, and the night market's "lino", in a
// body with a fresh smart-order template ("domn", "sbdm" "0") and no account keys. Commands go
// signed as "AtxXBFTXORD", queries unsigned as "GetXBFTXOrd"; the answer is the reply member
// "RESPONSE".

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/contract/builders.hpp"
#include "vemar/models/contract/response.hpp"
#include "vemar/models/contract/result.hpp"
#include "vemar/record/table.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace sdk_core::vemar::vemar_sdk::contract {

// The data of a smart-order call; commands and queries have a type each, with one form.
template <bool Query>
struct SmartOrderData {
    std::string webapi;
    std::string request;
    std::optional<std::string> lino;
};

using ConditionSet = SmartOrderData<false>;
using ConditionGet = SmartOrderData<true>;

template <bool Query>
constexpr auto record_table(record::of<SmartOrderData<Query>>) {
    using namespace record;
    using R = SmartOrderData<Query>;
    return describe(Query ? "ConditionGet" : "ConditionSet",
                    field("webapi", &R::webapi),
                    field("request", &R::request),
                    field("lino", &R::lino));
}

// One smart-order call as an operation makes it.
struct SmartCall {
    bool query = false;  // ConditionGet, unsigned; else ConditionSet, signed with a key installed
    std::string_view webapi;
    std::string_view label;  // the timing line's start, "[place_contract_order]: "
    std::string_view domain;  // "domn": "1" stock, "2" futures and options
    std::optional<constants::FutOptConditionMarketType> market;  // gives "lino" for the night markets
};

// Sends `request` (written compact, keys in order) under the connector lock, waits for the reply,
// writes the timing line under "client" whatever the outcome, and gives the reply's "RESPONSE"
// (null when the reply has none) or the call's error.
Result<nlohmann::json> smart_order_call(const Sdk& sdk, const SmartCall& call, const nlohmann::json& request);

// "RESPONSE" read as each kind of envelope: a value that does not read fails with the reader's
// text; a reply code other than "0" fails with OtherError carrying the service's advisory.
Result<models::contract::ConditionOrderResult> placement_result(Result<nlohmann::json> response);
Result<std::string> cancel_result(Result<nlohmann::json> response);
// A successful reply without a list of orders is no empty list: it fails as an unreadable reply.
Result<std::vector<models::contract::ConditionDetail>> detail_result(Result<nlohmann::json> response);

// The validity window of the condition, stop and trailing placements.
inline constexpr std::string_view kConditionWindowName = "Conditional orders";
inline constexpr std::uint32_t kConditionWindowDays = 90;

// The dates of a placement, written "%Y/%m/%d": the start date judged only in its form, the end
// date also within `days` of today (UTC), both limits included.
struct PlacementDates {
    std::string start;
    std::string end;
};
Result<PlacementDates> placement_dates(const std::string& start, const std::string& end, std::uint32_t days,
                                       std::string_view window);

// The domain of a call that may name a futures and options market: "1" without one.
std::string_view domain_of(std::optional<constants::FutOptConditionMarketType> market);

// Without a market the account must be a stock account, with one a futures and options account.
Result<void> require_account_for(const models::auth::Account& account,
                                 std::optional<constants::FutOptConditionMarketType> market);

// The checks of the calls that name their market, in their order: the account for the market,
// then the login.
Result<void> require_account_and_login(const Sdk& sdk, const models::auth::Account& account,
                                       std::optional<constants::FutOptConditionMarketType> market);

// A request object of text members (a query or the cancellation); written, its members come out
// in byte order of their keys whatever the order given here.
nlohmann::json text_object(std::initializer_list<std::pair<const char*, std::string>> members);

// The logged-in session's personal information with the account, for the builders.
Result<models::contract::Subscriber> subscriber(const Sdk& sdk, const models::auth::Account& account);

// NotLoginError unless the session is logged in.
Result<void> require_login(const Sdk& sdk);

}  // namespace sdk_core::vemar::vemar_sdk::contract
