/*
 * Converts Python objects to and from the scalar C++ kinds of the binding, and words the
 * TypeErrors raised for arguments of the wrong kind. Each take_ function writes its output only on
 * success; otherwise it returns false with a Python error pending. Type names for messages are
 * read through helpers that clear their own errors, so only the intended exception remains.
 */
#include "binding/convert.hpp"

#include <climits>
#include <string>

namespace vemar_lyx::binding {
namespace {

std::string type_qualname(PyObject* object) {
    // Reads __qualname__ from the object's type. If that fails or is not a str, the error is
    // cleared and a placeholder is returned, because this runs while another error is being built.
    const Ref name = Ref::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(object)), "__qualname__"));
    if (name && PyUnicode_Check(name.get())) {
        Py_ssize_t size = 0;
        if (const char* text = PyUnicode_AsUTF8AndSize(name.get(), &size); text != nullptr) {
            return std::string(text, static_cast<std::size_t>(size));
        }
    }
    PyErr_Clear();
    return "<failed to extract type name>";
}

bool attribute_is(PyObject* object, const char* attribute, const char* expected) {
    const Ref value = Ref::steal(PyObject_GetAttrString(object, attribute));
    if (!value) {
        PyErr_Clear();
        return false;
    }
    if (!PyUnicode_Check(value.get())) return false;
    const bool equal = PyUnicode_CompareWithASCIIString(value.get(), expected) == 0;
    PyErr_Clear();
    return equal;
}

// numpy's boolean scalar type is `numpy.bool` (named `bool_` before numpy 2).
bool is_numpy_bool(PyObject* object) {
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(object));
    return attribute_is(type, "__module__", "numpy") &&
           (attribute_is(type, "__name__", "bool") || attribute_is(type, "__name__", "bool_"));
}

}  // namespace

void set_downcast_error(PyObject* object, std::string_view expected) {
    // A list passed where a str is expected gives "'list' object cannot be converted to 'str'".
    std::string message(1, '\'');
    message.append(type_qualname(object)).append("' object cannot be converted to '").append(expected);
    message += "'";
    PyErr_SetString(PyExc_TypeError, message.c_str());
}

void reword_argument_error(std::string_view name) {
    PyObject* raw_type = nullptr;
    PyObject* raw_value = nullptr;
    PyObject* raw_traceback = nullptr;
    PyErr_Fetch(&raw_type, &raw_value, &raw_traceback);
    // Only TypeError itself is reworded, matched by identity before normalisation. Any other
    // pending error is restored untouched.
    if (raw_type != PyExc_TypeError) {
        PyErr_Restore(raw_type, raw_value, raw_traceback);
        return;
    }
    // Normalising makes `value` an exception instance, so its text and cause can be read. From
    // here the Refs own the fetched triple.
    PyErr_NormalizeException(&raw_type, &raw_value, &raw_traceback);
    const Ref type = Ref::steal(raw_type);
    const Ref value = Ref::steal(raw_value);
    const Ref traceback = Ref::steal(raw_traceback);

    // For name "account", "'int' object cannot be converted to 'Account'" becomes "argument
    // 'account': 'int' object cannot be converted to 'Account'". If any step fails, that step's
    // own error is left pending instead.
    const Ref text = Ref::steal(PyObject_Str(value.get()));
    if (!text) return;
    std::string prefix = "argument '";
    prefix.append(name);
    prefix += "': ";
    const Ref head = Ref::steal(PyUnicode_FromStringAndSize(prefix.data(), static_cast<Py_ssize_t>(prefix.size())));
    if (!head) return;
    const Ref message = Ref::steal(PyUnicode_Concat(head.get(), text.get()));
    if (!message) return;
    const Ref error = Ref::steal(PyObject_CallFunctionObjArgs(PyExc_TypeError, message.get(), nullptr));
    if (!error) return;
    // PyException_GetCause returns a new reference, and SetCause takes it over.
    if (PyObject* cause = PyException_GetCause(value.get()); cause != nullptr) {
        PyException_SetCause(error.get(), cause);  // steals the cause
    }
    PyErr_SetObject(PyExc_TypeError, error.get());
}

bool take_text(PyObject* object, std::string& out) {
    if (!PyUnicode_Check(object)) {
        set_downcast_error(object, text_kind_name);
        return false;
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(object, &size);
    if (text == nullptr) return false;
    out.assign(text, static_cast<std::size_t>(size));
    return true;
}

bool take_flag(PyObject* object, bool& out) {
    // Matched by identity with the two bool singletons, so 0, 1 and other truthy objects are
    // refused.
    if (object == Py_True || object == Py_False) {
        out = object == Py_True;
        return true;
    }
    if (is_numpy_bool(object)) {
        const int truth = PyObject_IsTrue(object);
        if (truth < 0) return false;
        out = truth == 1;
        return true;
    }
    set_downcast_error(object, flag_kind_name);
    return false;
}

bool take_int32(PyObject* object, std::int32_t& out) {
    // The index protocol accepts int and objects with __index__, and refuses float.
    const Ref index = Ref::steal(PyNumber_Index(object));
    if (!index) return false;
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
    if (value == -1 && PyErr_Occurred()) return false;
    // The overflow flag catches values beyond long long, and the range check catches the rest:
    // 2**31 = 2147483648 exceeds INT32_MAX.
    if (overflow != 0 || value < INT32_MIN || value > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "Python int too large to convert to C int");
        return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

bool take_int64(PyObject* object, std::int64_t& out) {
    const Ref index = Ref::steal(PyNumber_Index(object));
    if (!index) return false;
    // -1 is also a valid result, so the PyErr_Occurred test separates it from an OverflowError.
    const long long value = PyLong_AsLongLong(index.get());
    if (value == -1 && PyErr_Occurred()) return false;
    out = value;
    return true;
}

bool take_uint64(PyObject* object, std::uint64_t& out) {
    const Ref index = Ref::steal(PyNumber_Index(object));
    if (!index) return false;
    const unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
    out = value;
    return true;
}

bool take_float(PyObject* object, double& out) {
    const double value = PyFloat_AsDouble(object);
    // -1.0 is a legitimate value, so only a pending error marks failure.
    if (value == -1.0 && PyErr_Occurred()) return false;
    out = value;
    return true;
}

bool open_list(PyObject* object, Py_ssize_t& length, PyObject*& iterator) {
    // A str is itself a sequence of str, so it is refused explicitly; otherwise a text would
    // become a list of characters.
    if (PyUnicode_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "a str cannot be taken as a list");
        return false;
    }
    if (!PySequence_Check(object)) {
        set_downcast_error(object, "Sequence");
        return false;
    }
    length = PyObject_Length(object);
    // The length is only a reserve hint. When it cannot be taken, the error is cleared, -1 stays,
    // and iteration alone decides the items.
    if (length < 0) PyErr_Clear();
    iterator = PyObject_GetIter(object);
    return iterator != nullptr;
}

PyObject* text_to_python(std::string_view text) {
    // "replace" turns invalid UTF-8 bytes into U+FFFD instead of raising.
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

}  // namespace vemar_lyx::binding
