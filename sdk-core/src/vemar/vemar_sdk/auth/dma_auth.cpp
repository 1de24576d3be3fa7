/*
 * Checks a local settings file and then logs the session in with only a personal ID and a
 * password. read_dma_setting reads the whole file through POSIX calls and refuses text that is not
 * UTF-8. It then hands the text to check_one_value, which lets the JSON stream read the first
 * value and uses end_of_first_value to find where that value ends, so that anything after it is
 * reported with its line and column. dma_login runs that check before it connects or sends
 * anything. It makes the call with the connector locked and releases the lock before it reads the
 * reply and writes the session state.
 */
#include "vemar/vemar_sdk/auth/dma_auth.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "logging/log.hpp"
#include "transport/utf8_lossy.hpp"
#include "vemar/methods/json_stream.hpp"
#include "vemar/models/auth/authenticate.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/vemar_sdk/auth/auth.hpp"
#include "vemar/vemar_sdk/event_listener.hpp"

namespace sdk_core::vemar::vemar_sdk::auth {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::auth::dma_auth";
// Written as the clerk of both the stock and the futures and options common fields once the login
// has succeeded.
constexpr std::string_view kClerk = "32801";
constexpr std::string_view kSettingPath = "./dma_setting.json";

using models::auth::Account;
using models::auth::AccountResponse;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "<description> at line L column C" for the byte at `at` (the whole last line at the end).
JsonError positioned(std::string_view text, std::string_view description, std::size_t at) {
    const std::string_view before = text.substr(0, at);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const std::size_t column = at - line_start + (at < text.size() ? 1 : 0);
    return JsonError{std::string(description) + " at line " + std::to_string(line) + " column " +
                     std::to_string(column)};
}

// Where the first value of `text` ends; `text` is known to begin with a readable value.
std::size_t end_of_first_value(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at])) ++at;
    int depth = 0;
    bool in_text = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (in_text) {
            if (c == '\\') {
                // Skips the byte after a backslash, so an escaped quote does not end the text.
                ++at;
            } else if (c == '"') {
                in_text = false;
                if (depth == 0) return at + 1;
            }
        } else if (c == '"') {
            in_text = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // The bracket that brings the depth back to zero closes the first value.
            if (--depth == 0) return at + 1;
        } else if (depth == 0 && (is_blank(c) || c == ',' || c == ':')) {
            // A number or word at the top level ends at the first blank, comma or colon.
            return at;
        }
    }
    return at;
}

// The text must be exactly one JSON value, blanks around it allowed.
Result<void> check_one_value(std::string_view text) {
    methods::JsonStream stream(text);
    auto first = stream.next();
    if (!first) return fail(std::move(first.error()));
    if (!*first) return fail(positioned(text, "EOF while parsing a value", text.size()));
    std::size_t rest = end_of_first_value(text);
    while (rest < text.size() && is_blank(text[rest])) ++rest;
    if (rest < text.size()) return fail(positioned(text, "trailing characters", rest));
    return {};
}

}  // namespace

Result<void> read_dma_setting(std::string_view path) {
    const std::string c_path(path);
    // A path with a NUL byte cannot be passed to open, so it counts as a file that does not open;
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = path.find('\0') == std::string_view::npos ? ::open(c_path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return fail(SdkError::DmaError{DmaSettingError::FileOpenFail{std::string(path)}});
    // A file that opens but cannot be read (a directory, an I/O error) is told apart from an empty
    // one, which is a JSON error.
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count > 0) {
            text.append(chunk, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            ::close(fd);
            // The descriptor is closed on both ways out: a count of zero is the end of the file
            // and breaks the loop; a failed read other than EINTR, which the loop retries, gives
            // DmaFileReadError.
            if (count < 0) return fail(SdkError::DmaError{DmaSettingError::DmaFileReadError{}});
            break;
        }
    }
    // Text that transport::utf8_lossy would change is refused as unreadable instead of being
    // parsed.
    if (transport::utf8_lossy(text) != text) return fail(SdkError::DmaError{DmaSettingError::DmaFileReadError{}});
    return check_one_value(text);
}

Result<std::vector<Account>> dma_login(Sdk& sdk, std::string_view personal_id, std::string_view password) {
    VLOG_INFO("client", "[dma_login] personal_id={}", personal_id);
    if (auto setting = read_dma_setting(kSettingPath); !setting) return fail(std::move(setting.error()));

    const LoginUnderWay under_way(sdk.event_sender);
    Result<nlohmann::json> reply;
    {
        // Held only for this block, so connecting and the call happen under one lock, and the
        // reply is read after the lock is released.
        auto connector = sdk.connector->lock();
        if (!connector->is_connected()) {
            // An existing connection is reused; a failed connect returns its error without sending
            // LoginFailed.
            if (auto connected = connector->connect(); !connected) return fail(std::move(connected.error()));
        }
        reply = connector->call_method(
            types::calls::dma_authenticate,
            models::auth::DMAAuthenticate::make(std::string(personal_id), std::string(password), sdk.version));
        if (!reply) {
            if (!sdk.event_sender.send(SdkEvent::LoginFailed{})) VLOG_ERROR(kTarget, "send login failed error");
            return fail(SdkError::LoginError2{reply.error().display()});
        }
    }
    auto response = record::read<AccountResponse>(std::move(*reply));
    // An unreadable reply gives LoginError, and no LoginFailed event is sent on this path.
    if (!response) return fail(login_error());

    // From here the session counts as logged in, so a failure in from_dma_reply below still leaves
    // the personal info, the login flag and both clerks set.
    sdk.personal_info = response->xpsauthn;
    sdk.logged_in->store(true);
    sdk.stock_common.clerk = std::string(kClerk);
    sdk.futopt_common.clerk = std::string(kClerk);

    if (auto notice = login_notice(response->xpsauthn)) announce_notice(sdk, *notice, kTarget);
    if (!sdk.event_sender.send(SdkEvent::LoggedIn{})) VLOG_ERROR(kTarget, "send ws connected info error");

    auto accounts = Account::from_dma_reply(*response);
    if (!accounts) return fail(std::move(accounts.error()));
    return std::move(*accounts);
}

}  // namespace sdk_core::vemar::vemar_sdk::auth
