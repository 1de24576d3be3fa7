#pragma once

// The instances of every class: the object header, a borrow counter and the one value the
// instance owns. Reads take a shared borrow, the setters of the settable classes an exclusive one;
// the counter is a plain integer because it is only touched with the interpreter lock held.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "binding/python.hpp"

namespace vemar_lyx::binding {

struct ObjectHeader {
    PyObject base;
    // 0 free, n > 0 shared borrows held, -1 one exclusive borrow held.
    std::int64_t borrow;
};

template <class T>
inline constexpr std::size_t value_offset = (sizeof(ObjectHeader) + alignof(T) - 1) / alignof(T) * alignof(T);

template <class T>
inline constexpr std::size_t instance_size = value_offset<T> + sizeof(T);

inline ObjectHeader& header_of(PyObject* object) { return *reinterpret_cast<ObjectHeader*>(object); }

template <class T>
T& value_of(PyObject* object) {
    return *std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(object) + value_offset<T>));
}

// A shared borrow of an object already known to be of its class; `acquire` fails with
// RuntimeError "Already mutably borrowed" while a setter holds the object.
class SharedBorrow {
public:
    SharedBorrow() = default;
    SharedBorrow(const SharedBorrow&) = delete;
    SharedBorrow& operator=(const SharedBorrow&) = delete;
    ~SharedBorrow() {
        if (object_ != nullptr) {
            --header_of(object_).borrow;
            Py_DECREF(object_);
        }
    }

    bool acquire(PyObject* object) {
        if (header_of(object).borrow == -1) {
            PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
            return false;
        }
        ++header_of(object).borrow;
        Py_INCREF(object);
        object_ = object;
        return true;
    }

private:
    PyObject* object_ = nullptr;
};

// The exclusive borrow of a setter; `acquire` fails with RuntimeError "Already borrowed" while
// any other borrow is held.
class ExclusiveBorrow {
public:
    ExclusiveBorrow() = default;
    ExclusiveBorrow(const ExclusiveBorrow&) = delete;
    ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;
    ~ExclusiveBorrow() {
        if (object_ != nullptr) {
            header_of(object_).borrow = 0;
            Py_DECREF(object_);
        }
    }

    bool acquire(PyObject* object) {
        if (header_of(object).borrow != 0) {
            PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
            return false;
        }
        header_of(object).borrow = -1;
        Py_INCREF(object);
        object_ = object;
        return true;
    }

private:
    PyObject* object_ = nullptr;
};

// The class object of T's class, made on first use and kept for the life of the process. Null
// with a Python error set when it cannot be made; the next use tries again.
template <class T>
PyTypeObject* class_type();

// A new object of T's class owning `value`; null with a Python error set (the value is dropped).
template <class T>
PyObject* new_instance(T&& value);

// The same for a constructor: an object of the class that was called (a Python subclass for the
// one subclassable class).
template <class T>
PyObject* new_instance_of(PyTypeObject* type, T&& value);

// Moves `value` into a freshly allocated object of `type`.
template <class T>
PyObject* emplace_instance(PyTypeObject* type, T&& value) {
    static_assert(std::is_nothrow_move_constructible_v<T>, "held values are moved in without failing");
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* object = (alloc != nullptr ? alloc : PyType_GenericAlloc)(type, 0);
    if (object == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
        }
        return nullptr;
    }
    header_of(object).borrow = 0;
    new (reinterpret_cast<char*>(object) + value_offset<T>) T(std::move(value));
    return object;
}

// The release slot: drops the value, then frees the object through its own class's free slot.
template <class T>
void release_instance(PyObject* object) {
    std::destroy_at(&value_of<T>(object));
    PyTypeObject* type = Py_TYPE(object);
    auto free_object = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free_object(object);
    // Instances of heap types hold a reference to their class.
    Py_DECREF(type);
}

}  // namespace vemar_lyx::binding
