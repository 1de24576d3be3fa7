#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sdk_core::vemar::types {

// The call id text of a call counter value: unsigned decimal, no sign, padding or separators.
std::string call_id_text(std::uint32_t counter);

// The request header: {"_intf":service,"_oprn":function code,"_requestID":call id}, compact, keys
// in byte order, "_intf" left out when the service is empty.
std::string request_header(std::string_view function_code, std::string_view service, std::string_view call_id);

// The text sent for a call: the header text directly followed by the body written by the
// system's JSON writer, with nothing between or after them.
std::string request_text(std::string_view header, const nlohmann::json& body);

// One call in flight. The function code, service and signed flag are the fixed texts of the
// call's catalogue entry (call_catalogue.hpp).
template <class T>
struct MethodCall {
    std::string call_id;
    T params;
    std::string_view function_code;
    std::string_view service;
    bool is_signed = false;

    std::string request_header() const { return types::request_header(function_code, service, call_id); }
};

}  // namespace sdk_core::vemar::types
