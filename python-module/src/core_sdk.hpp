#pragma once

// `CoreSDK`, the root of the Python interface: constructing one sets up logging, creates the
// session (which connects at once) and starts the callback thread; its methods log in and out,
// recover events, exchange the market-data token and fill the callback slots.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "binding/class_table.hpp"
#include "accounting.hpp"
#include "callback.hpp"
#include "futopt.hpp"
#include "futopt_accounting.hpp"
#include "method_frame.hpp"
#include "stock.hpp"

namespace vemar_lyx {

// The version `version()` reports and the session sends with its logins.
inline constexpr std::string_view kVersion = "2.2.3";

// The trading server when the constructor is given no URL.
inline constexpr std::string_view kDefaultUrl = "wss://trade.vemar-lyx.example/TASP/XCPXWS";

// What a `CoreSDK` object holds. Fixed after construction: every change of state goes through the
// session lock or the callback table's lock.
struct CoreSdk {
    SessionShare session;
    std::shared_ptr<callback::Callbacks> callbacks;
    // Shared with the callback thread, which reads it between reports.
    std::shared_ptr<std::atomic<bool>> stop;

    CoreSdk() = default;
    CoreSdk(CoreSdk&&) noexcept = default;
    CoreSdk& operator=(CoreSdk&&) = delete;
    // Sets the stop flag and releases the handles; the callback thread is never joined.
    ~CoreSdk();
};

// The four trading classes, each a new object on the same session at every read.
Stock stock_of(const CoreSdk& self);
Accounting accounting_of(const CoreSdk& self);
Futopt futopt_of(const CoreSdk& self);
FutoptAccounting futopt_accounting_of(const CoreSdk& self);

// The constructor; nullopt with a Python error set (ValueError when the session cannot be made).
std::optional<CoreSdk> make_core_sdk(std::optional<std::uint64_t> pong_inteval,
                                     std::optional<std::int64_t> missed_count, std::optional<std::string> url);

PyObject* login(const CoreSdk& self, std::string personal_id, std::string pass, std::string cert_path,
                std::optional<std::string> cert_pass);
PyObject* dma_login(const CoreSdk& self, std::string personal_id, std::string pass);
bool logout(const CoreSdk& self);
PyObject* exchange_realtime_token(const CoreSdk& self);
PyObject* recover_event_data(const CoreSdk& self);

void set_on_order(const CoreSdk& self, binding::Ref callback);
void set_on_order_changed(const CoreSdk& self, binding::Ref callback);
void set_on_filled(const CoreSdk& self, binding::Ref callback);
void set_on_futopt_order(const CoreSdk& self, binding::Ref callback);
void set_on_order_futopt_changed(const CoreSdk& self, binding::Ref callback);
void set_on_futopt_filled(const CoreSdk& self, binding::Ref callback);
void set_on_event(const CoreSdk& self, binding::Ref callback);

inline constexpr std::string_view kLoginHelp =
    "Login Vemar Lyx with Your Account\n"
    "\n"
    "Args:\n"
    "personal_id( string ) : Your vemar account ID.\n"
    "password ( string ) : Your vemar account password\n"
    "cert_path ( string ) : Your certification path where you store\n"
    "cert_pass ( string ) : Your certification password\n"
    "\n"
    "Returns:\n"
    "A object  having account information ( if it  have multiple account, it will return multiple account)\n"
    "\n"
    "For example :\n"
    "Result {\n"
    "  is_success: True,\n"
    "  message: None,\n"
    "  data: [Account {\n"
    "    name: \"王小明\",\n"
    "    branch_no: \"6460\",\n"
    "    account: \"26\",\n"
    "    account_type: \"stock\",\n"
    "}, Account {\n"
    "    name: \"王小明\",\n"
    "    branch_no: \"6460\",\n"
    "    account: \"27\",\n"
    "    account_type: \"stock\",\n"
    "}]\n"
    "}";

}  // namespace vemar_lyx

namespace vemar_lyx::binding {

template <>
struct PyClass<CoreSdk> : MainClass {
    static constexpr const char* name = "CoreSDK";
    static constexpr const char* signature = "(pong_inteval=None, missed_count=None, url=None)";
    static constexpr auto constructor = &make_core_sdk;
    static constexpr bool subclassable = true;
    static constexpr Attribute attributes[] = {
        {"stock", "", computed<&stock_of>},
        {"accounting", "", computed<&accounting_of>},
        {"futopt",
         "Future / Option trading function\n"
         "Function include : place_order() ,  modify_price(), cancel_order() \u2026etc",
         computed<&futopt_of>},
        {"futopt_accounting",
         "Future / Option account data query\n"
         "Function include : query_hybrid_position(), query_single_position(), close_record(), "
         "query_margin_equity()",
         computed<&futopt_accounting_of>},
    };
    static constexpr MethodDef methods[] = {
        method<&dma_login, "dma_login($self, personal_id, pass)">(),
        method<&logout, "logout($self)">(),
        method<&login, "login($self, personal_id, pass, cert_path, cert_pass=None)">(kLoginHelp),
        method<&exchange_realtime_token, "exchange_realtime_token($self)">(),
        method<&recover_event_data, "recover_event_data($self)">(),
        method<&set_on_order, "set_on_order($self, callback)">(),
        method<&set_on_order_changed, "set_on_order_changed($self, callback)">(),
        method<&set_on_filled, "set_on_filled($self, callback)">(),
        method<&set_on_futopt_order, "set_on_futopt_order($self, callback)">(),
        method<&set_on_order_futopt_changed, "set_on_order_futopt_changed($self, callback)">(),
        method<&set_on_futopt_filled, "set_on_futopt_filled($self, callback)">(),
        method<&set_on_event, "set_on_event($self, callback)">(),
    };
};

}  // namespace vemar_lyx::binding
