#pragma once

// The generic record reader. A record is read from a JSON object by key or from a JSON array by
// position, through its table (table.hpp); every error text of a failed read is made in read.cpp.
//
//   std::expected<FilledData, JsonError> r = record::read<FilledData>(std::move(body));
//   std::expected<std::vector<BatchResult>, JsonError> l = record::read_list<BatchResult>(rows);
//
// Reading from an rvalue moves texts and raw values out of it instead of copying them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/errors/json_error.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::record {

// ---------------------------------------------------------------------------------------------
// Error texts, for converters that add their own checks.

// How an error names a JSON value: "null", "boolean `true`", "integer `5`", "floating point
// `1.5`", "string \"x\"", "sequence", "map".
std::string describe_found(const nlohmann::json& value);
// "invalid type: <found>, expected <expected>"
JsonError invalid_type(const nlohmann::json& found, std::string_view expected);

// The plain kinds, with their error texts: a text takes a JSON string ("expected a string"), i32
// and i64 a JSON integer in range ("invalid value: integer `n`, expected i32" beyond it), f64 any
// JSON number.
std::expected<std::string, JsonError> read_text(const nlohmann::json& value);
std::expected<std::int32_t, JsonError> read_i32(const nlohmann::json& value);
std::expected<std::int64_t, JsonError> read_i64(const nlohmann::json& value);
std::expected<double, JsonError> read_f64(const nlohmann::json& value);

namespace detail {

// A value being read; `owned` values may be moved from (the caller gave the whole up).
struct Source {
    const nlohmann::json& value;
    bool owned;
};

using Status = std::expected<void, JsonError>;
using ReadFn = Status (*)(void* record, Source);

struct ReadField {
    std::string_view key;
    Presence presence;
    Wire wire;  // keyed or flattened
    ReadFn read;
};

struct KeyEntry {
    std::string_view key;
    std::uint8_t field;
};

struct ReadPlan {
    std::string_view name;
    const ReadField* fields;
    std::size_t field_count;
    const KeyEntry* keys;  // sorted by key
    std::size_t key_count;
    bool object_only;
};

Status read_record(const ReadPlan& plan, void* record, Source source);
// The flattened part `plan` read from the members of its parent's object.
Status read_flattened(const ReadPlan& plan, void* record, Source object);

Status read_into(std::string& out, Source source);
Status read_into(std::int32_t& out, Source source);
Status read_into(std::int64_t& out, Source source);
Status read_into(double& out, Source source);
Status read_into(nlohmann::json& out, Source source);
Status expect_array(Source source);

// Room reserved for a list: never more than a mebibyte of elements ahead of reading them.
constexpr std::size_t cautious_capacity(std::size_t elements, std::size_t element_size) {
    return std::min(elements, (std::size_t{1} << 20) / (element_size == 0 ? 1 : element_size));
}

template <const auto& Tab>
inline constexpr const ReadPlan& read_plan();

template <class M>
Status read_value(M& out, Source source) {
    if constexpr (is_optional_v<M>) {
        if (source.value.is_null()) {
            out.reset();
            return {};
        }
        return read_value(out.emplace(), source);
    } else if constexpr (is_vector_v<M>) {
        if (auto ok = expect_array(source); !ok) return ok;
        const auto& elements = source.value.template get_ref<const nlohmann::json::array_t&>();
        out.clear();
        out.reserve(cautious_capacity(elements.size(), sizeof(typename M::value_type)));
        for (const auto& element : elements) {
            if (auto ok = read_value(out.emplace_back(), Source{element, source.owned}); !ok) return ok;
        }
        return {};
    } else if constexpr (Described<M>) {
        return read_record(read_plan<table<M>>(), &out, source);
    } else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::int32_t> ||
                         std::is_same_v<M, std::int64_t> || std::is_same_v<M, double> ||
                         std::is_same_v<M, nlohmann::json>) {
        return read_into(out, source);
    } else {
        static_assert(!sizeof(M), "no reader for this member type: give the field a converter");
    }
}

template <const auto& Tab, std::size_t I>
Status read_field(void* record, Source source) {
    constexpr const auto& f = get<I>(Tab.entries);
    using F = std::remove_cvref_t<decltype(f)>;
    using M = typename F::member_type;
    M& member = static_cast<typename F::record_type*>(record)->*(f.member);
    if constexpr (f.wire == Wire::flattened) {
        static_assert(Described<M>, "a flattened field holds a described record");
        static_assert(std::is_same_v<typename F::converter, Plain>, "a flattened field has no converter");
        return read_flattened(read_plan<table<M>>(), &member, source);
    } else if constexpr (std::is_same_v<typename F::converter, Plain>) {
        return read_value(member, source);
    } else {
        auto value = F::converter::read(source.value);
        if (!value) return std::unexpected(std::move(value.error()));
        member = std::move(*value);
        return {};
    }
}

template <const auto& Tab>
constexpr std::size_t read_field_count() {
    std::size_t n = 0;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((n += [] {
              using E = std::remove_cvref_t<decltype(get<I>(Tab.entries))>;
              if constexpr (is_field_v<E>) return get<I>(Tab.entries).wire != Wire::none ? 1 : 0;
              else return 0;
          }()),
         ...);
    }(std::make_index_sequence<std::remove_cvref_t<decltype(Tab)>::size>{});
    return n;
}

