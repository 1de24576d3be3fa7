#pragma once

// Shared by the transport tests: a scriptable WebSocket server on loopback (plain or TLS with a
// throwaway self-signed certificate), and the capture of the process logger's lines.

#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "logging/log.hpp"
#include "transport/transport_message.hpp"
#include "transport/websocket_connection.hpp"
#include "util/base64.hpp"
#include "util/channel.hpp"

namespace sdk_core::transport {

// gtest's printer for failed comparisons.
inline void PrintTo(const TransportMessage& message, std::ostream* out) {
    if (const auto* text = std::get_if<TransportMessage::Text>(&message.value)) {
        *out << "Text(\"" << text->text << "\")";
    } else if (std::holds_alternative<TransportMessage::Shutdown>(message.value)) {
        *out << "Shutdown";
    } else {
        *out << "PongMissed";
    }
}

}  // namespace sdk_core::transport

namespace sdk_core::transport::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;

inline TransportMessage text_item(std::string text) { return {TransportMessage::Text{std::move(text)}}; }

// A connection's sink that queues every item into a channel for the test to take, and runs
// `on_quiet` when told that nothing came. It refuses items once the test released the receiver.
class ChannelSink final : public IncomingSink {
public:
    explicit ChannelSink(util::Sender<TransportMessage> sender, std::function<void()> on_quiet = {})
        : sender_(std::move(sender)), on_quiet_(std::move(on_quiet)) {}

    bool deliver(TransportMessage item) override { return sender_.send(std::move(item)).has_value(); }
    void quiet() override {
        if (on_quiet_) on_quiet_();
    }

private:
    util::Sender<TransportMessage> sender_;
    std::function<void()> on_quiet_;
};
inline const TransportMessage kShutdown{TransportMessage::Shutdown{}};
inline const TransportMessage kPongMissed{TransportMessage::PongMissed{}};

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vemar_transport_XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A self-signed certificate for the name "localhost" only, with its key, in PEM.
struct TestCertificate {
    std::string cert_pem;
    std::string key_pem;

    static TestCertificate make() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
        X509_sign(cert, key, EVP_sha256());

        TestCertificate out;
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        out.cert_pem = drain(bio);
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        out.key_pem = drain(bio);
        BIO_free(bio);
        X509_free(cert);
        EVP_PKEY_free(key);
        return out;
    }

private:
    static std::string drain(BIO* bio) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        std::string out(data, static_cast<std::size_t>(size));
        (void)BIO_reset(bio);
        return out;
    }
};

// One frame as the client sent it, unmasked.
struct RawFrame {
    std::uint8_t opcode;
    std::string payload;
    bool operator==(const RawFrame&) const = default;
};

inline void PrintTo(const RawFrame& frame, std::ostream* out) {
    *out << "opcode " << int(frame.opcode) << " \"" << frame.payload << "\"";
}

// The server's side of one connection. The script drives it with blocking calls on the server
// thread; every call gives up quietly once the peer is gone.
class ServerConnection {
public:
    virtual ~ServerConnection() = default;

    // Reads the opening HTTP request; returns its target.
    virtual std::string read_request() = 0;
    // Writes bytes as they are (an HTTP answer of our own, or a server frame).
    virtual void write_raw(std::string_view bytes) = 0;
    // Completes the WebSocket handshake for the request read.
    virtual void accept() = 0;
    // The next message, or nothing once the connection has ended. Pings are answered.
    virtual std::optional<std::string> read_message() = 0;
    virtual void send(std::string_view data, bool text) = 0;
    virtual void send_ping(std::string_view payload) = 0;
    // Sends a close frame and waits for the client's answer.
    virtual void close(std::uint16_t code, std::string_view reason) = 0;
    // Reads the client's frames without the WebSocket layer (so nothing is answered) until the
    // connection ends, handing each to `on_frame`; returns them all.
    virtual std::vector<RawFrame> record_frames(const std::function<void(const RawFrame&)>& on_frame = {}) = 0;
    // Cuts the TCP connection without any closing handshake.
    virtual void drop() = 0;

    // An unmasked server frame.
    void write_frame(std::uint8_t opcode, std::string_view payload) {
        std::string frame;
        frame += static_cast<char>(0x80 | opcode);
        frame += static_cast<char>(payload.size());  // scripts send short payloads only
        frame += payload;
        write_raw(frame);
    }
};

