#pragma once

// The body of every order and query call: the account keys, the per-market template keys, the
// request data's own keys and "_json", gathered into one object in that order, so that a key the
// data writes again replaces the earlier value.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "vemar/constants/order_enums.hpp"
#include "vemar/errors/error.hpp"
#include "vemar/models/auth/account.hpp"
#include "vemar/record/table.hpp"
#include "vemar/record/write.hpp"

namespace sdk_core::vemar::types {

// The per-market request template: the session keeps one for stocks ("domn" "1") and one for
// futures and options ("domn" "2"); an operation changes its own copy.
struct StockCommon {
    std::optional<constants::Oxtp> oxtp;
    std::optional<std::string> clerk;
    std::string domain;
    std::string sub_domain;
    std::optional<std::int32_t> async_flag;
};

constexpr auto record_table(record::of<StockCommon>) {
    using namespace record;
    return describe("StockCommon", some_style,
                    field("oxtp", &StockCommon::oxtp, key("_oxtp")),
                    field("clerk", &StockCommon::clerk),
                    field("domain", &StockCommon::domain, key("domn")),
                    field("sub_domain", &StockCommon::sub_domain, key("sbdm")),
                    field("async_flag", &StockCommon::async_flag, key("_asyn")));
}

template <class T>
struct Command {
    std::optional<models::auth::Account> account;
    std::optional<StockCommon> stock_common;
    T data;
    std::int32_t is_json = 1;
};

// The table gives the printed form only: the body is gathered by write_body, which writes the
// parts in the order that decides which of two equal keys stays.
template <class T>
constexpr auto record_table(record::of<Command<T>>) {
    using namespace record;
    return describe("Command", some_style,
                    field("account", &Command<T>::account, not_on_wire),
                    field("stock_common", &Command<T>::stock_common, not_on_wire),
                    field("data", &Command<T>::data, not_on_wire),
                    field("is_json", &Command<T>::is_json, not_on_wire));
}

namespace detail {

// A data record is written by its field table, or by a `write_members(const T&, nlohmann::json&)`
// declared next to it where a table cannot say it (numbered keys of batch items); such a writer
// may refuse the record by returning an error.
template <class T>
Result<void> write_data(const T& data, nlohmann::json& body) {
    using record::write_members;
    using R = decltype(write_members(data, body));
    if constexpr (std::is_void_v<R>) {
        write_members(data, body);
        return {};
    } else {
        auto written = write_members(data, body);
        if (!written) return fail(std::move(written.error()));
        return {};
    }
}

}  // namespace detail

// The body object of a call: "comp" and "sett" of the account, the template's keys, the data's
// keys, then "_json". A data writer's refusal is returned and no body exists.
template <class T>
Result<nlohmann::json> write_body(const Command<T>& command) {
    nlohmann::json body = nlohmann::json::object();
    if (command.account) models::auth::write_request_account(*command.account, body);
    if (command.stock_common) record::write_members(*command.stock_common, body);
    if (auto written = detail::write_data(command.data, body); !written) return fail(std::move(written.error()));
    body["_json"] = command.is_json;
    return body;
}

// The body of a call's params: a Command's as above; a bare login or token record's own keys.
template <class P>
Result<nlohmann::json> write_params(const P& params) {
    nlohmann::json body = nlohmann::json::object();
    if (auto written = detail::write_data(params, body); !written) return fail(std::move(written.error()));
    return body;
}

template <class T>
Result<nlohmann::json> write_params(const Command<T>& params) {
    return write_body(params);
}

}  // namespace sdk_core::vemar::types
