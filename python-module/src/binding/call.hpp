#pragma once

// Calls from Python into the binding: the guard that turns every C++ failure into a Python
// exception, the argument binder, and the entries that class tables name through `method<>`,
// `static_method<>` and `computed<>`.
//
// A method is a plain function whose first parameter is the class's value and whose other
// parameters are the converted arguments, in the order of its text signature:
//
//   PyObject* place_order(const Stock& self, py_model::Account account, py_model::Order py_order, bool unblock);
//   method<&place_order, "place_order($self, account, py_order, unblock=None)">("Place an order...")
//
// The entry binds the call's arguments to the signature's names, takes a shared borrow of self,
// converts each argument by the parameter's type (an omitted or None optional parameter gives
// std::nullopt, or a value-initialised default when the type is not std::optional), calls the
// function and turns its result into a Python object (a PyObject* is returned as it is).

#include <cstddef>
#include <exception>
#include <new>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "binding/class_spec.hpp"
#include "binding/convert.hpp"
#include "binding/object.hpp"
#include "binding/signature.hpp"

namespace vemar_lyx::binding {

// Runs `body` and converts whatever it throws into the pending Python exception: MemoryError for
// an allocation failure, RuntimeError with the message for anything else. Returns `failed` then.
template <class Body, class Result = std::invoke_result_t<Body>>
Result guarded(Body&& body, Result failed) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "unexpected failure inside the extension");
    }
    return failed;
}

// Who is being called, for the binder's messages: "<owner>.<function>()".
struct CallShape {
    std::string_view owner;
    std::string_view function;
    const Signature* signature;
};

// Fills `slots` (borrowed references, null for a parameter not given) from a call's positional
// tuple and keyword dictionary; on failure raises the binder's TypeError and returns false.
bool bind_arguments(const CallShape& shape, PyObject* args, PyObject* kwargs, PyObject** slots);

namespace detail {

template <class F>
struct function_traits;
template <class R, class... A>
struct function_traits<R (*)(A...)> {
    using result = R;
    using arguments = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};
template <class R, class... A>
struct function_traits<R (*)(A...) noexcept> : function_traits<R (*)(A...)> {};

template <auto Fn>
using traits_of = function_traits<std::remove_cvref_t<decltype(Fn)>>;

template <auto Fn, std::size_t I>
using argument_t = std::remove_cvref_t<std::tuple_element_t<I, typename traits_of<Fn>::arguments>>;

// A function's result as a new Python object.
template <class Invoke>
PyObject* result_to_python(Invoke&& invoke) {
    using R = std::invoke_result_t<Invoke>;
    if constexpr (std::is_void_v<R>) {
        std::forward<Invoke>(invoke)();
        Py_RETURN_NONE;
    } else if constexpr (std::is_same_v<R, PyObject*>) {
        return std::forward<Invoke>(invoke)();
    } else {
        return to_python(std::forward<Invoke>(invoke)());
    }
}

// Converts the bound slots into the parameters First.. of Fn, in order; the first failure ends.
template <auto Fn, const Signature& Sig, std::size_t First, std::size_t... I>
bool convert_arguments(PyObject* const* slots, std::tuple<argument_t<Fn, First + I>...>& values,
                       std::index_sequence<I...>) {
    auto one = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        using X = argument_t<Fn, First + J>;
        PyObject* slot = slots[J];
        if (J >= Sig.required && (slot == nullptr || slot == Py_None)) {
            std::get<J>(values) = X{};
            return true;
        }
        return take_argument(slot, Sig.names[J], std::get<J>(values));
    };
    return (one(std::integral_constant<std::size_t, I>{}) && ...);
}

template <auto Fn, const Signature& Sig, std::size_t First>
constexpr bool parameters_match() {
    static_assert(traits_of<Fn>::arity - First == Sig.count,
                  "the function's parameters and its text signature differ in number");
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        // A parameter without default cannot be None; one with a default may be std::optional.
        return ((I < Sig.required ? !is_optional_v<argument_t<Fn, First + I>> : true) && ...);
    }(std::make_index_sequence<Sig.count>{});
}

template <Literal Text>
inline constexpr Signature signature_of = parse_signature(Text.view());

