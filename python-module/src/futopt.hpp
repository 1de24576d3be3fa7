#pragma once

// `Futopt`: the futures and options orders and queries of one session, reached through
// `CoreSDK.futopt`.

#include "binding/class_table.hpp"
#include "method_frame.hpp"

namespace vemar_lyx {

struct Futopt {
    SessionShare session;
};

}  // namespace vemar_lyx

namespace vemar_lyx::binding {

template <>
struct PyClass<Futopt> : MainClass {
    static constexpr const char* name = "Futopt";
    static constexpr const char* doc = "";
};

}  // namespace vemar_lyx::binding
