/*
 * Creates heap classes through PyType_FromSpec from a ClassDescription and finishes them with
 * their class attributes. make_type turns the description into a slot list and into getset and
 * method tables kept in a TypeStorage, which is leaked on success. lookup_class stores the first
 * class made in the TypeCell, then sets any class attributes. A per-cell list of threads lets a
 * thread that re-enters while setting them get the unfinished class. Setup errors are rewrapped as
 * a RuntimeError naming the class or attribute, with the original error as cause; require_class
 * prints that error and raises a plain RuntimeError instead.
 */
#include "binding/type_builder.hpp"

#include <algorithm>
#include <memory>
#include <string>

namespace vemar_lyx::binding {
namespace {

// Installed as the constructor slot of classes without a constructor, so calling such a class
// raises TypeError.
PyObject* no_constructor(PyTypeObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "No constructor defined");
    return nullptr;
}

// What the interpreter keeps pointing into for as long as the class lives (the full name, the
// attribute and method tables and their texts): made with the class and never freed, as the class
// itself is never freed.
struct TypeStorage {
    std::string full_name;
    std::string doc;
    std::vector<PyGetSetDef> getset;
    std::vector<std::string> method_names;
    std::vector<std::string> method_docs;
    std::vector<PyMethodDef> methods;
};

// A keyword-taking function is cast through a plain function pointer type to PyCFunction; its
// flags must include METH_KEYWORDS for the interpreter to call it correctly.
PyCFunction method_function(const MethodDef& method) {
    if (method.with_keywords == nullptr) return method.plain;
    // The interpreter calls it with the keyword dictionary, as METH_KEYWORDS says.
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(method.with_keywords));
}

PyTypeObject* make_type(const ClassDescription& d) {
    auto storage = std::make_unique<TypeStorage>();
    // The part after the last dot becomes __name__ and the prefix becomes __module__. For example,
    // "Order" yields "builtins.Order".
    storage->full_name = "builtins.";
    storage->full_name.append(d.name);
    // The "name(signature)\n--\n\n" prefix is the form from which the interpreter derives
    // __text_signature__. For example, "Order" with "(symbol, price=None)" yields "Order(symbol,
    // price=None)\n--\n\n" followed by the doc.
    if (!d.signature.empty()) {
        storage->doc.append(d.name).append(d.signature).append("\n--\n\n");
    }
    storage->doc.append(d.doc);

    std::vector<PyType_Slot> slots;
    if (!storage->doc.empty()) slots.push_back({Py_tp_doc, storage->doc.data()});
    if (!d.attributes.empty()) {
        for (const AttributeSlot& a : d.attributes) {
            storage->getset.push_back(PyGetSetDef{a.name, a.get, a.set, a.doc, nullptr});
        }
        // The all-null entry terminates the table for the interpreter.
        storage->getset.push_back(PyGetSetDef{nullptr, nullptr, nullptr, nullptr, nullptr});
        slots.push_back({Py_tp_getset, storage->getset.data()});
    }
    if (!d.methods.empty()) {
        for (const MethodDef& m : d.methods) {
            // The method name is the signature up to "(": "place_order($self, account)" gives
            // "place_order".
            storage->method_names.emplace_back(m.signature.substr(0, m.signature.find('(')));
            std::string doc(m.signature);
            doc += "\n--\n\n";
            doc.append(m.description);
            storage->method_docs.push_back(std::move(doc));
        }
        // The pointers are taken only after both string vectors are complete, because growing a
        // vector moves its strings and could invalidate earlier c_str pointers.
        for (std::size_t i = 0; i < d.methods.size(); ++i) {
            storage->methods.push_back(PyMethodDef{storage->method_names[i].c_str(), method_function(d.methods[i]),
                                                   d.methods[i].flags, storage->method_docs[i].c_str()});
        }
        storage->methods.push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
        slots.push_back({Py_tp_methods, storage->methods.data()});
    }
    slots.push_back({Py_tp_base, &PyBaseObject_Type});
    // Every class gets a constructor slot, either its own or no_constructor.
    slots.push_back({Py_tp_new, reinterpret_cast<void*>(d.constructor != nullptr ? d.constructor : &no_constructor)});
    slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(d.dealloc)});
    if (d.repr != nullptr) slots.push_back({Py_tp_repr, reinterpret_cast<void*>(d.repr)});
    if (d.str != nullptr) slots.push_back({Py_tp_str, reinterpret_cast<void*>(d.str)});
    if (d.to_int != nullptr) slots.push_back({Py_nb_int, reinterpret_cast<void*>(d.to_int)});
    if (d.richcompare != nullptr) slots.push_back({Py_tp_richcompare, reinterpret_cast<void*>(d.richcompare)});
    slots.push_back({0, nullptr});

    PyType_Spec spec{storage->full_name.c_str(), static_cast<int>(d.basicsize), 0,
                     static_cast<unsigned int>(Py_TPFLAGS_DEFAULT | (d.subclassable ? Py_TPFLAGS_BASETYPE : 0)),
                     slots.data()};
    PyObject* type = PyType_FromSpec(&spec);
    if (type == nullptr) return nullptr;
    // On any earlier return the unique_ptr frees the storage; it is kept only once a class points
    // into it.
    storage.release();  // lives as long as the class, which is never freed
    return reinterpret_cast<PyTypeObject*>(type);
}

