#pragma once

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::types {

// The data of the event recovery: no keys of its own; the body holds the stock template's keys
// and "_json".
struct RecoverEvent {};

constexpr auto record_table(record::of<RecoverEvent>) { return record::describe<RecoverEvent>("RecoverEvent"); }

}  // namespace sdk_core::vemar::types
