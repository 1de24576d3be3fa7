/*
 * Screens a reply before records are read from it. A batch reply bypasses the check; otherwise an
 * optional "TAStatus" member is read as a TAStatus and becomes an error when it cannot be read or
 * reports a failure.
 */
#include "vemar/types/reply_check.hpp"

#include <string>
#include <utility>

#include "vemar/record/read.hpp"
#include "vemar/types/ta_status.hpp"

namespace sdk_core::vemar::types {
namespace {

const nlohmann::json* member(const nlohmann::json& value, const char* key) {
    // Arrays, null and scalars have no members, so they give nullptr instead of a lookup.
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

bool is_batch_reply(const nlohmann::json& reply) {
    const nlohmann::json* system = member(reply, "TASystem");
    if (system == nullptr) return false;
    const nlohmann::json* oprn = member(*system, "oprn");
    return oprn != nullptr && oprn->is_string() && oprn->get_ref<const std::string&>() == "BatXBFTXOrd";
}

}  // namespace

Result<nlohmann::json> check_reply(nlohmann::json reply) {
    // The batch test runs first, so a batch reply passes even when it carries a failing TAStatus.
    if (is_batch_reply(reply)) return reply;
    const nlohmann::json* status_value = member(reply, "TAStatus");
    if (status_value == nullptr) return reply;
    auto status = record::read<TAStatus>(*status_value);
    if (!status) return fail(SdkError::ResponseParseError{std::move(status.error().message)});
    if (status->is_error()) return fail(SdkError::ResponseError{status->cause.value_or(std::string())});
    return reply;
}

}  // namespace sdk_core::vemar::types
