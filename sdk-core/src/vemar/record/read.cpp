/*
 * Turns nlohmann::json values into records and plain members, and builds every error text a failed
 * read reports. read_record picks the object form or the array form from the value's type.
 * read_object finds each member's field through the plan's sorted key table and tracks filled
 * fields in a bitmask, while read_array matches elements to fields by position. Each field's read
 * function receives a Source whose owned flag lets the text and raw-JSON read_into overloads move
 * out of the value instead of copying. The number-as-text and tenths converters build on read_i64
 * and read_f64.
 */
#include "vemar/record/read.hpp"

#include <limits>

#include "vemar/record/text_form.hpp"

namespace sdk_core::vemar::record {
namespace {

using json = nlohmann::json;
using detail::Source;
using detail::Status;

// length is the count actually found; for example (2, "struct X with 3 elements") gives "invalid
// length 2, expected struct X with 3 elements".
JsonError invalid_length(std::size_t length, std::string_view expected) {
    return {"invalid length " + std::to_string(length) + ", expected " + std::string(expected)};
}

JsonError missing_field(std::string_view key) { return {"missing field `" + std::string(key) + "`"}; }

JsonError duplicate_field(std::string_view key) { return {"duplicate field `" + std::string(key) + "`"}; }

JsonError invalid_integer(const json& found, std::string_view expected) {
    return {"invalid value: " + describe_found(found) + ", expected " + std::string(expected)};
}

std::string struct_expected(std::string_view name) { return "struct " + std::string(name); }

// Only JSON integers pass; a floating-point number such as 5.0 fails with an invalid-type error
// even when it is whole.
template <class Int>
std::expected<Int, JsonError> read_integer(const json& value, std::string_view expected) {
    // An unsigned JSON number cannot be below Int's minimum, so only the upper bound is checked;
    // for example, 3000000000 read as i32 exceeds 2147483647 and fails with an invalid-value
    // error.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            return std::unexpected(invalid_integer(value, expected));
        }
        return static_cast<Int>(n);
    }
    // Signed JSON numbers are checked against both bounds, so -1 read as i32 passes and
    // -3000000000 fails.
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max()) {
            return std::unexpected(invalid_integer(value, expected));
        }
        return static_cast<Int>(n);
    }
    return std::unexpected(invalid_type(value, expected));
}

std::string number_text(double value) {
    std::string out;
    append_float_plain(out, value);
    return out;
}

// Binary search, so plan.keys must be sorted by key, as ReadPlanData sorts them; an unknown key
// gives nullptr.
const detail::KeyEntry* find_key(const detail::ReadPlan& plan, std::string_view key) {
    const detail::KeyEntry* end = plan.keys + plan.key_count;
    const detail::KeyEntry* it = std::lower_bound(
        plan.keys, end, key, [](const detail::KeyEntry& e, std::string_view k) { return e.key < k; });
    return it != end && it->key == key ? it : nullptr;
}

// The object form: members in key order fill the fields they select; then the required fields
// that no member filled are reported in declared order; then the flattened parts read the same
// object. So a wrong value is reported before a missing key, and own fields before parts.
Status read_object(const detail::ReadPlan& plan, void* record, Source object) {
    // Bit i is set once field i has been filled, which is why a plan may hold at most 64 wire
    // fields.
    std::uint64_t met = 0;
    for (const auto& [key, value] : object.value.get_ref<const json::object_t&>()) {
        const detail::KeyEntry* entry = find_key(plan, key);
        // Members whose key selects no field are ignored rather than rejected.
        if (entry == nullptr) continue;
        const detail::ReadField& f = plan.fields[entry->field];
        const std::uint64_t bit = std::uint64_t{1} << entry->field;
        // A main key and its alias select the same field, so both appearing fails here; the error
        // names the field's first key whichever one came second.
        if ((met & bit) != 0) return std::unexpected(duplicate_field(f.key));
        met |= bit;
        // The member keeps the object's owned flag, so a moved-from object lets its members be
        // moved too.
        if (auto ok = f.read(record, Source{value, object.owned}); !ok) return ok;
    }
    for (std::size_t i = 0; i < plan.field_count; ++i) {
        const detail::ReadField& f = plan.fields[i];
        // Only keyed required fields can be missing here; optional and defaulted fields keep
        // whatever value-initialisation gave them.
        if (f.wire == Wire::keyed && f.presence == Presence::required && (met & (std::uint64_t{1} << i)) == 0) {
            return std::unexpected(missing_field(f.key));
        }
    }
    for (std::size_t i = 0; i < plan.field_count; ++i) {
        const detail::ReadField& f = plan.fields[i];
        if (f.wire == Wire::flattened) {
            // Each flattened part is handed the whole object and looks its own keys up among the
            // same members.
            if (auto ok = f.read(record, object); !ok) return ok;
        }
    }
    return {};
}

