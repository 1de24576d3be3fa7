/*
 * Checks a Python call's positional tuple and keyword dictionary against a parsed Signature and
 * puts each argument into the slot for its parameter position. Each failure is raised as a
 * TypeError that names "owner.function()", built by the local helpers, and is reported by
 * returning false.
 */
#include "binding/call.hpp"

#include <string>
#include <vector>

namespace vemar_lyx::binding {
namespace {

std::string subject(const CallShape& shape) {
    std::string text(shape.owner);
    text += '.';
    text.append(shape.function);
    text += "()";
    return text;
}

// Sets the TypeError and returns false, so a caller can finish with `return fail(...)`.
bool fail(const std::string& message) {
    PyErr_SetString(PyExc_TypeError, message.c_str());
    return false;
}

// Two names are joined by " and "; three or more by commas with a final ", and", so {a, b, c}
// gives "'a', 'b', and 'c'". A single name stands alone.
std::string quoted_list(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) text += names.size() == 2 ? " and " : (i + 1 == names.size() ? ", and " : ", ");
        text += '\'';
        text.append(names[i]);
        text += '\'';
    }
    return text;
}

}  // namespace

bool bind_arguments(const CallShape& shape, PyObject* args, PyObject* kwargs, PyObject** slots) {
    const Signature& sig = *shape.signature;
    // A null tuple counts as no positional arguments. A negative size means the size call raised,
    // and that error stays pending.
    const Py_ssize_t given = args != nullptr ? PyTuple_Size(args) : 0;
    if (given < 0) return false;
    if (static_cast<std::size_t>(given) > sig.count) {
        std::string message = subject(shape);
        // With required 1, count 3 and 4 given, the message is "X.f() takes from 1 to 3 positional
        // arguments but 4 were given".
        if (sig.required == sig.count) {
            message += " takes " + std::to_string(sig.count);
        } else {
            message += " takes from " + std::to_string(sig.required) + " to " + std::to_string(sig.count);
        }
        message += " positional arguments but " + std::to_string(given) + (given == 1 ? " was" : " were") + " given";
        return fail(message);
    }
    for (Py_ssize_t i = 0; i < given; ++i) slots[i] = PyTuple_GetItem(args, i);

    if (kwargs != nullptr) {
        Py_ssize_t position = 0;
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        while (PyDict_Next(kwargs, &position, &key, &value)) {
            Py_ssize_t size = 0;
            const char* text = PyUnicode_AsUTF8AndSize(key, &size);
            if (text == nullptr) return false;
            const std::string_view name(text, static_cast<std::size_t>(size));
            std::size_t index = 0;
            while (index < sig.count && sig.names[index] != name) ++index;
            if (index == sig.count) {
                return fail(subject(shape) + " got an unexpected keyword argument '" + std::string(name) + "'");
            }
            // Slots must arrive all null. Dictionary keys are unique, so a slot that is already
            // set here was filled positionally.
            if (slots[index] != nullptr) {
                return fail(subject(shape) + " got multiple values for argument '" + std::string(name) + "'");
            }
            slots[index] = value;
        }
    }

    std::vector<std::string_view> missing;
    // Only the first `required` slots are checked, so required parameters must lead the signature.
    // Optional slots stay null for the converter to default.
    for (std::size_t i = 0; i < sig.required; ++i) {
        if (slots[i] == nullptr) missing.push_back(sig.names[i]);
    }
    if (!missing.empty()) {
        return fail(subject(shape) + " missing " + std::to_string(missing.size()) + " required positional argument" +
                    (missing.size() == 1 ? "" : "s") + ": " + quoted_list(missing));
    }
    return true;
}

}  // namespace vemar_lyx::binding
