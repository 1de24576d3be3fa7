/*
 * Tests read<T>, which builds a record from a JSON value through its table, along with the
 * converters and number readers it uses. A record reads from an object, matching keys exactly and
 * skipping unknown ones, or from an array, matching wire fields by position; not_on_wire fields
 * take neither a key nor a position. Results come back in std::expected, with a JsonError whose
 * message names what was found and what was expected, and nested errors pass up unchanged.
 * Presence decides what a missing key or a short array does, keys(...) lets one field accept any
 * of several keys, flatten reads a member's fields from the parent object, and read_list reads
 * arrays with read<T> or a given function.
 */
#include "vemar/record/read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vemar/types/ta_status.hpp"

namespace sdk_core::vemar::record {
namespace {

using nlohmann::json;
using types::TAStatus;

// --- fixtures ------------------------------------------------------------------------------------

struct Batch {
    std::int32_t function_type = 0;
    std::string date;
    std::string branch_no;
    std::string account;
    std::string batch_seq_no;
};
// number_as_text on branch_no reads a JSON number and stores its text, so comp 6460 becomes
// "6460", while a string there fails as expected f64.
constexpr auto record_table(of<Batch>) {
    return describe("BatchResult",
                    field("function_type", &Batch::function_type, key("_oxtp")),
                    field("date", &Batch::date),
                    field("branch_no", &Batch::branch_no, key("comp"), number_as_text),
                    field("account", &Batch::account, key("sett")),
                    field("batch_seq_no", &Batch::batch_seq_no, key("txse")));
}

enum class Side { Buy, Sell, UnSupported, UnDefined };

// Stands in for the code converters that map reply codes to enums.
std::expected<std::optional<Side>, JsonError> read_option_side(const json& value) {
    // null is checked before any number reading, so a null losh reads as an empty optional rather
    // than an error.
    if (value.is_null()) return std::nullopt;
    auto code = read_i64(value);
    // read_i64's error, such as a string code, is returned as it stands.
    if (!code) return std::unexpected(code.error());
    switch (*code) {
        case 1: return Side::Buy;
        case 2: return Side::Sell;
        case 3: return Side::UnSupported;
        // A code outside 1 to 3 gives an error that is just the number and a fixed suffix, e.g. 7
        // gives "7 parse Side to Enum error".
        default: return std::unexpected(JsonError{std::to_string(*code) + " parse Side to Enum error"});
    }
}

// Required, optional and defaulted fields mixed, converters among them.
struct Leg {
    std::string date;
    std::optional<std::string> seq_no;
    std::optional<std::string> expiry_date;
    std::optional<double> strike_price;
    std::optional<std::string> symbol_leg2;
    std::optional<Side> side;
    std::optional<std::string> expiry_leg2;
};
constexpr auto record_table(of<Leg>) {
    // With optional, a missing key or a null reads as empty, but in the array form the element
    // must still be there; with defaulted, the key may be missing and the array may also end
    // before the element. tenths divides the number by ten, optional_integer_as_text turns an
    // integer into text, and read_with hands the value to read_option_side.
    return describe("Leg",
                    field("date", &Leg::date),
                    field("seq_no", &Leg::seq_no, key("txse"), optional),
                    field("expiry_date", &Leg::expiry_date, key("exdt"), optional_integer_as_text, defaulted),
                    field("strike_price", &Leg::strike_price, key("stpr"), tenths, defaulted),
                    field("symbol_leg2", &Leg::symbol_leg2, key("sesy"), optional),
                    field("side", &Leg::side, key("losh"), read_with<&read_option_side>, defaulted),
                    field("expiry_leg2", &Leg::expiry_leg2, key("seed"), optional_integer_as_text, defaulted));
}

// A defaulted field whose default is a value, not absence.
struct Personal {
    std::string ptid;
    std::optional<std::string> auec;
    std::optional<std::string> auea;
    std::optional<std::string> lmor;
    // The 0 here is what a defaulted ausq keeps when its key or element is absent; an explicit
    // null is still an error, since null is not an i32.
    std::int32_t ausq = 0;
};
constexpr auto record_table(of<Personal>) {
    return describe("PersonalInfo",
                    field("ptid", &Personal::ptid),
                    field("auec", &Personal::auec, optional),
                    field("auea", &Personal::auea, optional),
                    field("lmor", &Personal::lmor, optional),
                    field("ausq", &Personal::ausq, defaulted));
}

struct Reply {
    std::string code;
    std::string advisory;
};
constexpr auto record_table(of<Reply>) {
    // Two required text fields, the first under the key replyCode, so a Reply reads from ["code",
    // "advisory"] or from an object with those keys.
    return describe("Reply", field("code", &Reply::code, key("replyCode")), field("advisory", &Reply::advisory));
}

struct Wrapper {
    std::optional<std::vector<Reply>> steps;
};
constexpr auto record_table(of<Wrapper>) {
    // An optional list of Reply under one key: [null] and {} both leave it empty, while a value
    // that is not a sequence is an error.
    return describe("Wrapper", field("steps", &Wrapper::steps, key("XBFTXSTTS"), optional));
}

// Nested records, lists, a raw value and the remaining number converters.
struct Envelope {
    Reply reply;
    std::optional<std::vector<Reply>> responses;
    std::vector<Reply> history;
    std::optional<json> raw;
    std::string amount;
    std::int64_t total = 0;
    double price = 0;
};
constexpr auto record_table(of<Envelope>) {
    // responses and raw are optional; amount uses number_as_text_or_empty, which turns null into
    // ""; raw holds any other JSON value as it stands, the scalar 5 included.
    return describe("Envelope",
                    field("reply", &Envelope::reply),
                    field("responses", &Envelope::responses, optional),
                    field("history", &Envelope::history),
                    field("raw", &Envelope::raw, optional),
                    field("amount", &Envelope::amount, number_as_text_or_empty),
                    field("total", &Envelope::total),
                    field("price", &Envelope::price));
}

// One field selected by several keys.
struct Guid {
    std::optional<std::string> guid;
};
constexpr auto record_table(of<Guid>) {
    // key("GUID") replaces the name entirely, so an object key "guid" in lower case is not
    // matched.
    return describe("ConditionOrderResult", field("guid", &Guid::guid, key("GUID"), optional));
}
struct Placement {
    Guid result;
    Reply reply;
};
constexpr auto record_table(of<Placement>) {
    // Any one of the four keys fills result. Two present at once is a duplicate-field error, and
    // with none present the error is missing SmartOrderResponse; a differently cased key counts as
    // none.
    return describe("ConditionResult",
                    field("result", &Placement::result,
                          keys("SmartOrderResponse", "SmartOrder2Response", "SmartOrderAPIResponse",
                               "SmartOrderDTResponse")),
                    field("reply", &Placement::reply));
}

// Two groups of members flattened into the row object.
struct WholePart {
    std::int32_t lastday = 0;
    std::int32_t today = 0;
};
constexpr auto record_table(of<WholePart>) {
    return describe("InventoryStock", field("lastday", &WholePart::lastday, key("fsda")),
                    field("today", &WholePart::today, key("fsdz")));
}
struct OddPart {
    std::int32_t lastday = 0;
    std::int32_t today = 0;
};
constexpr auto record_table(of<OddPart>) {
    return describe("InventoryOdd", field("lastday", &OddPart::lastday, key("fsde")),
                    field("today", &OddPart::today, key("fsdw")));
}
struct Row {
    std::string date;
    std::string stock_no;
    WholePart stock_part;
    OddPart odd_part;
};
constexpr auto record_table(of<Row>) {
    // flatten makes stock_part and odd_part take their keys (fsda, fsdz, fsde, fsdw) straight from
    // the row object instead of a nested value; such a record can only be read from an object, and
    // an array is rejected as a sequence.
    return describe("InventoryInner",
                    field("date", &Row::date),
                    field("stock_no", &Row::stock_no, key("symb")),
                    field("stock_part", &Row::stock_part, flatten),
                    field("odd_part", &Row::odd_part, flatten));
}

// A field that lives only outside the wire does not take a position.
struct Local {
    std::string a;
    std::string shown_only;
    std::string b;
};
constexpr auto record_table(of<Local>) {
    // shown_only is not_on_wire, so array position 1 belongs to b and an object key shown_only is
    // skipped, leaving the member empty.
    return describe("Local", field("a", &Local::a), field("shown_only", &Local::shown_only, not_on_wire),
                    field("b", &Local::b));
}

template <class T>
std::string error_of(const json& value) {
    // A successful read gives "(read)", so a case that should fail but reads shows up as a plain
    // string mismatch.
    auto r = read<T>(value);
    return r ? std::string("(read)") : r.error().message;
}

struct ErrorCase {
    const char* input;
    const char* error;
};

// Each input is parsed from JSON text and streamed on failure so the failing case names itself.
void expect_errors(const std::vector<ErrorCase>& cases, std::string (*read_error)(const json&)) {
    for (const auto& c : cases) {
        EXPECT_EQ(read_error(json::parse(c.input)), c.error) << c.input;
    }
}

// --- the two forms -------------------------------------------------------------------------------

TEST(RecordRead, ObjectFormReadsByKeyAndSkipsUnknownKeys) {
    // memo is not in the table and is skipped even though it holds an object; comp is a number
    // stored as text.
    auto r = read<Batch>(json::parse(
        R"({"_oxtp": 0, "date": "20240105", "comp": 6460, "sett": "26", "txse": "A1", "memo": {"x": 1}})"));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->function_type, 0);
    EXPECT_EQ(r->date, "20240105");
    EXPECT_EQ(r->branch_no, "6460");
    EXPECT_EQ(r->account, "26");
    EXPECT_EQ(r->batch_seq_no, "A1");
}

TEST(RecordRead, ArrayFormReadsByPosition) {
    // Positions follow table order and key overrides play no part: position 0 gives function_type
    // 15, position 2 the number 6460 for branch_no.
    auto r = read<Batch>(json::parse(R"([15, "20240105", 6460, "26", "A1"])"));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->function_type, 15);
    EXPECT_EQ(r->branch_no, "6460");
    EXPECT_EQ(r->batch_seq_no, "A1");
}