// The array form: element i fills field i. An array that ends early is accepted only where every
// remaining field is defaulted; extra elements fail after the fields are read.
Status read_array(const detail::ReadPlan& plan, void* record, Source array) {
    // Example with 3 fields, the last one defaulted: 2 elements read fields 0 and 1 and succeed. 1
    // element fails at i = 1 with "invalid length 1, expected struct X with 3 elements". 4
    // elements fail after all 3 fields are read, with "invalid length 4, expected fewer elements
    // in array".
    const auto& elements = array.value.get_ref<const json::array_t&>();
    for (std::size_t i = 0; i < plan.field_count; ++i) {
        const detail::ReadField& f = plan.fields[i];
        if (i < elements.size()) {
            if (auto ok = f.read(record, Source{elements[i], array.owned}); !ok) return ok;
        } else if (f.presence != Presence::defaulted) {
            const char* noun = plan.field_count == 1 ? " element" : " elements";
            return std::unexpected(invalid_length(
                i, struct_expected(plan.name) + " with " + std::to_string(plan.field_count) + noun));
        }
    }
    if (elements.size() > plan.field_count) {
        return std::unexpected(invalid_length(elements.size(), "fewer elements in array"));
    }
    return {};
}

}  // namespace

// Renders a value for error texts; numbers and strings show their value, while arrays and objects
// are named only by their kind.
std::string describe_found(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case json::value_t::number_float: {
            std::string out = "floating point `";
            append_float_debug(out, value.get<double>());
            return out + "`";
        }
        case json::value_t::string: {
            std::string out = "string ";
            append_quoted(out, value.get_ref<const std::string&>());
            return out;
        }
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        case json::value_t::binary: return "byte array";
        // A discarded value falls out of the switch to the final "unit".
        case json::value_t::discarded: break;
    }
    return "unit";
}

JsonError invalid_type(const json& found, std::string_view expected) {
    return {"invalid type: " + describe_found(found) + ", expected " + std::string(expected)};
}

// Always copies the text, because it has no owned flag to allow a move.
std::expected<std::string, JsonError> read_text(const json& value) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
    return value.get<std::string>();
}

std::expected<std::int32_t, JsonError> read_i32(const json& value) { return read_integer<std::int32_t>(value, "i32"); }

std::expected<std::int64_t, JsonError> read_i64(const json& value) { return read_integer<std::int64_t>(value, "i64"); }

std::expected<double, JsonError> read_f64(const json& value) {
    if (!value.is_number()) return std::unexpected(invalid_type(value, "f64"));
    return value.get<double>();
}

std::expected<std::string, JsonError> NumberAsText::read(const json& value) {
    const auto number = read_f64(value);
    if (!number) return std::unexpected(number.error());
    return number_text(*number);
}

std::expected<std::string, JsonError> NumberAsTextOrEmpty::read(const json& value) {
    // Null is checked before read_f64, which would otherwise reject it as an invalid type.
    if (value.is_null()) return std::string();
    return NumberAsText::read(value);
}

std::expected<std::optional<std::string>, JsonError> OptionalIntegerAsText::read(const json& value) {
    if (value.is_null()) return std::nullopt;
    const auto number = read_i64(value);
    if (!number) return std::unexpected(number.error());
    // The integer is formatted through the same plain float text as NumberAsText, so 9801 gives
    // "9801".
    return number_text(static_cast<double>(*number));
}

std::expected<std::optional<double>, JsonError> Tenths::read(const json& value) {
    if (value.is_null()) return std::nullopt;
    const auto number = read_f64(value);
    if (!number) return std::unexpected(number.error());
    // For example, 1255 gives 125.5; null gives absent and a non-number fails.
    return *number / 10.0;
}

namespace detail {

// An object is always accepted. An array is accepted only when the plan has no flattened field,
// and any other value fails with "invalid type: <found>, expected struct <name>".
Status read_record(const ReadPlan& plan, void* record, Source source) {
    if (source.value.is_object()) return read_object(plan, record, source);
    if (source.value.is_array() && !plan.object_only) return read_array(plan, record, source);
    return std::unexpected(invalid_type(source.value, struct_expected(plan.name)));
}

Status read_flattened(const ReadPlan& plan, void* record, Source object) {
    return read_object(plan, record, object);
}

Status read_into(std::string& out, Source source) {
    if (!source.value.is_string()) return std::unexpected(invalid_type(source.value, "a string"));
    if (source.owned) {
        // The caller gave the value up (read from an rvalue), so its text can be taken.
        out = std::move(const_cast<json&>(source.value).get_ref<std::string&>());
    } else {
        out = source.value.get_ref<const std::string&>();
    }
    return {};
}

Status read_into(std::int32_t& out, Source source) {
    auto v = read_i32(source.value);
    // The error is moved out of v, because v is discarded right after.
    if (!v) return std::unexpected(std::move(v.error()));
    out = *v;
    return {};
}

Status read_into(std::int64_t& out, Source source) {
    auto v = read_i64(source.value);
    if (!v) return std::unexpected(std::move(v.error()));
    out = *v;
    return {};
}

Status read_into(double& out, Source source) {
    auto v = read_f64(source.value);
    if (!v) return std::unexpected(std::move(v.error()));
    out = *v;
    return {};
}

// Any JSON value is accepted, null included, so this overload never fails.
Status read_into(json& out, Source source) {
    if (source.owned) {
        out = std::move(const_cast<json&>(source.value));
    } else {
        out = source.value;
    }
    return {};
}

// Checks the value is an array before a list reader takes its array reference.
Status expect_array(Source source) {
    if (!source.value.is_array()) return std::unexpected(invalid_type(source.value, "a sequence"));
    return {};
}

}  // namespace detail
}  // namespace sdk_core::vemar::record
