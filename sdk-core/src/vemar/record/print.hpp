#pragma once

// The printed (debug) forms of records, driven by their tables (table.hpp):
//
//   print_multiline(rec)  "Name {\n    field: value,\n    ...\n}"   (repr() of Python classes)
//   print_oneline(rec)    "Name { field: value, ... }"               (log lines)
//
// Values: texts quoted and escaped, integers in decimal, floats with a fractional part (exponent
// form at 1e16 and above or below 1e-4), booleans true/false, enums by `variant_name(value)`
// (found by argument-dependent lookup next to the enum), nested records and lists by nesting.
// Absent optional values are None; a present one is shown bare or as Some(value) by the record's
// style (RecordOptions). Shown bare, an optional float drops the fractional part of whole values
// ("100") and never uses the exponent form, an optional boolean is True or False, and an optional
// record is written in the one-line form.
//
// A field marked printed_multiline keeps the multi-line form inside a one-line print: its value
// opens on the field's line and its inner lines are indented from the line the value starts on,
// as the value printed on its own would be.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::record {

struct PrintOptions {
    // Shows every record of the print in this style instead of each record's own.
    std::optional<Optionals> optionals;
};

namespace detail {

class Printer;
using PrintFn = void (*)(Printer&, const void* record);

struct PrintField {
    std::string_view name;
    PrintFn print;
    bool multiline;
};

struct PrintPlan {
    std::string_view name;
    Optionals optionals;
    const PrintField* fields;
    std::size_t field_count;
};

class Printer {
public:
    Printer(bool multiline, std::optional<Optionals> forced) : multiline_(multiline), forced_(forced) {}

    std::string take() { return std::move(out_); }

    void record(const PrintPlan& plan, const void* value);
    void record_oneline(const PrintPlan& plan, const void* value);
    void text(std::string_view value);
    void integer(std::int64_t value);
    void float_debug(double value);
    void float_plain(double value);
    void word(std::string_view value);  // None, true, an enum's variant name...

    bool some_style() const { return style_ == Optionals::some; }
    void open_some();
    void close_some();

    void open_list(bool empty);
    void open_element(bool first);
    void close_element();
    void close_list(bool empty);

private:
    void indent();

    std::string out_;
    bool multiline_;
    std::optional<Optionals> forced_;
    Optionals style_ = Optionals::bare;
    std::size_t depth_ = 0;
};

template <const auto& Tab>
inline constexpr const PrintPlan& print_plan();

template <class M>
void print_value(Printer& p, const M& value);

template <class X>
void print_optional(Printer& p, const std::optional<X>& value) {
    if (!value) {
        p.word("None");
    } else if (p.some_style()) {
        p.open_some();
        print_value(p, *value);
        p.close_some();
    } else if constexpr (std::is_floating_point_v<X>) {
        p.float_plain(*value);
    } else if constexpr (std::is_same_v<X, bool>) {
        p.word(*value ? "True" : "False");
    } else if constexpr (Described<X>) {
        p.record_oneline(print_plan<table<X>>(), &*value);
    } else {
        print_value(p, *value);
    }
}

template <class M>
void print_value(Printer& p, const M& value) {
    if constexpr (is_optional_v<M>) {
        print_optional(p, value);
    } else if constexpr (is_vector_v<M>) {
        p.open_list(value.empty());
        bool first = true;
        for (const auto& element : value) {
            p.open_element(first);
            print_value(p, element);
            p.close_element();
            first = false;
        }
        p.close_list(value.empty());
    } else if constexpr (Described<M>) {
        p.record(print_plan<table<M>>(), &value);
    } else if constexpr (std::is_same_v<M, std::string>) {
        p.text(value);
    } else if constexpr (std::is_same_v<M, bool>) {
        p.word(value ? "true" : "false");
    } else if constexpr (std::is_enum_v<M>) {
        p.word(variant_name(value));
    } else if constexpr (std::is_integral_v<M> && std::is_signed_v<M>) {
        p.integer(value);
    } else if constexpr (std::is_same_v<M, double>) {
        p.float_debug(value);
    } else {
        static_assert(!sizeof(M), "records print texts, signed integers, doubles, booleans, enums, records and lists");
    }
}

template <const auto& Tab, std::size_t I>
void print_field(Printer& p, const void* record) {
    constexpr const auto& f = get<I>(Tab.entries);
    using F = std::remove_cvref_t<decltype(f)>;
    print_value(p, static_cast<const typename F::record_type*>(record)->*(f.member));
}

template <const auto& Tab>
struct PrintPlanData {
    using TabType = std::remove_cvref_t<decltype(Tab)>;

    static constexpr auto indices = [] {
        constexpr std::size_t count = [] {
            std::size_t n = 0;
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                ((n += is_field_v<std::remove_cvref_t<decltype(get<I>(Tab.entries))>> ? 1 : 0), ...);
            }(std::make_index_sequence<TabType::size>{});
            return n;
        }();
        std::array<std::size_t, count> out{};
        std::size_t n = 0;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((is_field_v<std::remove_cvref_t<decltype(get<I>(Tab.entries))>> ? (void)(out[n++] = I) : (void)0), ...);
        }(std::make_index_sequence<TabType::size>{});
        return out;
    }();

    static constexpr auto fields = []<std::size_t... J>(std::index_sequence<J...>) {
        return std::array<PrintField, indices.size()>{
            PrintField{get<indices[J]>(Tab.entries).name, &print_field<Tab, indices[J]>,
                       get<indices[J]>(Tab.entries).printed_multiline}...};
    }(std::make_index_sequence<indices.size()>{});

    static constexpr PrintPlan plan{Tab.name, Tab.options.optionals, fields.data(), fields.size()};
};

template <const auto& Tab>
inline constexpr const PrintPlan& print_plan() {
    return PrintPlanData<Tab>::plan;
}

std::string print(const PrintPlan& plan, const void* record, bool multiline, const PrintOptions& options);

}  // namespace detail

template <Described T>
std::string print_multiline(const T& record, const PrintOptions& options = {}) {
    return detail::print(detail::print_plan<table<T>>(), &record, true, options);
}

template <Described T>
std::string print_oneline(const T& record, const PrintOptions& options = {}) {
    return detail::print(detail::print_plan<table<T>>(), &record, false, options);
}

// The same forms through another table of the record, where one record is printed with other
// names, order or style in one place (a Python class that lists the fields in its own order).
template <const auto& Tab>
std::string print_multiline(const typename std::remove_cvref_t<decltype(Tab)>::record_type& record,
                            const PrintOptions& options = {}) {
    return detail::print(detail::print_plan<Tab>(), &record, true, options);
}

template <const auto& Tab>
std::string print_oneline(const typename std::remove_cvref_t<decltype(Tab)>::record_type& record,
                          const PrintOptions& options = {}) {
    return detail::print(detail::print_plan<Tab>(), &record, false, options);
}

}  // namespace sdk_core::vemar::record
