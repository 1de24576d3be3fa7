#pragma once

#include <nlohmann/json.hpp>

#include "vemar/errors/error.hpp"

namespace sdk_core::vemar::types {

// The status check every reply passes before a caller reads records out of it. A reply whose
// member "TASystem" names the batch function code "BatXBFTXOrd" in its "oprn" is handed back
// untested; otherwise a "TAStatus" member that reports an error fails the call with
// `SdkError::ResponseError` carrying the status's cause (the empty text without one). A "TAStatus"
// that cannot be read as a status fails the call with `SdkError::ResponseParseError` carrying the
// read error's text, so a malformed status is never taken for success. Every other reply comes
// back unchanged.
Result<nlohmann::json> check_reply(nlohmann::json reply);

}  // namespace sdk_core::vemar::types
