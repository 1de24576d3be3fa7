/*
 * Performs one HTTPS POST of a JSON body and gives back either the answer's body or a failure
 * text. post_json checks the URL, builds a TLS client context loaded with the system's root
 * certificates, and runs an Exchange on the calling thread. The Exchange drives its own io_context
 * and returns only when that context has no work left. The steps form a chain of completion
 * handlers (resolve, connect, server name and verification, handshake, write, read), and each
 * handler either starts the next step or calls fail. finish stores the outcome, cancels the
 * deadline and closes the socket. One timer races the whole chain; when it fires first, it stops
 * whatever step is pending and the result becomes a time-out.
 */
#include "vemar/vemar_sdk/auth/https_post.hpp"

#include <openssl/ssl.h>

#include <optional>
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "transport/url.hpp"

namespace sdk_core::vemar::vemar_sdk::auth::https_post {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Outcome = std::expected<std::string, std::string>;

// One request on one connection, driven by an io_context of its own on the calling thread. A
// single deadline covers every step: when it passes, the resolver is cancelled and the socket
// closed, so whatever step is pending ends at once.
class Exchange {
public:
    Exchange(transport::Url url, ssl::context& tls, std::string body, std::chrono::milliseconds timeout)
        : url_(std::move(url)), stream_(ioc_, tls), timeout_(timeout) {
        request_.method(http::verb::post);
        request_.target(url_.target);
        // 11 stands for HTTP/1.1.
        request_.version(11);
        request_.set(http::field::host, host_header());
        request_.set(http::field::content_type, "application/json");
        request_.body() = std::move(body);
        // Sets Content-Length from the body that has just been moved in.
        request_.prepare_payload();
    }

    Outcome run() {
        deadline_.expires_after(timeout_);
        deadline_.async_wait([this](error_code error) {
            // The timer was either cancelled by finish or fired after finish had already stored an
            // outcome; in both cases the request is over and nothing is stopped.
            if (error || outcome_) return;
            timed_out_ = true;
            resolver_.cancel();
            // The pending operation then completes with an error, its handler calls fail, and
            // ioc_.run() returns once no work is left.
            beast::get_lowest_layer(stream_).close();
        });
        resolver_.async_resolve(url_.host, std::to_string(*url_.port_or_default()),
                                [this](error_code error, const tcp::resolver::results_type& endpoints) {
                                    on_resolved(error, endpoints);
                                });
        ioc_.run();
        // Checked before outcome_, because after a time-out the aborted step's handler has also
        // stored a failure, and this text takes its place.
        if (timed_out_) {
            return std::unexpected("request to " + url_.text + " timed out after " +
                                   std::to_string(timeout_.count()) + " ms");
        }
        // Without a time-out the chain ended in finish, since every handler either starts another
        // step or calls fail or finish, so outcome_ holds a value here.
        return std::move(*outcome_);
    }

private:
    void on_resolved(error_code error, const tcp::resolver::results_type& endpoints) {
        if (error) return fail("cannot resolve host " + url_.host + ": " + error.message());
        beast::get_lowest_layer(stream_).async_connect(
            endpoints, [this](error_code error, const tcp::endpoint&) { on_connected(error); });
    }

    void on_connected(error_code error) {
        if (error) {
            return fail("cannot connect to " + bracketed_host() + ":" +
                        std::to_string(*url_.port_or_default()) + ": " + error.message());
        }
        // The server name is set only for a host name; a host that is an IP address skips this
        // step.
        if (!url_.host_is_ip() && SSL_set_tlsext_host_name(stream_.native_handle(), url_.host.c_str()) != 1) {
            return fail("cannot set the TLS server name " + url_.host);
        }
        stream_.set_verify_mode(ssl::verify_peer);
        // The handshake then fails when the certificate does not chain to a loaded root or does
        // not match the URL's host.
        stream_.set_verify_callback(ssl::host_name_verification(url_.host));
        stream_.async_handshake(ssl::stream_base::client, [this](error_code error) { on_handshake(error); });
    }

