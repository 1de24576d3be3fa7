#include "core_sdk.hpp"

#include <utility>
#include <vector>

#include "classes/account_records.hpp"
#include "logging/log.hpp"
#include "py_model.hpp"
#include "util/channel.hpp"
#include "vemar/vemar_sdk/auth/auth.hpp"
#include "vemar/vemar_sdk/auth/dma_auth.hpp"
#include "vemar/vemar_sdk/auth/realtime_token.hpp"
#include "vemar/vemar_sdk/recover.hpp"
#include "vemar/vemar_sdk/stock/stock_info.hpp"

namespace vemar_lyx {
namespace {

namespace vemar_sdk = sdk_core::vemar::vemar_sdk;
using binding::Ref;
using sdk_core::vemar::Report;
using sdk_core::vemar::Result;
using Accounts = std::vector<sdk_core::vemar::models::auth::Account>;

// After a successful login: the option maps, then the futures maps, each under the session lock
// on its own so that an order action may run in between. A failed load keeps the login's success.
void load_symbol_maps(SessionLock& session) {
    (void)with_session(session, [](vemar_sdk::Sdk& sdk) { return vemar_sdk::stock::load_option_symbol_maps(sdk); });
    (void)with_session(session, [](vemar_sdk::Sdk& sdk) { return vemar_sdk::stock::load_futures_symbol_maps(sdk); });
}

PyObject* login_result(SessionLock& session, Result<Accounts>&& accounts) {
    if (!accounts) return failure_result(accounts.error());
    load_symbol_maps(session);
    return success_result(py_model::account_list(std::move(*accounts)));
}

// The slot is the kind of the reports holding an `Item`, so it is called for those reports only.
template <class Item>
void set(const CoreSdk& self, Ref callback) {
    callback::set_slot(*self.callbacks, Report::kind_of<Item>, std::move(callback));
}

}  // namespace

CoreSdk::~CoreSdk() {
    if (stop) stop->exchange(true);
    session.reset();
    // What the session logged is written by the time its release is over.
    sdk_core::logging::flush_logger();
}

Stock stock_of(const CoreSdk& self) { return Stock{self.session}; }
Accounting accounting_of(const CoreSdk& self) { return Accounting{self.session}; }
Futopt futopt_of(const CoreSdk& self) { return Futopt{self.session}; }
FutoptAccounting futopt_accounting_of(const CoreSdk& self) { return FutoptAccounting{self.session}; }

std::optional<CoreSdk> make_core_sdk(std::optional<std::uint64_t> pong_inteval,
                                     std::optional<std::int64_t> missed_count, std::optional<std::string> url) {
    // A failure leaves the process without logging until a later set-up succeeds; the first
    // successful one stays installed for the process.
    (void)sdk_core::logging::setup_logger(2);
    if (!interpreter_gate::install_exit_hook()) return std::nullopt;

    auto [report_sender, report_receiver] = sdk_core::util::Channel<Report>::unbounded();
    auto created = [&] {
        // Connecting waits for the server; other Python threads run meanwhile.
        const InterpreterReleased released;
        return vemar_sdk::Sdk::create(std::string(kVersion), url ? std::move(*url) : std::string(kDefaultUrl),
                                      std::move(report_sender), pong_inteval, missed_count);
    }();
    if (!created) {
        raise_value_error(created.error());
        return std::nullopt;
    }

    CoreSdk value;
    value.session = SessionShare(std::make_shared<SessionLock>(std::move(*created)));
    value.callbacks = std::make_shared<callback::Callbacks>();
    value.stop = std::make_shared<std::atomic<bool>>(false);
    callback::start_callback_thread(std::move(report_receiver), value.callbacks, value.stop);
    return value;
}

PyObject* login(const CoreSdk& self, std::string personal_id, std::string pass, std::string cert_path,
                std::optional<std::string> cert_pass) {
    auto accounts = with_session(*self.session, [&](vemar_sdk::Sdk& sdk) {
        return vemar_sdk::auth::login(sdk, personal_id, pass, cert_path,
                                      cert_pass ? std::optional<std::string_view>(*cert_pass) : std::nullopt);
    });
    return login_result(*self.session, std::move(accounts));
}

PyObject* dma_login(const CoreSdk& self, std::string personal_id, std::string pass) {
    auto accounts = with_session(*self.session, [&](vemar_sdk::Sdk& sdk) {
        return vemar_sdk::auth::dma_login(sdk, personal_id, pass);
    });
    return login_result(*self.session, std::move(accounts));
}

bool logout(const CoreSdk& self) {
    const bool done = with_session(*self.session, [](vemar_sdk::Sdk& sdk) { return vemar_sdk::auth::logout(sdk); });
    // What the session logged is written by the time logout returns.
    const InterpreterReleased released;
    sdk_core::logging::flush_logger();
    return done;
}

PyObject* exchange_realtime_token(const CoreSdk& self) {
    auto token = with_session(*self.session, [](vemar_sdk::Sdk& sdk) {
        return vemar_sdk::auth::realtime_token::exchange(*sdk.connector);
    });
    if (!token) return raise_value_error(token.error());
    return binding::text_to_python(*token);
}

PyObject* recover_event_data(const CoreSdk& self) {
    return custom_return(
        with_session(*self.session, [](vemar_sdk::Sdk& sdk) { return vemar_sdk::recover_event_data(sdk); }));
}

void set_on_order(const CoreSdk& self, Ref callback) { set<Report::Order>(self, std::move(callback)); }
void set_on_order_changed(const CoreSdk& self, Ref callback) { set<Report::OrderChanged>(self, std::move(callback)); }
void set_on_filled(const CoreSdk& self, Ref callback) { set<Report::Filled>(self, std::move(callback)); }
void set_on_futopt_order(const CoreSdk& self, Ref callback) { set<Report::FutOptOrder>(self, std::move(callback)); }
void set_on_order_futopt_changed(const CoreSdk& self, Ref callback) {
    set<Report::FutOptOrderChanged>(self, std::move(callback));
}
void set_on_futopt_filled(const CoreSdk& self, Ref callback) { set<Report::FutOptFilled>(self, std::move(callback)); }
void set_on_event(const CoreSdk& self, Ref callback) { set<Report::Event>(self, std::move(callback)); }

}  // namespace vemar_lyx