TEST(RecordRead, ReadingAnRvalueGivesTheSameRecord) {
    json value = json::parse(R"({"reply": ["0", "ok"], "history": [], "raw": {"k": [1, 2]}, "amount": 5,
                                "total": 3, "price": 1.5})");
    // The copy is taken before the move so both overloads read the same data; raw comparing equal
    // shows the rvalue read keeps the nested object whole.
    const json copy = value;
    auto moved = read<Envelope>(std::move(value));
    auto copied = read<Envelope>(copy);
    ASSERT_TRUE(moved && copied);
    EXPECT_EQ(moved->reply.advisory, "ok");
    EXPECT_EQ(moved->raw, copied->raw);
    EXPECT_EQ(*moved->raw, json::parse(R"({"k": [1, 2]})"));
}

TEST(RecordRead, RecordErrors) {
    // Errors take the form "invalid type: <found>, expected <what>" or "invalid value" for an
    // integer out of range; a record is expected as "struct" plus its table name. A short array
    // gives "invalid length N, expected struct X with M elements" and a long one "expected fewer
    // elements in array". A float is never taken for an integer, even 15.0, and comp, read as a
    // number, rejects a string or boolean as expected f64.
    expect_errors(
        {
            {"null", "invalid type: null, expected struct BatchResult"},
            {"5", "invalid type: integer `5`, expected struct BatchResult"},
            {"-5", "invalid type: integer `-5`, expected struct BatchResult"},
            {"1.5", "invalid type: floating point `1.5`, expected struct BatchResult"},
            {"true", "invalid type: boolean `true`, expected struct BatchResult"},
            {"false", "invalid type: boolean `false`, expected struct BatchResult"},
            {R"("x")", "invalid type: string \"x\", expected struct BatchResult"},
            {R"([15, "d", 6460, "26"])", "invalid length 4, expected struct BatchResult with 5 elements"},
            {R"([])", "invalid length 0, expected struct BatchResult with 5 elements"},
            {R"([15, "d", 6460, "26", "A1", 0])", "invalid length 6, expected fewer elements in array"},
            // The fields are read before the length is judged.
            {R"([15, 7, 6460, "26", "A1", 0])", "invalid type: integer `7`, expected a string"},
            {R"({"_oxtp": 0, "comp": 1, "sett": "26"})", "missing field `date`"},
            {R"({"_oxtp": 0, "date": "d", "comp": 1, "txse": "A"})", "missing field `sett`"},
            // A wrong value is reported before a missing key, the first in key order first.
            {R"({"_oxtp": 0, "date": "d", "comp": "6460"})", "invalid type: string \"6460\", expected f64"},
            {R"({"sett": 26, "_oxtp": 1.0})", "invalid type: floating point `1.0`, expected i32"},
            {R"({"_oxtp": 0, "date": "d", "comp": 1, "sett": 26, "txse": "A"})",
             "invalid type: integer `26`, expected a string"},
            {R"({"_oxtp": 15.0})", "invalid type: floating point `15.0`, expected i32"},
            {R"({"_oxtp": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
            {R"({"_oxtp": -2147483649})", "invalid value: integer `-2147483649`, expected i32"},
            {R"({"_oxtp": "0"})", "invalid type: string \"0\", expected i32"},
            {R"({"_oxtp": null})", "invalid type: null, expected i32"},
            {R"({"_oxtp": 0, "date": {}})", "invalid type: map, expected a string"},
            {R"({"_oxtp": 0, "date": []})", "invalid type: sequence, expected a string"},
            {R"({"_oxtp": 0, "date": null})", "invalid type: null, expected a string"},
            {R"({"_oxtp": 0, "date": "d", "comp": true})", "invalid type: boolean `true`, expected f64"},
            // Keys match whole and case included.
            {R"({"_oxtp": 0, "DATE": "d", "date ": "d", "comp": 1, "sett": "2", "txse": "3"})",
             "missing field `date`"},
        },
        error_of<Batch>);
}

TEST(RecordRead, FoundValuesAreDescribedExactly) {
    const std::pair<json, const char*> cases[] = {
        {json(1e20), "floating point `1e20`"},
        {json(1e-7), "floating point `1e-7`"},
        {json(0.5), "floating point `0.5`"},
        {json(-2.0), "floating point `-2.0`"},
        {json(std::uint64_t{18446744073709551615U}), "integer `18446744073709551615`"},
        {json(std::int64_t{-9223372036854775807 - 1}), "integer `-9223372036854775808`"},
        {json("a\"b\\c\n\t\x01"), R"(string "a\"b\\c\n\t\u{1}")"},
        {json("日期"), "string \"日期\""},
        {json::array({1}), "sequence"},
        {json::object(), "map"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(describe_found(value), text) << value.dump();
    }
}

TEST(RecordRead, IntegerAndFloatKinds) {
    // read_i64 takes the full int64 range; one past the maximum is an invalid value, while any
    // float, even the whole 5000.0, is an invalid type.
    EXPECT_EQ(read_i64(json::parse("9223372036854775807")).value(), 9223372036854775807);
    EXPECT_EQ(read_i64(json::parse("-9223372036854775808")).value(), -9223372036854775807 - 1);
    EXPECT_EQ(read_i64(json::parse("9223372036854775808")).error().message,
              "invalid value: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(read_i64(json::parse("5000.0")).error().message,
              "invalid type: floating point `5000.0`, expected i64");
    EXPECT_EQ(read_i32(json::parse("-2147483648")).value(), -2147483647 - 1);
    // 4294967296 fits no i32 and is reported as an invalid value rather than wrapped.
    EXPECT_EQ(read_i32(json::parse("4294967296")).error().message,
              "invalid value: integer `4294967296`, expected i32");
    // read_f64 accepts integers, the largest uint64 included, and converts them to double; text is
    // refused even when it holds a number.
    EXPECT_EQ(read_f64(json::parse("35")).value(), 35.0);
    EXPECT_EQ(read_f64(json::parse("18446744073709551615")).value(), 18446744073709551615.0);
    EXPECT_EQ(read_f64(json::parse(R"("1")")).error().message, "invalid type: string \"1\", expected f64");
    EXPECT_EQ(read_text(json::parse("6460")).error().message, "invalid type: integer `6460`, expected a string");
}

// --- converters ----------------------------------------------------------------------------------

TEST(RecordRead, NumberAsTextConverters) {
    // Whole values lose their fraction, so 9801.0 gives "9801", and no exponent is written, so
    // 1e21 and 1e-7 come out in full. 9007199254740993 gives ...992 because the text comes from a
    // double, which cannot hold that odd integer.
    const std::pair<const char*, const char*> as_text[] = {
        {"9801", "9801"},       {"9801.0", "9801"},  {"12.5", "12.5"},
        {"0.1", "0.1"},         {"-3", "-3"},        {"1e21", "1000000000000000000000"},
        {"1e-7", "0.0000001"},  {"9007199254740993", "9007199254740992"},
    };
    for (const auto& [input, text] : as_text) {
        EXPECT_EQ(NumberAsText::read(json::parse(input)).value(), text) << input;
    }
    EXPECT_EQ(NumberAsText::read(json(nullptr)).error().message, "invalid type: null, expected f64");
    EXPECT_EQ(NumberAsText::read(json("6460")).error().message, "invalid type: string \"6460\", expected f64");
    // NumberAsTextOrEmpty differs only on null, which gives "" instead of an error; a string is
    // still refused.
    EXPECT_EQ(NumberAsTextOrEmpty::read(json(nullptr)).value(), "");
    EXPECT_EQ(NumberAsTextOrEmpty::read(json(12.5)).value(), "12.5");
    EXPECT_EQ(NumberAsTextOrEmpty::read(json("1")).error().message, "invalid type: string \"1\", expected f64");

    // OptionalIntegerAsText accepts only null or an integer, and its errors come from the i64
    // reader, so a float or a numeric string fails as expected i64.
    EXPECT_EQ(OptionalIntegerAsText::read(json(nullptr)).value(), std::nullopt);
    EXPECT_EQ(OptionalIntegerAsText::read(json(20240405)).value(), "20240405");
    EXPECT_EQ(OptionalIntegerAsText::read(json(1.5)).error().message,
              "invalid type: floating point `1.5`, expected i64");
    EXPECT_EQ(OptionalIntegerAsText::read(json("202404")).error().message,
              "invalid type: string \"202404\", expected i64");
}

TEST(RecordRead, TenthsConverter) {
    // Tenths divides by ten, e.g. 180005 becomes 18000.5 and 2.5 becomes 0.25; null gives an empty
    // optional and a string is refused.
    const std::pair<const char*, double> cases[] = {
        {"215000", 21500.0}, {"123", 12.3}, {"5", 0.5}, {"-40", -4.0}, {"180005", 18000.5}, {"2.5", 0.25}};
    for (const auto& [input, value] : cases) {
        EXPECT_EQ(Tenths::read(json::parse(input)).value(), value) << input;
    }
    EXPECT_EQ(Tenths::read(json(nullptr)).value(), std::nullopt);
    EXPECT_EQ(Tenths::read(json("123")).error().message, "invalid type: string \"123\", expected f64");
}

TEST(RecordRead, FunctionConverterSeesEveryValueAndItsErrorPassesUnchanged) {
    // read_with passes the raw value, null included, to read_option_side, and its message comes
    // back with nothing added: no field name or key.
    EXPECT_EQ(read<Leg>(json::parse(R"({"date": "d", "losh": 2})"))->side, Side::Sell);
    EXPECT_EQ(read<Leg>(json::parse(R"({"date": "d", "losh": null})"))->side, std::nullopt);
    EXPECT_EQ(error_of<Leg>(json::parse(R"({"date": "d", "losh": 7})")), "7 parse Side to Enum error");
    EXPECT_EQ(error_of<Leg>(json::parse(R"({"date": "d", "losh": "2"})")),
              "invalid type: string \"2\", expected i64");
}

// --- presence ------------------------------------------------------------------------------------

TEST(RecordRead, PresenceInTheObjectForm) {
    // date is Leg's only required field; with every other key absent the optional and defaulted
    // fields all come back empty.
    auto only_required = read<Leg>(json::parse(R"({"date": "d"})"));
    ASSERT_TRUE(only_required);
    EXPECT_EQ(only_required->seq_no, std::nullopt);
    EXPECT_EQ(only_required->strike_price, std::nullopt);
    EXPECT_EQ(only_required->side, std::nullopt);

    // stpr 180005 goes through Tenths to 18000.5, exdt and seed through OptionalIntegerAsText to
    // text, and losh 1 to Side::Buy.
    auto all = read<Leg>(json::parse(
        R"({"date": "d", "txse": "7", "exdt": 202404, "stpr": 180005, "sesy": "S", "losh": 1, "seed": 202405})"));
    ASSERT_TRUE(all) << all.error().message;
    EXPECT_EQ(all->seq_no, "7");
    EXPECT_EQ(all->expiry_date, "202404");
    EXPECT_EQ(all->strike_price, 18000.5);
    EXPECT_EQ(all->symbol_leg2, "S");
    EXPECT_EQ(all->side, Side::Buy);
    EXPECT_EQ(all->expiry_leg2, "202405");

    // An explicit null on an optional field reads as empty, just as an absent key does.
    auto nulls = read<Leg>(json::parse(R"({"date": "d", "txse": null, "exdt": null, "sesy": null})"));
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->seq_no, std::nullopt);
    EXPECT_EQ(nulls->expiry_date, std::nullopt);

    EXPECT_EQ(error_of<Leg>(json::parse("{}")), "missing field `date`");
}

TEST(RecordRead, PresenceInTheArrayForm) {
    // The length in these messages is not the array's size but the position of the first field
    // that needed an element: for ["d"] it is seq_no at position 1, which is optional and so needs
    // one.
    expect_errors(
        {
            {R"(["d"])", "invalid length 1, expected struct Leg with 7 elements"},
            // Positions 2 and 3 are defaulted: the first field that needs its element is at 4.
            {R"(["d", null])", "invalid length 4, expected struct Leg with 7 elements"},
            {R"(["d", null, null])", "invalid length 4, expected struct Leg with 7 elements"},
            {R"(["d", null, null, null, null, null, null, 1])", "invalid length 8, expected fewer elements in array"},
            {R"([null, null, null, null, null])", "invalid type: null, expected a string"},
        },
        error_of<Leg>);

    // Five elements are the fewest that read: positions 5 and 6 are defaulted, so the array may
    // end before them and they stay empty.
    auto shortest = read<Leg>(json::parse(R"(["d", "7", null, null, "S"])"));
    ASSERT_TRUE(shortest) << shortest.error().message;
    EXPECT_EQ(shortest->seq_no, "7");
    EXPECT_EQ(shortest->symbol_leg2, "S");
    EXPECT_EQ(shortest->side, std::nullopt);
    EXPECT_EQ(shortest->expiry_leg2, std::nullopt);

    // Position 3 holds 95, read in tenths as 9.5, and position 5 holds 2, which read_option_side
    // maps to Side::Sell.
    auto full = read<Leg>(json::parse(R"(["d", null, 202404, 95, null, 2, 202405])"));
    ASSERT_TRUE(full) << full.error().message;
    EXPECT_EQ(full->expiry_date, "202404");
    EXPECT_EQ(full->strike_price, 9.5);
    EXPECT_EQ(full->side, Side::Sell);
    EXPECT_EQ(full->expiry_leg2, "202405");
}

TEST(RecordRead, DefaultedFieldKeepsItsStatedDefault) {
    // Four elements cover ptid and the three optional fields; ausq at position 4 is defaulted and
    // keeps 0.
    Personal p = read<Personal>(json::parse(R"(["A1", null, null, null])")).value();
    EXPECT_EQ(p.ausq, 0);
    EXPECT_EQ(read<Personal>(json::parse(R"({"ptid": "A1", "ausq": 3})"))->ausq, 3);
    EXPECT_EQ(read<Personal>(json::parse(R"({"ptid": "A1"})"))->ausq, 0);
    expect_errors(
        {
            {R"({"ptid": "A1", "ausq": null})", "invalid type: null, expected i32"},
            {R"(["A1", null, null])", "invalid length 3, expected struct PersonalInfo with 5 elements"},
        },
        error_of<Personal>);
}

TEST(RecordRead, OneFieldRecordSaysElementInTheSingular) {
    // With one field the length message says element, not elements. A string in the single
    // position fails as a type error against the list before the extra length is judged.
    expect_errors(
        {
            {"[]", "invalid length 0, expected struct Wrapper with 1 element"},
            {R"([null, null])", "invalid length 2, expected fewer elements in array"},
            {R"(["a", null])", "invalid type: string \"a\", expected a sequence"},
            {R"({"XBFTXSTTS": {}})", "invalid type: map, expected a sequence"},
        },
        error_of<Wrapper>);
    EXPECT_EQ(read<Wrapper>(json::parse("[null]"))->steps, std::nullopt);
    EXPECT_EQ(read<Wrapper>(json::parse("{}"))->steps, std::nullopt);
    // The list's elements may mix the array and object forms of Reply; both read.
    EXPECT_EQ(read<Wrapper>(json::parse(R"([[["0", "a"], {"replyCode": "1", "advisory": "b"}]])"))->steps->size(), 2u);
}

TEST(RecordRead, FieldOutsideTheWireTakesNoPosition) {
    // Two elements are enough because shown_only has no position between a and b.
    auto r = read<Local>(json::parse(R"(["x", "y"])"));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->a, "x");
    EXPECT_EQ(r->b, "y");
    EXPECT_EQ(error_of<Local>(json::parse(R"(["x"])")), "invalid length 1, expected struct Local with 2 elements");
    EXPECT_EQ(read<Local>(json::parse(R"({"a": "x", "b": "y", "shown_only": "z"})"))->shown_only, "");
}

