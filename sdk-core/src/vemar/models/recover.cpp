/*
 * Turns the recovery reply's RECs value into Recover records, replacing the numeric domain and the
 * event subject with fixed names.
 */
#include "vemar/models/recover.hpp"

#include <string_view>
#include <utility>

#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models {
namespace {

// Any domain other than 1 or 2 maps to the empty string.
std::string_view account_type_of(std::int32_t domain) {
    switch (domain) {
        case 1: return "stock";
        case 2: return "futopt";
        default: return "";
    }
}

// Subjects compare exactly; anything else gives the empty string.
std::string_view recover_type_of(std::string_view subject) {
    if (subject == "XBFTXORD") return "order";
    if (subject == "XBFTXFIL") return "filled";
    return "";
}

}  // namespace

// Values are placed in Recover's member order: branch_no, account, account_type, recover_type,
// recover_count. The row's mode is dropped.
Recover Recover::from_inner(RecoverInner inner) {
    return Recover{std::move(inner.branch_no), std::move(inner.account), std::string(account_type_of(inner.domain)),
                   std::string(recover_type_of(inner.subject)), inner.count};
}

std::expected<std::vector<Recover>, SdkError> Recover::from_reply(std::optional<nlohmann::json> value) {
    // A present value that is not an object counts as empty, the same as no value.
    if (!value || !value->is_object()) return std::unexpected(SdkError::EmptyTargetResponseError{});
    const auto rows = value->find("RECs");
    if (rows == value->end()) return std::unexpected(SdkError::EmptyTargetResponseError{});
    // The rows are moved out of value, which the function owns.
    auto inner = record::read_list<RecoverInner>(std::move(*rows));
    if (!inner) return std::unexpected(SdkError::ResponseParseError{std::move(inner.error().message)});
    std::vector<Recover> out;
    out.reserve(inner->size());
    for (RecoverInner& row : *inner) out.push_back(from_inner(std::move(row)));
    return out;
}

}  // namespace sdk_core::vemar::models
