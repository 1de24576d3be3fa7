/*
 * Turns a login reply into the accounts a user may trade with, and writes an account into a
 * request. `find_rows` digs the account rows out of the nested "XPPPARTYS" member,
 * `read_account_rows` decodes them as `AccountInner`, and `keep_trade_accounts` filters them
 * before `from_inner` maps each one. The DMA path first takes the login IP from the personal
 * part's `lmor`, then keeps only rows registered for that IP. It tells "no tradable row" from
 * "none for this IP" by separate errors.
 */
#include "vemar/models/auth/account.hpp"

#include <utility>

#include "vemar/record/read.hpp"
#include "vemar/record/write.hpp"

namespace sdk_core::vemar::models::auth {
namespace {

// The message carried by `LoginError2` when no IP can be taken from `lmor`.
constexpr std::string_view kIpMismatch = "您的登入IP不符，請聯絡營業員";

// The rows of a login reply: the member "XPPPARTYS" of the reply's own "XPPPARTYS" object.
std::expected<std::vector<AccountInner>, SdkError> find_rows(const AccountResponse& response) {
    if (!response.xpppartys) return std::unexpected(SdkError::EmptyTargetResponseError{});
    const nlohmann::json& part = *response.xpppartys;
    if (!part.is_object()) return std::unexpected(SdkError::EmptyTargetResponseError{});
    const auto rows = part.find("XPPPARTYS");
    if (rows == part.end()) return std::unexpected(SdkError::EmptyTargetResponseError{});
    // Whether the rows form an array is left to `read_account_rows`, which reports it as a parse
    // error.
    return read_account_rows(*rows);
}

}  // namespace

Account Account::from_inner(AccountInner inner) {
    // `domn` 1 maps to "stock" and any other value to "futopt"; both reply paths filter rows to 1
    // or 2 before this.
    return Account{std::move(inner.comp), std::move(inner.ptid), inner.domn == 1 ? "stock" : "futopt",
                   std::move(inner.name)};
}

std::expected<std::vector<Account>, SdkError> Account::from_reply(const AccountResponse& response) {
    auto rows = find_rows(response);
    if (!rows) return std::unexpected(std::move(rows.error()));
    std::vector<Account> accounts;
    for (AccountInner& row : *rows) {
        if (keep_trade_accounts(row)) accounts.push_back(from_inner(std::move(row)));
    }
    return accounts;
}

std::expected<std::vector<Account>, SdkError> Account::from_dma_reply(const AccountResponse& response) {
    // The IP is taken before the rows, so a missing `lmor` gives `LoginError2` even when the rows
    // are also missing.
    auto ip = dma_login_ip(response.xpsauthn);
    if (!ip) return std::unexpected(std::move(ip.error()));
    auto rows = find_rows(response);
    if (!rows) return std::unexpected(std::move(rows.error()));
    // Set when any row passes the trade filter. It lets an empty result be told apart:
    // `NoTradeAccountError` when no row is tradable, `NoDmaIpError` when some are but none is
    // registered for this IP.
    bool any_tradable = false;
    std::vector<Account> accounts;
    for (AccountInner& row : *rows) {
        if (!keep_trade_accounts(row)) continue;
        any_tradable = true;
        if (keep_dma_accounts(row, *ip)) accounts.push_back(from_inner(std::move(row)));
    }
    if (!any_tradable) return std::unexpected(SdkError::NoTradeAccountError{});
    if (accounts.empty()) return std::unexpected(SdkError::NoDmaIpError{});
    return accounts;
}

std::expected<std::string, SdkError> dma_login_ip(const PersonalInfo& info) {
    if (info.lmor) {
        // `rfind` takes the text after the last "//", so "a//b//c" gives "c".
        const std::size_t at = info.lmor->rfind("//");
        if (at != std::string::npos) return info.lmor->substr(at + 2);
    }
    return std::unexpected(SdkError::LoginError2{std::string(kIpMismatch)});
}

std::expected<std::vector<AccountInner>, SdkError> read_account_rows(const nlohmann::json& rows) {
    auto read = record::read_list<AccountInner>(rows);
    if (!read) return std::unexpected(SdkError::ResponseParseError{std::move(read.error().message)});
    return std::move(*read);
}

bool keep_trade_accounts(const AccountInner& row) {
    // An absent `chst_25` never equals 0, so rows without it are dropped.
    return row.mode != 10000 && (row.domn == 1 || row.domn == 2) && row.chst_25 == 0;
}

bool keep_dma_accounts(const AccountInner& row, std::string_view ip) {
    // An absent `chmm_21` or `chmm_30` never matches the IP.
    return keep_trade_accounts(row) && (row.chmm_21 == ip || row.chmm_30 == ip);
}

void write_request_account(const Account& account, nlohmann::json& body) { record::write_members(account, body); }

}  // namespace sdk_core::vemar::models::auth
