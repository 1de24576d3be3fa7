// Entry point of the extension module.
#define Py_LIMITED_API 0x030A0000
#include <Python.h>

namespace {

constexpr const char* kVersion = "2.2.3";

// One module object per process: the classes and the session state it will own are process-wide.
bool g_initialised = false;

PyObject* version(PyObject*, PyObject*) { return PyUnicode_FromString(kVersion); }

PyMethodDef kVersionDef = {"version", version, METH_NOARGS, "version()\n--\n\n"};

PyModuleDef kModuleDef = {
    PyModuleDef_HEAD_INIT,
    "_vemar_lyx",
    "Client of the broker's electronic trading service.",
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Appends `name` to the module's __all__ (created on first use) and sets the attribute.
bool add_exported(PyObject* module, const char* name, PyObject* value) {
    PyObject* all = PyObject_GetAttrString(module, "__all__");
    if (all == nullptr) {
        PyErr_Clear();
        all = PyList_New(0);
        if (all == nullptr || PyObject_SetAttrString(module, "__all__", all) < 0) {
            Py_XDECREF(all);
            return false;
        }
    }
    PyObject* text = PyUnicode_FromString(name);
    const bool ok = text != nullptr && PyList_Append(all, text) == 0 &&
                    PyObject_SetAttrString(module, name, value) == 0;
    Py_XDECREF(text);
    Py_DECREF(all);
    return ok;
}

}  // namespace

PyMODINIT_FUNC PyInit__vemar_lyx() {
    if (g_initialised) {
        PyErr_SetString(PyExc_ImportError,
                        "_vemar_lyx may be initialised only once per interpreter process");
        return nullptr;
    }
    PyObject* module = PyModule_Create(&kModuleDef);
    if (module == nullptr) return nullptr;
    PyObject* name = PyModule_GetNameObject(module);
    PyObject* fn = name ? PyCFunction_NewEx(&kVersionDef, module, name) : nullptr;
    Py_XDECREF(name);
    const bool ok = fn != nullptr && add_exported(module, "version", fn);
    Py_XDECREF(fn);
    if (!ok) {
        Py_DECREF(module);
        return nullptr;
    }
    g_initialised = true;
    return module;
}
