#pragma once

// The field table of a record: one declaration per record, next to its struct, from which the
// generic reader (read.hpp), JSON writer (write.hpp), printer (print.hpp) and the Python attribute
// layer all work. This header is light on purpose: record headers include it, the operations are
// included only where they are used.
//
//   struct FilledData { std::string date, branch_no; std::optional<std::string> seq_no; ... };
//   constexpr auto record_table(record::of<FilledData>) {
//       using namespace record;
//       return describe("FilledData",
//                       field("date", &FilledData::date),
//                       field("branch_no", &FilledData::branch_no, key("comp"), number_as_text),
//                       field("seq_no", &FilledData::seq_no, key("txse"), optional));
//   }
//
// `record_table` is found by argument-dependent lookup, so it is declared in the record's own
// namespace. The first argument of `field` is the field's name (printed forms, Python attributes);
// its wire key defaults to the name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vemar/errors/json_error.hpp"

namespace sdk_core::vemar::record {

// The tag through which a record's table is found: `record_table(of<T>)`.
template <class T>
struct of {};

template <class T>
concept Described = requires { record_table(of<T>{}); };

// ---------------------------------------------------------------------------------------------
// Field options

// What a missing key (object form) or a missing element (array form) means for a field. A JSON
// null is never "missing": it goes to the field's reader, which for a std::optional member gives
// absent.
//   required:  a missing key fails with "missing field `k`", a missing element with an
//              invalid-length error.
//   optional:  a missing key gives absent; the element must still be there. Needs a std::optional.
//   defaulted: a missing key or element leaves the member as the record's value-initialisation
//              made it (absent, or the default its member initializer states).
enum class Presence : std::uint8_t { required, optional, defaulted };
inline constexpr Presence required = Presence::required;
inline constexpr Presence optional = Presence::optional;
inline constexpr Presence defaulted = Presence::defaulted;

// The wire key and the other keys that select the same field. Errors name the first.
inline constexpr std::size_t max_keys = 4;
struct Keys {
    std::array<std::string_view, max_keys> names{};
    std::size_t count = 0;
};
constexpr Keys key(std::string_view name) { return Keys{{name}, 1}; }
template <class... Aliases>
constexpr Keys keys(std::string_view main, Aliases... aliases) {
    static_assert(sizeof...(Aliases) < max_keys, "too many keys for one field");
    return Keys{{main, std::string_view(aliases)...}, 1 + sizeof...(Aliases)};
}

// The nested record's members stand directly in this record's object: read from the same object
// after this record's own fields, written into the same object. A record with such a field has
// no array form.
struct Flatten {};
inline constexpr Flatten flatten{};

// The field is neither read nor written (it lives only in the printed form and in Python).
struct NotOnWire {};
inline constexpr NotOnWire not_on_wire{};

// An absent optional field is written as JSON null instead of being left out.
struct NullIfAbsent {};
inline constexpr NullIfAbsent null_if_absent{};

// The field's value keeps the multi-line form inside the record's one-line form too (the steps of
// a stock order result in the log lines of its cancellations).
struct PrintedMultiline {};
inline constexpr PrintedMultiline printed_multiline{};

// ---------------------------------------------------------------------------------------------
// Converters: how a field's JSON value becomes its member when the member's own type does not
// say it. A converter is any class with `static std::expected<V, JsonError> read(const
// nlohmann::json&)`, V assignable to the member; it is given every value of its field, null
// included. Readers of plain kinds for converters to build on are in read.hpp.

template <class C>
concept Converter = requires(const nlohmann::json& value) {
    { C::read(value) };
};

// Reads by the member's type (text, i32, i64, f64, raw JSON, records, lists, std::optional).
struct Plain {};

// Any JSON number, as the shortest decimal text of its f64 value, without exponent and without a
// fraction when whole (9801 and 9801.0 give "9801").
struct NumberAsText {
    static std::expected<std::string, JsonError> read(const nlohmann::json& value);
};
inline constexpr NumberAsText number_as_text{};

// As number_as_text; null gives the empty text.
struct NumberAsTextOrEmpty {
    static std::expected<std::string, JsonError> read(const nlohmann::json& value);
};
inline constexpr NumberAsTextOrEmpty number_as_text_or_empty{};

// Null gives absent; otherwise an i64, written as number_as_text writes it.
struct OptionalIntegerAsText {
    static std::expected<std::optional<std::string>, JsonError> read(const nlohmann::json& value);
};
inline constexpr OptionalIntegerAsText optional_integer_as_text{};

// Null gives absent; any number is divided by 10 (strike prices arrive in tenths).
struct Tenths {
    static std::expected<std::optional<double>, JsonError> read(const nlohmann::json& value);
};
inline constexpr Tenths tenths{};

// A plain function as converter: `read_with<&deserialize_bs_action>`.
template <auto Fn>
struct ReadWith {
    static auto read(const nlohmann::json& value) { return Fn(value); }
};
template <auto Fn>
inline constexpr ReadWith<Fn> read_with{};

// ---------------------------------------------------------------------------------------------
// Entries

enum class Wire : std::uint8_t { keyed, flattened, none };

template <class T, class M, class Conv>
struct Field {
    using record_type = T;
    using member_type = M;
    using converter = Conv;

