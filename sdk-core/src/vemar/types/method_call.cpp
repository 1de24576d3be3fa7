/*
 * Builds the text of an outgoing call: a compact JSON header naming the optional service, the
 * function code and the call id, followed directly by the written body.
 */
#include "vemar/types/method_call.hpp"

#include "vemar/json/writer.hpp"

namespace sdk_core::vemar::types {

std::string call_id_text(std::uint32_t counter) { return std::to_string(counter); }

std::string request_header(std::string_view function_code, std::string_view service, std::string_view call_id) {
    // Built by hand so the key order stays "_intf", "_oprn", "_requestID"; an empty service drops
    // "_intf" together with its comma.
    std::string out = "{";
    if (!service.empty()) {
        out += "\"_intf\":";
        json::append_string(out, service);
        out += ',';
    }
    out += "\"_oprn\":";
    json::append_string(out, function_code);
    out += ",\"_requestID\":";
    json::append_string(out, call_id);
    out += '}';
    return out;
}

std::string request_text(std::string_view header, const nlohmann::json& body) {
    std::string out(header);
    json::write_to(out, body);
    return out;
}

}  // namespace sdk_core::vemar::types
