#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vemar/errors/json_error.hpp"

namespace sdk_core::vemar::methods {

// Reads the JSON values that stand one after another in one text, one value per call, never
// looking further than the value it reads. Blanks, tabs, line feeds and carriage returns may
// precede each value. A number, true, false or null must be followed by white space, one of
// `"` `,` `:` `[` `]` `{` `}` or the end of the text. Arrays and objects nest at most 127 levels.
// Values come out as the system's JSON model holds them: integers as signed or unsigned, other
// numbers as doubles, objects ordered by key with a repeated key keeping its last value.
//
// A syntax error is a JsonError whose text is a description of the fault followed by
// " at line L column C": L counts lines from 1, C counts the bytes of that line up to and
// including the faulty one (at the end of the text, all the bytes of the last line).
// Malformed input never makes the reader throw; after an error it must not be used again.
class JsonStream {
public:
    explicit JsonStream(std::string_view text) noexcept : text_(text) {}

    // The next value, or no value when only white space is left.
    std::expected<std::optional<nlohmann::json>, JsonError> next();

    // Checks the next value as `next` reads it, with the same errors, without building it, and
    // gives its text, which `next` later reads into the same value. Of an object, the members
    // named in `keys` are built all the same, into the matching slots of `found` (a repeated key:
    // its last value); other slots stay as they are.
    std::expected<std::optional<std::string_view>, JsonError> check(
        std::span<const std::string_view> keys = {}, std::span<std::optional<nlohmann::json>> found = {});

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace sdk_core::vemar::methods
