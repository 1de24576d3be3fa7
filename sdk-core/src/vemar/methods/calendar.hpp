/*
 * Describes the body of a calendar notification and its one nested entry as records. Each struct
 * has a record_table overload, selected by the record::of tag, that lists its fields under their
 * keys in struct order; incoming_message.cpp reads Calendar through record::read.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vemar/record/table.hpp"

namespace sdk_core::vemar::methods {

// One entry of a calendar notice. The system reads it and acts on none of its fields.
struct CalendarUnit {
    // Members start at zero or empty, so a value built without reading has defined contents.
    std::int32_t tmno = 0;
    std::int32_t stts = 0;
    std::int32_t sust = 0;
    std::string next;
    std::string prev;
    std::string start;
    std::string finish;
};

// Found by overload on the record::of<CalendarUnit> tag, which is also how the c15 field of
// Calendar gets read.
constexpr auto record_table(record::of<CalendarUnit>) {
    using namespace record;
    return describe("CalendarUnit",
                    field("tmno", &CalendarUnit::tmno),
                    field("stts", &CalendarUnit::stts),
                    field("sust", &CalendarUnit::sust),
                    field("next", &CalendarUnit::next),
                    field("prev", &CalendarUnit::prev),
                    field("start", &CalendarUnit::start),
                    field("finish", &CalendarUnit::finish));
}

// The body of a notification whose topic is "NGCCALND".
struct Calendar {
    std::int32_t domn = 0;
    std::int32_t sbdm = 0;
    std::int32_t lino = 0;
    std::string mark;
    std::int32_t sess = 0;
    // The only field marked optional in the table below; a body without "c15" leaves it nullopt.
    std::optional<CalendarUnit> c15;
};

constexpr auto record_table(record::of<Calendar>) {
    using namespace record;
    return describe("Calendar",
                    field("domn", &Calendar::domn),
                    field("sbdm", &Calendar::sbdm),
                    field("lino", &Calendar::lino),
                    field("mark", &Calendar::mark),
                    field("sess", &Calendar::sess),
                    field("c15", &Calendar::c15, optional));
}

}  // namespace sdk_core::vemar::methods