    std::string_view name;
    Keys keys;
    M T::*member;
    Presence presence = Presence::required;
    Wire wire = Wire::keyed;
    bool null_if_absent = false;
    bool printed_multiline = false;

    constexpr std::string_view key() const { return keys.names[0]; }
};

// A constant member written into every JSON form of the record ("asty": "1"); it is no field:
// not read, not printed, not visited.
struct Fixed {
    std::string_view key;
    std::string_view text;
    std::int64_t number = 0;
    bool is_text = true;
};
constexpr Fixed fixed(std::string_view key, std::string_view text) { return {key, text, 0, true}; }
constexpr Fixed fixed(std::string_view key, std::int64_t number) { return {key, {}, number, false}; }

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

template <class T>
inline constexpr bool is_vector_v = false;
template <class T, class A>
inline constexpr bool is_vector_v<std::vector<T, A>> = true;

namespace detail {

template <class T>
inline constexpr bool is_field_v = false;
template <class T, class M, class C>
inline constexpr bool is_field_v<Field<T, M, C>> = true;

template <class... Opts>
struct converter_of {
    using type = Plain;
};
template <class First, class... Rest>
struct converter_of<First, Rest...> {
    using type = std::conditional_t<Converter<First>, First, typename converter_of<Rest...>::type>;
};

template <class Opt>
inline constexpr bool is_known_option_v =
    std::is_same_v<Opt, Keys> || std::is_same_v<Opt, Presence> || std::is_same_v<Opt, Flatten> ||
    std::is_same_v<Opt, NotOnWire> || std::is_same_v<Opt, NullIfAbsent> || std::is_same_v<Opt, PrintedMultiline> ||
    Converter<Opt>;

// Called only from constant evaluation when a table is wrong: the compiler reports the call,
// naming this function, at the offending declaration.
inline void table_error_optional_field_needs_std_optional_member() {}
inline void table_error_duplicate_wire_key() {}
inline void table_error_more_than_64_wire_fields() {}

template <class F>
constexpr void apply_option(F& f, Keys k) {
    f.keys = k;
}
template <class F>
constexpr void apply_option(F& f, Presence p) {
    f.presence = p;
}
template <class F>
constexpr void apply_option(F& f, Flatten) {
    f.wire = Wire::flattened;
}
template <class F>
constexpr void apply_option(F& f, NotOnWire) {
    f.wire = Wire::none;
}
template <class F>
constexpr void apply_option(F& f, NullIfAbsent) {
    f.null_if_absent = true;
}
template <class F>
constexpr void apply_option(F& f, PrintedMultiline) {
    f.printed_multiline = true;
}
template <class F, Converter C>
constexpr void apply_option(F&, C) {}

// A flat tuple: one base per entry, so that access needs no recursion.
template <std::size_t I, class E>
struct Slot {
    E value;
};
template <class Seq, class... Es>
struct EntriesImpl;
template <std::size_t... I, class... Es>
struct EntriesImpl<std::index_sequence<I...>, Es...> : Slot<I, Es>... {};

template <class E, class R>
inline constexpr bool belongs_to_v = true;
template <class T, class M, class C, class R>
inline constexpr bool belongs_to_v<Field<T, M, C>, R> = std::is_same_v<T, R>;

template <class... Es>
struct first_record {
    using type = void;
};
template <class E, class... Es>
struct first_record<E, Es...> : first_record<Es...> {};
template <class T, class M, class C, class... Es>
struct first_record<Field<T, M, C>, Es...> {
    using type = T;
};

}  // namespace detail

template <class... Es>
using Entries = detail::EntriesImpl<std::index_sequence_for<Es...>, Es...>;

template <std::size_t I, class E>
constexpr const E& get(const detail::Slot<I, E>& slot) {
    return slot.value;
}

template <class T, class M, class... Opts>
constexpr auto field(std::string_view name, M T::*member, Opts... opts) {
    static_assert((detail::is_known_option_v<Opts> && ...), "unknown field option");
    static_assert((Converter<Opts> + ... + 0) <= 1, "a field takes at most one converter");
    using Conv = typename detail::converter_of<Opts...>::type;
    Field<T, M, Conv> f{name, key(name), member};
    (detail::apply_option(f, opts), ...);
    if (f.presence == Presence::optional && !is_optional_v<M>) {
        detail::table_error_optional_field_needs_std_optional_member();
    }
    return f;
}

// ---------------------------------------------------------------------------------------------
// Tables

// How a record's printed form shows a present optional value: bare (the value itself) or
// Some(value). Absent values are None in both.
enum class Optionals : std::uint8_t { bare, some };

struct RecordOptions {
    Optionals optionals = Optionals::bare;
};
inline constexpr RecordOptions some_style{Optionals::some};

template <class T, class... Es>
struct Table {
    using record_type = T;
    static constexpr std::size_t size = sizeof...(Es);

