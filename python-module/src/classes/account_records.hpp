#pragma once

// The account-side records as Python sees them: the two-field account that a settlement carries
// and the event-recovery counts. Neither has a constructor.

#include "binding/class_table.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/models/recover.hpp"

namespace vemar_lyx::binding {

// Python also calls it "Account", yet it is a class of its own: it is never accepted where the
// login's `Account` is expected.
template <>
struct PyClass<sdk_core::vemar::models::auth::AccountRes> : RecordClass {
    static constexpr const char* name = "Account";
    static constexpr Attribute attributes[] = {{"branch_no"}, {"account"}};
};

template <>
struct PyClass<sdk_core::vemar::models::Recover> : RecordClass {
    static constexpr const char* name = "Recover";
    static constexpr bool printed = true;
    static constexpr Attribute attributes[] = {
        {"branch_no"}, {"account"}, {"account_type"}, {"recover_type"}, {"recover_count"},
    };
};

}  // namespace vemar_lyx::binding
