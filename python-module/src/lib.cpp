// Entry point of the extension module: registers the classes in their fixed order, then
// `version`. Importing opens nothing, starts no thread and writes nothing; all of that begins with
// the first `CoreSDK`.

#include <string>

#include "binding/class_table.hpp"
#include "classes/enums.hpp"
#include "py_model.hpp"

namespace vemar_lyx {
namespace {

namespace constants = sdk_core::vemar::constants;
using binding::Ref;

constexpr const char* kVersion = "2.2.3";

// The endpoints of the market-data service, which Python code connects to itself.
constexpr const char* kRealtimeRestUrl = "https://rest.marketdata.example/marketdata";
constexpr const char* kRealtimeWsNormalUrl = "wss://ws-normal.marketdata.example/marketdata";
constexpr const char* kRealtimeWsSpeedUrl = "wss://ws-speed.marketdata.example/marketdata";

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

// `DraskRealtime` has no instances; it only groups the three endpoint functions.
struct DraskRealtime {};

std::string realtime_rest_url() { return kRealtimeRestUrl; }
std::string realtime_ws_normal_url() { return kRealtimeWsNormalUrl; }
std::string realtime_ws_speed_url() { return kRealtimeWsSpeedUrl; }

}  // namespace
}  // namespace vemar_lyx

namespace vemar_lyx::binding {

template <>
struct PyClass<DraskRealtime> : MainClass {
    static constexpr const char* name = "DraskRealtime";
    static constexpr MethodDef methods[] = {
        static_method<&realtime_rest_url, "realtime_rest_url()">(),
        static_method<&realtime_ws_normal_url, "realtime_ws_normal_url()">(),
        static_method<&realtime_ws_speed_url, "realtime_ws_speed_url()">(),
    };
};

}  // namespace vemar_lyx::binding

namespace vemar_lyx {
namespace {

// Appends `name` to the module's __all__ (created on first use) and sets the attribute.
bool add_exported(PyObject* module, const char* name, PyObject* value) {
    Ref all = Ref::steal(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
        PyErr_Clear();
        all = Ref::steal(PyList_New(0));
        if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return false;
    }
    const Ref text = Ref::steal(PyUnicode_FromString(name));
    return text && PyList_Append(all.get(), text.get()) == 0 && PyObject_SetAttrString(module, name, value) == 0;
}

template <class T>
bool register_class(PyObject* module) {
    PyTypeObject* type = binding::class_object<T>();
    if (type == nullptr) return false;
    const std::string name(binding::PyClass<T>::name);
    return add_exported(module, name.c_str(), reinterpret_cast<PyObject*>(type));
}

// The registration order is fixed; a class joins the list at its place once it exists.
template <class... Classes>
bool register_classes(PyObject* module) {
    return (register_class<Classes>(module) && ...);
}

bool initialise(PyObject* module) {
    using namespace constants;
    if (!register_classes<py_model::Order, TimeInForce, OrderType, PriceType, MarketType, BSAction, CallPut,
                          DraskRealtime, TriggerContent, TradingType, Operator, TimeSliceOrderType, StopSign,
                          ConditionMarketType, ConditionOrderType, ConditionPriceType, ConditionStatus, Direction,
                          HistoryStatus, FutOptOrderType, FutOptPriceType, FutOptMarketType,
                          FutOptConditionMarketType, FutOptConditionPriceType, FutOptConditionOrderType>(module)) {
        return false;
    }
    const Ref name = Ref::steal(PyModule_GetNameObject(module));
    if (!name) return false;
    const Ref function = Ref::steal(PyCFunction_NewEx(&kVersionDef, module, name.get()));
    return function && add_exported(module, "version", function.get());
}

}  // namespace
}  // namespace vemar_lyx

PyMODINIT_FUNC PyInit__vemar_lyx() {
    using namespace vemar_lyx;
    if (g_initialised) {
        PyErr_SetString(PyExc_ImportError, "_vemar_lyx may be initialised only once per interpreter process");
        return nullptr;
    }
    return binding::guarded(
        []() -> PyObject* {
            Ref module = Ref::steal(PyModule_Create(&kModuleDef));
            if (!module || !initialise(module.get())) return nullptr;
            g_initialised = true;
            return module.release();
        },
        static_cast<PyObject*>(nullptr));
}