// --- nesting, lists, raw values -----------------------------------------------------------------

TEST(RecordRead, NestedRecordsListsAndRawValues) {
    // responses mixes both forms of Reply, amount null becomes "" through number_as_text_or_empty,
    // and price 41, a JSON integer, reads into a double.
    auto r = read<Envelope>(json::parse(R"({
        "reply": ["0", "ok"],
        "responses": [{"replyCode": "1", "advisory": "a"}, ["2", "b"]],
        "history": [],
        "raw": {"XBFTXFILS": []},
        "amount": null,
        "total": -4,
        "price": 41
    })"));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->reply.code, "0");
    ASSERT_TRUE(r->responses);
    ASSERT_EQ(r->responses->size(), 2u);
    EXPECT_EQ((*r->responses)[1].advisory, "b");
    EXPECT_TRUE(r->history.empty());
    EXPECT_EQ(r->raw, json::parse(R"({"XBFTXFILS": []})"));
    EXPECT_EQ(r->amount, "");
    EXPECT_EQ(r->total, -4);
    EXPECT_EQ(r->price, 41.0);

    // null on an optional list or on raw gives an empty optional, not a stored JSON null.
    auto absent = read<Envelope>(json::parse(R"({"reply": ["0", "ok"], "responses": null, "history": [],
                                                 "raw": null, "amount": 1, "total": 0, "price": 0})"));
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->responses, std::nullopt);
    EXPECT_EQ(absent->raw, std::nullopt);

    auto kept = read<Envelope>(json::parse(R"({"reply": ["0", "ok"], "history": [], "raw": 5, "amount": 1,
                                               "total": 0, "price": 0})"));
    // A non-null scalar in raw is kept as it is.
    EXPECT_EQ(kept->raw, json(5));
}

