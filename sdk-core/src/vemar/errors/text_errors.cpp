/*
 * Gives JsonError and MessageError one shared debug form: the type name, then the message quoted
 * by record::append_quoted, as in `JsonError { message: "..." }`.
 */
#include "vemar/errors/json_error.hpp"
#include "vemar/errors/message_error.hpp"
#include "vemar/record/text_form.hpp"

namespace sdk_core::vemar {
namespace {

std::string debug_with_message(std::string_view name, const std::string& message) {
    std::string out(name);
    out += " { message: ";
    record::append_quoted(out, message);
    out += " }";
    return out;
}

}  // namespace

std::string JsonError::debug() const { return debug_with_message("JsonError", message); }

std::string MessageError::debug() const { return debug_with_message("MessageError", message); }

}  // namespace sdk_core::vemar
