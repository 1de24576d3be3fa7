/*
 * Queries a stock account's holdings and money. Each query logs the account, checks the account
 * and login, and waits for one call through `call_stock_query` with a timing line. It then reads
 * the typed reply and converts it with the model's `list_from_reply` or `from_reply`. A body that
 * does not read becomes a `MessageError`; conversion errors mostly pass through unchanged. Both
 * realized queries go through `realized_reply`, which first asks the day-trade information of
 * "1101" for a date and then queries that single day.
 */
#include "vemar/vemar_sdk/stock/inventory.hpp"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "vemar/models/utils/dates.hpp"
#include "vemar/record/read.hpp"
#include "vemar/types/stock/requests.hpp"
#include "vemar/vemar_sdk/stock/frame.hpp"
#include "vemar/vemar_sdk/stock/stock_info.hpp"

namespace sdk_core::vemar::vemar_sdk::stock::inventory {

namespace {

using models::auth::Account;
namespace ms = models::stock;
namespace calls = types::calls;

// The realized rows of the day the trading server gives for "1101", and that day.
struct RealizedReply {
    // May be absent. It is handed on as it is, so the model readers decide what absence means.
    std::optional<nlohmann::json> block;
    // The date taken from the information call. The summary uses it again as its start and end
    // date.
    std::string date;
};

// The information call runs before this function's own log line and account check. Its errors
// therefore come first and are returned as they are.
Result<RealizedReply> realized_reply(const Sdk& sdk, Account account) {
    auto info = daytrade_and_stock_info(sdk, account, "1101");
    if (!info) return fail(std::move(info.error()));
    std::string date = std::move(info->date);
    log_account_line("[realized gains and loses] account=", account);
    if (auto ok = check_stock_account(sdk, account); !ok) return fail(std::move(ok.error()));
    types::stock::RealizedProfit data;
    // Start and end are the same date, so exactly one day is queried. For a date D, the request
    // has `date` D and `date1` D.
    data.date = date;
    data.date1 = date;
    auto reply = call_stock_query(sdk, calls::realized_profit, account, std::move(data),
                                  "[inventory_stock_detail_result]: ");
    if (!reply) return fail(std::move(reply.error()));
    auto response = record::read<ms::RealizedResponse>(std::move(*reply));
    if (!response) return fail(MessageError{std::move(response.error().message)});
    return RealizedReply{std::move(response->xbbopaccs), std::move(date)};
}

}  // namespace

Result<std::vector<ms::Inventory>> inventories(const Sdk& sdk, Account account) {
    log_account_line("[get inventories] account=", account);
    if (auto ok = check_stock_account(sdk, account); !ok) return fail(std::move(ok.error()));
    auto reply = call_stock_query(sdk, calls::inventory, account, types::stock::Inventory{},
                                  "[inventory_result]: ");
    if (!reply) return fail(std::move(reply.error()));
    auto response = record::read<ms::InventoryResponse>(std::move(*reply));
    if (!response) return fail(MessageError{std::move(response.error().message)});
    auto rows = ms::Inventory::list_from_reply(response->xbftxacc);
    if (!rows) return fail(std::move(rows.error()));
    return std::move(*rows);
}

Result<ms::BankRemain> bank_remain(const Sdk& sdk, Account account) {
    log_account_line("[bank remain] account=", account);
    if (auto ok = check_stock_account(sdk, account); !ok) return fail(std::move(ok.error()));
    auto reply = call_stock_query(sdk, calls::bank_remain, account, types::stock::BankRemain{}, "[bank remain]: ");
    if (!reply) return fail(std::move(reply.error()));
    // Converted straight from the raw reply, with no typed read first. Any conversion error is
    // flattened to its display text.
    auto balance = ms::BankRemain::from_reply(*reply);
    if (!balance) return fail(MessageError{balance.error().display()});
    return std::move(*balance);
}

Result<std::vector<ms::UnrealizedData>> unrealized_gains_and_loses(const Sdk& sdk, Account account) {
    log_account_line("[unrealized gains and loses] account=", account);
    if (auto ok = check_stock_account(sdk, account); !ok) return fail(std::move(ok.error()));
    auto reply = call_stock_query(sdk, calls::unrealized_profit, account, types::stock::UnrealizedProfit{},
                                  "[inventory_stock_detail_result]: ");
    if (!reply) return fail(std::move(reply.error()));
    auto response = record::read<ms::UnrealizedResponse>(std::move(*reply));
    if (!response) return fail(MessageError{std::move(response.error().message)});
    auto rows = ms::UnrealizedData::list_from_reply(response->xbbasldrs);
    if (!rows) return fail(std::move(rows.error()));
    return std::move(*rows);
}

Result<std::vector<ms::Realized>> realized_gains_and_loses(const Sdk& sdk, Account account) {
    auto reply = realized_reply(sdk, std::move(account));
    if (!reply) return fail(std::move(reply.error()));
    // Every conversion error passes through, including a missing list. The summary below treats a
    // missing list differently.
    auto rows = ms::Realized::list_from_reply(reply->block);
    if (!rows) return fail(std::move(rows.error()));
    return std::move(*rows);
}

Result<std::vector<ms::RealizedSummary>> realized_gains_and_loses_summary(const Sdk& sdk, Account account) {
    auto reply = realized_reply(sdk, std::move(account));
    if (!reply) return fail(std::move(reply.error()));
    auto groups = ms::RealizedSummary::list_from_reply(reply->block, reply->date, reply->date);
    if (!groups) {
        // Only a missing list becomes an empty result; any other error is returned.
        if (std::holds_alternative<SdkError::EmptyTargetResponseError>(groups.error().variant)) {
            return std::vector<ms::RealizedSummary>{};
        }
        return fail(std::move(groups.error()));
    }
    return std::move(*groups);
}

Result<ms::MaintenanceData> maintenance(const Sdk& sdk, Account account) {
    log_account_line("[maintenance] account=", account);
    if (auto ok = check_stock_account(sdk, account); !ok) return fail(std::move(ok.error()));
    types::stock::MaintenanceNew data;
    // The maintenance request names the account number.
    data.ptid = account.account;
    auto reply = call_stock_query(sdk, calls::maintenance, account, std::move(data), "[maintenance]: ");
    if (!reply) return fail(std::move(reply.error()));
    auto response = record::read<ms::MaintenanceNewResponse>(std::move(*reply));
    // Every read failure gives the same text, whatever the reader reported.
    if (!response) return fail(MessageError{"Empty response"});
    // The account number and branch are moved out of the by-value copy. The date is today's local
    // date at conversion time, not a date from the reply.
    auto answer = ms::MaintenanceData::from_reply(
        response->xpxfiast, std::move(account.account), std::move(account.branch_no),
        models::utils::format_date(models::utils::local_date(), models::utils::DatePattern::Compact));
    if (!answer) return fail(std::move(answer.error()));
    return std::move(*answer);
}

}  // namespace sdk_core::vemar::vemar_sdk::stock::inventory
