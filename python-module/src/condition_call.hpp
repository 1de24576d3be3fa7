#pragma once

// The frame of every conditional-order method of `Stock` and `Futopt`: the account becomes the
// core's record, the core operation runs under the session lock with the interpreter lock given up
// for its round trip, and its outcome becomes a `CustomReturnType`.

#include <utility>

#include "binding/python.hpp"
#include "method_frame.hpp"
#include "py_model.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/vemar_sdk/sdk.hpp"

namespace vemar_lyx {

// `self` is a `Stock` or a `Futopt`; `operation(sdk, account)` is the core operation.
template <class Self, class Operation>
PyObject* condition_call(const Self& self, py_model::Account account, Operation&& operation) {
    const sdk_core::vemar::models::auth::Account core = py_model::to_core_account(std::move(account));
    return custom_return(with_session(*self.session, [&](sdk_core::vemar::vemar_sdk::Sdk& sdk) {
        return std::forward<Operation>(operation)(sdk, core);
    }));
}

}  // namespace vemar_lyx
