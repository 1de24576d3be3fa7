#pragma once

// `FutoptAccounting`: the futures and options account's queries of one session, reached through
// `CoreSDK.futopt_accounting`.

#include "binding/class_table.hpp"
#include "method_frame.hpp"

namespace vemar_lyx {

struct FutoptAccounting {
    SessionShare session;
};

}  // namespace vemar_lyx

namespace vemar_lyx::binding {

template <>
struct PyClass<FutoptAccounting> : MainClass {
    static constexpr const char* name = "FutoptAccounting";
    static constexpr const char* doc = "Futopt account data query\n";
};

}  // namespace vemar_lyx::binding
