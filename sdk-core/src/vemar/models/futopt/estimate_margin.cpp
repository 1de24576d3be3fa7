/*
 * Builds an `EstimateMargin` from the margin-estimate reply. It finds the reply's "XBFTXACC"
 * member, reads it as an `EstimateMarginInner`, and keeps the date, the currency and one derived
 * amount.
 */
#include "vemar/models/futopt/estimate_margin.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "vemar/models/futopt/symbol.hpp"
#include "vemar/models/utils/reply_members.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::futopt {

std::expected<EstimateMargin, SdkError> EstimateMargin::from_reply(const nlohmann::json& reply) {
    const nlohmann::json* member = utils::detail::find_member(reply, "XBFTXACC");
    if (member == nullptr) return std::unexpected(SdkError(SdkError::EmptyTargetResponseError{}));
    auto inner = record::read<EstimateMarginInner>(*member);
    if (!inner) return std::unexpected(SdkError(SdkError::OtherError{std::move(inner.error().message)}));
    // For example, "joco500" 1500.0 with "jodo500" absent gives 1500.0 - 0.0 = 1500.0, and both
    // absent gives 0.
    return EstimateMargin{std::move(inner->date), std::move(inner->curr),
                          inner->joco500.value_or(0.0) - inner->jodo500.value_or(0.0)};
}

}  // namespace sdk_core::vemar::models::futopt
