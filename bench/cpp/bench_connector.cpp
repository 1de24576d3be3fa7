// The connector beside a raw Beast client on the same server (bench_server, in its own process)
// that answers at once: a waiting call's round trip against a raw request and reply, wall and
// CPU of both ends; notifications routed onto the report channel per second; the CPU an idle
// connected session uses. Run it under `taskset -c 0,1` for the figures on two cores.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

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

constexpr const char* kNotification =
    R"({"_c":"x","_t":"a.b.XBFTXFIL","U":"u"})"
    R"({"domn":1,"date":"20261212","comp":6460,"sett":"1234567","comm":"A0001","symb":"2881","losh":1,"txtr":0,)"
    R"("txse":"{seq}","fxse":"00000001","agpr":66.5,"agsh":1000,"fxpr":66.5,"fxtm":"093015123","txen":"成交"})";
constexpr const char* kPath = "/TASP/XCPXWS";

// The bench server (bench_server beside this program) in a process of its own, commanded over
// its standard input and output.
class Server {
public:
    explicit Server(const std::string& program) {
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(to_child[0], 0);
            ::dup2(from_child[1], 1);
            ::close(to_child[1]);
            ::close(from_child[0]);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        in_ = ::fdopen(to_child[1], "w");
        out_ = ::fdopen(from_child[0], "r");
        port_ = read()["ready"]["ws_port"];
    }
    ~Server() {
        std::fclose(in_);
        ::waitpid(pid_, nullptr, 0);
    }

    nlohmann::json command(const nlohmann::json& request) {
        std::fputs((request.dump() + "\n").c_str(), in_);
        std::fflush(in_);
        return read();
    }
    std::uint16_t port() const { return port_; }
    double cpu() { return command({{"op", "cpu"}})["cpu"]; }

private:
    nlohmann::json read() {
        std::string line;
        for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) line += static_cast<char>(c);
        return nlohmann::json::parse(line);
    }

    pid_t pid_;
    std::FILE* in_;
    std::FILE* out_;
    std::uint16_t port_;
};

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Median and 99th percentile of `runs` timings of `once`, in nanoseconds.
template <class F>
std::pair<double, double> timed(int runs, F&& once) {
    std::vector<double> samples;
    samples.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        once();
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

}  // namespace

int main(int argc, char** argv) {
    const bool with_idle = argc < 2 || std::string(argv[1]) != "--no-idle";
    Server server((std::filesystem::path(argv[0]).parent_path() / "bench_server").string());
    const auto port = server.port();
    constexpr int kRuns = 20'000;

    // Raw Beast client: one write and one read per round trip, nothing else; the same request
    // text the connector sends, its reply read whole.
    const std::string request =
        R"({"_oprn":"XCPRecover","_requestID":"1","_intf":"","_t":"","_c":"","_m":"","_s":"","_u":"","_i":""})"
        R"({"_json":1})";
    asio::io_context client_io;
    tcp::socket raw_socket(client_io);
    raw_socket.connect({asio::ip::make_address("127.0.0.1"), port});
    raw_socket.set_option(tcp::no_delay(true));
    websocket::stream<tcp::socket> raw(std::move(raw_socket));
    raw.handshake("127.0.0.1", "/raw");
    raw.text(true);
    beast::flat_buffer buffer;
    auto round_trip = [&] {
        raw.write(asio::buffer(request));
        raw.read(buffer);
        buffer.consume(buffer.size());
    };
    for (int i = 0; i < 1000; ++i) round_trip();
    double server_cpu = server.cpu(), cpu = cpu_seconds();
    const auto [raw_median, raw_p99] = timed(kRuns, round_trip);
    const double raw_client_cpu = (cpu_seconds() - cpu) / kRuns, raw_server_cpu = (server.cpu() - server_cpu) / kRuns;

    auto [reports, report_rx] = util::Channel<vemar::Report>::unbounded();
    auto [events, event_rx] = util::Channel<vemar::vemar_sdk::SdkEvent>::unbounded();
    auto url = transport::parse_url("ws://127.0.0.1:" + std::to_string(port) + kPath);
    vemar::WsConnector connector(*url, nullptr, std::nullopt, vemar::kCallTimeout, reports, events, std::nullopt,
                                 std::nullopt);
    if (!connector.connect()) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }
    vemar::types::Command<vemar::types::RecoverEvent> command;
    command.stock_common = vemar::types::StockCommon{std::nullopt, std::nullopt, "1", "0", std::nullopt};
    auto call = [&] {
        auto reply = connector.call_method(vemar::types::calls::recover_event, command);
        if (!reply) {
            std::fprintf(stderr, "call failed: %s\n", reply.error().debug().c_str());
            std::exit(1);
        }
    };
    for (int i = 0; i < 1000; ++i) call();
    server_cpu = server.cpu();
    cpu = cpu_seconds();
    const auto [call_median, call_p99] = timed(kRuns, call);
    const double call_client_cpu = (cpu_seconds() - cpu) / kRuns, call_server_cpu = (server.cpu() - server_cpu) / kRuns;
    constexpr const char* kLine = "median %7.1f us  p99 %7.1f us  CPU per call: client %5.1f us, server %5.1f us\n";
    std::printf("waiting call round trip   ");
    std::printf(kLine, call_median / 1e3, call_p99 / 1e3, call_client_cpu * 1e6, call_server_cpu * 1e6);
    std::printf("raw Beast round trip      ");
    std::printf(kLine, raw_median / 1e3, raw_p99 / 1e3, raw_client_cpu * 1e6, raw_server_cpu * 1e6);
    std::printf("connector / raw           %7.2fx (goal <= 1.3x)\n", call_median / raw_median);

    // Notifications pushed in one write, counted off the report channel.
    constexpr int kNotifications = 100'000;
    server.command({{"op", "prepare"}, {"n", kNotifications}, {"template", kNotification}});
    cpu = cpu_seconds();
    const auto start = Clock::now();
    server.command({{"op", "push"}, {"n", kNotifications}, {"path", kPath}});
    int received = 0;
    while (received < kNotifications) {
        // As the Python callback thread does: a short look for the next report before sleeping.
        report_rx.spin_for(util::kShortSpin);
        auto item = report_rx.recv_for(std::chrono::seconds(30));
        if (!item) break;
        // The consumer reads each record, as the callback thread does before calling Python.
        if (vemar::read_report(*item)) ++received;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("notifications read        %8.0f /s (%d of %d in %.2f s), client CPU %.2f us each\n",
                received / seconds, received, kNotifications, seconds, (cpu_seconds() - cpu) / received * 1e6);

    if (with_idle) {
        const double before = cpu_seconds();
        std::this_thread::sleep_for(std::chrono::seconds(30));
        const double used = cpu_seconds() - before;
        std::printf("idle connected session CPU %8.4f %% of a core over 30 s (goal < 0.1 %%)\n", used / 30 * 100);
    }
    connector.disconnect();
    return 0;
}