template <class Next>
class ServerConnectionOf final : public ServerConnection {
public:
    explicit ServerConnectionOf(Next next) : ws_(std::move(next)) {}

    std::string read_request() override {
        beast::error_code error;
        http::read(ws_.next_layer(), buffer_, request_, error);
        return std::string(request_.target());
    }
    void write_raw(std::string_view bytes) override {
        beast::error_code error;
        asio::write(ws_.next_layer(), asio::buffer(bytes.data(), bytes.size()), error);
    }
    void accept() override {
        beast::error_code error;
        ws_.accept(request_, error);
    }
    std::optional<std::string> read_message() override {
        beast::flat_buffer message;
        beast::error_code error;
        ws_.read(message, error);
        if (error) return std::nullopt;
        return beast::buffers_to_string(message.data());
    }
    void send(std::string_view data, bool text) override {
        beast::error_code error;
        ws_.text(text);
        ws_.write(asio::buffer(data.data(), data.size()), error);
    }
    void send_ping(std::string_view payload) override {
        beast::error_code error;
        ws_.ping(websocket::ping_data(payload.data(), payload.size()), error);
    }
    void close(std::uint16_t code, std::string_view reason) override {
        beast::error_code error;
        websocket::close_reason why(static_cast<websocket::close_code>(code));
        why.reason.assign(reason.data(), reason.size());
        ws_.close(why, error);
    }
    std::vector<RawFrame> record_frames(const std::function<void(const RawFrame&)>& on_frame) override {
        std::vector<RawFrame> frames;
        std::string bytes;
        char chunk[4096];
        for (;;) {
            while (auto frame = take_frame(bytes)) {
                if (on_frame) on_frame(*frame);
                frames.push_back(std::move(*frame));
            }
            beast::error_code error;
            const std::size_t n = ws_.next_layer().read_some(asio::buffer(chunk), error);
            if (error) return frames;
            bytes.append(chunk, n);
        }
    }
    void drop() override {
        beast::error_code error;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, error);
        beast::get_lowest_layer(ws_).close();
    }

private:
    // Takes one whole client frame off the front of `bytes`.
    static std::optional<RawFrame> take_frame(std::string& bytes) {
        const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
        if (bytes.size() < 2) return std::nullopt;
        std::size_t length = at(1) & 0x7F;
        std::size_t offset = 2;
        if (length == 126 || length == 127) {
            const std::size_t width = length == 126 ? 2 : 8;
            if (bytes.size() < offset + width) return std::nullopt;
            length = 0;
            for (std::size_t i = 0; i < width; ++i) length = (length << 8) | at(offset + i);
            offset += width;
        }
        const bool masked = (at(1) & 0x80) != 0;
        const std::size_t mask_at = offset;
        if (masked) offset += 4;
        if (bytes.size() < offset + length) return std::nullopt;
        RawFrame frame{static_cast<std::uint8_t>(at(0) & 0x0F), bytes.substr(offset, length)};
        if (masked) {
            for (std::size_t i = 0; i < length; ++i) {
                frame.payload[i] = static_cast<char>(frame.payload[i] ^ bytes[mask_at + i % 4]);
            }
        }
        bytes.erase(0, offset + length);
        return frame;
    }

    websocket::stream<Next> ws_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
};

// A server on 127.0.0.1 that runs `script` for each connection it accepts, one connection at a
// time, on its own thread. With a certificate it speaks TLS first. Releasing it cuts off the
// connection in progress and joins the thread.
class TestServer {
public:
    using Script = std::function<void(ServerConnection&)>;

    explicit TestServer(Script script, const TestCertificate* certificate = nullptr) : script_(std::move(script)) {
        if (certificate) {
            tls_.emplace(ssl::context::tls_server);
            tls_->use_certificate_chain(asio::buffer(certificate->cert_pem));
            tls_->use_private_key(asio::buffer(certificate->key_pem), ssl::context::pem);
        }
        const tcp::endpoint local(asio::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(local.protocol());
        acceptor_.set_option(asio::socket_base::reuse_address(true));
        acceptor_.bind(local);
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { serve(); });
    }

