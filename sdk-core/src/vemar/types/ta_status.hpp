#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::types {

// The status record that a reply may carry as its member "TAStatus".
struct TAStatus {
    std::string date;
    std::string time;
    std::int64_t code = 0;
    std::int64_t count = 0;
    std::optional<std::string> cause;
    std::optional<std::string> erro;

    // The reply reports a failure: a non-zero code, or an "erro" other than exactly "0".
    bool is_error() const { return code != 0 || (erro && *erro != "0"); }
};

constexpr auto record_table(record::of<TAStatus>) {
    using namespace record;
    return describe("TAStatus",
                    field("date", &TAStatus::date),
                    field("time", &TAStatus::time),
                    field("code", &TAStatus::code),
                    field("count", &TAStatus::count),
                    field("cause", &TAStatus::cause, optional),
                    field("erro", &TAStatus::erro, optional));
}

}  // namespace sdk_core::vemar::types
