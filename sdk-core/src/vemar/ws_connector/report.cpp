#include "vemar/ws_connector/report.hpp"

namespace sdk_core::vemar {
namespace {

// The member's text when it holds a JSON string.
const std::string* string_member(const nlohmann::json& body, const char* key) {
    if (!body.is_object()) return nullptr;
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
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

}  // namespace sdk_core::vemar