// Replaces the pending error by RuntimeError(text) whose cause it becomes.
void wrap_error(const std::string& text) {
    PyObject* raw_type = nullptr;
    PyObject* raw_value = nullptr;
    PyObject* raw_traceback = nullptr;
    PyErr_Fetch(&raw_type, &raw_value, &raw_traceback);
    PyErr_NormalizeException(&raw_type, &raw_value, &raw_traceback);
    if (raw_value != nullptr && raw_traceback != nullptr) PyException_SetTraceback(raw_value, raw_traceback);
    Py_XDECREF(raw_type);
    Py_XDECREF(raw_traceback);
    const Ref cause = Ref::steal(raw_value);
    const Ref message = Ref::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    if (!message) return;
    const Ref error = Ref::steal(PyObject_CallFunctionObjArgs(PyExc_RuntimeError, message.get(), nullptr));
    if (!error) return;
    // PyException_SetCause takes over a reference, so a separate copy is released into it.
    if (cause) PyException_SetCause(error.get(), Ref(cause).release());
    PyErr_SetObject(PyExc_RuntimeError, error.get());
}

// All values are made before any is set, so a failure leaves the class without any of its
// attributes.
bool set_class_attributes(TypeCell& cell, const ClassDescription& d) {
    std::vector<Ref> values;
    values.reserve(d.class_attributes.size());
    for (std::size_t i = 0; i < d.class_attributes.size(); ++i) {
        // Making a member can request this same class again on this thread; lookup_class answers
        // that request from the setting list.
        values.push_back(Ref::steal(d.make_class_attribute(i)));
        if (!values.back()) {
            std::string text = "An error occurred while initializing `";
            text.append(d.name).append(".").append(d.class_attributes[i]).append("`");
            wrap_error(text);
            return false;
        }
    }
    // Another thread may have finished the same work while a member was being made.
    if (cell.ready) return true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string name(d.class_attributes[i]);
        if (PyObject_SetAttrString(reinterpret_cast<PyObject*>(cell.type), name.c_str(), values[i].get()) < 0) {
            return false;
        }
    }
    // Set only after every attribute is in place, so readers never see a partly populated class as
    // ready.
    cell.ready = true;
    return true;
}

// Wraps the pending error in a RuntimeError naming the class and returns null for the caller to
// pass on.
PyTypeObject* fail_initialisation(std::string_view name) {
    std::string text = "An error occurred while initializing class ";
    text.append(name);
    wrap_error(text);
    return nullptr;
}

}  // namespace

PyTypeObject* lookup_class(TypeCell& cell, const ClassDescription& d) {
    if (cell.ready) return cell.type;
    if (cell.type == nullptr) {
        PyTypeObject* made = make_type(d);
        if (made == nullptr) return fail_initialisation(d.name);
        // Making the class can run Python code that needs the same class on another thread; the
        // first class made is the one handed out.
        if (cell.type == nullptr) {
            cell.type = made;
        } else {
            // Another thread stored its class first; this one is discarded so that only one class
            // object is ever handed out.
            Py_DECREF(made);
        }
    }
    // A class without class attributes is ready as soon as it exists.
    if (d.class_attributes.empty()) {
        cell.ready = true;
        return cell.type;
    }
    const std::thread::id self = std::this_thread::get_id();
    {
        const std::lock_guard lock(cell.mutex);
        // Re-entry from the thread already setting attributes, for example through an enum
        // member's construction, gets the unfinished class instead of recursing forever.
        if (std::find(cell.setting.begin(), cell.setting.end(), self) != cell.setting.end()) return cell.type;
        cell.setting.push_back(self);
    }
    const bool done = set_class_attributes(cell, d);
    {
        const std::lock_guard lock(cell.mutex);
        // This thread is removed from the list whether setting succeeded or failed, so a later
        // attempt can start again.
        cell.setting.erase(std::find(cell.setting.begin(), cell.setting.end(), self));
    }
    if (!done) return fail_initialisation(d.name);
    return cell.type;
}

PyTypeObject* require_class(TypeCell& cell, const ClassDescription& d) {
    if (PyTypeObject* type = lookup_class(cell, d); type != nullptr) return type;
    // Prints and clears the wrapped error, which is then replaced by a plain RuntimeError naming
    // the class.
    PyErr_PrintEx(0);
    std::string text = "failed to create type object for ";
    text.append(d.name);
    PyErr_SetString(PyExc_RuntimeError, text.c_str());
    return nullptr;
}

}  // namespace vemar_lyx::binding
