/*
 * Holds the request bodies for the equity and inventory account queries. Each `record_table` lists
 * every member under its own name in `some_style`. The fixed query codes are member defaults, so
 * only the inventory's dates change, and those are set through `InventoryRequest::make`.
 */
#pragma once

// The request data of two futures and options account queries: the margin equity and the
// closed-position records.

#include <cstdint>
#include <optional>
#include <string>

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

struct EquityRequest {
    std::string qcategory = "200";
    std::string bkma = "0";
    std::string qlookup = "1";
};

constexpr auto record_table(record::of<EquityRequest>) {
    using namespace record;
    return describe("EquityRequest", some_style,
                    field("qcategory", &EquityRequest::qcategory),
                    field("bkma", &EquityRequest::bkma),
                    field("qlookup", &EquityRequest::qlookup));
}

struct InventoryRequest {
    std::string date;
    // Left empty when no second date is given.
    std::optional<std::string> date1;
    std::string qcategory = "9";
    std::int32_t dwel = 3;
    std::string qlookup = "13";

    // Sets only the two dates; every other member keeps its default.
    static InventoryRequest make(std::string date, std::optional<std::string> date1);
};

constexpr auto record_table(record::of<InventoryRequest>) {
    using namespace record;
    return describe("InventoryRequest", some_style,
                    field("date", &InventoryRequest::date),
                    field("date1", &InventoryRequest::date1),
                    field("qcategory", &InventoryRequest::qcategory),
                    field("dwel", &InventoryRequest::dwel),
                    field("qlookup", &InventoryRequest::qlookup));
}

}  // namespace sdk_core::vemar::models::futopt
