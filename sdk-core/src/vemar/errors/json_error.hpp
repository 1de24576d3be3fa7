#pragma once

#include <string>

namespace sdk_core::vemar {

// A failure of the JSON reader: a syntax error in a text, or a value that does not fit the record
// read from it. `message` is the full description the user reads.
struct JsonError {
    std::string message;

    std::string display() const { return message; }
    std::string debug() const;
};

}  // namespace sdk_core::vemar
