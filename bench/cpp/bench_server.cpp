// A trading server for the benchmarks that costs as little as it can: every call is answered at
// once with the body set for its function code, and N prepared order notifications go out in one
// write. Both the SDK and the plain clients are measured against it, so the figures are theirs.
//
//     bench_server --cert CERT --key KEY
//
// Serves wss:// and ws:// on loopback; the WebSocket handshake is Beast's, the frames after it are
// read and written here, so that one queue orders every write of a connection. Control goes line by
// line over stdin/stdout in JSON:
//
// - stdout, first line: {"ready": {"wss_port": N, "ws_port": N}}
// - {"op": "body", "oprn": CODE, "text": T}   the reply body for CODE; without "oprn", for any other
// - {"op": "prepare", "n": N, "template": T}  N notifications, "{seq}" in T replaced by 0 .. N-1
// - {"op": "push", "n": N, "path": P}   the N prepared notifications, as one write, to every connection
//                                       whose request path is P; answered {"pushed": connections}
// - {"op": "delay", "oprn": CODE, "seconds": S}   the next call with that code is answered S later
// - {"op": "last", "oprn": CODE}   the last request text received with that code, or null
// - {"op": "cpu"}   the process's CPU seconds so far and the number of calls answered
//
// End of stdin stops the process.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// One unmasked server frame.
std::string frame(unsigned opcode, std::string_view payload) {
    std::string out;
    out += static_cast<char>(0x80 | opcode);
    const std::size_t n = payload.size();
    if (n < 126) {
        out += static_cast<char>(n);
    } else if (n < 65536) {
        out += static_cast<char>(126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    } else {
        out += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    }
    out += payload;
    return out;
}

// The end of the first JSON value of `text` (an object), or npos.
std::size_t header_end(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

class Session;

// What the connections share; touched on the I/O thread, and by the control thread under `mutex`.
struct Shared {
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
    std::string default_body =
        R"({"TAStatus":{"cause":"","code":0,"count":0,"date":"20261212","erro":"0","time":"090000000"}})";
    std::map<std::string, double> delays;
    std::map<std::string, std::string> last;
    std::map<std::size_t, std::shared_ptr<const std::string>> blocks;
    std::uint64_t answered = 0;
    std::set<std::shared_ptr<Session>> open;  // I/O thread only
};

Shared shared;
asio::io_context io{1};

class Session : public std::enable_shared_from_this<Session> {
public:
    virtual ~Session() = default;
    virtual void start() = 0;
    virtual void send(std::shared_ptr<const std::string> bytes) = 0;
    std::string path;
};

template <class Stream>
class Connection final : public Session {
public:
    explicit Connection(Stream stream) : ws_(std::move(stream)) {}

    void start() override {
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            ws_.next_layer().async_handshake(ssl::stream_base::server, [self = self()](error_code error) {
                if (!error) self->read_request();
            });
        } else {
            read_request();
        }
    }

    void send(std::shared_ptr<const std::string> bytes) override {
        writes_.push_back(std::move(bytes));
        if (writes_.size() == 1) write_next();
    }

private:
    std::shared_ptr<Connection> self() { return std::static_pointer_cast<Connection>(shared_from_this()); }

    void read_request() {
        http::async_read(ws_.next_layer(), buffer_, request_, [self = self()](error_code error, std::size_t) {
            if (error) return;
            self->path = std::string(self->request_.target());
            self->ws_.async_accept(self->request_, [self](error_code error) {
                if (error) return;
                tcp::no_delay on(true);
                beast::get_lowest_layer(self->ws_).socket().set_option(on);
                shared.open.insert(self);
                self->read_more();
            });
        });
    }

    void read_more() {
        auto space = buffer_.prepare(1 << 16);
        ws_.next_layer().async_read_some(space, [self = self()](error_code error, std::size_t n) {
            if (error) return self->end();
            self->buffer_.commit(n);
            self->frames();
            if (!self->closed_) self->read_more();
        });
    }

    // Takes every whole frame out of the buffer.
    void frames() {
        for (;;) {
            const auto data = buffer_.cdata();
            const auto* b = static_cast<const unsigned char*>(data.data());
            const std::size_t have = data.size();
            if (have < 2) return;
            std::size_t size = b[1] & 0x7F, head = 2;
            if (size == 126) {
                if (have < 4) return;
                size = std::size_t{b[2]} << 8 | b[3];
                head = 4;
            } else if (size == 127) {
                if (have < 10) return;
                size = 0;
                for (int i = 2; i < 10; ++i) size = size << 8 | b[i];
                head = 10;
            }
            const bool masked = b[1] & 0x80;
            const std::size_t total = head + (masked ? 4 : 0) + size;
            if (have < total) return;
            std::string payload(reinterpret_cast<const char*>(b) + total - size, size);
            if (masked) {
                for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<char>(payload[i] ^ b[head + i % 4]);
            }
            const unsigned fin = b[0] & 0x80, opcode = b[0] & 0x0F;
            buffer_.consume(total);
            message(fin, opcode, std::move(payload));
            if (closed_) return;
        }
    }

    void message(unsigned fin, unsigned opcode, std::string payload) {
        if (opcode <= 2) {
            fragments_ += payload;
            if (!fin) return;
            answer(std::exchange(fragments_, {}));
        } else if (opcode == 9) {
            send(std::make_shared<const std::string>(frame(10, payload)));
        } else if (opcode == 8) {
            send(std::make_shared<const std::string>(frame(8, payload.substr(0, 2))));
            closed_ = true;
        }
    }

    void answer(const std::string& text) {
        const std::size_t end = header_end(text);
        if (end == std::string::npos) return;
        const auto header = nlohmann::json::parse(text.begin(), text.begin() + end, nullptr, false);
        if (!header.is_object() || !header.contains("_requestID")) return;
        const auto& id = header["_requestID"];
        const bool named = header.contains("_oprn") && header["_oprn"].is_string();
        const std::string oprn = named ? header["_oprn"].get<std::string>() : "";
        nlohmann::json reply_header = {{"_requestID", id.is_string() ? id.get<std::string>() : id.dump()},
                                       {"Z", 0}, {"_code", 0}};
        if (!oprn.empty()) reply_header["_oprn"] = oprn;
        double delay = 0;
        std::string reply;
        {
            std::lock_guard lock(shared.mutex);
            shared.last[oprn] = text;
            ++shared.answered;
            const auto body = shared.bodies.find(oprn);
            reply = reply_header.dump() + (body == shared.bodies.end() ? shared.default_body : body->second);
            if (const auto d = shared.delays.find(oprn); d != shared.delays.end()) {
                delay = d->second;
                shared.delays.erase(d);
            }
        }
        auto bytes = std::make_shared<const std::string>(frame(1, reply));
        if (delay <= 0) return send(std::move(bytes));
        auto timer = std::make_shared<asio::steady_timer>(io, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                                  std::chrono::duration<double>(delay)));
        timer->async_wait([self = self(), timer, bytes](error_code) { self->send(bytes); });
    }

    void write_next() {
        asio::async_write(ws_.next_layer(), asio::buffer(*writes_.front()),
                          [self = self()](error_code error, std::size_t) {
                              if (error) return self->end();
                              self->writes_.pop_front();
                              if (!self->writes_.empty()) return self->write_next();
                              // The server ends the connection once its close frame is out, so that a
                              // client waiting for that end is not held up.
                              if (self->closed_) self->end();
                          });
    }

    void end() {
        shared.open.erase(shared_from_this());
        beast::get_lowest_layer(ws_).close();
    }

    websocket::stream<Stream> ws_;
    beast::flat_buffer buffer_;
    http::request<http::empty_body> request_;
    std::string fragments_;
    std::deque<std::shared_ptr<const std::string>> writes_;
    bool closed_ = false;
};

