/*
 * Declares the records that a condition query reply is read into. Each `record_table` names the
 * wire key for each member, mapping the service's abbreviated or "Convert"-suffixed keys onto the
 * snake-case members. Reading goes from the outside in: `ConditionDetailResult` holds an optional
 * list of `ConditionDetail`, and each `ConditionDetail` holds two lists of `ParentChildRecord`.
 * Only members tagged `optional` are marked as allowed to be missing.
 */
#pragma once

// The conditional orders as the smart-order service describes them in answer to a query: one
// `ConditionDetail` per order, with its parent and child orders as `ParentChildRecord`s, inside
// the query envelope `ConditionDetailResult`. Every value is the service's text, passed on as it
// came: amounts, prices and counts are texts too, and a JSON number anywhere is a broken reply.

#include <optional>
#include <string>
#include <vector>

#include "vemar/models/contract/response.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::contract {

// One parent or child order of a condition. It reads the same "Convert" keys, "acno" and "stDate"
// as the like-named members of `ConditionDetail`, without the order-level, batch and timing
// members.
struct ParentChildRecord {
    // This field has no `key()`, so it is read under its own lower-case name "guid", unlike the
    // upper-case "GUID" of `ConditionOrderResult`. It may be absent.
    std::optional<std::string> guid;
    std::string account;
    std::string condition_content;
    std::string action;
    std::string condition_buy_sell;
    std::string condition_symbol;
    std::string condition_price;
    std::string condition_volume;
    std::string condition_filled_volume;
    std::string start_date;
    std::string status;
    // Carries no `optional` tag here, while the same "statusErrorConvert" key is optional in
    // `ConditionDetail`.
    std::string error_message;
};

constexpr auto record_table(record::of<ParentChildRecord>) {
    using namespace record;
    using R = ParentChildRecord;
    return describe("ParentChildRecord",
                    field("guid", &R::guid, optional),
                    field("account", &R::account, key("acno")),
                    field("condition_content", &R::condition_content, key("contentConvert")),
                    field("action", &R::action, key("notifyConvert")),
                    field("condition_buy_sell", &R::condition_buy_sell, key("buySellConvert")),
                    field("condition_symbol", &R::condition_symbol, key("productConvert")),
                    field("condition_price", &R::condition_price, key("priceConvert")),
                    field("condition_volume", &R::condition_volume, key("stockNosConvert")),
                    field("condition_filled_volume", &R::condition_filled_volume, key("matchNosConvert")),
                    field("start_date", &R::start_date, key("stDate")),
                    field("status", &R::status, key("statusCodeConvert")),
                    field("error_message", &R::error_message, key("statusErrorConvert")));
}

// Both lists are required and never null: the service sends an empty array for none. The two
// counts are the service's and are not compared with the lists.
struct ConditionDetail {
    // Read under its own name and not tagged optional, whereas a `ParentChildRecord`'s guid may be
    // absent.
    std::string guid;
    std::string batch_no;
    std::string order_level;
    // The service's status time from "statusTime"; the creation time comes separately from
    // "subscribeTime".
    std::string last_time;
    // Read from "orderkindNoName" and may be absent, as may `parent_guid` from "parentGUID".
    std::optional<std::string> condition_type;
    std::optional<std::string> parent_guid;
    // The order's own symbol from "ticketID", distinct from `condition_symbol`, which is read from
    // "productConvert".
    std::string symbol;
    std::string order_amount;
    std::string child_batch_no;
    std::string account;
    std::string condition_content;
    std::string action;
    std::string condition_buy_sell;
    std::string condition_symbol;
    std::string condition_price;
    std::string condition_volume;
    std::string condition_filled_volume;
    std::string create_time;
    std::string start_date;
    std::string status;
    // Optional here, though each `ParentChildRecord` has a required `error_message` under the same
    // key.
    std::optional<std::string> error_message;
    std::string detail_records_count;
    std::vector<ParentChildRecord> detail_records;
    // `TPSLCount` and `TPSLRecord` are read from the "parentChildRecords" keys, not from keys that
    // match their member names.
    std::string TPSLCount;
    std::vector<ParentChildRecord> TPSLRecord;
};

// Each `key()` gives the wire name; a field without one, like "guid", is read under its own name.
constexpr auto record_table(record::of<ConditionDetail>) {
    using namespace record;
    using R = ConditionDetail;
    return describe("ConditionDetail",
                    field("guid", &R::guid),
                    field("batch_no", &R::batch_no, key("batchNo")),
                    field("order_level", &R::order_level, key("sOrderLevel")),
                    field("last_time", &R::last_time, key("statusTime")),
                    field("condition_type", &R::condition_type, key("orderkindNoName"), optional),
                    field("parent_guid", &R::parent_guid, key("parentGUID"), optional),
                    field("symbol", &R::symbol, key("ticketID")),
                    field("order_amount", &R::order_amount, key("amount")),
                    field("child_batch_no", &R::child_batch_no, key("childBatchNo")),
                    field("account", &R::account, key("acno")),
                    field("condition_content", &R::condition_content, key("contentConvert")),
                    field("action", &R::action, key("notifyConvert")),
                    field("condition_buy_sell", &R::condition_buy_sell, key("buySellConvert")),
                    field("condition_symbol", &R::condition_symbol, key("productConvert")),
                    field("condition_price", &R::condition_price, key("priceConvert")),
                    field("condition_volume", &R::condition_volume, key("stockNosConvert")),
                    field("condition_filled_volume", &R::condition_filled_volume, key("matchNosConvert")),
                    field("create_time", &R::create_time, key("subscribeTime")),
                    field("start_date", &R::start_date, key("stDate")),
                    field("status", &R::status, key("statusCodeConvert")),
                    field("error_message", &R::error_message, key("statusErrorConvert"), optional),
                    field("detail_records_count", &R::detail_records_count, key("detailRecordsCount")),
                    field("detail_records", &R::detail_records, key("detailRecords")),
                    field("TPSLCount", &R::TPSLCount, key("parentChildRecordsCount")),
                    field("TPSLRecord", &R::TPSLRecord, key("parentChildRecords")));
}

// The envelope of every query: an absent `responses` (missing or null) is not an empty list.
struct ConditionDetailResult {
    // Left empty when the reply has no list, so callers can tell that case apart from an empty
    // array.
    std::optional<std::vector<ConditionDetail>> responses;
    // Not tagged optional, unlike `responses`; its `succeeded()` separates a refusal from a
    // success.
    Reply reply;
};

constexpr auto record_table(record::of<ConditionDetailResult>) {
    using namespace record;
    return describe("ConditionDetailResult",
                    field("responses", &ConditionDetailResult::responses, optional),
                    field("reply", &ConditionDetailResult::reply));
}

}  // namespace sdk_core::vemar::models::contract
