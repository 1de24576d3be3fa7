#pragma once

// The answer of event recovery: per account and event topic, how many events the trading server
// recovers.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models {

// The recovery reply body; its member "RECs" holds the rows under a second "RECs".
struct RecoverResponse {
    std::optional<nlohmann::json> recs;
};

constexpr auto record_table(record::of<RecoverResponse>) {
    using namespace record;
    return describe("RecoverResponse", field("RECs", &RecoverResponse::recs, optional));
}

// One row of the recovery reply.
struct RecoverInner {
    std::string account;
    std::string branch_no;
    std::int32_t domain = 0;  // 1 stock, 2 futures and options
    std::int32_t mode = 0;
    std::string subject;  // "XBFTXORD" order events, "XBFTXFIL" fill events
    std::int64_t count = 0;
};

constexpr auto record_table(record::of<RecoverInner>) {
    using namespace record;
    return describe("RecoverInner",
                    field("account", &RecoverInner::account, key("ptid")),
                    field("branch_no", &RecoverInner::branch_no, key("comp"), number_as_text),
                    field("domain", &RecoverInner::domain, key("domn")),
                    field("mode", &RecoverInner::mode),
                    field("subject", &RecoverInner::subject, key("subj")),
                    field("count", &RecoverInner::count));
}

struct Recover {
    std::string branch_no;
    std::string account;
    std::string account_type;  // "stock", "futopt" or empty
    std::string recover_type;  // "order", "filled" or empty
    std::int64_t recover_count = 0;

    // The records of the rows under "/RECs" of the reply's "RECs" value, in order. No value, or no
    // such member: `EmptyTargetResponseError`; rows that do not read (or are no array):
    // `ResponseParseError` with the reader's text.
    static std::expected<std::vector<Recover>, SdkError> from_reply(std::optional<nlohmann::json> value);
    static Recover from_inner(RecoverInner inner);
};

constexpr auto record_table(record::of<Recover>) {
    using namespace record;
    return describe("Recover",
                    field("branch_no", &Recover::branch_no, not_on_wire),
                    field("account", &Recover::account, not_on_wire),
                    field("account_type", &Recover::account_type, not_on_wire),
                    field("recover_type", &Recover::recover_type, not_on_wire),
                    field("recover_count", &Recover::recover_count, not_on_wire));
}

}  // namespace sdk_core::vemar::models
