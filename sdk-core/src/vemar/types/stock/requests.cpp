/*
 * Derives the settlement query's period from the caller's range text.
 */
#include "vemar/types/stock/requests.hpp"

namespace sdk_core::vemar::types::stock {

QuerySettlementsRequest QuerySettlementsRequest::for_range(std::string_view range) {
    QuerySettlementsRequest request;
    request.peri = range == "3d" ? "5" : "0";
    return request;
}

}  // namespace sdk_core::vemar::types::stock
