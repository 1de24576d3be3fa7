#pragma once

// The smart-order service's status and the envelopes of its placement and cancellation replies.
// Every reply of the service carries a `Reply`; "0" in `replyCode` is success, anything else is a
// refusal whose `advisory` is the text the user reads.

#include <optional>
#include <string>

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::contract {

struct Reply {
    std::string replyCode;
    std::string advisory;

    // Exactly the one character "0": "00", " 0" and "" are refusals.
    bool succeeded() const { return replyCode == "0"; }
};

constexpr auto record_table(record::of<Reply>) {
    using namespace record;
    return describe("Reply", field("replyCode", &Reply::replyCode), field("advisory", &Reply::advisory));
}

// The identifier the service gave a new conditional order; its key is the upper-case "GUID".
struct ConditionOrderResult {
    std::optional<std::string> guid;
};

constexpr auto record_table(record::of<ConditionOrderResult>) {
    using namespace record;
    return describe("ConditionOrderResult", field("guid", &ConditionOrderResult::guid, key("GUID"), optional));
}

// The envelope of a placement. Each kind of placement names its result member differently; any
// one of the four names fills the field, two of them in one reply are a duplicate.
struct ConditionResult {
    ConditionOrderResult SmartOrderResponse;
    Reply reply;
};

constexpr auto record_table(record::of<ConditionResult>) {
    using namespace record;
    return describe("ConditionResult",
                    field("SmartOrderResponse", &ConditionResult::SmartOrderResponse,
                          keys("SmartOrderResponse", "SmartOrder2Response", "SmartOrderAPIResponse",
                               "SmartOrderDTResponse")),
                    field("reply", &ConditionResult::reply));
}

struct CancelResult {
    Reply reply;
};

constexpr auto record_table(record::of<CancelResult>) {
    using namespace record;
    return describe("CancelResult", field("reply", &CancelResult::reply));
}

}  // namespace sdk_core::vemar::models::contract
