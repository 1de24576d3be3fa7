#pragma once

// One trigger of a conditional order: the market value `trigger` of `symbol`, compared by
// `comparison` with `trigger_value`. Built by Python code; its values are judged only when an
// order that carries it is placed.

#include <string>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::contract {

struct Condition {
    constants::TradingType market_type = constants::TradingType::Reference;
    std::string symbol;
    constants::TriggerContent trigger = constants::TriggerContent::BidPrice;
    std::string trigger_value;  // a price, a quantity or a time of day, as text
    constants::Operator comparison = constants::Operator::GreaterThanOrEqual;
};

constexpr auto record_table(record::of<Condition>) {
    using namespace record;
    return describe("Condition",
                    field("market_type", &Condition::market_type),
                    field("symbol", &Condition::symbol),
                    field("trigger", &Condition::trigger),
                    field("trigger_value", &Condition::trigger_value),
                    field("comparison", &Condition::comparison));
}

}  // namespace sdk_core::vemar::models::contract
