// The connector beside a raw Beast client on the same loopback server that answers at once:
// round trip of a waiting call vs a raw echo, notifications routed onto the report channel per
// second, and the CPU an idle connected session uses.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "transport/url.hpp"
#include "util/channel.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/types/recover_event.hpp"
#include "vemar/ws_connector/ws_connector.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace sdk_core;
using Clock = std::chrono::steady_clock;

constexpr const char* kReplyBody =
    R"({"TAStatus":{"date":"20261212","time":"090000000","code":0,"count":0,"cause":"","erro":"0"}})";
constexpr const char* kNotification =
    R"({"_c":"x","_t":"a.b.XBFTXFIL","U":"u"})"
    R"({"domn":1,"date":"20261212","comp":6460,"sett":"1234567","comm":"A0001","symb":"2881","losh":1,"txtr":0,)"
    R"("txse":"00000123","fxse":"00000001","agpr":66.5,"agsh":1000,"fxpr":66.5,"fxtm":"093015123","txen":"成交"})";

// Answers a request (a text starting with the header) with a reply carrying its call id; echoes any
// other text unchanged; a request of the function code "BenchPush" is answered after 100,000 fill
// notifications pushed back to back.
void serve(tcp::acceptor& acceptor, std::atomic<bool>& stop) {
    while (!stop) {
        tcp::socket socket(acceptor.get_executor());
        beast::error_code ec;
        acceptor.accept(socket, ec);
        if (ec) return;
        std::thread([s = std::move(socket)]() mutable {
            websocket::stream<tcp::socket> ws(std::move(s));
            beast::error_code ec;
            ws.set_option(websocket::stream_base::decorator([](auto&) {}));
            ws.accept(ec);
            if (ec) return;
            ws.text(true);
            beast::flat_buffer buffer;
            for (;;) {
                ws.read(buffer, ec);
                if (ec) return;
                std::string text = beast::buffers_to_string(buffer.data());
                buffer.consume(buffer.size());
                if (text.find("\"_oprn\":\"BenchPush\"") != std::string::npos) {
                    for (int i = 0; i < 100'000 && !ec; ++i) ws.write(asio::buffer(std::string(kNotification)), ec);
                }
                const auto key = text.find("\"_requestID\":\"");
                if (key == std::string::npos || text.front() != '{') {
                    ws.write(asio::buffer(text), ec);
                } else {
                    const auto start = key + 14;
                    const std::string id = text.substr(start, text.find('"', start) - start);
                    ws.write(asio::buffer("{\"_requestID\":\"" + id + "\",\"Z\":0,\"_code\":0}" + kReplyBody), ec);
                }
                if (ec) return;
            }
        }).detach();
    }
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <class F>
double median_ns(int runs, F&& once) {
    std::vector<double> samples;
    samples.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        once();
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const bool with_idle = argc < 2 || std::string(argv[1]) != "--no-idle";
    // The server lives until the process ends: its threads are detached.
    auto* server_io = new asio::io_context;
    auto* acceptor = new tcp::acceptor(*server_io, {asio::ip::make_address("127.0.0.1"), 0});
    const auto port = acceptor->local_endpoint().port();
    auto* stop = new std::atomic<bool>{false};
    std::thread([=] { serve(*acceptor, *stop); }).detach();
    constexpr int kRuns = 20'000;

    // Raw Beast client: one write and one read per round trip, nothing else.
    asio::io_context client_io;
    tcp::socket raw_socket(client_io);
    raw_socket.connect({asio::ip::make_address("127.0.0.1"), port});
    raw_socket.set_option(tcp::no_delay(true));
    websocket::stream<tcp::socket> raw(std::move(raw_socket));
    raw.handshake("127.0.0.1", "/");
    raw.text(true);
    beast::flat_buffer buffer;
    const std::string echo_text(160, 'x');
    const double raw_ns = median_ns(kRuns, [&] {
        raw.write(asio::buffer(echo_text));
        raw.read(buffer);
        buffer.consume(buffer.size());
    });

    auto [reports, report_rx] = util::Channel<vemar::Report>::unbounded();
    auto [events, event_rx] = util::Channel<vemar::vemar_sdk::SdkEvent>::unbounded();
    auto url = transport::parse_url("ws://127.0.0.1:" + std::to_string(port) + "/TASP/XCPXWS");
    vemar::WsConnector connector(*url, nullptr, std::nullopt, vemar::kCallTimeout, reports, events, std::nullopt,
                                 std::nullopt);
    if (!connector.connect()) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }
    vemar::types::Command<vemar::types::RecoverEvent> command;
    command.stock_common = vemar::types::StockCommon{std::nullopt, std::nullopt, "1", "0", std::nullopt};
    const double call_ns = median_ns(kRuns, [&] {
        auto reply = connector.call_method(vemar::types::calls::recover_event, command);
        if (!reply) std::abort();
    });
    std::printf("waiting call round trip        %8.1f us (median of %d)\n", call_ns / 1e3, kRuns);
    std::printf("raw Beast echo round trip      %8.1f us (median of %d)\n", raw_ns / 1e3, kRuns);
    std::printf("connector / raw                %8.2fx (goal <= 1.3x)\n", call_ns / raw_ns);

    // Notifications: a call of the bench's own function code makes the server push them back to
    // back before its reply; they are counted off the report channel.
    constexpr int kNotifications = 100'000;
    constexpr vemar::types::CallDescriptor kPush{"bench push", "BenchPush", "", false,
                                                vemar::types::CallForm::waits, vemar::types::CallParams::command};
    const auto start = Clock::now();
    if (!connector.call_method(kPush, command)) std::abort();
    int received = 0;
    while (received < kNotifications) {
        auto item = report_rx.recv_for(std::chrono::seconds(30));
        if (!item) break;
        ++received;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("notifications routed           %8.0f /s (%d of %d in %.2f s)\n", received / seconds, received,
                kNotifications, seconds);

    if (with_idle) {
        const double before = cpu_seconds();
        std::this_thread::sleep_for(std::chrono::seconds(30));
        const double used = cpu_seconds() - before;
        std::printf("idle connected session CPU     %8.4f %% of a core over 30 s (goal < 0.1 %%)\n", used / 30 * 100);
    }
    *stop = true;
    connector.disconnect();
    return 0;
}