    ~TestServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            if (live_fd_ >= 0) ::shutdown(live_fd_, SHUT_RDWR);
        }
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        thread_.join();
    }

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const { return port_; }

    // "ws://127.0.0.1:<port><path>", or for TLS "wss://localhost:<port><path>".
    std::string url(std::string_view path = "/") const {
        return (tls_ ? "wss://localhost:" : "ws://127.0.0.1:") + std::to_string(port_) + std::string(path);
    }

private:
    void serve() {
        for (;;) {
            tcp::socket socket(ioc_);
            beast::error_code error;
            acceptor_.accept(socket, error);
            if (error) return;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                live_fd_ = socket.native_handle();
            }
            // Replies go out at once, as a real server's do, not held back for the client's ACK.
            socket.set_option(tcp::no_delay(true), error);
            if (tls_) {
                beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), *tls_);
                stream.handshake(ssl::stream_base::server, error);
                if (!error) {
                    ServerConnectionOf<beast::ssl_stream<beast::tcp_stream>> connection(std::move(stream));
                    script_(connection);
                }
            } else {
                ServerConnectionOf<beast::tcp_stream> connection{beast::tcp_stream(std::move(socket))};
                script_(connection);
            }
            std::lock_guard lock(mutex_);
            live_fd_ = -1;
        }
    }

    Script script_;
    std::optional<ssl::context> tls_;
    asio::io_context ioc_;
    tcp::acceptor acceptor_{ioc_};
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    bool stopping_ = false;
    int live_fd_ = -1;
    std::thread thread_;
};

// A record of the program log, decoded.
struct LogLine {
    std::string level;
    std::string target;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

inline void PrintTo(const LogLine& line, std::ostream* out) {
    *out << line.level << " " << line.target << "] " << line.message;
}

// Installs the process logger at Trace in a fresh working directory, with standard output
// discarded. The process logger can be installed once per process, so this runs only in a
// child process of its own (a death test).
class CapturedLog {
public:
    CapturedLog() {
        std::fflush(stdout);
        if (std::FILE* sink = std::freopen("/dev/null", "w", stdout); sink == nullptr) std::abort();
        fs::current_path(dir_.path());
        if (!logging::setup_logger(3)) std::abort();
    }

    // The lines of `target` logged so far.
    std::vector<LogLine> lines(std::string_view target) const {
        logging::flush_logger();  // lines are written by the logger's own thread
        std::vector<LogLine> out;
        for (const auto& entry : fs::directory_iterator(dir_.path() / "log")) {
            if (!entry.path().filename().string().starts_with("program.log.")) continue;
            std::ifstream file(entry.path());
            std::string encoded;
            while (std::getline(file, encoded)) {
                const auto decoded = util::base64_decode(encoded);
                if (!decoded) continue;
                LogLine line = parse(*decoded);
                if (line.target == target) out.push_back(std::move(line));
            }
        }
        return out;
    }

    // Waits up to thirty seconds for a line of `target` with `message`, among the lines after the
    // first `skipped` of that target. The bound only ends a failing test: an instrumented build on
    // a loaded two-core machine once took more than ten for a ping schedule of one-second ticks.
    bool wait_for(std::string_view target, std::string_view message, std::size_t skipped = 0) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<LogLine> written = lines(target);
            for (std::size_t i = skipped; i < written.size(); ++i) {
                if (written[i].message == message) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    // "[<date> <time> <offset> <LEVEL> <target>] <message>"
    static LogLine parse(const std::string& text) {
        std::size_t at = 0;
        for (int blanks = 0; blanks < 3 && at != std::string::npos; ++blanks) at = text.find(' ', at + 1);
        if (at == std::string::npos) return {};
        const std::size_t level_end = text.find(' ', at + 1);
        const std::size_t target_end = text.find("] ", level_end);
        if (level_end == std::string::npos || target_end == std::string::npos) return {};
        return {text.substr(at + 1, level_end - at - 1), text.substr(level_end + 1, target_end - level_end - 1),
                text.substr(target_end + 2)};
    }

    TempDir dir_;
};

// Failures found in a child process, reported on standard error with the exit code.
class ChildChecks {
public:
    void expect(bool ok, const std::string& what) {
        if (!ok) failures_ += what + "\n";
    }
    [[noreturn]] void finish() {
        std::fputs(failures_.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(failures_.empty() ? 0 : 1);
    }

private:
    std::string failures_;
};

}  // namespace sdk_core::transport::testing
