#pragma once

// The one generic type builder: a class description in, a heap type out (`PyType_FromSpec`, full
// name "builtins." + the class name, default flags, no instance dictionary, no weak references, no
// cyclic garbage collection), kept in a process-wide cell that is never emptied.

#include <cstddef>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "binding/class_spec.hpp"
#include "binding/python.hpp"

namespace vemar_lyx::binding {

struct AttributeSlot {
    const char* name;
    const char* doc;
    getter get;
    setter set;
};

// Everything the builder needs of one class, made once from its class table.
struct ClassDescription {
    std::string_view name;
    std::string_view doc;
    std::string_view signature;
    bool subclassable = false;
    std::size_t basicsize = 0;
    destructor dealloc = nullptr;
    newfunc constructor = nullptr;  // null: calling the class raises "No constructor defined"
    reprfunc repr = nullptr;
    reprfunc str = nullptr;
    unaryfunc to_int = nullptr;
    richcmpfunc richcompare = nullptr;
    std::vector<AttributeSlot> attributes;
    std::vector<MethodDef> methods;
    // Class attributes (the members of an enum class), made by position once the class exists.
    std::vector<std::string_view> class_attributes;
    PyObject* (*make_class_attribute)(std::size_t position) = nullptr;
};

// One per class for the life of the process: empty, then made (class attributes being set), then
// ready. `setting` lists the threads setting the class attributes, so that a member made during
// that work gets the class as it stands instead of waiting for itself.
struct TypeCell {
    PyTypeObject* type = nullptr;
    bool ready = false;
    std::mutex mutex;
    std::vector<std::thread::id> setting;
};

// The class, made on first use. Failure: RuntimeError "An error occurred while initializing class
// <name>" caused by the underlying error; the cell stays retryable.
PyTypeObject* lookup_class(TypeCell& cell, const ClassDescription& description);

// The same for uses other than registration: a failure is printed to the interpreter's error
// output and becomes RuntimeError "failed to create type object for <name>".
PyTypeObject* require_class(TypeCell& cell, const ClassDescription& description);

}  // namespace vemar_lyx::binding
