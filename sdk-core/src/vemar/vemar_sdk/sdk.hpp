#pragma once

// The session: the one connection to the trading server, the request templates every call copies,
// the login state and the futures and option symbol maps. Its owner keeps it behind the session
// lock and holds that lock for every method; inside, the connector, each map and the event
// receiver have locks of their own, and the two flags are atomics shared with the event listener.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "cert/certificate.hpp"
#include "util/channel.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/types/command.hpp"
#include "vemar/vemar_sdk/event.hpp"
#include "vemar/ws_connector/report.hpp"
#include "vemar/ws_connector/ws_connector.hpp"

namespace sdk_core::vemar::vemar_sdk {

// A value reachable only through the guard of its own mutex.
template <class T>
class Locked {
public:
    template <class... Args>
    explicit Locked(Args&&... args) : value_(std::forward<Args>(args)...) {}

    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    class Guard {
    public:
        T& operator*() const { return *value_; }
        T* operator->() const { return value_; }

    private:
        friend class Locked;
        Guard(std::mutex& mutex, T& value) : lock_(mutex), value_(&value) {}
        std::unique_lock<std::mutex> lock_;
        T* value_;
    };

    Guard lock() { return Guard(mutex_, value_); }

private:
    std::mutex mutex_;
    T value_;
};

template <class V>
using SymbolMap = std::shared_ptr<Locked<std::unordered_map<std::string, V>>>;

class Sdk {
public:
    // Opens the connection and starts the event listener. `url` must be absolute (ConfigUrlError
    // with the parser's text otherwise); a connection that cannot be opened returns the
    // connector's error and leaves no thread running. The ping settings default to 30 seconds and 2.
    static Result<std::unique_ptr<Sdk>> create(std::string version, std::string url,
                                               util::Sender<Report> report_sender,
                                               std::optional<std::uint64_t> pong_inteval,
                                               std::optional<std::int64_t> missed_count);

    // Tells the event listener to end; the connector's last reference disconnects it.
    ~Sdk();

    Sdk(const Sdk&) = delete;
    Sdk& operator=(const Sdk&) = delete;

    // True when logged in; NotLoginError otherwise.
    Result<bool> check_login() const;

    util::Sender<SdkEvent> event_sender;
    types::StockCommon stock_common;
    types::StockCommon futopt_common;
    std::string version;
    std::optional<models::auth::PersonalInfo> personal_info;
    std::shared_ptr<Locked<WsConnector>> connector;
    // Futures product symbol -> trading code, and trading code -> product symbol.
    SymbolMap<std::string> futures_symbol_map;
    SymbolMap<std::string> futures_code_map;
    // Option product symbol -> (trading code, strike multiplier), and -> strike multiplier.
    SymbolMap<std::pair<std::string, std::int32_t>> option_symbol_map;
    SymbolMap<std::int32_t> option_multiplier_map;
    std::shared_ptr<std::atomic<bool>> logged_in;
    std::shared_ptr<std::atomic<bool>> stop;
    std::shared_ptr<const cert::ClientCertificate> certificate;

private:
    Sdk() = default;
};

}  // namespace sdk_core::vemar::vemar_sdk
