/*
 * Obtains a market-data access token in two steps. request_authorization makes the auth_encrypt
 * call on the trading connector and takes the authorization text from its reply.
 * redeem_authorization posts that text through https_post and reads the token from the answer,
 * which read_document first requires to be exactly one JSON value. exchange chains the two steps
 * and holds the connector lock only for the first.
 */
#include "vemar/vemar_sdk/auth/realtime_token.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"
#include "vemar/json/writer.hpp"
#include "vemar/methods/json_stream.hpp"
#include "vemar/models/auth/auth_encrypt.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/call_catalogue.hpp"

namespace sdk_core::vemar::vemar_sdk::auth::realtime_token {
namespace {

// The exchange belongs to the session's authentication and logs under its target.
constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::auth::auth";
// Logged in place of the token, so the credential itself never reaches the log.
constexpr std::string_view kMask = "********";

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the well-formed value that starts at `at` ends.
std::size_t value_end(std::string_view text, std::size_t at) {
    // For "12 " starting at 0 this gives 2; a container or a text is scanned by depth below.
    if (text[at] != '{' && text[at] != '[' && text[at] != '"') {
        // A number or word: up to the first byte that cannot belong to it.
        constexpr std::string_view kEnds = ",:[]{}\"";
        while (at < text.size() && !is_white(text[at]) && kEnds.find(text[at]) == std::string_view::npos) ++at;
        return at;
    }
    std::size_t depth = 0;
    bool in_text = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (in_text) {
            if (c == '\\') {
                // Skips the escaped byte, so \" does not end the text.
                ++at;
            } else if (c == '"') {
                in_text = false;
                // A text at the top level is the whole value and ends after its closing quote.
                if (depth == 0) return at + 1;
            }
        } else if (c == '"') {
            in_text = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return at + 1;
        }
    }
    return at;
}

// The reader's error at byte `at`: " at line L column C", as the reader counts them.
JsonError error_at(std::string_view text, std::string_view description, std::size_t at) {
    const std::string_view before = text.substr(0, at);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const std::size_t column = at - line_start + (at < text.size() ? 1 : 0);
    return JsonError{std::string(description) + " at line " + std::to_string(line) + " column " +
                     std::to_string(column)};
}

// A whole text as one JSON value, white space around it allowed.
std::expected<nlohmann::json, JsonError> read_document(std::string_view text) {
    methods::JsonStream stream(text);
    auto value = stream.next();
    if (!value) return std::unexpected(std::move(value.error()));
    // A stream with nothing to read, such as an empty or all-white answer, is an EOF error placed
    // at the end of the text.
    if (!*value) return std::unexpected(error_at(text, "EOF while parsing a value", text.size()));
    // value_end needs the first byte of the value, so leading white space is skipped first.
    std::size_t rest = std::find_if_not(text.begin(), text.end(), is_white) - text.begin();
    rest = value_end(text, rest);
    while (rest < text.size() && is_white(text[rest])) ++rest;
    if (rest < text.size()) return std::unexpected(error_at(text, "trailing characters", rest));
    return std::move(**value);
}

}  // namespace

Result<std::string> request_authorization(WsConnector& connector) {
    auto reply = connector.call_method(types::calls::auth_encrypt, models::auth::AuthEncrypt{});
    // A failed call or a failed reply status gives LoginError2; a reply that can be read but has
    // no text is a different error, ResponseParseError.
    if (!reply) return fail(SdkError::LoginError2{reply.error().display()});
    auto grant = record::read<models::auth::AuthEncryptReply>(std::move(*reply));
    if (!grant) return fail(SdkError::ResponseParseError{std::move(grant.error().message)});
    return std::move(grant->xpsauthn.auth);
}

Result<std::string> redeem_authorization(std::string_view rest_base, std::string_view authorization,
                                         std::chrono::milliseconds timeout) {
    VLOG_INFO(kTarget, "[realtime] url= {}", rest_base);
    std::string url(rest_base);
    // With the default base, the URL is kRestUrl followed by "/v1.0/vemar/auth/sdk-token".
    url += kTokenPath;
    // The body is {"payload":"<authorization>"}.
    auto answer = https_post::post_json(url, json::write(nlohmann::json{{"payload", authorization}}), timeout);
    if (!answer) return fail(SdkError::RealtimeError{std::move(answer.error())});
    auto document = read_document(*answer);
    if (!document) return fail(std::move(document.error()));
    auto token = record::read<models::auth::RealtimeToken>(std::move(*document));
    if (!token) return fail(std::move(token.error()));
    // Logged only after the token has been read, and in masked form.
    VLOG_INFO(kTarget, "realtime token = {}", kMask);
    return std::move(token->token);
}

Result<std::string> exchange(Locked<WsConnector>& connector, std::string_view rest_base,
                             std::chrono::milliseconds timeout) {
    VLOG_INFO(kTarget, "[login] exchange_realtime_token");
    // The lock is a temporary that ends with this statement, so it is released before the HTTPS
    // request starts.
    auto authorization = request_authorization(*connector.lock());
    if (!authorization) return fail(std::move(authorization.error()));
    return redeem_authorization(rest_base, *authorization, timeout);
}

}  // namespace sdk_core::vemar::vemar_sdk::auth::realtime_token
