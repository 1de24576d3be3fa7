#pragma once

// `Accounting`: the stock account's queries of one session, reached through `CoreSDK.accounting`.

#include "binding/class_table.hpp"
#include "method_frame.hpp"

namespace vemar_lyx {

struct Accounting {
    SessionShare session;
};

}  // namespace vemar_lyx

namespace vemar_lyx::binding {

template <>
struct PyClass<Accounting> : MainClass {
    static constexpr const char* name = "Accounting";
    static constexpr const char* doc =
        "Stock account data query\n\nFunction include : inventories(), realized_gains_and_loses(), maintenance().....etc";
};

}  // namespace vemar_lyx::binding
