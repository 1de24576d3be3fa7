#pragma once

// The closing part of a stock day-trade conditional order: when the position is closed
// (`day_trade_end_time`, a time of day as text), at which price, and whether the order is
// cancelled automatically.

#include <optional>
#include <string>

#include "vemar/constants/condition_enums.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::contract {

struct ConditionDayTrade {
    std::string day_trade_end_time;
    bool auto_cancel = false;
    std::optional<std::string> price;
    constants::ConditionPriceType price_type = constants::ConditionPriceType::Limit;
};

constexpr auto record_table(record::of<ConditionDayTrade>) {
    using namespace record;
    return describe("ConditionDayTrade", some_style,
                    field("day_trade_end_time", &ConditionDayTrade::day_trade_end_time),
                    field("auto_cancel", &ConditionDayTrade::auto_cancel),
                    field("price", &ConditionDayTrade::price),
                    field("price_type", &ConditionDayTrade::price_type));
}

}  // namespace sdk_core::vemar::models::contract
