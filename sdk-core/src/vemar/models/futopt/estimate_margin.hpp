#pragma once

// The margin that the broker would require for an order that has not been placed, as the
// margin-estimate query gives it to Python.

#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

struct EstimateMargin {
    std::string date;
    std::string currency;
    double estimate_margin = 0;

    // From the reply's "XBFTXACC": the estimate is "joco500" less "jodo500", an absent amount
    // counting as 0. No such member: EmptyTargetResponseError; a member that does not read:
    // OtherError with the reader's text.
    static std::expected<EstimateMargin, SdkError> from_reply(const nlohmann::json& reply);
};

// It has no wire form of its own: it is always worked out from `EstimateMarginInner`.
constexpr auto record_table(record::of<EstimateMargin>) {
    using namespace record;
    return describe("EstimateMargin",
                    field("date", &EstimateMargin::date, not_on_wire),
                    field("currency", &EstimateMargin::currency, not_on_wire),
                    field("estimate_margin", &EstimateMargin::estimate_margin, not_on_wire));
}

}  // namespace sdk_core::vemar::models::futopt
