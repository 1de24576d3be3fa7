/*
 * Builds the batch list and batch detail requests.
 */
#include "vemar/models/stock/batch.hpp"

#include "vemar/models/utils/dates.hpp"

namespace sdk_core::vemar::models::stock {

BatchOrderListRequest BatchOrderListRequest::make() {
    BatchOrderListRequest request;
    // Today's local calendar date, in the compact date pattern.
    request.date = utils::format_date(utils::local_date(), utils::DatePattern::Compact);
    return request;
}

BatchOrderDetailRequest BatchOrderDetailRequest::make(const BatchResult& batch) {
    BatchOrderDetailRequest request;
    // The detail request names a batch by its date and sequence number only.
    request.date = batch.date;
    request.batch_seq_no = batch.batch_seq_no;
    return request;
}

}  // namespace sdk_core::vemar::models::stock
