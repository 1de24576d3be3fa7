#pragma once

#include <string>
#include <string_view>

namespace sdk_core::transport {

// `bytes` as UTF-8 text: every maximal ill-formed subsequence becomes one U+FFFD, as the Unicode
// standard recommends, so the same bytes always give the same text.
std::string utf8_lossy(std::string_view bytes);

}  // namespace sdk_core::transport