TEST(RecordRead, NestedErrorsPassUnchanged) {
    // The base object holds history, amount, total and price but no reply, so each case adds reply
    // and whatever part is under test.
    const auto with = [](const char* member) {
        return std::string(R"({"history": [], "amount": 1, "total": 0, "price": 0, )") + member + "}";
    };
    // An error inside a nested record or a list element comes back with no path or index; the
    // third element's error reads exactly as if that element had been read alone.
    const std::pair<std::string, const char*> cases[] = {
        {with(R"("reply": null)"), "invalid type: null, expected struct Reply"},
        {with(R"("reply": ["0"])"), "invalid length 1, expected struct Reply with 2 elements"},
        {with(R"("reply": {"replyCode": "0"})"), "missing field `advisory`"},
        {with(R"("reply": ["0", "a"], "responses": {})"), "invalid type: map, expected a sequence"},
        {with(R"("reply": ["0", "a"], "responses": [["0", "a"], ["1", "b"], 3])"),
         "invalid type: integer `3`, expected struct Reply"},
        {with(R"("reply": ["0", "a"], "responses": [["0", "a"], {"advisory": "b"}])"), "missing field `replyCode`"},
    };
    for (const auto& [input, error] : cases) {
        EXPECT_EQ(error_of<Envelope>(json::parse(input)), error) << input;
    }
    // history is a required, non-optional list, so null is a type error against a sequence rather
    // than an empty list.
    EXPECT_EQ(error_of<Envelope>(json::parse(R"({"reply": ["0", "a"], "history": null})")),
              "invalid type: null, expected a sequence");
}