template <const auto& Tab>
constexpr auto read_field_indices() {
    std::array<std::size_t, read_field_count<Tab>()> indices{};
    std::size_t n = 0;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                using E = std::remove_cvref_t<decltype(get<I>(Tab.entries))>;
                if constexpr (is_field_v<E>) {
                    if (get<I>(Tab.entries).wire != Wire::none) indices[n++] = I;
                }
            }(),
            ...);
    }(std::make_index_sequence<std::remove_cvref_t<decltype(Tab)>::size>{});
    return indices;
}

template <const auto& Tab>
struct ReadPlanData {
    static constexpr auto indices = read_field_indices<Tab>();
    static constexpr std::size_t count = indices.size();

    static constexpr std::array<ReadField, count> fields = []<std::size_t... J>(std::index_sequence<J...>) {
        return std::array<ReadField, count>{ReadField{get<indices[J]>(Tab.entries).key(),
                                                      get<indices[J]>(Tab.entries).presence,
                                                      get<indices[J]>(Tab.entries).wire,
                                                      &read_field<Tab, indices[J]>}...};
    }(std::make_index_sequence<count>{});

    static constexpr std::size_t key_count = [] {
        std::size_t n = 0;
        [&]<std::size_t... J>(std::index_sequence<J...>) {
            ((n += get<indices[J]>(Tab.entries).wire == Wire::keyed ? get<indices[J]>(Tab.entries).keys.count : 0), ...);
        }(std::make_index_sequence<count>{});
        return n;
    }();

    static constexpr std::array<KeyEntry, key_count> keys = [] {
        if (count > 64) table_error_more_than_64_wire_fields();
        std::array<KeyEntry, key_count> out{};
        std::size_t n = 0;
        [&]<std::size_t... J>(std::index_sequence<J...>) {
            (
                [&] {
                    const auto& f = get<indices[J]>(Tab.entries);
                    if (f.wire != Wire::keyed) return;
                    for (std::size_t k = 0; k < f.keys.count; ++k) {
                        out[n++] = KeyEntry{f.keys.names[k], static_cast<std::uint8_t>(J)};
                    }
                }(),
                ...);
        }(std::make_index_sequence<count>{});
        std::sort(out.begin(), out.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.key < b.key; });
        for (std::size_t k = 1; k < key_count; ++k) {
            if (out[k - 1].key == out[k].key) table_error_duplicate_wire_key();
        }
        return out;
    }();

    static constexpr bool object_only = [] {
        for (const ReadField& f : fields) {
            if (f.wire == Wire::flattened) return true;
        }
        return false;
    }();

    static constexpr ReadPlan plan{Tab.name, fields.data(), count, keys.data(), key_count, object_only};
};

template <const auto& Tab>
inline constexpr const ReadPlan& read_plan() {
    return ReadPlanData<Tab>::plan;
}

template <Described T>
std::expected<T, JsonError> read(Source source) {
    // A table whose fields are all off the wire describes a record that is read through a
    // conversion of its own; reading it here would accept any value and give an empty record.
    static_assert(ReadPlanData<table<T>>::count > 0 || std::remove_cvref_t<decltype(table<T>)>::size == 0,
                  "this record has no wire form: read it through its own conversion");
    T out{};
    if (auto ok = read_record(read_plan<table<T>>(), &out, source); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    return out;
}

template <Described T>
std::expected<std::vector<T>, JsonError> read_list(Source source) {
    std::vector<T> out;
    if (auto ok = read_value(out, source); !ok) return std::unexpected(std::move(ok.error()));
    return out;
}

}  // namespace detail

// Reads record T: an object by key, an array by position; any other value fails with "invalid
// type: <found>, expected struct <Name>". The first failure ends the read.
template <Described T>
std::expected<T, JsonError> read(const nlohmann::json& value) {
    return detail::read<T>(detail::Source{value, false});
}
template <Described T>
std::expected<T, JsonError> read(nlohmann::json&& value) {
    return detail::read<T>(detail::Source{value, true});
}

// Reads a list of T from a JSON array, element by element; the first failing element's error is
// the list's error. Any other value fails with "invalid type: <found>, expected a sequence".
template <Described T>
std::expected<std::vector<T>, JsonError> read_list(const nlohmann::json& value) {
    return detail::read_list<T>(detail::Source{value, false});
}
template <Described T>
std::expected<std::vector<T>, JsonError> read_list(nlohmann::json&& value) {
    return detail::read_list<T>(detail::Source{value, true});
}

// A list whose elements are read by `element(const nlohmann::json&) -> std::expected<R,
// JsonError>` (an element reader that converts what it reads, say).
template <class ElementReader>
auto read_list(const nlohmann::json& value, ElementReader&& element)
    -> std::expected<std::vector<typename std::invoke_result_t<ElementReader&, const nlohmann::json&>::value_type>,
                     JsonError> {
    using R = typename std::invoke_result_t<ElementReader&, const nlohmann::json&>::value_type;
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    const auto& elements = value.get_ref<const nlohmann::json::array_t&>();
    std::vector<R> out;
    out.reserve(detail::cautious_capacity(elements.size(), sizeof(R)));
    for (const auto& e : elements) {
        auto r = element(e);
        if (!r) return std::unexpected(std::move(r.error()));
        out.push_back(std::move(*r));
    }
    return out;
}

}  // namespace sdk_core::vemar::record
