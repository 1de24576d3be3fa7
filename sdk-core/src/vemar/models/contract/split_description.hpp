#pragma once

// How a time-slice order is cut into slices. The same record, its quantities brought to the
// units of the order's market, is the "Description" of the time-slice request: its wire form has
// all six members, an absent total or end time written as null, the method as its two-digit code.

#include <cstdint>
#include <optional>
#include <string>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::contract {

struct SplitDescription {
    constants::TimeSliceOrderType method = constants::TimeSliceOrderType::Type1;
    std::int32_t interval = 0;
    std::int64_t single_quantity = 0;
    std::optional<std::int64_t> total_quantity;
    std::string start_time;
    std::optional<std::string> end_time;
};

constexpr auto record_table(record::of<SplitDescription>) {
    using namespace record;
    return describe("SplitDescription", some_style,
                    field("method", &SplitDescription::method),
                    field("interval", &SplitDescription::interval),
                    field("single_quantity", &SplitDescription::single_quantity, key("singleQuantity")),
                    field("total_quantity", &SplitDescription::total_quantity, key("totalQuantity"), null_if_absent),
                    field("start_time", &SplitDescription::start_time, key("startTime")),
                    field("end_time", &SplitDescription::end_time, key("endTime"), null_if_absent));
}

}  // namespace sdk_core::vemar::models::contract
