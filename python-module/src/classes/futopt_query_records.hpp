#pragma once

// The margin estimate of an order as Python sees it: read-only, no constructor.

#include "binding/class_table.hpp"
#include "vemar/models/futopt/estimate_margin.hpp"

namespace vemar_lyx::binding {

template <>
struct PyClass<sdk_core::vemar::models::futopt::EstimateMargin> : RecordClass {
    static constexpr const char* name = "EstimateMargin";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {{"date"}, {"currency"}, {"estimate_margin"}};
};

}  // namespace vemar_lyx::binding
