#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "vemar/record/write.hpp"

namespace sdk_core::vemar::types {

// Batch bodies carry their items side by side in one object, each key of the item at position i
// (counted from 1) followed by i in decimal: "lino" of the third item is "lino3". `entry(item)`
// gives the item's keys as a record with a field table, written by that table.
template <class Items, class Entry>
void write_numbered(const Items& items, nlohmann::json& body, Entry&& entry) {
    std::size_t position = 0;
    for (const auto& item : items) {
        const std::string suffix = std::to_string(++position);
        nlohmann::json members = record::to_json(entry(item));
        for (auto& [key, value] : members.get_ref<nlohmann::json::object_t&>()) {
            body[key + suffix] = std::move(value);
        }
    }
}

}  // namespace sdk_core::vemar::types
