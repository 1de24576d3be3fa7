/*
 * Checks that a SplitDescription is written to JSON with all six members present in byte order of
 * their keys. Empty optionals come out as null, and the order type comes out as a string.
 */
#include <gtest/gtest.h>

#include <optional>

#include "vemar/json/writer.hpp"
#include "vemar/models/contract/split_description.hpp"
#include "vemar/record/write.hpp"

namespace sdk_core::vemar::models {
namespace {

using constants::TimeSliceOrderType;

TEST(InputRecords, SplitDescriptionWireFormHasAllSixMembers) {
    contract::SplitDescription bare{TimeSliceOrderType::Type1, 60, 5, std::nullopt, "090000", std::nullopt};
    EXPECT_EQ(vemar::json::write(record::to_json(bare)),
              R"({"endTime":null,"interval":60,"method":"41","singleQuantity":5,"startTime":"090000","totalQuantity":null})");

    // Negative interval and empty startTime still come out as written. Each set optional comes out
    // as its value.
    contract::SplitDescription full{TimeSliceOrderType::Type7, -1, 2, 20, "", "133000"};
    EXPECT_EQ(vemar::json::write(record::to_json(full)),
              R"({"endTime":"133000","interval":-1,"method":"19","singleQuantity":2,"startTime":"","totalQuantity":20})");
}

}  // namespace
}  // namespace sdk_core::vemar::models
