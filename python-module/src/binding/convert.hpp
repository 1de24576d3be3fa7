#pragma once

// The one set of converters between Python objects and C++ values.
//
// take(object, out): a Python argument into a value, by the value's type. Texts from str only,
// integers through the integer-index protocol with their range checked, floats through the float
// protocol, flags from True and False (and numpy's boolean), records and enums only from
// instances of their class (a complete copy, under a shared borrow), lists from any sequence but
// a str, std::optional from None or the inner kind, Ref as the object itself. Returns false with
// a Python error set.
//
// to_python(value): a value into a new Python object: str, int, float, bool, None for an absent
// optional, a new instance for a record or an enum, a new list of new instances for a list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/class_spec.hpp"
#include "binding/object.hpp"
#include "binding/python.hpp"
#include "vemar/record/table.hpp"

namespace vemar_lyx::binding {

using sdk_core::vemar::record::is_optional_v;
using sdk_core::vemar::record::is_vector_v;

// TypeError "'<qualified name of the object's type>' object cannot be converted to '<expected>'".
void set_downcast_error(PyObject* object, std::string_view expected);

// Replaces a pending TypeError (that class itself) by TypeError "argument '<name>': <its text>",
// keeping its cause; any other pending error stays as it is.
void reword_argument_error(std::string_view name);

// The names that wrong-type errors give for the kinds that have no class of their own.
inline constexpr std::string_view text_kind_name = "str";
inline constexpr std::string_view flag_kind_name = "bool";

bool take_text(PyObject* object, std::string& out);
bool take_flag(PyObject* object, bool& out);
bool take_int32(PyObject* object, std::int32_t& out);
bool take_int64(PyObject* object, std::int64_t& out);
bool take_uint64(PyObject* object, std::uint64_t& out);
bool take_float(PyObject* object, double& out);

// The first checks of a list argument; on success `length` is the length to reserve, or -1.
bool open_list(PyObject* object, Py_ssize_t& length, PyObject*& iterator);

PyObject* text_to_python(std::string_view text);

template <class X>
bool take(PyObject* object, X& out);

// A record or enum value out of an instance of its class.
template <class T>
bool take_value(PyObject* object, T& out) {
    PyTypeObject* type = class_type<T>();
    if (type == nullptr) return false;
    if (!PyObject_TypeCheck(object, type)) {
        set_downcast_error(object, PyClass<T>::name);
        return false;
    }
    SharedBorrow borrow;
    if (!borrow.acquire(object)) return false;
    out = value_of<T>(object);
    return true;
}

template <class X>
bool take_list(PyObject* object, std::vector<X>& out) {
    Py_ssize_t length = -1;
    PyObject* iterator = nullptr;
    if (!open_list(object, length, iterator)) return false;
    const Ref owned = Ref::steal(iterator);
    std::vector<X> values;
    if (length > 0) values.reserve(static_cast<std::size_t>(length));
    while (true) {
        const Ref item = Ref::steal(PyIter_Next(iterator));
        if (!item) break;
        X value{};
        if (!take(item.get(), value)) return false;
        values.push_back(std::move(value));
    }
    if (PyErr_Occurred()) return false;
    out = std::move(values);
    return true;
}

template <class X>
bool take(PyObject* object, X& out) {
    if constexpr (is_optional_v<X>) {
        if (object == Py_None) {
            out.reset();
            return true;
        }
        typename X::value_type value{};
        if (!take(object, value)) return false;
        out = std::move(value);
        return true;
    } else if constexpr (std::is_same_v<X, std::string>) {
        return take_text(object, out);
    } else if constexpr (std::is_same_v<X, bool>) {
        return take_flag(object, out);
    } else if constexpr (std::is_same_v<X, std::int32_t>) {
        return take_int32(object, out);
    } else if constexpr (std::is_same_v<X, std::int64_t>) {
        return take_int64(object, out);
    } else if constexpr (std::is_same_v<X, std::uint64_t>) {
        return take_uint64(object, out);
    } else if constexpr (std::is_same_v<X, double>) {
        return take_float(object, out);
    } else if constexpr (is_vector_v<X>) {
        return take_list(object, out);
    } else if constexpr (std::is_same_v<X, Ref>) {
        out = Ref::borrow(object);
        return true;
    } else {
        return take_value<X>(object, out);
    }
}

// `take` under a parameter's or attribute's name: a TypeError is reworded with the name.
template <class X>
bool take_argument(PyObject* object, std::string_view name, X& out) {
    if (take(object, out)) return true;
    reword_argument_error(name);
    return false;
}

template <class M>
PyObject* to_python(M&& value) {
    using V = std::remove_cvref_t<M>;
    if constexpr (is_optional_v<V>) {
        if (!value.has_value()) Py_RETURN_NONE;
        return to_python(*std::forward<M>(value));
    } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>) {
        return text_to_python(value);
    } else if constexpr (std::is_same_v<V, bool>) {
        return PyBool_FromLong(value ? 1 : 0);
    } else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>) {
        return PyLong_FromLongLong(value);
    } else if constexpr (std::is_same_v<V, std::uint64_t>) {
        return PyLong_FromUnsignedLongLong(value);
    } else if constexpr (std::is_same_v<V, double>) {
        return PyFloat_FromDouble(value);
    } else if constexpr (is_vector_v<V>) {
        Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(value.size())));
        if (!list) return nullptr;
        Py_ssize_t index = 0;
        for (auto& element : value) {
            PyObject* item = nullptr;
            if constexpr (std::is_lvalue_reference_v<M>) {
                item = to_python(std::as_const(element));
            } else {
                item = to_python(std::move(element));
            }
            if (item == nullptr) return nullptr;
            PyList_SetItem(list.get(), index++, item);  // steals the item
        }
        return list.release();
    } else if constexpr (std::is_same_v<V, Ref>) {
        return Ref(value).release();
    } else {
        return new_instance<V>(V(std::forward<M>(value)));
    }
}

}  // namespace vemar_lyx::binding
