#pragma once

// The order batches of an account: one entry of the batch list, and the requests of the batch list
// and batch detail queries (stock and futures and options alike).

#include <cstdint>
#include <string>

#include "vemar/constants/order_enums.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::stock {

struct BatchResult {
    std::int32_t function_type = 0;  // the batch's order function as a number (15 for price changes)
    std::string date;
    std::string branch_no;
    std::string account;
    std::string batch_seq_no;
};

constexpr auto record_table(record::of<BatchResult>) {
    using namespace record;
    return describe("BatchResult",
                    field("function_type", &BatchResult::function_type, key("_oxtp")),
                    field("date", &BatchResult::date),
                    field("branch_no", &BatchResult::branch_no, key("comp"), number_as_text),
                    field("account", &BatchResult::account, key("sett")),
                    field("batch_seq_no", &BatchResult::batch_seq_no, key("txse")));
}

struct BatchOrderListRequest {
    constants::Oxtp oxtp = constants::Oxtp::BatchOrderList;
    std::string date;

    // The batches of today, the local calendar date now.
    static BatchOrderListRequest make();
};

constexpr auto record_table(record::of<BatchOrderListRequest>) {
    using namespace record;
    return describe("BatchOrderListRequest", some_style,
                    field("oxtp", &BatchOrderListRequest::oxtp, key("_oxtp")),
                    field("date", &BatchOrderListRequest::date));
}

struct BatchOrderDetailRequest {
    constants::Oxtp oxtp = constants::Oxtp::BatchOrderDetail;
    std::string date;
    std::string batch_seq_no;

    static BatchOrderDetailRequest make(const BatchResult& batch);
};

constexpr auto record_table(record::of<BatchOrderDetailRequest>) {
    using namespace record;
    return describe("BatchOrderDetailRequest", some_style,
                    field("oxtp", &BatchOrderDetailRequest::oxtp, key("_oxtp")),
                    field("date", &BatchOrderDetailRequest::date),
                    field("batch_seq_no", &BatchOrderDetailRequest::batch_seq_no, key("txse")));
}

}  // namespace sdk_core::vemar::models::stock