    std::string_view name;  // in error texts ("struct <name>") and printed forms
    RecordOptions options;
    Entries<Es...> entries;
};

namespace detail {
template <class... Es, std::size_t... I>
constexpr Entries<Es...> make_entries(std::index_sequence<I...>, Es... es) {
    return Entries<Es...>{Slot<I, Es>{es}...};
}
}  // namespace detail

// describe("Name", entries...) or describe("Name", some_style, entries...). The record type is
// taken from the fields; a record without fields names it: describe<RecoverEvent>("RecoverEvent").
template <class T = void, class... Es>
constexpr auto describe(std::string_view name, RecordOptions options, Es... es) {
    static_assert(((detail::is_field_v<Es> || std::is_same_v<Es, Fixed>) && ...),
                  "a table holds field(...) and fixed(...) entries");
    using R = std::conditional_t<std::is_void_v<T>, typename detail::first_record<Es...>::type, T>;
    static_assert(!std::is_void_v<R>, "a record without fields is described as describe<T>(...)");
    static_assert((detail::belongs_to_v<Es, R> && ...),
                  "every field of a table belongs to the same record");
    return Table<R, Es...>{name, options,
                           detail::make_entries(std::index_sequence_for<Es...>{}, es...)};
}

template <class T = void, class... Es>
constexpr auto describe(std::string_view name, Es... es) {
    return describe<T>(name, RecordOptions{}, es...);
}

// The table of a described record, evaluated once.
template <Described T>
inline constexpr auto table = record_table(of<T>{});

// A compile-time handle on field I of table Tab, for code that needs the field as a constant
// (the member pointer as a template argument, say).
template <const auto& Tab, std::size_t I>
struct FieldRef {
    static constexpr const auto& field = get<I>(Tab.entries);
    static constexpr std::size_t index = I;
};

// Calls visit(FieldRef<table<T>, I>{}) for every field of T in declared order (fixed entries are
// not fields). The Python attribute layer walks records this way:
//   for_each_field<FilledData>([&]<class F>(F) { add_getter<F>(F::field.name); });
template <Described T, class Visitor>
constexpr void for_each_field(Visitor&& visit) {
    using Tab = std::remove_cvref_t<decltype(table<T>)>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                if constexpr (detail::is_field_v<std::remove_cvref_t<decltype(get<I>(table<T>.entries))>>) {
                    visit(FieldRef<table<T>, I>{});
                }
            }(),
            ...);
    }(std::make_index_sequence<Tab::size>{});
}

// The kind of a member's value, optional or not, for code that treats fields generically.
enum class Kind : std::uint8_t { text, int32, int64, float64, boolean, enumeration, record, list, json };

template <class M>
constexpr Kind kind_of() {
    if constexpr (is_optional_v<M>) return kind_of<typename M::value_type>();
    else if constexpr (std::is_same_v<M, std::string>) return Kind::text;
    else if constexpr (std::is_same_v<M, bool>) return Kind::boolean;
    else if constexpr (std::is_same_v<M, std::int32_t>) return Kind::int32;
    else if constexpr (std::is_same_v<M, std::int64_t>) return Kind::int64;
    else if constexpr (std::is_same_v<M, double>) return Kind::float64;
    else if constexpr (std::is_enum_v<M>) return Kind::enumeration;
    else if constexpr (is_vector_v<M>) return Kind::list;
    else if constexpr (Described<M>) return Kind::record;
    else if constexpr (std::is_same_v<M, nlohmann::json>) return Kind::json;
    else static_assert(!sizeof(M), "a member type that records do not hold");
}

}  // namespace sdk_core::vemar::record
