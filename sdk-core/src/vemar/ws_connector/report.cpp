#include "vemar/ws_connector/report.hpp"

#include <exception>
#include <string_view>
#include <type_traits>

#include "logging/log.hpp"
#include "vemar/json/writer.hpp"

namespace sdk_core::vemar {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::ws_connector";

// The member's text when it holds a JSON string.
const std::string* string_member(const nlohmann::json& body, const char* key) {
    if (!body.is_object()) return nullptr;
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

// Nothing can be reported without its record; the reader of the reports goes on with the next.
bool skipped(std::string_view why) {
    VLOG_ERROR(kTarget, "notify body skipped, its record could not be read: {}", why);
    return false;
}

// Reads the body of a notification report, if it has one still unread.
bool read_notified_report(Report& report) {
    return std::visit(
        [](auto& item) {
            using Item = std::remove_cvref_t<decltype(item)>;
            if constexpr (std::is_same_v<Item, Report::Event>) {
                return true;
            } else {
                if (!item.received) return true;
                using Record = typename decltype(item.record)::element_type;
                auto body = methods::read_body(item.received->body);
                item.received.reset();
                if (!body) return skipped(body.error().message);
                auto converted = report_from_notify<Record>(*body);
                if (!converted) return skipped(converted.error().message);
                item.message = std::move(converted->first);
                item.record = std::make_unique<Record>(std::move(converted->second));
                return true;
            }
        },
        report.value);
}

}  // namespace

std::optional<std::string> notify_message(const nlohmann::json& body) {
    std::optional<std::string> message;
    const std::string* name = string_member(body, "txen");
    if (name == nullptr) name = string_member(body, "tten");
    if (name != nullptr) {
        const std::string* code = string_member(body, "txec");
        if (code == nullptr) code = string_member(body, "ttec");
        message = "[" + *name + "]" + (code != nullptr ? *code : std::string());
    }
    if (const std::string* check = string_member(body, "ttck"); check != nullptr && *check == "9090") {
        message = "交易所穩定價格機制啟動，剩餘口數已取消";
    }
    return message;
}

void append_text(std::string& out, const ReceivedText& received) { out += received.text; }

void append_body(std::string& out, const ReceivedText& received) {
    if (auto body = methods::read_body(received.body)) json::write_to(out, *body);
}

bool read_report(Report& report) {
    // The reader of reports must outlive any one of them: even a want of memory loses only this one.
    try {
        return read_notified_report(report);
    } catch (const std::exception& error) {
        return skipped(error.what());
    }
}

}  // namespace sdk_core::vemar