TEST(RecordRead, Lists) {
    // Each element is read as a Reply; a bad element's own error is returned, here the third
    // element's short array.
    auto empty = read_list<Reply>(json::array());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto two = read_list<Reply>(json::parse(R"([["0", "a"], {"replyCode": "1", "advisory": "b"}])"));
    ASSERT_TRUE(two);
    EXPECT_EQ((*two)[1].code, "1");
    EXPECT_EQ(read_list<Reply>(json(nullptr)).error().message, "invalid type: null, expected a sequence");
    EXPECT_EQ(read_list<Reply>(json::object()).error().message, "invalid type: map, expected a sequence");
    EXPECT_EQ(read_list<Reply>(json::parse(R"([["0", "a"], ["1", "b"], ["2"]])")).error().message,
              "invalid length 1, expected struct Reply with 2 elements");

    // An element reader that converts what it reads.
    const auto codes = [](const json& row) -> std::expected<std::string, JsonError> {
        // codes wraps read<Reply>, passing its error on unchanged, and keeps only the code, so
        // read_list collects strings.
        auto r = read<Reply>(row);
        if (!r) return std::unexpected(r.error());
        return r->code;
    };
    EXPECT_EQ(read_list(json::parse(R"([["7", "a"], ["8", "b"]])"), codes).value(),
              (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(read_list(json::parse(R"([["7", "a"], 5])"), codes).error().message,
              "invalid type: integer `5`, expected struct Reply");
    EXPECT_EQ(read_list(json("x"), codes).error().message, "invalid type: string \"x\", expected a sequence");
}

// --- several keys for one field ------------------------------------------------------------------

TEST(RecordRead, FieldWithSeveralKeys) {
    const char* reply = R"("reply": {"replyCode": "0", "advisory": "ok"})";
    for (const char* k : {"SmartOrderResponse", "SmartOrder2Response", "SmartOrderAPIResponse", "SmartOrderDTResponse"}) {
        // Each key in turn carries the same nested object; reply has no override and is read under
        // its own name.
        auto r = read<Placement>(json::parse("{\"" + std::string(k) + R"(": {"GUID": "g1"}, )" + reply + "}"));
        ASSERT_TRUE(r) << k << ": " << r.error().message;
        EXPECT_EQ(r->result.guid, "g1");
    }
    // A wrong value under a second key, such as SmartOrder2Response holding 5, is reported as a
    // type error against ConditionOrderResult rather than as a duplicate.
    const std::pair<std::string, const char*> cases[] = {
        {std::string(R"({"SmartOrderResponse": {}, "SmartOrderAPIResponse": {}, )") + reply + "}",
         "duplicate field `SmartOrderResponse`"},
        {std::string(R"({"SmartOrderResponse": {}, "SmartOrder2Response": 5, )") + reply + "}",
         "invalid type: integer `5`, expected struct ConditionOrderResult"},
        {std::string("{") + reply + "}", "missing field `SmartOrderResponse`"},
        {std::string(R"({"smartOrderResponse": {}, )") + reply + "}", "missing field `SmartOrderResponse`"},
        {R"({"SmartOrderResponse": {"GUID": 7}})", "invalid type: integer `7`, expected a string"},
        {R"({"SmartOrderResponse": {}})", "missing field `reply`"},
    };
    for (const auto& [input, error] : cases) {
        EXPECT_EQ(error_of<Placement>(json::parse(input)), error) << input;
    }
    // In the array form the keys play no part: position 0 is read as a ConditionOrderResult whose
    // single optional field takes null.
    EXPECT_EQ(read<Placement>(json::parse(R"([[null], ["0", "ok"]])"))->result.guid, std::nullopt);
    // An object with "guid" does not match the GUID key, so the optional guid stays empty rather
    // than failing.
    EXPECT_EQ(read<Placement>(json::parse(R"([{"guid": "lower"}, ["0", "ok"]])"))->result.guid, std::nullopt);
}

// --- flattened parts -----------------------------------------------------------------------------

TEST(RecordRead, FlattenedPartsReadFromTheRowObject) {
    // curr and XBBACCFSS are not in any table and are skipped; each part reads its own two keys
    // from the same object.
    auto r = read<Row>(json::parse(
        R"({"date": "d", "symb": "2330", "fsda": 1, "fsdz": 2, "fsde": 3, "fsdw": 4, "curr": "TWD", "XBBACCFSS": 0})"));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->stock_no, "2330");
    EXPECT_EQ(r->stock_part.lastday, 1);
    EXPECT_EQ(r->stock_part.today, 2);
    EXPECT_EQ(r->odd_part.lastday, 3);
    EXPECT_EQ(r->odd_part.today, 4);

    // The parts are read one after another: in the fifth case the first part's missing fsda is
    // reported before the second part's string fsde, and out-of-range integers inside a part still
    // give invalid value.
    expect_errors(
        {
            {R"(["d", "2330", 1, 2, 3, 4])", "invalid type: sequence, expected struct InventoryInner"},
            {"null", "invalid type: null, expected struct InventoryInner"},
            // Own fields first (a wrong own value, then a missing own key), then each part in turn.
            {R"({"date": "d", "fsda": 1.5, "fsdz": 2, "fsde": 3, "fsdw": 4})", "missing field `symb`"},
            {R"({"date": "d", "symb": "s", "fsda": 1.5, "fsdz": 2, "fsde": 3, "fsdw": 4})",
             "invalid type: floating point `1.5`, expected i32"},
            {R"({"date": "d", "symb": "s", "fsdz": 2, "fsde": "3"})", "missing field `fsda`"},
            {R"({"date": "d", "symb": "s", "fsda": 1, "fsdz": 2, "fsde": 3})", "missing field `fsdw`"},
            {R"({"date": "d", "symb": "s", "fsda": 1, "fsdz": 2147483648, "fsde": 3, "fsdw": 4})",
             "invalid value: integer `2147483648`, expected i32"},
        },
        error_of<Row>);
}

// --- the reply status record ---------------------------------------------------------------------

TEST(RecordRead, TAStatusFromBothForms) {
    // extra is not in the table and is skipped, and the missing erro key leaves it empty.
    auto object = read<TAStatus>(json::parse(
        R"({"date": "20240105", "time": "090503", "code": 0, "count": 2, "cause": "ok", "extra": 1})"));
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(object->date, "20240105");
    EXPECT_EQ(object->time, "090503");
    EXPECT_EQ(object->code, 0);
    EXPECT_EQ(object->count, 2);
    EXPECT_EQ(object->cause, "ok");
    EXPECT_EQ(object->erro, std::nullopt);

    // cause and erro at positions 4 and 5 take null as empty; code -1 reads as a plain integer.
    auto array = read<TAStatus>(json::parse(R"(["20240105", "090503", -1, 0, null, null])"));
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(array->code, -1);
    EXPECT_EQ(array->cause, std::nullopt);
    EXPECT_EQ(array->erro, std::nullopt);

    // All six positions must be present, as the length errors show, even though the last two may
    // hold null. 1e3 is parsed as a float and described as 1000.0.
    expect_errors(
        {
            {R"(["d", "t", 0, 0])", "invalid length 4, expected struct TAStatus with 6 elements"},
            {R"(["d", "t", 0, 0, null])", "invalid length 5, expected struct TAStatus with 6 elements"},
            {R"(["d", "t", 0, 0, null, null, null])", "invalid length 7, expected fewer elements in array"},
            {R"({"date": "d", "time": "t", "code": 0})", "missing field `count`"},
            {R"({"date": "d", "time": "t", "code": 0.0, "count": 0})",
             "invalid type: floating point `0.0`, expected i64"},
            {R"({"date": "d", "time": "t", "code": "0", "count": 0})", "invalid type: string \"0\", expected i64"},
            {R"({"date": "d", "time": "t", "code": 1e3, "count": 0})",
             "invalid type: floating point `1000.0`, expected i64"},
            {R"({"date": "d", "time": "t", "code": 9223372036854775808, "count": 0})",
             "invalid value: integer `9223372036854775808`, expected i64"},
            {R"("x")", "invalid type: string \"x\", expected struct TAStatus"},
        },
        error_of<TAStatus>);
}

TEST(RecordRead, TAStatusIsError) {
    // Builds a TAStatus with only code and erro set, the two members is_error depends on in these
    // cases.
    const auto status = [](std::int64_t code, std::optional<std::string> erro) {
        TAStatus s;
        s.code = code;
        s.erro = std::move(erro);
        return s;
    };
    // Across these cases is_error is false only for code 0 with erro absent or exactly "0"; an
    // empty erro, "00" and " 0" all count as errors, as does any other code, even with erro "0".
    EXPECT_FALSE(status(0, std::nullopt).is_error());
    EXPECT_FALSE(status(0, "0").is_error());
    EXPECT_TRUE(status(0, "").is_error());
    EXPECT_TRUE(status(0, "00").is_error());
    EXPECT_TRUE(status(0, " 0").is_error());
    EXPECT_TRUE(status(5, std::nullopt).is_error());
    EXPECT_TRUE(status(-1, "0").is_error());
}

}  // namespace
}  // namespace sdk_core::vemar::record
