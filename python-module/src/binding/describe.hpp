/*
 * Turns a class's compile-time table into the description the type builder consumes, and hands out
 * the class object and new instances built from it. build_description records the name, doc,
 * signature, instance size and release slot, then picks the remaining slots. Enums get repr, int
 * conversion, equality and one class attribute per variant. Other classes get the record printout
 * or their own repr and str. Each table attribute becomes a getter, plus a setter when the class
 * is settable, addressed by a field index resolved at compile time. construct binds call arguments
 * against the parsed text signature and either fills fields by name or calls the table's
 * constructor. A per-class TypeCell and description are built on first use and never deleted.
 */
#pragma once

// From a class table to the class: the description the type builder consumes, the attribute
// getters and setters generated from the record's field table, the printed forms, the enum
// operations and the constructors. Everything here is generic; a class contributes only its
// table (class_table.hpp).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "binding/call.hpp"
#include "binding/class_spec.hpp"
#include "binding/convert.hpp"
#include "binding/object.hpp"
#include "binding/signature.hpp"
#include "binding/type_builder.hpp"
#include "vemar/constants/enum_table.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/table.hpp"

namespace vemar_lyx::binding {

namespace detail {

namespace record = sdk_core::vemar::record;
namespace constants = sdk_core::vemar::constants;

// Called only from constant evaluation when a table names an attribute that its record lacks.
inline void class_table_error_attribute_is_no_field_of_the_record() {}

// Scans every field of T's table and keeps the index of the one whose name matches; with duplicate
// names the last match wins. When nothing matches, found stays equal to the field count, and in a
// constant-evaluated call the non-constexpr error function makes compilation fail at the
// misspelled attribute.
template <class T>
constexpr std::size_t field_index(std::string_view name) {
    std::size_t found = record::table<T>.size;
    record::for_each_field<T>([&]<class F>(F) {
        if (F::field.name == name) found = F::index;
    });
    if (found == record::table<T>.size) class_table_error_attribute_is_no_field_of_the_record();
    return found;
}

// The I-th entry of T's record table: its member is a pointer to member used to reach the field,
// and its name is passed to argument errors.
template <class T, std::size_t I>
inline constexpr const auto& field_at = record::get<I>(record::table<T>.entries);

// The declared type of the I-th field, used to default-construct a setter's converted value and to
// check that optional parameters match optional fields.
template <class T, std::size_t I>
using member_at = typename std::remove_cvref_t<decltype(field_at<T, I>)>::member_type;

// The shared borrow is held while the field is converted, so a setter cannot overwrite it
// mid-read; if a setter holds the object, null is returned with RuntimeError set. The field is
// read through a const reference, so conversion cannot modify it.
template <class T, std::size_t I>
PyObject* get_field(PyObject* self, void*) {
    return guarded(
        [&]() -> PyObject* {
            SharedBorrow borrow;
            if (!borrow.acquire(self)) return nullptr;
            return to_python(std::as_const(value_of<T>(self).*(field_at<T, I>.member)));
        },
        static_cast<PyObject*>(nullptr));
}

// Conversion first, then the exclusive borrow, so that no Python code runs while it is held.
template <class T, std::size_t I>
int set_field(PyObject* self, PyObject* value, void*) {
    return guarded(
        [&]() -> int {
            // Deleting an attribute reaches the setter with a null value; it is refused rather
            // than resetting the field.
            if (value == nullptr) {
                PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
                return -1;
            }
            // The value is converted into a local first, so a failed conversion leaves the field
            // unchanged.
            member_at<T, I> converted{};
            if (!take_argument(value, field_at<T, I>.name, converted)) return -1;
            ExclusiveBorrow borrow;
            if (!borrow.acquire(self)) return -1;
            // The new value is moved in; the ExclusiveBorrow destructor resets the counter to 0
            // when the lambda returns.
            value_of<T>(self).*(field_at<T, I>.member) = std::move(converted);
            return 0;
        },
        -1);
}

// The J-th attribute of the class table becomes a getset entry. A computed attribute keeps its own
// getter and never gets a setter. A field attribute's name is resolved to an index at compile
// time, and it gets a setter only when the whole class is settable.
template <class T, std::size_t J>
AttributeSlot attribute_slot() {
    using C = PyClass<T>;
    constexpr Attribute attribute = C::attributes[J];
    if constexpr (attribute.computed.present) {
        return {attribute.name, attribute.doc, attribute.computed.get, nullptr};
    } else {
        constexpr std::size_t index = field_index<T>(attribute.name);
        if constexpr (C::settable) {
            return {attribute.name, attribute.doc, &get_field<T, index>, &set_field<T, index>};
        } else {
            return {attribute.name, attribute.doc, &get_field<T, index>, nullptr};
        }
    }
}

// The record's multi-line printout, used for both repr and str of printed classes.
template <class T>
std::string record_text(const T& value) {
    return record::print_multiline(value);
}

// Form is a compile-time function from the held value to text. The shared borrow keeps setters out
// while the text is produced.
template <class T, auto Form>
PyObject* text_slot(PyObject* self) {
    return guarded(
        [&]() -> PyObject* {
            SharedBorrow borrow;
            if (!borrow.acquire(self)) return nullptr;
            return text_to_python(Form(value_of<T>(self)));
        },
        static_cast<PyObject*>(nullptr));
}

// Produces the enum's name, a dot and the variant's name, as in EnumName.VariantName.
template <class E>
std::string enum_text(const E& value) {
    std::string text(constants::enum_name<E>);
    text += '.';
    text.append(constants::variant_name(value));
    return text;
}

// The int conversion returns the variant's ordinal; it fails only when a setter holds the object.
template <class E>
PyObject* enum_to_int(PyObject* self) {
    SharedBorrow borrow;
    if (!borrow.acquire(self)) return nullptr;
    return PyLong_FromSize_t(constants::ordinal(value_of<E>(self)));
}

// == and != against an instance of the same class (by variant) or anything with an integer index
// that fits 64 bits (by ordinal); NotImplemented for everything else, the failed conversion
// discarded, so the interpreter falls back to identity.
template <class E>
PyObject* enum_richcompare(PyObject* self, PyObject* other, int op) {
    // Ordering comparisons are not supported, so <, <=, > and >= return NotImplemented and the
    // interpreter raises TypeError.
    if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
    SharedBorrow mine;
    if (!mine.acquire(self)) {
        PyErr_Clear();
        Py_RETURN_NOTIMPLEMENTED;
    }
    // The ordinal is widened to signed so that a negative Python integer compares cleanly. For
    // example, comparing with -1 gives theirs = -1, which never equals an ordinal.
    const auto own = static_cast<long long>(constants::ordinal(value_of<E>(self)));
    long long theirs = 0;
    PyTypeObject* type = Py_TYPE(self);
    // PyObject_TypeCheck also accepts subclass instances, which are compared by variant.
    if (PyObject_TypeCheck(other, type)) {
        SharedBorrow borrow;
        if (!borrow.acquire(other)) {
            PyErr_Clear();
            Py_RETURN_NOTIMPLEMENTED;
        }
        theirs = static_cast<long long>(constants::ordinal(value_of<E>(other)));
    } else {
        // PyNumber_Index accepts ints and objects with __index__. Floats, strings and the like
        // fail there, and the comparison returns NotImplemented.
        const Ref index = Ref::steal(PyNumber_Index(other));
        if (!index) {
            PyErr_Clear();
            Py_RETURN_NOTIMPLEMENTED;
        }
        theirs = PyLong_AsLongLong(index.get());
        // -1 is also a valid result, so only a pending error means failure. An OverflowError for
        // an integer beyond 64 bits ends up as NotImplemented.
        if (theirs == -1 && PyErr_Occurred()) {
            PyErr_Clear();
            Py_RETURN_NOTIMPLEMENTED;
        }
    }
    // The equality result is flipped for !=. For example, ordinals 2 and 2 under Py_NE give (true)
    // == (false), so False is returned.
    return PyBool_FromLong((own == theirs) == (op == Py_EQ) ? 1 : 0);
}

// Builds an instance of the variant at this position. Its positions follow the variant table in
// the same order in which build_description pushes the class attribute names, so each name gets
// its own variant.
template <class E>
PyObject* enum_member(std::size_t position) {
    E value = constants::table_of<E>.variants[position].value;
    return new_instance<E>(std::move(value));
}

// Parsed at compile time, so a malformed class signature stops the build.
template <class T>
inline constexpr Signature class_signature = parse_signature(std::string_view(PyClass<T>::signature));

// The kind of constructor is chosen by the type of the table's constructor member: NoConstructor,
// FromFields or a callable.
template <class T>
inline constexpr bool has_no_constructor =
    std::is_same_v<std::remove_cvref_t<decltype(PyClass<T>::constructor)>, NoConstructor>;

template <class T>
inline constexpr bool constructs_from_fields =
    std::is_same_v<std::remove_cvref_t<decltype(PyClass<T>::constructor)>, FromFields>;

// One parameter of a field-by-field constructor into the field of the same name; an omitted or
// None optional parameter leaves the field absent.
template <class T, std::size_t J>
bool fill_field(PyObject* slot, T& value) {
    // J >= required means the parameter was written with =None, and the static_assert ties that to
    // the field being std::optional.
    constexpr std::size_t index = field_index<T>(class_signature<T>.names[J]);
    constexpr bool optional_parameter = J >= class_signature<T>.required;
    static_assert(optional_parameter == is_optional_v<member_at<T, index>>,
                  "a parameter has a default exactly when its field is std::optional");
    // An omitted parameter arrives as a null slot. In that case the field keeps the empty optional
    // from T's value-initialisation.
    if (optional_parameter && (slot == nullptr || slot == Py_None)) return true;
    // Converts straight into the field, reporting errors under the parameter's name.
    return take_argument(slot, class_signature<T>.names[J], value.*(field_at<T, index>.member));
}

// The class's constructor slot. It is called with the class actually being instantiated, which may
// be a Python subclass.
template <class T>
PyObject* construct(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    constexpr std::size_t count = class_signature<T>.count;
    static_assert(count > 0, "a class with a constructor has a text signature");
    return guarded(
        [&]() -> PyObject* {
            static constexpr CallShape shape{PyClass<T>::name, "__new__", &class_signature<T>};
            // All slots start null; bind_arguments fills the ones supplied, so omitted optional
            // parameters stay null.
            PyObject* slots[count] = {};
            if (!bind_arguments(shape, args, kwargs, slots)) return nullptr;
            if constexpr (constructs_from_fields<T>) {
                T value{};
                // The && fold stops at the first parameter that fails to convert, leaving that
                // conversion's error pending.
                const bool filled = [&]<std::size_t... J>(std::index_sequence<J...>) {
                    return (fill_field<T, J>(slots[J], value) && ...);
                }(std::make_index_sequence<count>{});
                if (!filled) return nullptr;
                return new_instance_of<T>(type, std::move(value));
            } else {
                constexpr auto make = PyClass<T>::constructor;
                // Checked at compile time, so a mismatched constructor fails the build instead of
                // failing at call time.
                static_assert(parameters_match<make, class_signature<T>, 0>(),
                              "a required parameter is declared std::optional");
                return [&]<std::size_t... I>(std::index_sequence<I...>) -> PyObject* {
                    std::tuple<argument_t<make, I>...> values;
                    if (!convert_arguments<make, class_signature<T>, 0>(slots, values, std::index_sequence<I...>{})) {
                        return nullptr;
                    }
                    // Each converted argument is moved into the table's constructor in parameter
                    // order.
                    auto made = make(std::move(std::get<I>(values))...);
                    if constexpr (is_optional_v<decltype(made)>) {
                        if (!made) return nullptr;  // the constructor raised
                        return new_instance_of<T>(type, std::move(*made));
                    } else {
                        return new_instance_of<T>(type, std::move(made));
                    }
                }(std::make_index_sequence<count>{});
            }
        },
        static_cast<PyObject*>(nullptr));
}

template <class T>
ClassDescription build_description() {
    using C = PyClass<T>;
    ClassDescription d;
    d.name = C::name;
    d.doc = C::doc;
    d.signature = C::signature;
    d.subclassable = C::subclassable;
    d.basicsize = instance_size<T>;
    d.dealloc = &release_instance<T>;
    // Without a constructor the slot stays null, and make_type installs a constructor that raises
    // TypeError.
    if constexpr (!has_no_constructor<T>) d.constructor = &construct<T>;
    if constexpr (EnumPyClass<T>) {
        d.repr = &text_slot<T, &enum_text<T>>;
        d.to_int = &enum_to_int<T>;
        d.richcompare = &enum_richcompare<T>;
        // One class attribute is recorded per variant, in table order; its value is made later by
        // make_class_attribute with the same position.
        for (const auto& variant : constants::table_of<T>.variants) d.class_attributes.push_back(variant.name);
        d.make_class_attribute = &enum_member<T>;
    } else {
        constexpr bool own_repr = !std::is_null_pointer_v<std::remove_cvref_t<decltype(C::repr)>>;
        constexpr bool own_str = !std::is_null_pointer_v<std::remove_cvref_t<decltype(C::str)>>;
        // A printed class may not also supply its own repr or str.
        static_assert(!(C::printed && (own_repr || own_str)), "a class prints either the record form or its own");
        if constexpr (C::printed) {
            d.repr = &text_slot<T, &record_text<T>>;
            // The printed form serves as both repr and str.
            d.str = d.repr;
        }
        // An own repr without an own str leaves str unset, so the interpreter's default str falls
        // back to repr.
        if constexpr (own_repr) d.repr = &text_slot<T, C::repr>;
        if constexpr (own_str) d.str = &text_slot<T, C::str>;
    }
    // Attributes are pushed in table order, one slot per entry in C::attributes.
    [&]<std::size_t... J>(std::index_sequence<J...>) {
        (d.attributes.push_back(attribute_slot<T, J>()), ...);
    }(std::make_index_sequence<std::size(C::attributes)>{});
    for (const MethodDef& method : C::methods) d.methods.push_back(method);
    return d;
}

// Allocated once in a thread-safe static initialiser and never deleted, so the cell stays valid
// even after static destructors run.
template <class T>
TypeCell& type_cell() {
    static TypeCell* const cell = new TypeCell;  // never destroyed, like the class it holds
    return *cell;
}

template <class T>
const ClassDescription& class_description() {
    // Built on the first request and reused afterwards; it is never deleted.
    static const ClassDescription* const description = new ClassDescription(build_description<T>());
    return *description;
}

}  // namespace detail

// Takes the fast path once the class is ready. Otherwise require_class prints the underlying error
// and leaves a RuntimeError naming the class.
template <class T>
PyTypeObject* class_type() {
    TypeCell& cell = detail::type_cell<T>();
    if (cell.ready) return cell.type;
    return require_class(cell, detail::class_description<T>());
}

// The class for registration at import: a failure stays the pending error and fails the import.
template <class T>
PyTypeObject* class_object() {
    TypeCell& cell = detail::type_cell<T>();
    if (cell.ready) return cell.type;
    return lookup_class(cell, detail::class_description<T>());
}

// Takes the class from the cache, making it if needed, and returns null when that fails.
template <class T>
PyObject* new_instance(T&& value) {
    PyTypeObject* type = class_type<T>();
    if (type == nullptr) return nullptr;
    return emplace_instance<T>(type, std::move(value));
}

// Uses the given class, so calling a Python subclass yields an instance of that subclass.
template <class T>
PyObject* new_instance_of(PyTypeObject* type, T&& value) {
    return emplace_instance<T>(type, std::move(value));
}

}  // namespace vemar_lyx::binding
