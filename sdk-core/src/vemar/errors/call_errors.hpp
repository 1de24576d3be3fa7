#pragma once

#include <string>

namespace sdk_core::vemar {

// A method call cannot be made, or its wait ended, because the connection is gone.
struct ConnectionClosed {
    std::string display() const;
    std::string debug() const;
};

// A wait ran past its time-out.
struct Timeout {
    std::string display() const;
    std::string debug() const;
};

}  // namespace sdk_core::vemar
