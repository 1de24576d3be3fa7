// Cost of the message layer on the path of every order and every notification: writing a stock
// order's request text, routing an incoming notification and reading its record, and reading a
// reply record.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "vemar/methods/incoming_message.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/stock/batch.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/command.hpp"
#include "vemar/types/method_call.hpp"
#include "vemar/types/stock/requests.hpp"
#include "vemar/ws_connector/report.hpp"

namespace {

using namespace sdk_core::vemar;

// Runs `body` 10,000 times untimed and then 200,000 times timed, adding each returned value into
// `sink`. The sum is printed as the checksum, so every result is used. `body` must return
// something that adds to a `std::size_t`.
template <class F>
void measure(const char* name, F&& body) {
    constexpr int kWarmup = 10'000;
    constexpr int kRuns = 200'000;
    std::size_t sink = 0;
    for (int i = 0; i < kWarmup; ++i) sink += body();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) sink += body();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The figure counts the timed runs only. For example, 200,000 runs taking 0.1 s give 500
    // ns/op.
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count() / kRuns;
    std::printf("%-44s %9.0f ns/op  (%d runs, checksum %zu)\n", name, ns, kRuns, sink);
}

}  // namespace

int main() {
    // Builds the order once, outside the timing, so only the writing of its text is measured.
    types::Command<types::stock::Order> command;
    command.account = models::auth::Account{"6460", "1234567", "stock", "王小明"};
    command.stock_common = types::StockCommon{std::nullopt, std::nullopt, "1", "0", 2};
    command.data.stock_no = "2881";
    command.data.price = "66.5";
    command.data.quantity = 2000;
    command.data.user_def = "bench";

    std::uint32_t counter = 0;
    // `counter` advances on every run, so each request gets a fresh id text. The length of the
    // whole request text goes into the checksum.
    measure("stock order request text (header + body)", [&] {
        const std::string id = types::call_id_text(counter++);
        const std::string header = types::request_header("SetXBFTXOrd", "ICPXBF", id);
        auto body = types::write_body(command);
        return types::request_text(header, *body).size();
    });

    const std::string notification =
        R"({"_c":"x","_t":"a.b.XBFTXORD","U":"u"})"
        R"({"domn":1,"_oxtp":0,"comp":6460,"sett":"1234567","symb":"2881","losh":1,"txpr":66.5,)"
        R"("ausq":2000,"ordn":"A0001","txse":"00000001","txen":"委託成功","txec":"0000","date":"20261212"})";
    // The reading thread's share: the header read, the body checked and routed.
    measure("route order notification (I/O thread)", [&] {
        // Yields the variant's index when routing succeeds and 99 when it fails, so a failed parse
        // changes the checksum.
        auto parsed = methods::parse_incoming_message(notification);
        return parsed ? parsed->variant.index() : std::size_t{99};
    });
    // The report reader's share: the body's value, its message and its record.
    const auto routed = methods::parse_incoming_message(notification);
    const std::string_view body = std::get<methods::IncomingMessage::StockOrder>(routed->variant).body;
    // Checks once, before timing, that the record reads. On failure it prints the message and
    // exits with 1, so the loop below never times only the error path.
    if (auto once = report_from_notify<models::stock::OrderResult>(*methods::read_body(body)); !once) {
        std::printf("the notification's record cannot be read: %s\n", once.error().message.c_str());
        return 1;
    }
    measure("read its body and record (report reader)", [&] {
        auto value = methods::read_body(body);
        auto report = report_from_notify<models::stock::OrderResult>(*value);
        // Returns the record date's length, or 0 when the report cannot be built.
        return report ? report->second.date.size() : std::size_t{0};
    });

    // Parses the row once, so only `record::read` is inside the measured loop.
    const nlohmann::json batch_row = nlohmann::json::parse(
        R"({"_oxtp":15,"date":"20261212","comp":6460,"sett":"1234567","txse":"0000123"})");
    measure("read BatchResult (object form)", [&] {
        auto row = sdk_core::vemar::record::read<models::stock::BatchResult>(batch_row);
        return row ? row->date.size() : std::size_t{0};
    });
    return 0;
}
