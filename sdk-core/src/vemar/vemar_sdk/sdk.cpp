/*
 * Creates and ends the session. create parses the URL, builds the connector with the report and
 * event senders, connects, and only then starts the detached event listener. The listener shares
 * the stop and logged_in flags and the event receiver with the session, which keeps the send end.
 * The destructor only raises stop for the listener.
 */
#include "vemar/vemar_sdk/sdk.hpp"

#include <thread>

#include "transport/url.hpp"
#include "vemar/vemar_sdk/event_listener.hpp"

namespace sdk_core::vemar::vemar_sdk {

Result<std::unique_ptr<Sdk>> Sdk::create(std::string version, std::string url, util::Sender<Report> report_sender,
                                         std::optional<std::uint64_t> pong_inteval,
                                         std::optional<std::int64_t> missed_count) {
    // Made first so the connector can be given the send end before it connects.
    auto [event_sender, event_receiver] = util::Channel<SdkEvent>::unbounded();

    auto parsed = transport::parse_url(url);
    if (!parsed) return fail(SdkError::ConfigUrlError{std::move(parsed.error())});
    url = std::string();

    auto connector = std::make_shared<Locked<WsConnector>>(std::move(*parsed), nullptr, std::nullopt, kCallTimeout,
                                                           report_sender, event_sender, pong_inteval, missed_count);
    auto logged_in = std::make_shared<std::atomic<bool>>(false);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto receiver = std::make_shared<Locked<util::Receiver<SdkEvent>>>(std::move(event_receiver));

    // A failed connection returns before the listener starts, so the flags and the receiver are
    // released with no thread holding them.
    if (auto connected = connector->lock()->connect(); !connected) return fail(std::move(connected.error()));

    // Detached, so the session never joins it and can only signal it through stop.
    std::thread(event_listener, std::move(report_sender), stop, std::move(receiver), logged_in).detach();

    std::unique_ptr<Sdk> sdk(new Sdk());
    sdk->event_sender = std::move(event_sender);
    // Stock calls copy stock_common and futures and options calls copy futopt_common; here the two
    // differ only in domain.
    sdk->stock_common.domain = "1";
    sdk->stock_common.sub_domain = "0";
    sdk->futopt_common.domain = "2";
    sdk->futopt_common.sub_domain = "0";
    sdk->version = std::move(version);
    sdk->connector = std::move(connector);
    // The maps start empty, so symbol conversions and order resolution fail with SymbolNameError
    // until something fills them.
    sdk->futures_symbol_map = std::make_shared<Locked<std::unordered_map<std::string, std::string>>>();
    sdk->futures_code_map = std::make_shared<Locked<std::unordered_map<std::string, std::string>>>();
    sdk->option_symbol_map =
        std::make_shared<Locked<std::unordered_map<std::string, std::pair<std::string, std::int32_t>>>>();
    sdk->option_multiplier_map = std::make_shared<Locked<std::unordered_map<std::string, std::int32_t>>>();
    sdk->logged_in = std::move(logged_in);
    sdk->stop = std::move(stop);
    return sdk;
}

Sdk::~Sdk() {
    // Only raises the flag and does not wait; the listener ends on its own schedule.
    if (stop) stop->store(true);
}

Result<bool> Sdk::check_login() const {
    if (!logged_in->load()) return fail(SdkError::NotLoginError{});
    return true;
}

}  // namespace sdk_core::vemar::vemar_sdk
