// Entry point of the extension module: registers the classes in their fixed order, then
// `version`. Importing opens nothing, starts no thread and writes nothing; all of that begins with
// the first `CoreSDK`.

#include <string>

#include "binding/class_table.hpp"
#include "classes/enums.hpp"
#include "classes/input_contract.hpp"
#include "classes/input_futopt_order.hpp"
#include "classes/input_trail.hpp"
#include "core_sdk.hpp"
#include "py_model.hpp"
#include "vemar/vemar_sdk/auth/realtime_endpoints.hpp"

namespace vemar_lyx {
namespace {

namespace constants = sdk_core::vemar::constants;
namespace contract = sdk_core::vemar::models::contract;
namespace trail = sdk_core::vemar::models::trail;
namespace futopt = sdk_core::vemar::models::futopt;
using binding::Ref;

namespace endpoints = sdk_core::vemar::vemar_sdk::auth::realtime_endpoints;

// One module object per process: the classes and the session state it will own are process-wide.
bool g_initialised = false;

PyObject* version(PyObject*, PyObject*) { return binding::text_to_python(kVersion); }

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

// The market-data service's endpoints, which Python code connects to itself.
std::string realtime_rest_url() { return std::string(endpoints::kRestUrl); }
std::string realtime_ws_normal_url() { return std::string(endpoints::kWsNormalUrl); }
std::string realtime_ws_speed_url() { return std::string(endpoints::kWsSpeedUrl); }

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
    if (!register_classes<CoreSdk, py_model::Order, TimeInForce, OrderType, PriceType, MarketType, BSAction,
                          CallPut, DraskRealtime, contract::Condition, TriggerContent, TradingType, Operator,
                          TimeSliceOrderType, StopSign, contract::TPSLOrder, contract::TPSLWrapper,
                          contract::ConditionOrder, ConditionMarketType, ConditionOrderType, ConditionPriceType,
                          contract::ConditionDayTrade, ConditionStatus, contract::SplitDescription, trail::TrailOrder,
                          Direction, HistoryStatus, futopt::FutOptOrder, FutOptOrderType, trail::FutOptTrailOrder,
                          FutOptPriceType, FutOptMarketType, contract::FutOptTPSLOrder, contract::FutOptTPSLWrapper,
                          contract::FutOptConditionOrder, FutOptConditionMarketType, FutOptConditionPriceType,
                          FutOptConditionOrderType>(module)) {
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
