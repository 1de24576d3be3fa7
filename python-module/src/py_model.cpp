/*
 * Builds the values Python sees from trading calls: the `CustomReturnType` success and failure
 * forms, the multi-line text used as both repr and str of a result, and the conversions between
 * the core's account and the binding's `Account`. Printing a result calls str() on its data;
 * `data_text` falls back to a type-name placeholder when that fails, so printing leaves no Python
 * error pending.
 */
#include "py_model.hpp"

#include <utility>

namespace vemar_lyx::py_model {
namespace {

using binding::Ref;

// str() of the result's data, or "<unprintable T object>" after handing the failure to the
// interpreter's unraisable hook. Lone surrogates stay as their UTF-8 bytes here and become
// replacement characters when the text goes back to Python.
std::string data_text(PyObject* data) {
    // A null data reference prints as None instead of being passed to str().
    if (data == nullptr) return "None";
    const Ref text = Ref::steal(PyObject_Str(data));
    if (text) {
        // Strict UTF-8 would raise on lone surrogates and send a printable str to the placeholder
        // branch.
        const Ref bytes = Ref::steal(PyUnicode_AsEncodedString(text.get(), "utf-8", "surrogatepass"));
        char* buffer = nullptr;
        Py_ssize_t size = 0;
        if (bytes && PyBytes_AsStringAndSize(bytes.get(), &buffer, &size) == 0) {
            return std::string(buffer, static_cast<std::size_t>(size));
        }
    }
    // Reached when str() raised or its text could not be encoded. The pending error is reported
    // and cleared here, so the name lookup below starts with no error set.
    PyErr_WriteUnraisable(data);
    const Ref name = Ref::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(data)), "__name__"));
    if (name && PyUnicode_Check(name.get())) {
        Py_ssize_t size = 0;
        if (const char* utf8 = PyUnicode_AsUTF8AndSize(name.get(), &size); utf8 != nullptr) {
            return "<unprintable " + std::string(utf8, static_cast<std::size_t>(size)) + " object>";
        }
    }
    // Clears any error left by the __name__ lookup or its UTF-8 conversion.
    PyErr_Clear();
    return "<unprintable object>";
}

}  // namespace

CustomReturn CustomReturn::success(binding::Ref data) { return CustomReturn{true, std::nullopt, std::move(data)}; }

CustomReturn CustomReturn::failure(std::string message) {
    // A failure's data is None, so Python reads None from the attribute and the printed form shows
    // "data: None".
    return CustomReturn{false, std::move(message), Ref::borrow(Py_None)};
}

// Example: a failure with message "timeout" prints "Result {\n  is_success: False,\n  message:
// timeout,\n  data: None\n}". The message is not quoted.
std::string result_text(const CustomReturn& result) {
    std::string text = "Result {\n  is_success: ";
    text += result.is_success ? "True" : "False";
    text += ",\n  message: ";
    text += result.message ? *result.message : "None";
    text += ",\n  data: ";
    text += data_text(result.data.get());
    text += "\n}";
    return text;
}

Account to_account(sdk_core::vemar::models::auth::Account&& account) {
    return Account{std::move(account.name), std::move(account.branch_no), std::move(account.account),
                   std::move(account.account_type)};
}

// Positional braces follow the core type's member order, which puts name last. Since all four
// members are strings, a swapped position would still compile.
sdk_core::vemar::models::auth::Account core_account(Account&& account) {
    return sdk_core::vemar::models::auth::Account{std::move(account.branch_no), std::move(account.account),
                                                   std::move(account.account_type), std::move(account.name)};
}

// Moves the strings out of `accounts`, leaving it with moved-from entries; the list keeps the
// input order.
PyObject* account_list(std::vector<sdk_core::vemar::models::auth::Account>&& accounts) {
    std::vector<Account> converted;
    converted.reserve(accounts.size());
    for (auto& account : accounts) converted.push_back(to_account(std::move(account)));
    return binding::to_python(std::move(converted));
}

}  // namespace vemar_lyx::py_model
