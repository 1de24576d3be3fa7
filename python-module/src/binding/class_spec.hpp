#pragma once

// The vocabulary of class tables (see class_table.hpp for the pattern): what a table may state
// about its Python class. Every item has a default in the base a table derives from, so a table
// states only what differs.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "binding/python.hpp"
#include "vemar/constants/enum_table.hpp"

namespace vemar_lyx::binding {

// The class table of the Python class whose instances hold a T. One explicit specialisation per
// class; the enum classes come from the partial specialisation below.
template <class T>
struct PyClass;

// The read operation of an attribute that is not a record field; made by `computed<&fn>`.
struct ComputedGetter {
    getter get = nullptr;
    bool present = false;
};

// One instance attribute. Without `computed` it reads the record field of the same name (and, on
// a settable class, writes it); `computed<&fn>` serves attributes that are not fields. An empty
// `doc` documents the attribute as "".
struct Attribute {
    const char* name;
    const char* doc = "";
    ComputedGetter computed{};
};

// One method; made by `method<&fn, "signature">("description")` or `static_method<...>`.
struct MethodDef {
    std::string_view signature;
    std::string_view description;
    PyCFunction plain = nullptr;
    PyCFunctionWithKeywords with_keywords = nullptr;
    int flags = 0;
};

// The printed form of a class whose text is not the record's multi-line form.
template <class T>
using TextForm = std::string (*)(const T&);

// Constructor choices: none (calling the class raises TypeError "No constructor defined"), or
// each parameter of `signature` stored into the record field of the same name. A constructor
// that computes is a function taking the converted parameters and returning the value:
// `static constexpr auto constructor = &make_order;`.
struct NoConstructor {};
inline constexpr NoConstructor no_constructor{};
struct FromFields {};
inline constexpr FromFields from_fields{};

// Defaults of every class table.
struct ClassDefaults {
    static constexpr const char* doc = "";
    // "(a, b=None)" for a class with a constructor; the class documentation then begins with it.
    static constexpr const char* signature = "";
    static constexpr bool subclassable = false;
    static constexpr std::array<Attribute, 0> attributes{};
    static constexpr std::array<MethodDef, 0> methods{};
    static constexpr NoConstructor constructor{};
    static constexpr bool settable = false;
    // The record's multi-line form (the record toolkit's printer) as both repr() and str().
    static constexpr bool printed = false;
    // Printed forms of their own; str() falls back to repr() when only repr is given.
    static constexpr std::nullptr_t repr = nullptr;
    static constexpr std::nullptr_t str = nullptr;
};

// A class whose value is a described record (record/table.hpp).
struct RecordClass : ClassDefaults {};

// A class of the module itself (trading classes, `DraskRealtime`).
struct MainClass : ClassDefaults {};

// Every enum with a name table is a Python enum class: one class attribute per variant, repr
// "Name.Variant", int() the ordinal, == and != against the same class or an integer.
template <class E>
struct EnumClass : ClassDefaults {
    static constexpr std::string_view name = sdk_core::vemar::constants::enum_name<E>;
    static constexpr bool is_enum = true;
};

template <sdk_core::vemar::constants::Tabled E>
struct PyClass<E> : EnumClass<E> {};

template <class T>
concept EnumPyClass = requires { requires PyClass<T>::is_enum; };

}  // namespace vemar_lyx::binding
