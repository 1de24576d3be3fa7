#pragma once

// The 24 enum classes. Each is made from its enum's name table (binding/class_spec.hpp), so
// including the tables is all a Python enum class needs.

#include "binding/class_table.hpp"
#include "vemar/constants/condition_enums.hpp"
#include "vemar/constants/order_enums.hpp"
