#pragma once

#include <string>

namespace sdk_core::vemar {

// A text made into an error: shown as the text alone.
struct MessageError {
    std::string message;

    std::string display() const { return message; }
    std::string debug() const;
};

}  // namespace sdk_core::vemar
