/*
 * Builds an inventory request from its two dates, leaving `qcategory`, `dwel` and `qlookup` at
 * their declared defaults.
 */
#include "vemar/models/futopt/account_query.hpp"

#include <utility>

namespace sdk_core::vemar::models::futopt {

InventoryRequest InventoryRequest::make(std::string date, std::optional<std::string> date1) {
    InventoryRequest request;
    request.date = std::move(date);
    request.date1 = std::move(date1);
    return request;
}

}  // namespace sdk_core::vemar::models::futopt
