#pragma once

// The bank balance of a stock account: one row of the balance reply, and what Python receives.

#include <cstdint>
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::stock {

struct BankRemain {
    std::string branch_no;
    std::string account;
    std::string currency;
    std::int64_t balance = 0;
    std::int64_t available_balance = 0;

    // The first row whose "curr" is the text "TWD" among the rows at
    // "/XBBASLDRS/XBBASLDRS/0/XBBASLDRS/XBBASLDRS"; every such row must read. No rows there, or no
    // "TWD" row: `EmptyTargetResponseError`; a "TWD" row that does not read, rows that are no
    // array, a row that is no object or whose "curr" is missing or no text: `OtherError` with the
    // reader's text.
    static std::expected<BankRemain, SdkError> from_reply(const nlohmann::json& reply);
};

constexpr auto record_table(record::of<BankRemain>) {
    using namespace record;
    using B = BankRemain;
    return describe("BankRemain",
                    field("branch_no", &B::branch_no, key("comp"), number_as_text),
                    field("account", &B::account, key("sett")),
                    field("currency", &B::currency, key("curr")),
                    field("balance", &B::balance, key("dbor")),
                    field("available_balance", &B::available_balance, key("dbpr")));
}

}  // namespace sdk_core::vemar::models::stock