void accept(tcp::acceptor& acceptor, ssl::context* tls) {
    acceptor.async_accept([&acceptor, tls](error_code error, tcp::socket socket) {
        if (error) return;
        std::shared_ptr<Session> session;
        if (tls) {
            session = std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(
                beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls));
        } else {
            session = std::make_shared<Connection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)));
        }
        session->start();
        accept(acceptor, tls);
    });
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::shared_ptr<const std::string> prepare(std::size_t n, const std::string& tmpl) {
    std::string block;
    const auto at = tmpl.find("{seq}");
    for (std::size_t seq = 0; seq < n; ++seq) {
        std::string text = tmpl;
        if (at != std::string::npos) text.replace(at, 5, std::to_string(seq));
        block += frame(1, text);
    }
    return std::make_shared<const std::string>(std::move(block));
}

// Runs `work` on the I/O thread and returns its result.
template <class F>
auto on_io(F work) {
    std::promise<decltype(work())> result;
    asio::post(io, [&] { result.set_value(work()); });
    return result.get_future().get();
}

nlohmann::json command(const nlohmann::json& request) {
    const std::string op = request.at("op");
    if (op == "body") {
        std::lock_guard lock(shared.mutex);
        if (request.contains("oprn")) shared.bodies[request["oprn"]] = request["text"];
        else shared.default_body = request["text"];
        return nlohmann::json::object();
    }
    if (op == "prepare") {
        auto block = prepare(request["n"], request["template"]);
        std::lock_guard lock(shared.mutex);
        shared.blocks[request["n"]] = block;
        return {{"bytes", block->size()}};
    }
    if (op == "push") {
        std::shared_ptr<const std::string> block;
        {
            std::lock_guard lock(shared.mutex);
            block = shared.blocks.at(request["n"]);
        }
        const std::string path = request["path"];
        const int pushed = on_io([&] {
            int count = 0;
            for (const auto& session : shared.open) {
                if (session->path == path) {
                    session->send(block);
                    ++count;
                }
            }
            return count;
        });
        return {{"pushed", pushed}};
    }
    if (op == "delay") {
        std::lock_guard lock(shared.mutex);
        shared.delays[request["oprn"]] = request["seconds"];
        return nlohmann::json::object();
    }
    if (op == "cpu") {
        std::lock_guard lock(shared.mutex);
        return {{"cpu", cpu_seconds()}, {"answered", shared.answered}};
    }
    std::lock_guard lock(shared.mutex);
    const auto last = shared.last.find(request.at("oprn"));
    return {{"text", last == shared.last.end() ? nlohmann::json(nullptr) : nlohmann::json(last->second)}};
}

}  // namespace

int main(int argc, char** argv) {
    std::string cert, key;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--cert") cert = argv[i + 1];
        if (name == "--key") key = argv[i + 1];
    }
    ssl::context tls(ssl::context::tls_server);
    if (!cert.empty()) {
        tls.use_certificate_chain_file(cert);
        tls.use_private_key_file(key, ssl::context::pem);
    }
    const auto loopback = asio::ip::make_address("127.0.0.1");
    tcp::acceptor wss(io, {loopback, 0}), ws(io, {loopback, 0});
    accept(wss, cert.empty() ? nullptr : &tls);
    accept(ws, nullptr);
    auto guard = asio::make_work_guard(io);
    std::thread runner([] { io.run(); });

    std::cout << nlohmann::json{{"ready", {{"wss_port", wss.local_endpoint().port()},
                                            {"ws_port", ws.local_endpoint().port()}}}}.dump()
              << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        std::cout << command(nlohmann::json::parse(line)).dump() << std::endl;
    }
    guard.reset();
    io.stop();
    runner.join();
    // The sessions still open hold sockets of `io`; nothing is left to release in order.
    std::cout.flush();
    std::_Exit(0);
}
