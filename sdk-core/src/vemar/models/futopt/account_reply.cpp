/*
 * Finds the rows array two object levels into an account reply. It returns a pointer into the
 * reply itself, so the reply must outlive that pointer, and callers may move rows out through it.
 */
#include "vemar/models/futopt/account_reply.hpp"

#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::futopt {

std::expected<nlohmann::json::array_t*, SdkError> rows_at(nlohmann::json& reply, std::string_view outer,
                                                          std::string_view inner) {
    if (!reply.is_object()) return std::unexpected(SdkError::EmptyTargetResponseError{});
    const auto table = reply.find(outer);
    // An outer member that is missing or is not an object counts as no data, not as a broken
    // reply.
    if (table == reply.end() || !table->is_object()) return std::unexpected(SdkError::EmptyTargetResponseError{});
    const auto rows = table->find(inner);
    if (rows == table->end()) return std::unexpected(SdkError::EmptyTargetResponseError{});
    if (!rows->is_array()) {
        return std::unexpected(SdkError::ResponseParseError{record::invalid_type(*rows, "a sequence").message});
    }
    return &rows->get_ref<nlohmann::json::array_t&>();
}

}  // namespace sdk_core::vemar::models::futopt
