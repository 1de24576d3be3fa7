/*
 * Gives the two call errors their fixed texts: a sentence for display and the bare type name for
 * debug.
 */
#include "vemar/errors/call_errors.hpp"

namespace sdk_core::vemar {

std::string ConnectionClosed::display() const {
    return "Unable to make method calls because underlying connection is closed";
}
std::string ConnectionClosed::debug() const { return "ConnectionClosed"; }

std::string Timeout::display() const { return "The event waited for never came"; }
std::string Timeout::debug() const { return "Timeout"; }

}  // namespace sdk_core::vemar
