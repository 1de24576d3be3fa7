/*
 * Checks the compile-time field tables that record_table overloads build from describe, field and
 * fixed. The first test walks Result's fields with for_each_field and collects each one's name,
 * value kind, optionality and a getter made from its member pointer. The second reads table<T>
 * directly in static_asserts, seeing keys, presence and wire settings on field entries and a key
 * and text on the fixed entry. A nested record such as Detail is found through its own table in
 * the same way.
 */
#include "vemar/record/table.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sdk_core::vemar::record {
namespace {

enum class Side { Buy, Sell };

struct Detail {
    std::string time;
};
// Detail's table has one field; Result's details list and last member both use this record type.
constexpr auto record_table(of<Detail>) { return describe("OrderDetail", field("modified_time", &Detail::time)); }

struct Result {
    std::optional<std::int32_t> function_type;
    std::string date;
    std::optional<double> price;
    std::int64_t quantity = 0;
    bool is_pre_order = false;
    Side buy_sell = Side::Buy;
    std::optional<std::vector<Detail>> details;
    Detail last;
    std::optional<nlohmann::json> raw;
};
// Entry order here is the order for_each_field visits and the index order of
// table<Result>.entries. The fixed "asty" entry takes index 1 of entries but is not a field, so
// the walk sees nine fields while entries holds ten.
constexpr auto record_table(of<Result>) {
    return describe("OrderResult",
                    field("function_type", &Result::function_type, key("_oxtp"), optional),
                    fixed("asty", "1"),
                    field("date", &Result::date),
                    field("price", &Result::price, not_on_wire),
                    field("quantity", &Result::quantity, defaulted),
                    field("is_pre_order", &Result::is_pre_order, not_on_wire),
                    field("buy_sell", &Result::buy_sell, not_on_wire),
                    field("details", &Result::details, key("XBFTXSTTS"), optional),
                    field("last", &Result::last, not_on_wire),
                    field("raw", &Result::raw, optional));
}

// What a generic attribute layer builds from the fields: a getter per field, as a plain function
// made from the member pointer at compile time.
template <class F>
std::string show(const Result& r) {
    // The member pointer is read from F::field in a constant expression, so each instantiation is
    // a plain function with no captured state, and its address fits a function-pointer vector.
    constexpr auto member = F::field.member;
    // Only std::string members can be returned as they are; every other member type gives "?", so
    // the getter for function_type (an optional int32) returns "?".
    if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(F::field)>::member_type, std::string>) {
        return r.*member;
    } else {
        return "?";
    }
}

TEST(RecordFields, VisitsEveryFieldInDeclaredOrderWithItsDescription) {
    std::vector<std::string> names;
    std::vector<Kind> kinds;
    std::vector<bool> optionals;
    std::vector<std::string (*)(const Result&)> getters;
    // The generic lambda gets one empty tag per field, whose static field member carries the
    // description; the fixed entry is not among the visits, as the expected names show.
    for_each_field<Result>([&]<class F>(F) {
        using Field = std::remove_cvref_t<decltype(F::field)>;
        names.emplace_back(F::field.name);
        kinds.push_back(kind_of<typename Field::member_type>());
        optionals.push_back(is_optional_v<typename Field::member_type>);
        getters.push_back(&show<F>);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"function_type", "date", "price", "quantity", "is_pre_order",
                                               "buy_sell", "details", "last", "raw"}));
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::int32, Kind::text, Kind::float64, Kind::int64, Kind::boolean,
                                        Kind::enumeration, Kind::list, Kind::record, Kind::json}));
    // Optionality comes from the member type, not the optional flag: price is true because its
    // member is std::optional, though its entry carries not_on_wire and no optional.
    EXPECT_EQ(optionals, (std::vector<bool>{true, false, true, false, false, false, true, false, true}));

    Result r;
    r.date = "20240105";
    // getters[1] belongs to date, a std::string member, so it returns the stored text unchanged.
    EXPECT_EQ(getters[1](r), "20240105");
    EXPECT_EQ(getters[0](r), "?");
}

TEST(RecordFields, FieldDescriptionHoldsKeysPresenceAndWire) {
    constexpr const auto& t = table<Result>;
    static_assert(t.name == "OrderResult");
    // On a field entry key() is a call returning the key("_oxtp") override; on the fixed entry at
    // index 1 key is a data member.
    static_assert(get<0>(t.entries).key() == "_oxtp");
    static_assert(get<0>(t.entries).presence == Presence::optional);
    static_assert(get<1>(t.entries).key == "asty" && get<1>(t.entries).text == "1");
    // A field with neither optional nor defaulted is required, and with no key(...) its key() is
    // its own name.
    static_assert(get<2>(t.entries).key() == "date" && get<2>(t.entries).presence == Presence::required);
    // Index 3 is price, marked not_on_wire, because the fixed entry shifts every later field up
    // one place.
    static_assert(get<3>(t.entries).wire == Wire::none);
    static_assert(get<4>(t.entries).presence == Presence::defaulted);
    // A nested record is described by its own table.
    static_assert(table<Detail>.name == "OrderDetail");
    static_assert(get<0>(table<Detail>.entries).key() == "modified_time");
    SUCCEED();
}

}  // namespace
}  // namespace sdk_core::vemar::record
