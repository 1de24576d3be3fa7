#pragma once

// The headers of incoming messages. The parser tries them in the order ResponseHeader,
// NotifyHeader, SystemHeader, Header; the first that can be read from a header value decides what
// the message is. Keys that no field uses are still read, because their kinds decide whether a
// record can be read at all.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::methods {

// The header of a reply to a method call.
struct ResponseHeader {
    std::optional<std::string> oprn;
    std::string request_id;
    std::int64_t z = 0;
    std::int64_t code = 0;
    std::optional<std::string> mesg;
    std::optional<std::string> time;
    std::optional<std::string> content_type;
    std::optional<nlohmann::json> value;
};

constexpr auto record_table(record::of<ResponseHeader>) {
    using namespace record;
    return describe("ResponseHeader",
                    field("oprn", &ResponseHeader::oprn, key("_oprn"), optional),
                    field("request_id", &ResponseHeader::request_id, key("_requestID")),
                    field("z", &ResponseHeader::z, key("Z")),
                    field("code", &ResponseHeader::code, key("_code")),
                    field("mesg", &ResponseHeader::mesg, key("_mesg"), optional),
                    field("time", &ResponseHeader::time, key("_time"), optional),
                    field("content_type", &ResponseHeader::content_type, key("Content-Type"), optional),
                    field("value", &ResponseHeader::value, optional));
}

// The header of a notification; "_t" carries the topic after its last ".".
struct NotifyHeader {
    std::string c;
    std::string t;
    std::string u;
};

constexpr auto record_table(record::of<NotifyHeader>) {
    using namespace record;
    return describe("NotifyHeader",
                    field("c", &NotifyHeader::c, key("_c")),
                    field("t", &NotifyHeader::t, key("_t")),
                    field("u", &NotifyHeader::u, key("U")));
}

// The header of a system message.
struct SystemHeader {
    std::string c;
    std::string t;
    std::int64_t z = 0;
    std::int64_t code = 0;
    std::optional<std::string> mesg;
    std::string time;
};

constexpr auto record_table(record::of<SystemHeader>) {
    using namespace record;
    return describe("SystemHeader",
                    field("c", &SystemHeader::c, key("_c")),
                    field("t", &SystemHeader::t, key("_t")),
                    field("z", &SystemHeader::z, key("Z")),
                    field("code", &SystemHeader::code, key("_code")),
                    field("mesg", &SystemHeader::mesg, key("_mesg"), optional),
                    field("time", &SystemHeader::time, key("_time")));
}

// The header of any other message: every key optional, so any object whose listed keys have the
// right kinds is one.
struct Header {
    std::optional<std::string> intf;
    std::optional<std::string> oprn;
    std::optional<std::string> atom;
    std::optional<std::string> c;
    std::optional<std::string> t;
    std::optional<std::int64_t> z;
    std::optional<std::int64_t> code;
    std::optional<std::string> mesg;
    std::optional<std::string> time;
};

constexpr auto record_table(record::of<Header>) {
    using namespace record;
    return describe("Header",
                    field("intf", &Header::intf, key("_intf"), optional),
                    field("oprn", &Header::oprn, key("_oprn"), optional),
                    field("atom", &Header::atom, key("_atom"), optional),
                    field("c", &Header::c, key("_c"), optional),
                    field("t", &Header::t, key("_t"), optional),
                    field("z", &Header::z, key("Z"), optional),
                    field("code", &Header::code, key("_code"), optional),
                    field("mesg", &Header::mesg, key("_mesg"), optional),
                    field("time", &Header::time, key("_time"), optional));
}

}  // namespace sdk_core::vemar::methods