    void on_handshake(error_code error) {
        if (error) return fail("TLS handshake with " + url_.host + " failed: " + error.message());
        http::async_write(stream_, request_, [this](error_code error, std::size_t) { on_written(error); });
    }

    void on_written(error_code error) {
        if (error) return fail("sending the request to " + url_.text + " failed: " + error.message());
        http::async_read(stream_, buffer_, parser_, [this](error_code error, std::size_t) { on_read(error); });
    }

    void on_read(error_code error) {
        if (error) return fail("reading the answer from " + url_.text + " failed: " + error.message());
        const unsigned status = parser_.get().result_int();
        // For example, 204 / 100 is 2 and passes, while 404 gives "HTTP status 404 Not Found from
        // <url>".
        if (status / 100 != 2) {
            std::string text = "HTTP status " + std::to_string(status);
            // A status that Beast does not know is reported by its number alone.
            if (const auto known = http::int_to_status(status); known != http::status::unknown) {
                text += ' ';
                text += http::obsolete_reason(known);
            }
            return fail(text + " from " + url_.text);
        }
        finish(std::move(parser_.get().body()));
    }

    void fail(std::string text) { finish(std::unexpected(std::move(text))); }

    void finish(Outcome outcome) {
        outcome_ = std::move(outcome);
        deadline_.cancel();
        error_code ignored;
        // The error code is ignored because the outcome is already stored; closing the socket
        // leaves no work that would keep the io_context running.
        beast::get_lowest_layer(stream_).socket().close(ignored);
    }

    // The host as URLs write it: an IPv6 address in brackets.
    std::string bracketed_host() const {
        // For example, "::1" becomes "[::1]"; a host name or an IPv4 address stays unchanged.
        return url_.host.find(':') == std::string::npos ? url_.host : "[" + url_.host + "]";
    }

    // "host", or "host:port" when the URL names a port other than the scheme's default.
    std::string host_header() const {
        // Only a port written in the URL appears; for example, port 8443 gives "host:8443".
        return url_.port ? bracketed_host() + ":" + std::to_string(*url_.port) : bracketed_host();
    }

    transport::Url url_;
    // Declared before resolver_, stream_ and deadline_, which are built on it, so the order of
    // these members matters.
    asio::io_context ioc_;
    tcp::resolver resolver_{ioc_};
    beast::ssl_stream<beast::tcp_stream> stream_;
    asio::steady_timer deadline_{ioc_};
    std::chrono::milliseconds timeout_;
    http::request<http::string_body> request_;
    beast::flat_buffer buffer_;
    http::response_parser<http::string_body> parser_;
    bool timed_out_ = false;
    // Empty until finish runs; run reads it only when no time-out happened.
    std::optional<Outcome> outcome_;
};

}  // namespace

std::expected<std::string, std::string> post_json(std::string_view url, std::string body,
                                                  std::chrono::milliseconds timeout) {
    auto parsed = transport::parse_url(url);
    if (!parsed) return std::unexpected("invalid URL " + std::string(url) + ": " + parsed.error());
    if (parsed->scheme != "https") return std::unexpected("not an HTTPS URL: " + parsed->text);

    std::optional<ssl::context> tls;
    try {
        // The context constructor reports failure by throwing; the optional lets the context be
        // built inside the try.
        tls.emplace(ssl::context::tls_client);
    } catch (const boost::system::system_error& error) {
        return std::unexpected(std::string("cannot set up TLS: ") + error.what());
    }
    error_code error;
    tls->set_default_verify_paths(error);
    if (error) return std::unexpected("cannot load the system's root certificates: " + error.message());
    // Blocks the calling thread until the exchange ends or the time-out passes.
    return Exchange(std::move(*parsed), *tls, std::move(body), timeout).run();
}

}  // namespace sdk_core::vemar::vemar_sdk::auth::https_post
