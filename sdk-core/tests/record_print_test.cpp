/*
 * Tests the two text forms print_multiline and print_oneline render from a record's table, and the
 * lower helpers for floats and quoted text. Text is quoted and escaped, enums print through
 * variant_name, nested records by their table name, lists in brackets and absent optionals as
 * None. Present optionals in the bare style print differently from plain members: doubles lose a
 * whole ".0", booleans are capitalised and records stay on one line. A table can ask for Some(...)
 * wrapping with some_style, a caller can override the style for the whole print, and a field
 * marked printed_multiline keeps the multi-line form even inside a one-line print. A second table
 * for the same struct, given as a template argument, chooses which fields print and in what order.
 */
#include "vemar/record/print.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vemar/record/text_form.hpp"

namespace sdk_core::vemar::record {
namespace {

enum class Side { Buy, Sell };
// Gives the text written for a Side value, which the expected output shows as Buy and Sell.
std::string_view variant_name(Side s) { return s == Side::Buy ? "Buy" : "Sell"; }

struct Detail {
    std::optional<std::int32_t> function_type;
    std::string modified_time;
};
constexpr auto record_table(of<Detail>) {
    return describe("OrderDetail", field("function_type", &Detail::function_type, optional),
                    field("modified_time", &Detail::modified_time));
}

struct Leg {
    std::optional<std::string> price;
    std::optional<Side> trigger;
};
constexpr auto record_table(of<Leg>) {
    // Both members are optional; in sample only tp is set, and it prints on one line even in the
    // multi-line form.
    return describe("TPSLOrder", field("price", &Leg::price), field("trigger", &Leg::trigger));
}

// Every kind of value, in the style of the Python classes (optional values bare).
struct Sample {
    std::string name;
    std::int32_t qty = 0;
    std::int64_t balance = 0;
    double f_whole = 0;
    double f_big = 0;
    double f_small = 0;
    double f_zero = 0;
    std::optional<double> opt_whole;
    std::optional<double> opt_big;
    std::optional<std::string> absent_text;
    std::optional<std::int64_t> opt_int;
    bool flag = false;
    std::optional<bool> opt_flag;
    Side side = Side::Buy;
    std::optional<Side> opt_side;
    Detail nested;
    std::vector<Detail> details;
    std::vector<Detail> empty;
    std::optional<Leg> tp;
    std::optional<Leg> sl;
    std::optional<std::vector<Detail>> opt_details;
};
// The label printed is the field name, not its key, so key("n") still prints as name; the fixed
// entry never appears in either form.
constexpr auto record_table(of<Sample>) {
    return describe("Sample",
                    field("name", &Sample::name, key("n")),
                    field("qty", &Sample::qty),
                    field("balance", &Sample::balance),
                    field("f_whole", &Sample::f_whole),
                    field("f_big", &Sample::f_big),
                    field("f_small", &Sample::f_small),
                    field("f_zero", &Sample::f_zero),
                    field("opt_whole", &Sample::opt_whole),
                    field("opt_big", &Sample::opt_big),
                    field("absent_text", &Sample::absent_text),
                    field("opt_int", &Sample::opt_int),
                    field("flag", &Sample::flag),
                    field("opt_flag", &Sample::opt_flag),
                    field("side", &Sample::side),
                    field("opt_side", &Sample::opt_side),
                    field("nested", &Sample::nested),
                    field("details", &Sample::details),
                    field("empty", &Sample::empty),
                    field("tp", &Sample::tp),
                    field("sl", &Sample::sl),
                    field("opt_details", &Sample::opt_details),
                    fixed("_never_printed", "x"));
}

// Sets one value for each case the form tests check. absent_text, sl, opt_details and empty stay
// at their defaults so None and [] appear. f_big 1e16 and f_small 1e-5 push the plain-double style
// into exponent form, while opt_big 1e16 prints in full.
Sample sample() {
    Sample s;
    s.name = "a\"b";
    s.qty = 10;
    s.balance = -5;
    s.f_whole = 1000.0;
    s.f_big = 1e16;
    s.f_small = 1e-5;
    s.f_zero = 0.0;
    s.opt_whole = 100.0;
    s.opt_big = 1e16;
    s.opt_int = 5;
    s.flag = true;
    s.opt_flag = true;
    s.opt_side = Side::Sell;
    s.nested = {std::nullopt, "t0"};
    s.details = {{50, "t1"}, {std::nullopt, "t2"}};
    s.tp = Leg{"41.5", Side::Buy};
    return s;
}

// The style of the log-only records: Some(value).
struct Change {
    std::string txse;
    std::optional<std::string> new_price;
    std::optional<Side> new_price_type;
    std::optional<Detail> leg;
};
constexpr auto record_table(of<Change>) {
    // some_style makes this table's present optionals print as Some(...) around the value; in the
    // multi-line form the wrapped value takes its own indented line and the closing bracket gets a
    // comma.
    return describe("ModifyPrice", some_style,
                    field("txse", &Change::txse),
                    field("new_price", &Change::new_price, key("ttra")),
                    field("new_price_type", &Change::new_price_type, key("ttpt")),
                    field("leg", &Change::leg, not_on_wire));
}

struct Nothing {};
// With no member pointers to deduce the record type from, it is given as a template argument.
constexpr auto record_table(of<Nothing>) { return describe<Nothing>("RecoverEvent"); }

struct Account {
    std::string branch_no;
    std::string account;
    std::string name;
};
constexpr auto record_table(of<Account>) {
    return describe("Account", field("branch_no", &Account::branch_no), field("account", &Account::account),
                    field("name", &Account::name));
}
// The same record listed in another order, as one Python class shows it.
constexpr auto kAccountInNameOrder = describe("Account", field("name", &Account::name),
                                              field("branch_no", &Account::branch_no));

// Each nesting level adds four spaces and every member line, the last included, ends in a comma;
// an empty list stays [] on one line, while nested records and lists open lines.
TEST(RecordPrint, MultilineFormOfEveryKind) {
    EXPECT_EQ(print_multiline(sample()),
              "Sample {\n"
              "    name: \"a\\\"b\",\n"
              "    qty: 10,\n"
              "    balance: -5,\n"
              "    f_whole: 1000.0,\n"
              "    f_big: 1e16,\n"
              "    f_small: 1e-5,\n"
              "    f_zero: 0.0,\n"
              "    opt_whole: 100,\n"
              "    opt_big: 10000000000000000,\n"
              "    absent_text: None,\n"
              "    opt_int: 5,\n"
              "    flag: true,\n"
              "    opt_flag: True,\n"
              "    side: Buy,\n"
              "    opt_side: Sell,\n"
              "    nested: OrderDetail {\n"
              "        function_type: None,\n"
              "        modified_time: \"t0\",\n"
              "    },\n"
              "    details: [\n"
              "        OrderDetail {\n"
              "            function_type: 50,\n"
              "            modified_time: \"t1\",\n"
              "        },\n"
              "        OrderDetail {\n"
              "            function_type: None,\n"
              "            modified_time: \"t2\",\n"
              "        },\n"
              "    ],\n"
              "    empty: [],\n"
              "    tp: TPSLOrder { price: \"41.5\", trigger: Buy },\n"
              "    sl: None,\n"
              "    opt_details: None,\n"
              "}");
}

// Members are joined by ", " with no trailing comma, braces get a space inside, and lists use no
// spaces inside the brackets; value styles match the multi-line form.
TEST(RecordPrint, OnelineFormOfEveryKind) {
    EXPECT_EQ(print_oneline(sample()),
              "Sample { name: \"a\\\"b\", qty: 10, balance: -5, f_whole: 1000.0, f_big: 1e16, f_small: 1e-5, "
              "f_zero: 0.0, opt_whole: 100, opt_big: 10000000000000000, absent_text: None, opt_int: 5, "
              "flag: true, opt_flag: True, side: Buy, opt_side: Sell, "
              "nested: OrderDetail { function_type: None, modified_time: \"t0\" }, "
              "details: [OrderDetail { function_type: 50, modified_time: \"t1\" }, "
              "OrderDetail { function_type: None, modified_time: \"t2\" }], empty: [], "
              "tp: TPSLOrder { price: \"41.5\", trigger: Buy }, sl: None, opt_details: None }");
}

TEST(RecordPrint, SomeStyleRecord) {
    // new_price_type is absent and prints None even under some_style; leg is not_on_wire yet still
    // prints, so wire settings play no part in printing.
    Change c{"1", "41.5", std::nullopt, Detail{5, "t"}};
    EXPECT_EQ(print_multiline(c),
              "ModifyPrice {\n"
              "    txse: \"1\",\n"
              "    new_price: Some(\n"
              "        \"41.5\",\n"
              "    ),\n"
              "    new_price_type: None,\n"
              "    leg: Some(\n"
              "        OrderDetail {\n"
              "            function_type: 5,\n"
              "            modified_time: \"t\",\n"
              "        },\n"
              "    ),\n"
              "}");
    // A nested record keeps its own style.
    EXPECT_EQ(print_oneline(c),
              "ModifyPrice { txse: \"1\", new_price: Some(\"41.5\"), new_price_type: None, "
              "leg: Some(OrderDetail { function_type: 5, modified_time: \"t\" }) }");
}

TEST(RecordPrint, CallerChoosesTheStyleOfTheWholePrint) {
    // Every optional here is present, so the two overrides below differ only in the wrapping.
    Change c{"1", "41.5", Side::Sell, Detail{5, "t"}};
    // Optionals::bare drops the Some wrappers this table would add under its own style.
    EXPECT_EQ(print_oneline(c, {Optionals::bare}),
              "ModifyPrice { txse: \"1\", new_price: \"41.5\", new_price_type: Sell, "
              "leg: OrderDetail { function_type: 5, modified_time: \"t\" } }");
    // Optionals::some wraps at every depth, including inside OrderDetail whose own table has no
    // some_style, as function_type: Some(5) shows.
    EXPECT_EQ(print_oneline(c, {Optionals::some}),
              "ModifyPrice { txse: \"1\", new_price: Some(\"41.5\"), new_price_type: Some(Sell), "
              "leg: Some(OrderDetail { function_type: Some(5), modified_time: \"t\" }) }");
    // Under the some override a double and a boolean inside Some print like plain members, 100.0
    // and false, unlike the bare forms 100 and True seen in the sample.
    Sample s;
    s.opt_whole = 100.0;
    s.opt_flag = false;
    const std::string some = print_oneline(s, {Optionals::some});
    // find checks just these two members inside the long line; the whole line is streamed so a
    // failure shows it.
    EXPECT_NE(some.find("opt_whole: Some(100.0)"), std::string::npos) << some;
    EXPECT_NE(some.find("opt_flag: Some(false)"), std::string::npos) << some;
}

// A record whose list of steps prints in the multi-line form even in its one-line form.
struct Steps {
    std::string txse;
    std::optional<std::vector<Detail>> details;
    std::optional<std::string> note;
};
constexpr auto record_table(of<Steps>) {
    // printed_multiline on details makes that list open lines even inside print_oneline; txse and
    // note print as usual.
    return describe("Steps", field("txse", &Steps::txse), field("details", &Steps::details, printed_multiline),
                    field("note", &Steps::note));
}
struct StepsHolder {
    // rows holds Steps inside a list and last holds it as a present optional, so the
    // printed_multiline list is tested in two surroundings.
    std::vector<Steps> rows;
    std::optional<Steps> last;
};
constexpr auto record_table(of<StepsHolder>) {
    return describe("StepsHolder", field("rows", &StepsHolder::rows), field("last", &StepsHolder::last));
}

TEST(RecordPrint, MultilineFieldInsideTheOnelineForm) {
    struct Case {
        std::optional<std::vector<Detail>> details;
        std::string printed;
    };
    // Each case pairs a details value with the full one-line text: an absent or empty list stays
    // on the line, and only a non-empty list opens lines.
    const Case cases[] = {
        {std::nullopt, "Steps { txse: \"1\", details: None, note: None }"},
        {std::vector<Detail>{}, "Steps { txse: \"1\", details: [], note: None }"},
        {std::vector<Detail>{{50, "t1"}, {std::nullopt, "t2"}},
         "Steps { txse: \"1\", details: [\n"
         "    OrderDetail {\n"
         "        function_type: 50,\n"
         "        modified_time: \"t1\",\n"
         "    },\n"
         "    OrderDetail {\n"
         "        function_type: None,\n"
         "        modified_time: \"t2\",\n"
         "    },\n"
         "], note: None }"},
    };
    for (const Case& c : cases) {
        // txse and note stay fixed so details is the only value that changes between cases.
        EXPECT_EQ(print_oneline(Steps{"1", c.details, std::nullopt}), c.printed);
    }
}

TEST(RecordPrint, MultilineFieldKeepsItsPlaceInOtherForms) {
    // One detail and a note, so the broken list is followed by another member and its comma
    // placement shows.
    const Steps steps{"1", std::vector<Detail>{{5, "t"}}, "n"};
    // In the multi-line form it nests like any list.
    EXPECT_EQ(print_multiline(steps),
              "Steps {\n"
              "    txse: \"1\",\n"
              "    details: [\n"
              "        OrderDetail {\n"
              "            function_type: 5,\n"
              "            modified_time: \"t\",\n"
              "        },\n"
              "    ],\n"
              "    note: \"n\",\n"
              "}");
    // In a one-line list, and one-line inside a multi-line form, where its lines start from the
    // indentation of the line the value opens on.
    const StepsHolder holder{{steps}, steps};
    // The one-line holder opens on a line with no indentation, so the list's lines start at column
    // zero and the ] is followed directly by the rest of the one-line record.
    EXPECT_EQ(print_oneline(holder),
              "StepsHolder { rows: [Steps { txse: \"1\", details: [\n"
              "    OrderDetail {\n"
              "        function_type: 5,\n"
              "        modified_time: \"t\",\n"
              "    },\n"
              "], note: \"n\" }], last: Steps { txse: \"1\", details: [\n"
              "    OrderDetail {\n"
              "        function_type: 5,\n"
              "        modified_time: \"t\",\n"
              "    },\n"
              "], note: \"n\" } }");
    // rows nests like any list in the multi-line form, while last, a present bare optional, prints
    // in one-line form and its details lines start from the four-space indentation of the "last:"
    // line.
    EXPECT_EQ(print_multiline(holder),
              "StepsHolder {\n"
              "    rows: [\n"
              "        Steps {\n"
              "            txse: \"1\",\n"
              "            details: [\n"
              "                OrderDetail {\n"
              "                    function_type: 5,\n"
              "                    modified_time: \"t\",\n"
              "                },\n"
              "            ],\n"
              "            note: \"n\",\n"
              "        },\n"
              "    ],\n"
              "    last: Steps { txse: \"1\", details: [\n"
              "        OrderDetail {\n"
              "            function_type: 5,\n"
              "            modified_time: \"t\",\n"
              "        },\n"
              "    ], note: \"n\" },\n"
              "}");
}

TEST(RecordPrint, RecordWithoutFieldsIsItsName) {
    // A record with no fields prints only its table name, with no braces, in both forms.
    EXPECT_EQ(print_multiline(Nothing{}), "RecoverEvent");
    EXPECT_EQ(print_oneline(Nothing{}), "RecoverEvent");
}

TEST(RecordPrint, AnotherTableOfTheSameRecord) {
    // The default table prints all three members in declaration order; kAccountInNameOrder prints
    // only its two fields in its own order. Non-ASCII text appears unescaped.
    Account a{"6460", "26", "王"};
    EXPECT_EQ(print_oneline(a), "Account { branch_no: \"6460\", account: \"26\", name: \"王\" }");
    EXPECT_EQ(print_multiline<kAccountInNameOrder>(a),
              "Account {\n"
              "    name: \"王\",\n"
              "    branch_no: \"6460\",\n"
              "}");
    EXPECT_EQ(print_oneline<kAccountInNameOrder>(a), "Account { name: \"王\", branch_no: \"6460\" }");
}

TEST(RecordPrint, FloatStyles) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Whole values keep ".0" and large or small magnitudes switch to exponent form with no plus
    // sign or padding: 123456.0 and 9999999999999998.0 stay positional while 1e16 does not, and
    // 0.0001 stays positional while 1e-5 does not. NaN and the infinities print as NaN, inf and
    // -inf.
    const std::pair<double, const char*> debug[] = {
        {1000.0, "1000.0"},   {1e16, "1e16"},         {1e-5, "1e-5"},       {0.0, "0.0"},
        {-0.0, "-0.0"},       {0.0001, "0.0001"},     {12.25, "12.25"},     {123456.0, "123456.0"},
        {1.5e-5, "1.5e-5"},   {-2.5e20, "-2.5e20"},   {0.1, "0.1"},         {9999999999999998.0, "9999999999999998.0"},
        {1e21, "1e21"},       {5e-324, "5e-324"},     {1.7976931348623157e308, "1.7976931348623157e308"},
        {nan, "NaN"},         {inf, "inf"},           {-inf, "-inf"},       {-41.25, "-41.25"},
    };
    for (const auto& [value, text] : debug) {
        // A fresh string per case keeps output from earlier cases out of the comparison; the
        // expected text labels a failure.
        std::string out;
        append_float_debug(out, value);
        EXPECT_EQ(out, text) << text;
    }
    // This style never uses an exponent and drops a whole fraction: 1e16 and 1.5e20 are written
    // out in full, 1e-7 as 0.0000001, and -0.0 as -0.
    const std::pair<double, const char*> plain[] = {
        {100.0, "100"},     {0.5, "0.5"},         {0.00001, "0.00001"}, {1e16, "10000000000000000"},
        {-0.0, "-0"},       {0.0, "0"},           {123.456, "123.456"}, {-3.0, "-3"},
        {1e-7, "0.0000001"}, {nan, "NaN"},        {-inf, "-inf"},       {1.5e20, "150000000000000000000"},
    };
    for (const auto& [value, text] : plain) {
        std::string out;
        append_float_plain(out, value);
        EXPECT_EQ(out, text) << text;
    }
}

TEST(RecordPrint, TextEscaping) {
    const std::pair<std::string, const char*> cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\t\r\n", R"("\t\r\n")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"it's", R"("it's")"},
        {"a b", R"("a b")"},
        {"買賣別", R"("買賣別")"},
        {"\u3000", R"("\u{3000}")"},              // ideographic space (Zs)
        {"\u00a0", R"("\u{a0}")"},                // no-break space (Zs)
        {"e\u0301", R"("e\u{301}")"},             // combining accent (Grapheme_Extend)
        {"\u200b\u2028\u2029", R"("\u{200b}\u{2028}\u{2029}")"},  // Cf, Zl, Zp
        {"\ue000", R"("\u{e000}")"},              // private use
        {"\u0378", R"("\u{378}")"},               // unassigned
        {"\U0001F600", "\"\U0001F600\""},         // printable outside the BMP
        {"\xff", "\"\xEF\xBF\xBD\""},             // not UTF-8
    };
    for (const auto& [text, quoted] : cases) {
        std::string out;
        // The text goes in as a std::string, so the embedded NUL in the fourth case is kept rather
        // than ending the input.
        append_quoted(out, text);
        EXPECT_EQ(out, quoted) << quoted;
    }
}

}  // namespace
}  // namespace sdk_core::vemar::record
