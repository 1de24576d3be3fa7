#pragma once

// The session events: what happens to a session outside the reply of a call. Each event has a
// message text and a code text, which is what the Python event callback receives.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace sdk_core::vemar::vemar_sdk {

class SdkEvent {
public:
    struct LoggedIn {
        bool operator==(const LoggedIn&) const = default;
    };
    struct LoginFailed {
        bool operator==(const LoginFailed&) const = default;
    };
    struct LogoutAttempt {
        bool operator==(const LogoutAttempt&) const = default;
    };
    // A login call begins, and the login has sent its outcome; never shown. They tell the listener
    // which connection ends fall inside a login (see LoginUnderWay).
    struct LoginBegins {
        bool operator==(const LoginBegins&) const = default;
    };
    struct LoginEnds {
        bool operator==(const LoginEnds&) const = default;
    };
    struct Connected {
        bool operator==(const Connected&) const = default;
    };
    struct Disconnect {
        bool operator==(const Disconnect&) const = default;
    };
    struct ManualDisconnect {
        bool operator==(const ManualDisconnect&) const = default;
    };
    struct PongMissed {
        bool operator==(const PongMissed&) const = default;
    };
    struct Error {
        bool operator==(const Error&) const = default;
    };
    // A notice of the broker that came with a login reply; shown unchanged.
    struct Notice {
        std::string text;
        bool operator==(const Notice&) const = default;
    };
    // An order's user text was longer than 10 bytes and is cut; `text` is the full user text.
    struct UserDefTooLong {
        std::string text;
        bool operator==(const UserDefTooLong&) const = default;
    };

    using Variant = std::variant<LoggedIn, LoginFailed, LogoutAttempt, Connected, Disconnect, ManualDisconnect,
                                 PongMissed, Error, Notice, UserDefTooLong, LoginBegins, LoginEnds>;

    template <class V>
        requires std::is_constructible_v<Variant, V&&> && (!std::is_same_v<std::remove_cvref_t<V>, SdkEvent>)
    SdkEvent(V&& v) : variant(std::forward<V>(v)) {}

    // The message text.
    std::string text() const {
        struct Texts {
            std::string operator()(const LoggedIn&) const { return "logged in"; }
            std::string operator()(const LoginFailed&) const { return "login failed"; }
            std::string operator()(const LogoutAttempt&) const { return "logout attempt"; }
            std::string operator()(const LoginBegins&) const { return "login begins"; }
            std::string operator()(const LoginEnds&) const { return "login ends"; }
            std::string operator()(const Connected&) const { return "connected"; }
            std::string operator()(const Disconnect&) const { return "disconnect"; }
            std::string operator()(const ManualDisconnect&) const { return "manual disconnect"; }
            std::string operator()(const PongMissed&) const { return "pong missed"; }
            std::string operator()(const Error&) const { return "error"; }
            std::string operator()(const Notice& e) const { return e.text; }
            std::string operator()(const UserDefTooLong& e) const {
                return "[委託單資訊] 自訂欄位長度超過10位元，您的文字[" + e.text +
                       "]，系統將進行自動截取；請檢視自訂欄位的長度。";
            }
        };
        return std::visit(Texts{}, variant);
    }

    // The code text: decimal digits, empty for the events that are never shown.
    std::string code() const {
        struct Codes {
            const char* operator()(const LoggedIn&) const { return "200"; }
            const char* operator()(const LoginFailed&) const { return "303"; }
            const char* operator()(const LogoutAttempt&) const { return ""; }
            const char* operator()(const LoginBegins&) const { return ""; }
            const char* operator()(const LoginEnds&) const { return ""; }
            const char* operator()(const Connected&) const { return "100"; }
            const char* operator()(const Disconnect&) const { return "300"; }
            const char* operator()(const ManualDisconnect&) const { return "302"; }
            const char* operator()(const PongMissed&) const { return "301"; }
            const char* operator()(const Error&) const { return "500"; }
            const char* operator()(const Notice&) const { return "201"; }
            const char* operator()(const UserDefTooLong&) const { return "400"; }
        };
        return std::visit(Codes{}, variant);
    }

    bool operator==(const SdkEvent&) const = default;

    Variant variant;
};

}  // namespace sdk_core::vemar::vemar_sdk
