#pragma once

// The frame of every futures and options query method: the Python account made into the core's,
// the core query run under the session lock with the interpreter lock released, and its outcome
// given to Python as a `CustomReturnType`.

#include <utility>

#include "method_frame.hpp"
#include "py_model.hpp"

namespace vemar_lyx {

// Runs `body(sdk, core account)`; `Owner` is a trading class holding its session share.
template <class Owner, class Body>
PyObject* futopt_query(const Owner& self, py_model::Account&& account, Body&& body) {
    auto core_account = py_model::to_core_account(std::move(account));
    return custom_return(with_session(*self.session, [&](const sdk_core::vemar::vemar_sdk::Sdk& sdk) {
        return std::forward<Body>(body)(sdk, std::move(core_account));
    }));
}

}  // namespace vemar_lyx
