#pragma once

// Request records written as JSON values through their tables (table.hpp): each field under its
// wire key in declared order, a later key replacing an earlier one; texts as strings, integers and
// floats as numbers, booleans as booleans, enums as the JSON string of `request_code(value)`
// (found by argument-dependent lookup next to the enum), lists as arrays, nested records as
// objects or, flattened, as members of the same object. An absent optional field is left out, or
// written as null where the field says null_if_absent. Fixed entries are written as given.
//
//   nlohmann::json body = record::to_json(cancel);     // {"_oxtp":"30","asty":"1",...}
//   record::write_members(command.data, body);         // the members added to an object

#include <cstdint>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::record {

template <Described T>
void write_members(const T& record, nlohmann::json& object);

namespace detail {

template <class M>
nlohmann::json write_value(const M& value) {
    if constexpr (is_optional_v<M>) {
        return value ? write_value(*value) : nlohmann::json(nullptr);
    } else if constexpr (is_vector_v<M>) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& element : value) array.push_back(write_value(element));
        return array;
    } else if constexpr (Described<M>) {
        nlohmann::json object = nlohmann::json::object();
        write_members(value, object);
        return object;
    } else if constexpr (std::is_enum_v<M>) {
        return nlohmann::json(std::string(request_code(value)));
    } else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, bool> ||
                         std::is_same_v<M, double> || std::is_same_v<M, nlohmann::json>) {
        return nlohmann::json(value);
    } else if constexpr (std::is_integral_v<M> && std::is_signed_v<M>) {
        return nlohmann::json(static_cast<std::int64_t>(value));
    } else {
        static_assert(!sizeof(M), "records write texts, signed integers, doubles, booleans, enums, records and lists");
    }
}

template <const auto& Tab, std::size_t I, class T>
void write_entry(const T& record, nlohmann::json& object) {
    constexpr const auto& entry = get<I>(Tab.entries);
    using E = std::remove_cvref_t<decltype(entry)>;
    if constexpr (std::is_same_v<E, Fixed>) {
        if constexpr (entry.is_text) {
            object[std::string(entry.key)] = std::string(entry.text);
        } else {
            object[std::string(entry.key)] = entry.number;
        }
    } else if constexpr (entry.wire == Wire::flattened) {
        const auto& member = record.*(entry.member);
        if constexpr (is_optional_v<typename E::member_type>) {
            if (member) write_members(*member, object);
        } else {
            write_members(member, object);
        }
    } else if constexpr (entry.wire == Wire::keyed) {
        const auto& member = record.*(entry.member);
        if constexpr (is_optional_v<typename E::member_type> && !entry.null_if_absent) {
            if (!member) return;
        }
        object[std::string(entry.key())] = write_value(member);
    }
}

}  // namespace detail

// Adds the record's members to `object` (a JSON object).
template <Described T>
void write_members(const T& record, nlohmann::json& object) {
    using Tab = std::remove_cvref_t<decltype(table<T>)>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (detail::write_entry<table<T>, I>(record, object), ...);
    }(std::make_index_sequence<Tab::size>{});
}

template <Described T>
nlohmann::json to_json(const T& record) {
    nlohmann::json object = nlohmann::json::object();
    write_members(record, object);
    return object;
}

}  // namespace sdk_core::vemar::record
