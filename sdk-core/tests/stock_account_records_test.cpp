/*
 * Checks how stock account replies are read into records and then turned into results.
 * read_outcome and list_outcome reduce a record::read or read_list result to "(read)" or the
 * reader's error text, and the parameterized RecordReading suite compares that with each
 * ReadCase's expected outcome; inventory_row builds a full inventory row and patches it per case.
 * The remaining tests take read records through from_inner, from_hidden, list_from_reply and
 * from_reply and check the values that come out, down to their printed one-line forms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/models/stock/bank_remain.hpp"
#include "vemar/models/stock/inventory.hpp"
#include "vemar/models/stock/maintenance.hpp"
#include "vemar/models/stock/margin_loan_quota.hpp"
#include "vemar/models/stock/realized.hpp"
#include "vemar/models/stock/settlement.hpp"
#include "vemar/models/stock/unrealized.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using nlohmann::json;
using constants::OrderType;

// Collapses the result to a string so cases of any record type share one ReadCase shape: "(read)"
// on success, else the reader's message.
template <class T>
std::string read_outcome(const json& value) {
    auto r = record::read<T>(value);
    return r ? std::string("(read)") : r.error().message;
}

// The same for a list of T; an object where the list should be gives "invalid type: map, expected
// a sequence".
template <class T>
std::string list_outcome(const json& value) {
    auto r = record::read_list<T>(value);
    return r ? std::string("(read)") : r.error().message;
}

// One table row: read picks the record type by being read_outcome or list_outcome of it, and input
// is JSON text parsed before the call.
struct ReadCase {
    const char* label;
    std::function<std::string(const json&)> read;
    const char* input;
    const char* outcome;  // "(read)" or the reader's text
};

// Starts from a complete row, the five fixed keys plus all 18 quantity fields at 1, then applies
// change as a JSON merge patch: null removes a key, any other value replaces or adds it. For
// {"fscn": null} the row lacks fscn, and reading it gives "missing field `fscn`".
std::string inventory_row(const char* change) {
    json row = json::parse(R"({"date": "20231013", "ptid": "26", "comp": 6460, "symb": "2330", "fsno": 0})");
    for (const char* key : {"fsda", "fsdo", "fsdr", "fsdm", "fsdz", "fsca", "fsco", "fscr", "fscm", "fsde", "fsdb",
                            "fsdv", "fsdn", "fsdw", "fsce", "fscb", "fscv", "fscn"}) {
        row[key] = 1;
    }
    row.merge_patch(json::parse(change));
    return row.dump();
}

class RecordReading : public testing::TestWithParam<ReadCase> {};

// Each ReadCase runs as its own test; label and input are printed on a mismatch.
TEST_P(RecordReading, GivesTheReaderOutcome) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(c.read(json::parse(c.input)), c.outcome) << c.label << ": " << c.input;
}

const std::string kRowNoFscn = inventory_row(R"({"fscn": null})");
// With two problems in one row the reader names one: fsda before fscn here, date before fsda next,
// and the missing symb before the float in fsca after that.
const std::string kRowNoFsdaFscn = inventory_row(R"({"fsda": null, "fscn": null})");
const std::string kRowNoDateFsda = inventory_row(R"({"date": null, "fsda": null})");
const std::string kRowNoSymbFscaFloat = inventory_row(R"({"symb": null, "fsca": 1.5})");
const std::string kRowFscaFloat = inventory_row(R"({"fsca": 1.5})");
// fsce as the string "0" is not what fails: the missing fsda is reported.
const std::string kRowFsceTextNoFsda = inventory_row(R"({"fsce": "0", "fsda": null})");
// comp must be a number: the text "6460" fails with expected f64.
const std::string kRowCompText = inventory_row(R"({"comp": "6460"})");
// fsdm at the i32 maximum 2147483647 still reads, and the unknown keys curr and XBBACCFSS do not
// stop it; one more, 2147483648, fails in the next row.
const std::string kRowFsdmMax = inventory_row(R"({"fsdm": 2147483647, "curr": "TWD", "XBBACCFSS": {}})");
const std::string kRowFsdmOver = inventory_row(R"({"fsdm": 2147483648})");

// Objects read fields by name and arrays by position: an array shorter than the record fails with
// the count it expects, e.g. four values for the five of BankRemain, and a longer one with
// "expected fewer elements in array". A body record takes one element, so [] and [null, null] both
// fail. Floats are refused where integers are expected, integers beyond i32 fail as invalid
// values, and a day-trade row of seven values reads where a margin row needs eight.
INSTANTIATE_TEST_SUITE_P(
    StockAccountRecords, RecordReading,
    testing::Values(
        ReadCase{"inventory body", read_outcome<InventoryResponse>, R"([])",
                 "invalid length 0, expected struct InventoryResponse with 1 element"},
        ReadCase{"inventory body", read_outcome<InventoryResponse>, R"([null, null])",
                 "invalid length 2, expected fewer elements in array"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, R"([1, 2])",
                 "invalid type: sequence, expected struct InventoryInner"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, kRowNoFscn.c_str(), "missing field `fscn`"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, kRowNoFsdaFscn.c_str(), "missing field `fsda`"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, kRowNoDateFsda.c_str(), "missing field `date`"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, kRowNoSymbFscaFloat.c_str(), "missing field `symb`"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, kRowFscaFloat.c_str(),
                 "invalid type: floating point `1.5`, expected i32"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, kRowFsceTextNoFsda.c_str(), "missing field `fsda`"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, kRowCompText.c_str(),
                 "invalid type: string \"6460\", expected f64"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, kRowFsdmMax.c_str(), "(read)"},
        ReadCase{"inventory row", read_outcome<InventoryInner>, kRowFsdmOver.c_str(),
                 "invalid value: integer `2147483648`, expected i32"},

        ReadCase{"unrealized row", read_outcome<UnrealizedData>, R"({"date": "d"})", "missing field `sett`"},
        ReadCase{"unrealized row", read_outcome<UnrealizedData>,
                 R"({"date": "d", "sett": "26", "comp": 6460, "symb": "2330", "losh": 1, "astr": 0, "aspr": 50,
                     "asvs": 1000.0, "assh": 1, "jodo30060": 1, "joco30060": 0})",
                 "invalid type: floating point `1000.0`, expected i64"},
        ReadCase{"unrealized row", read_outcome<UnrealizedData>,
                 R"({"date": "d", "sett": "26", "comp": 6460, "symb": "2330", "losh": 1, "astr": 0, "aspr": 50,
                     "asvs": 1000, "assh": 1, "jodo30060": 3000000000, "joco30060": 0})",
                 "invalid value: integer `3000000000`, expected i32"},
        ReadCase{"unrealized row", read_outcome<UnrealizedData>, R"(["d", "26", 6460, "2330", 1, 0, 50, 1, 1, 1])",
                 "invalid length 10, expected struct Unrealized with 11 elements"},
        ReadCase{"unrealized row", read_outcome<UnrealizedData>,
                 R"(["d", "26", 6460, "2330", 1, 0, 50, 1, 1, 1, 0, 0])",
                 "invalid length 12, expected fewer elements in array"},
        ReadCase{"realized body", read_outcome<RealizedResponse>, R"([])",
                 "invalid length 0, expected struct RealizedResponse with 1 element"},
        ReadCase{"realized row", read_outcome<RealizedInner>, R"({"date": "d"})", "missing field `comp`"},
        ReadCase{"realized row", read_outcome<RealizedInner>,
                 R"({"date": "d", "comp": 1, "sett": "s", "symb": "x", "losh": 1, "opsh": 1, "oppr": 1, "astr": 0,
                     "XBBOPAST": null})",
                 "invalid type: null, expected a sequence"},
        ReadCase{"realized row", read_outcome<RealizedInner>,
                 R"({"date": 5, "comp": 1, "sett": "s", "symb": "x", "losh": 1, "opsh": 1, "oppr": 1, "astr": 0,
                     "XBBOPAST": [1]})",
                 "invalid type: integer `1`, expected struct DetailInner"},
        ReadCase{"realized row", read_outcome<RealizedInner>,
                 R"({"date": "d", "comp": 1, "sett": "s", "symb": "x", "losh": 1, "opsh": 1, "oppr": 1, "astr": 0})",
                 "missing field `XBBOPAST`"},
        ReadCase{"detail", read_outcome<DetailInner>, R"([5])",
                 "invalid length 1, expected struct DetailInner with 2 elements"},
        ReadCase{"detail", read_outcome<DetailInner>, R"({"jodo10060": 1.5})",
                 "invalid type: floating point `1.5`, expected i32"},

        ReadCase{"settlement body", read_outcome<SettlementResponse>, R"([null, 1])",
                 "invalid length 2, expected fewer elements in array"},
        ReadCase{"settlement body", read_outcome<SettlementResponse>, R"({"XBBOPACCS": "x"})", "(read)"},
        ReadCase{"settlement day", read_outcome<SettlementHidden>, R"({"date": 20240105})",
                 "invalid type: integer `20240105`, expected a string"},
        ReadCase{"settlement day", read_outcome<SettlementHidden>, R"([])",
                 "invalid length 0, expected struct SettlementHidden with 2 elements"},
        ReadCase{"settlement day", read_outcome<SettlementHidden>, R"(["d", null, null])",
                 "invalid length 3, expected fewer elements in array"},
        ReadCase{"settlement value", read_outcome<SettlementValue>, R"({"cror1": 1})", "missing field `setd`"},
        ReadCase{"settlement value", read_outcome<SettlementValue>, R"({"setd": "s", "cror1": 735500.0})",
                 "invalid type: floating point `735500.0`, expected i64"},
        ReadCase{"settlement value", read_outcome<SettlementValue>,
                 R"(["s", null, null, null, null, null, null, null, null])",
                 "invalid length 9, expected struct SettlementValue with 10 elements"},
        ReadCase{"settlement wrapper", read_outcome<settlement::Wrapper>, R"(5)",
                 "invalid type: integer `5`, expected struct Wrapper"},

        ReadCase{"maintenance body", read_outcome<MaintenanceNewResponse>, R"([])",
                 "invalid length 0, expected struct MaintenanceNewResponse with 1 element"},
        ReadCase{"maintenance totals", read_outcome<MaintenanceSummary>, R"({"dbor": 1, "cror": 0, "crpr": 0})",
                 "missing field `scrn`"},
        ReadCase{"maintenance totals", read_outcome<MaintenanceSummary>, R"({"dbor": 1, "crpr": 0})",
                 "missing field `cror`"},
        ReadCase{"maintenance totals", read_outcome<MaintenanceSummary>,
                 R"({"dbor": 1051000.0, "cror": 0, "crpr": 0, "scrn": 1})",
                 "invalid type: floating point `1051000.0`, expected i64"},
        ReadCase{"maintenance totals", read_outcome<MaintenanceSummary>,
                 R"({"dbor": 1, "cror": 0, "crpr": 0, "scrn": 1, "dbba": 154300.5})",
                 "invalid type: floating point `154300.5`, expected i64"},
        ReadCase{"maintenance totals", read_outcome<MaintenanceSummary>, R"([1, 0, null, null, 0])",
                 "invalid length 5, expected struct MaintenanceSummary with 6 elements"},
        ReadCase{"maintenance row", read_outcome<MaintenanceDetail>, R"({"symb": "2330", "cixx": "A"})",
                 "missing field `txtr`"},
        ReadCase{"maintenance row", read_outcome<MaintenanceDetail>,
                 R"(["2330", "A", null, null, null, null, null, null, null, null, null, null, null, null])",
                 "invalid length 14, expected fewer elements in array"},
        ReadCase{"maintenance rows", list_outcome<MaintenanceDetail>, R"({})",
                 "invalid type: map, expected a sequence"},

        ReadCase{"bank row", read_outcome<BankRemain>,
                 R"({"comp": "6460", "sett": "26", "curr": "TWD", "dbor": 1, "dbpr": 1})",
                 "invalid type: string \"6460\", expected f64"},
        ReadCase{"bank row", read_outcome<BankRemain>,
                 R"({"comp": 6460, "sett": 26, "curr": "TWD", "dbor": 1, "dbpr": 1})",
                 "invalid type: integer `26`, expected a string"},
        ReadCase{"bank row", read_outcome<BankRemain>, R"({"comp": 6460, "sett": "26", "curr": "TWD", "dbor": 1})",
                 "missing field `dbpr`"},
        ReadCase{"bank row", read_outcome<BankRemain>,
                 R"({"comp": 1, "sett": "2", "curr": "TWD", "dbor": 1.5, "dbpr": 1})",
                 "invalid type: floating point `1.5`, expected i64"},
        ReadCase{"bank row", read_outcome<BankRemain>, R"([6460, "26", "TWD", 666666, 123456])", "(read)"},
        ReadCase{"bank row", read_outcome<BankRemain>, R"([6460, "26", "TWD", 666666])",
                 "invalid length 4, expected struct BankRemain with 5 elements"},
        ReadCase{"maintenance totals", read_outcome<MaintenanceSummary>, R"([1, 0, null, 5, 0, 165])", "(read)"},
        ReadCase{"realized row", read_outcome<RealizedInner>, R"(["d", 6460, "26", "2330", 1, 5, 1.5, 0, []])",
                 "(read)"},
        ReadCase{"margin row", read_outcome<MarginShortQuota>, R"({"symb": "2330", "ggno": 3})",
                 "missing field `ggdd`"},
        ReadCase{"day-trade row", read_outcome<DayTradeStockInfo>, R"({"symb": "2330", "ggno": 3})",
                 "missing field `ggdd`"},
        ReadCase{"margin row", read_outcome<MarginShortQuota>, R"({"ggdd": "d", "gglx": 2147483648})",
                 "invalid value: integer `2147483648`, expected i32"},
        ReadCase{"margin row", read_outcome<MarginShortQuota>, R"([null, "d", null, null, null, null, null])",
                 "invalid length 7, expected struct MarginShortQuota with 8 elements"},
        ReadCase{"day-trade row", read_outcome<DayTradeStockInfo>, R"([null, "d", null, null, null, null, null])",
                 "(read)"},
        ReadCase{"day-trade row", read_outcome<DayTradeStockInfo>, R"("x")",
                 "invalid type: string \"x\", expected struct DayTradeStockInfo"}));

// The read fills stock_part from fsda (7) and odd_part from fsde (50) whatever fsno is, and the
// unknown key xyz is ignored; with fsno 3 from_inner leaves odd at 0.
TEST(InventoryRow, FlattenedPartsAndOddSharesOfOtherOrderTypes) {
    json row = json::parse(inventory_row(R"({"fsno": 3, "fsde": 50, "fsda": 7, "xyz": 1})"));
    auto margin = record::read<InventoryInner>(row);
    ASSERT_TRUE(margin) << margin.error().message;
    EXPECT_EQ(margin->stock_part.lastday_qty, 7);
    EXPECT_EQ(margin->odd_part.lastday_qty, 50);
    EXPECT_EQ(Inventory::from_inner(*margin).odd.lastday_qty, 0);
    // Only fsno changes between the two conversions, and with 0 the 50 carries over.
    row["fsno"] = 0;
    EXPECT_EQ(Inventory::from_inner(*record::read<InventoryInner>(row)).odd.lastday_qty, 50);
}

// The day itself reads in every case; only values differs. It is present when XBBOPLDRS is an
// object whose XBBOPLDRS list reads in full, or a list holding that list, as [[{"setd": "s"}]]
// gives 1; a bare list of values, a null or missing inner list, or one value without setd leave it
// absent rather than failing, and an empty inner list gives 0.
TEST(SettlementDay, ValuesReadThroughTheirWrapperOrStayAbsent) {
    struct Case {
        const char* day;
        int values;  // -1: absent
    };
    for (const Case& c : {Case{R"({"date": "d"})", -1}, Case{R"(["d"])", -1},
                          Case{R"({"date": "d", "XBBOPLDRS": [{"setd": "s"}]})", -1},
                          Case{R"({"date": "d", "XBBOPLDRS": [[{"setd": "s"}]]})", 1},
                          Case{R"({"date": "d", "XBBOPLDRS": {"XBBOPLDRS": []}})", 0},
                          Case{R"({"date": "d", "XBBOPLDRS": {"XBBOPLDRS": null}})", -1},
                          Case{R"({"date": "d", "XBBOPLDRS": {}})", -1},
                          Case{R"({"date": "d", "XBBOPLDRS": {"XBBOPLDRS": [{"setd": "s"}, {"cror1": 1}]}})", -1},
                          Case{R"({"date": "d", "XBBOPLDRS": {"XBBOPLDRS": [{"setd": "s", "cror10": 7}]}})", 1}}) {
        auto day = record::read<SettlementHidden>(json::parse(c.day));
        ASSERT_TRUE(day) << c.day << ": " << day.error().message;
        EXPECT_EQ(day->values ? static_cast<int>(day->values->size()) : -1, c.values) << c.day;
    }
}

// The amounts sit at the i64 limits, and the expected totals are wrapped results, not errors:
// -9223372036854775808 is what adding 1 to 9223372036854775807 wraps to, and 9223372036854775807
// plus -9223372036854775808 gives -1. Absent fees and taxes print as None but total to 0.
TEST(Settlement, TotalsOfExtremeAmountsWrapInsteadOfOverflowing) {
    auto day = record::read<SettlementHidden>(json::parse(R"({"date": "d", "XBBOPLDRS": {"XBBOPLDRS": [
        {"setd": "s", "cror1": 9223372036854775807, "dbor1": 1, "cror1000": -9223372036854775808,
         "dbor1000": 9223372036854775807}]}})"));
    ASSERT_TRUE(day) << day.error().message;
    // from_hidden takes the day by value; cror1 and cror1000 come out as buy value and buy
    // settlement, dbor1 and dbor1000 as sell value and sell settlement.
    const Settlement settlement = Settlement::from_hidden(std::move(*day));
    EXPECT_EQ(record::print_oneline(settlement),
              R"(Settlement { date: "d", settlement_date: "s", buy_value: 9223372036854775807, buy_fee: None, )"
              R"(buy_settlement: -9223372036854775808, buy_tax: None, sell_value: 1, sell_fee: None, )"
              R"(sell_settlement: 9223372036854775807, sell_tax: None, total_bs_value: -9223372036854775808, )"
              R"(total_fee: 0, total_tax: 0, total_settlement_amount: -1, currency: None })");
}

// Four rows of one stock: the first and third are buys (losh 1) with astr 0 and form one Stock
// group, the second is a sell (losh 2), and the fourth has astr 10 and becomes a DayTrade group
// with no filled quantity.
TEST(RealizedSummary, GroupsByStockSideAndOrderType) {
    const json block = json::parse(R"({"XBBOPACCS": [{"XBBOPRNSS": {"XBBOPRNSS": [
        {"date": "d", "comp": 6460, "sett": "26", "symb": "2330", "losh": 1, "opsh": 1000, "oppr": 500.0, "astr": 0,
         "XBBOPAST": [{"jodo10060": 300, "joco10060": 0}]},
        {"date": "d", "comp": 6460, "sett": "26", "symb": "2330", "losh": 2, "opsh": 5, "oppr": 1, "astr": 0,
         "XBBOPAST": []},
        {"date": "d", "comp": 6460, "sett": "26", "symb": "2330", "losh": 1, "opsh": 2000, "oppr": 503.0, "astr": 0,
         "XBBOPAST": [{"jodo10060": null, "joco10060": 100}, {"jodo10060": 5}]},
        {"date": "d", "comp": 6460, "sett": "26", "symb": "2330", "losh": 1, "opsh": 0, "oppr": 1, "astr": 10,
         "XBBOPAST": [{}]}]}}]})");
    auto groups = RealizedSummary::list_from_reply(block, "20231011", "20231011");
    ASSERT_TRUE(groups) << groups.error().display();
    ASSERT_EQ(groups->size(), 3u);
    // filled_qty is 1000 + 2000 = 3000, and 502.0 is the quantity-weighted mean (1000 × 500 + 2000
    // × 503) / 3000 = 1506000 / 3000.
    EXPECT_EQ(record::print_oneline((*groups)[0]),
              R"(RealizedSummary { start_date: "20231011", end_date: "20231011", branch_no: "6460", account: "26", )"
              R"(stock_no: "2330", buy_sell: Buy, order_type: Stock, filled_qty: 3000, filled_avg_price: 502.0, )"
              R"(realized_profit_and_loss: 200 })");
    EXPECT_EQ((*groups)[1].buy_sell, constants::BSAction::Sell);
    EXPECT_EQ((*groups)[2].order_type, OrderType::DayTrade);
    // With opsh 0 the day-trade group has no quantity, and its average price is NaN.
    EXPECT_TRUE(std::isnan((*groups)[2].filled_avg_price));

    // An XBBOPACCS list with nothing in it is an error, not an empty result.
    auto none = RealizedSummary::list_from_reply(json::parse(R"({"XBBOPACCS": []})"), "d", "d");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().display(), "查無資料");
}

// The date "A" and the original quota 5 match the second XPIGAUGES row's ggdd and ggso. The first
// row's integer ggdd does not stop the day-trade read, and stock_no stays None although the third
// row carries symb.
TEST(DayTradeStockInfo, MergesTheSecondRowIntoTheFirst) {
    const json reply = json::parse(R"({"XBIFSINSS": {"XBIFSINSS": [{"XPIGAUGES": {"XPIGAUGES": [
        {"ggno": 3, "ggdd": 5},
        {"ggno": 1, "ggdd": "A", "ggso": 5},
        {"ggno": -1, "ggdd": "B", "ggso": 7, "ggif": 1, "symb": "2330"},
        {"ggno": 2, "ggdd": "C", "gglo": 9}]}}]}})");
    auto info = DayTradeStockInfo::from_reply(reply);
    ASSERT_TRUE(info) << info.error().display();
    EXPECT_EQ(record::print_oneline(*info),
              R"(DayTradeStockInfo { stock_no: None, date: "A", daytrade_orig_quota: 5, )"
              R"(daytrade_tradable_quota: None, )"
              R"(precollect_single: None, precollect_accumulate: None, status: 1 })");
    // The margin read of the same reply fails on that first row, whose ggdd must be a string.
    auto margin = MarginShortQuota::from_reply(reply);
    ASSERT_FALSE(margin);
    EXPECT_EQ(margin.error().display(), "invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace sdk_core::vemar::models::stock