template <auto Fn, Literal Text>
PyObject* method_with_arguments(PyObject* self, PyObject* args, PyObject* kwargs) {
    using Self = argument_t<Fn, 0>;
    static_assert(parameters_match<Fn, signature_of<Text>, 1>(), "a required parameter is declared std::optional");
    return guarded(
        [&]() -> PyObject* {
            static constexpr CallShape shape{PyClass<Self>::name, signature_of<Text>.function, &signature_of<Text>};
            PyObject* slots[signature_of<Text>.count] = {};
            if (!bind_arguments(shape, args, kwargs, slots)) return nullptr;
            PyTypeObject* type = class_type<Self>();
            if (type == nullptr) return nullptr;
            if (!PyObject_TypeCheck(self, type)) {
                set_downcast_error(self, PyClass<Self>::name);
                return nullptr;
            }
            SharedBorrow borrow;
            if (!borrow.acquire(self)) return nullptr;
            return [&]<std::size_t... I>(std::index_sequence<I...>) -> PyObject* {
                std::tuple<argument_t<Fn, 1 + I>...> values;
                if (!convert_arguments<Fn, signature_of<Text>, 1>(slots, values, std::index_sequence<I...>{})) {
                    return nullptr;
                }
                return result_to_python([&] { return Fn(value_of<Self>(self), std::move(std::get<I>(values))...); });
            }(std::make_index_sequence<signature_of<Text>.count>{});
        },
        static_cast<PyObject*>(nullptr));
}

template <auto Fn>
PyObject* method_without_arguments(PyObject* self, PyObject*) {
    using Self = argument_t<Fn, 0>;
    return guarded(
        [&]() -> PyObject* {
            PyTypeObject* type = class_type<Self>();
            if (type == nullptr) return nullptr;
            if (!PyObject_TypeCheck(self, type)) {
                set_downcast_error(self, PyClass<Self>::name);
                return nullptr;
            }
            SharedBorrow borrow;
            if (!borrow.acquire(self)) return nullptr;
            return result_to_python([&] { return Fn(value_of<Self>(self)); });
        },
        static_cast<PyObject*>(nullptr));
}

template <auto Fn>
PyObject* static_without_arguments(PyObject*, PyObject*) {
    return guarded([&]() -> PyObject* { return result_to_python([&] { return Fn(); }); },
                   static_cast<PyObject*>(nullptr));
}

template <auto Fn>
PyObject* computed_getter(PyObject* self, void*) {
    using Self = argument_t<Fn, 0>;
    return guarded(
        [&]() -> PyObject* {
            SharedBorrow borrow;
            if (!borrow.acquire(self)) return nullptr;
            return result_to_python([&] { return Fn(value_of<Self>(self)); });
        },
        static_cast<PyObject*>(nullptr));
}

}  // namespace detail

// A method of the class of Fn's first parameter; its docstring is the signature, "--" and the
// description.
template <auto Fn, Literal Text>
constexpr MethodDef method(std::string_view description = {}) {
    static_assert(detail::traits_of<Fn>::arity >= 1, "a method's first parameter is the class's value");
    if constexpr (detail::traits_of<Fn>::arity == 1) {
        static_assert(detail::signature_of<Text>.count == 0, "the signature names parameters the function lacks");
        return MethodDef{Text.view(), description, &detail::method_without_arguments<Fn>, nullptr, METH_NOARGS};
    } else {
        return MethodDef{Text.view(), description, nullptr, &detail::method_with_arguments<Fn, Text>,
                         METH_VARARGS | METH_KEYWORDS};
    }
}

// A static method without arguments, called on the class.
template <auto Fn, Literal Text>
constexpr MethodDef static_method(std::string_view description = {}) {
    static_assert(detail::traits_of<Fn>::arity == 0 && detail::signature_of<Text>.count == 0,
                  "static methods take no arguments");
    return MethodDef{Text.view(), description, &detail::static_without_arguments<Fn>, nullptr,
                     METH_STATIC | METH_NOARGS};
}

// An attribute read that is not a field: Fn(const Value&) gives the value to return.
template <auto Fn>
inline constexpr ComputedGetter computed{&detail::computed_getter<Fn>, true};

}  // namespace vemar_lyx::binding
