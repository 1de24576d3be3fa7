#pragma once

// The accounts a login yields, the login reply they are built from, and the account keys of a
// request.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::auth {

// The personal part "XPSAUTHN" of a login reply.
struct PersonalInfo {
    std::string ptid;
    std::optional<std::string> auec;
    std::optional<std::string> auea;
    std::optional<std::string> lmor;  // its text after the last "//" is the login IP
    std::int32_t ausq = 0;
};

constexpr auto record_table(record::of<PersonalInfo>) {
    using namespace record;
    return describe("PersonalInfo",
                    field("ptid", &PersonalInfo::ptid),
                    field("auec", &PersonalInfo::auec, optional),
                    field("auea", &PersonalInfo::auea, optional),
                    field("lmor", &PersonalInfo::lmor, optional),
                    field("ausq", &PersonalInfo::ausq, defaulted));
}

// One row of the account list of a login reply.
struct AccountInner {
    std::string comp;
    std::string ptid;
    std::int32_t domn = 0;  // 1 stock, 2 futures and options
    std::int32_t mode = 0;
    std::optional<std::string> chmm_21;  // the IP addresses registered for the DMA login
    std::optional<std::string> chmm_30;
    std::optional<std::int32_t> chst_25;
    std::string name;
};

constexpr auto record_table(record::of<AccountInner>) {
    using namespace record;
    return describe("AccountInner",
                    field("comp", &AccountInner::comp, number_as_text),
                    field("ptid", &AccountInner::ptid),
                    field("domn", &AccountInner::domn),
                    field("mode", &AccountInner::mode),
                    field("chmm_21", &AccountInner::chmm_21, optional),
                    field("chmm_30", &AccountInner::chmm_30, optional),
                    field("chst_25", &AccountInner::chst_25, optional),
                    field("name", &AccountInner::name));
}

// A login reply: the whole reply body. The account rows stand one level deeper than the member
// "XPPPARTYS", under a member of the same name.
struct AccountResponse {
    std::optional<nlohmann::json> xpppartys;
    PersonalInfo xpsauthn;
};

constexpr auto record_table(record::of<AccountResponse>) {
    using namespace record;
    return describe("AccountResponse",
                    field("XPPPARTYS", &AccountResponse::xpppartys, optional),
                    field("XPSAUTHN", &AccountResponse::xpsauthn));
}

// An account the user may trade with. A request carries it as "comp" and "sett"; the type and
// the name stay out of requests.
struct Account {
    std::string branch_no;
    std::string account;
    std::string account_type;  // "stock" or "futopt"
    std::string name;

    // The tradable accounts of a certificate login's reply, in reply order; possibly none.
    static std::expected<std::vector<Account>, SdkError> from_reply(const AccountResponse& response);
    // The tradable accounts registered for the address of a DMA login, in reply order; never none.
    static std::expected<std::vector<Account>, SdkError> from_dma_reply(const AccountResponse& response);
    static Account from_inner(AccountInner inner);
};

constexpr auto record_table(record::of<Account>) {
    using namespace record;
    return describe("Account",
                    field("branch_no", &Account::branch_no, key("comp")),
                    field("account", &Account::account, key("sett")),
                    field("account_type", &Account::account_type, not_on_wire),
                    field("name", &Account::name, not_on_wire));
}

// The two-field account that a result record carries.
struct AccountRes {
    std::string branch_no;
    std::string account;
};

constexpr auto record_table(record::of<AccountRes>) {
    using namespace record;
    return describe("AccountRes",
                    field("branch_no", &AccountRes::branch_no, key("comp")),
                    field("account", &AccountRes::account, key("sett")));
}

// The text after the last "//" of `lmor`; `LoginError2` "您的登入IP不符，請聯絡營業員" when
// `lmor` is absent or has no "//".
std::expected<std::string, SdkError> dma_login_ip(const PersonalInfo& info);

// Every element of `rows` as an `AccountInner`, in order; the first that does not read, or rows
// that are no array, give `ResponseParseError` with the reader's text.
std::expected<std::vector<AccountInner>, SdkError> read_account_rows(const nlohmann::json& rows);

// A row becomes an account only when its mode is not 10000, its market is 1 or 2 and "chst_25"
// is 0.
bool keep_trade_accounts(const AccountInner& row);
// ... and, for the DMA login, when "chmm_21" or else "chmm_30" is the login IP, byte for byte.
bool keep_dma_accounts(const AccountInner& row, std::string_view ip);

// Adds "comp" and "sett" to a request body.
void write_request_account(const Account& account, nlohmann::json& body);

}  // namespace sdk_core::vemar::models::auth
