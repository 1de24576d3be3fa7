#include "vemar/vemar_sdk/futopt/futopt_result.hpp"

#include <chrono>
#include <string_view>
#include <utility>

#include "logging/log.hpp"
#include "util/duration_text.hpp"
#include "vemar/models/utils/reply_members.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/call_catalogue.hpp"
#include "vemar/types/command.hpp"
#include "vemar/types/futopt/requests.hpp"

namespace sdk_core::vemar::vemar_sdk::futopt::futopt_result {
namespace {

constexpr std::string_view kTarget = "sdk_core::vemar::vemar_sdk::futopt::futopt_result";

using models::futopt::FilledDataResponse;
using models::futopt::FutOptFilledData;

Result<void> check_account_and_login(const Sdk& sdk, const models::auth::Account& account) {
    if (account.account_type != "futopt") return fail(SdkError::AccountTypeError{});
    if (!sdk.logged_in->load()) return fail(SdkError::NotLoginError{});
    return {};
}

}  // namespace

Result<std::vector<FutOptFilledData>> filled_list_from_reply(const nlohmann::json& fills) {
    const nlohmann::json* rows = models::utils::detail::find_member(fills, "XBFTXFILS");
    if (rows == nullptr) return fail(SdkError::EmptyTargetResponseError{});
    auto read = record::read_list<FutOptFilledData>(*rows);
    if (!read) return fail(SdkError::ResponseParseError{std::move(read.error().message)});
    return std::move(*read);
}

Result<std::vector<FutOptFilledData>> get_filled(const Sdk& sdk, const models::auth::Account& account,
                                                 constants::FutOptMarketType market_type,
                                                 const std::string& start_date,
                                                 const std::optional<std::string>& end_date) {
    if (auto checked = check_account_and_login(sdk, account); !checked) return fail(std::move(checked.error()));
    auto dates = models::utils::normalize_date_range(start_date, end_date);
    if (!dates) return fail(std::move(dates.error()));
    VLOG_DEBUG(kTarget, "[get_filled]");
    const auto start = std::chrono::steady_clock::now();
    Result<nlohmann::json> reply = [&] {
        types::futopt::DealtHistoryRequest request{market_type, std::move(*dates->start), std::move(dates->end), 0};
        auto connector = sdk.connector->lock();
        return connector->call_method(types::calls::futopt_dealt_history,
                                      types::Command<types::futopt::DealtHistoryRequest>{
                                          account, sdk.futopt_common, std::move(request), 1});
    }();
    VLOG_INFO("client", "[get filled]: {}", util::duration_text(std::chrono::steady_clock::now() - start));
    if (!reply) return fail(std::move(reply.error()));
    // A body that is not the fill reply is a broken reply, not an empty history.
    auto response = record::read<FilledDataResponse>(std::move(*reply));
    if (!response) return fail(SdkError::ResponseParseError{std::move(response.error().message)});
    if (!response->xbftxfils) return fail(SdkError::EmptyTargetResponseError{});
    return filled_list_from_reply(*response->xbftxfils);
}

}  // namespace sdk_core::vemar::vemar_sdk::futopt::futopt_result
