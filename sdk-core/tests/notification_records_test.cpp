// The four records that order and fill notifications carry (stock and futures and options order
// results and fills), with their order steps and the one-member filled-history replies.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"
#include "util/base64.hpp"
#include "vemar/models/futopt/filled.hpp"
#include "vemar/models/futopt/order_result.hpp"
#include "vemar/models/stock/filled.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/record/print.hpp"
#include "vemar/record/read.hpp"

namespace sdk_core::vemar::models {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace constants;

// --- helpers -------------------------------------------------------------------------------------

// "ok" when the read succeeds, else the reader's text.
template <class T>
std::string outcome(const std::expected<T, JsonError>& result) {
    // Collapsing success and failure into one string lets a table compare both kinds of result
    // with a single EXPECT_EQ, so an error text must match character for character.
    return result ? std::string("ok") : result.error().message;
}

// Adapts record::read<T> to the plain `std::string(const json&)` shape, so each instantiation can
// be stored as the function pointer of a ReadCase row.
template <class T>
std::string read_outcome(const json& value) {
    return outcome(record::read<T>(value));
}

// The stock order result is read through its own OrderResult::read, not through record::read, so
// it needs an adapter of its own to sit in a ReadCase table.
std::string stock_order_outcome(const json& value) { return outcome(stock::OrderResult::read(value)); }

// The futures and options order result goes through its static deserialize, which has the same
// expected-or-JsonError shape that outcome takes.
std::string futopt_order_outcome(const json& value) { return outcome(futopt::FutOptOrderResult::deserialize(value)); }

// One table row: a function pointer, so rows for different record types can share one vector, the
// JSON to read, and the exact text that outcome must yield.
struct ReadCase {
    std::string (*read)(const json&);
    json input;
    std::string outcome;  // "ok" or the error text
};

// EXPECT rather than ASSERT keeps the loop going, so every failing row is reported, and the dumped
// input on each failure identifies the row.
void expect_outcomes(const std::vector<ReadCase>& cases) {
    for (const ReadCase& c : cases) {
        EXPECT_EQ(c.read(c.input), c.outcome) << c.input.dump();
    }
}

// The object is taken by value, so the shared constants are never changed. Setting a key to
// nullptr stores a JSON null, which readers treat differently from a key that `without` removes.
json with(json object, const std::string& key, json value) {
    object[key] = std::move(value);
    return object;
}

// Pairs are assigned in order, so if a key appears twice the later value wins. Tests use this
// overload to plant two wrong values at once and see which one is reported.
json with(json object, std::initializer_list<std::pair<std::string, json>> members) {
    for (const auto& [key, value] : members) object[key] = value;
    return object;
}

// Erasing a key the object lacks is a no-op in nlohmann::json, so callers may list keys that are
// already absent.
json without(json object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) object.erase(key);
    return object;
}

// The array form of an object: its values in the record's wire order, null where it has none.
json as_array(const json& object, const std::vector<std::string>& keys) {
    // Keys the object lacks become null, so the array keeps its full wire length. With the minimal
    // body this yields the array form with nulls everywhere except the required positions.
    json array = json::array();
    for (const auto& key : keys) array.push_back(object.contains(key) ? object.at(key) : json(nullptr));
    return array;
}

// The count is clamped to the array's size. Tests use it to build array forms that stop early,
// where the trailing members are missing rather than null.
json first(const json& array, std::size_t length) {
    json out = json::array();
    for (std::size_t i = 0; i < length && i < array.size(); ++i) out.push_back(array[i]);
    return out;
}

// One extra trailing null pushes an array past the longest form a record takes, so the reader's
// too-many-elements error can be checked.
json longer(json array) {
    array.push_back(nullptr);
    return array;
}

// The wire orders, as the server's array forms put the members.
const std::vector<std::string> kStockOrderKeys = {
    "_oxtp", "domn", "date", "lino", "sess", "txse", "comp", "sett", "comm", "asty", "mark", "symb",
    "losh",  "txpt", "txpr", "txsh", "txcn", "txst", "ttst", "txtr", "ttpt", "txvp", "txun", "txvs",
    "txex",  "txem", "ttov", "ttor", "clor", "tttm", "txtm", "ttec", "txec", "XBFTXSTTS"};

// Fourteen members, the count the FilledData array-form errors name. Any change to this order
// changes which value lands in which member.
const std::vector<std::string> kStockFillKeys = {"date", "comp", "sett", "comm", "symb", "losh", "txtr",
                                                 "txse", "fxse", "agpr", "agsh", "fxpr", "fxtm", "clor"};

// Forty-four members, the count that appears in the FutOptOrderResultHidden length errors. Several
// leg and price members sit between the required ones, which is why short arrays fail at uneven
// lengths.
const std::vector<std::string> kFutOptOrderKeys = {
    "_oxtp", "domn", "date", "lino", "sess", "txse", "comp", "sett", "comm", "asty", "mark",
    "symb",  "txun", "curr", "exdt", "stpr", "capu", "losh", "sesy", "seed", "sesp", "secp",
    "sels",  "txpt", "txpr", "txvp", "txsh", "txvs", "txcn", "txtr", "txst", "ttst", "txex",
    "txem",  "txtm", "ttov", "ttor", "ttpt", "clor", "tttm", "ttec", "txec", "ttck", "XBFTXSTTS"};

// Twenty-two members. The leg fields "sesy" to "sels" come last, and of these only position 17
// ("sesy") is needed in the array form.
const std::vector<std::string> kFutOptFillKeys = {"date", "comp", "sett", "comm", "symb", "losh", "txtr", "txse",
                                                  "clor", "fxse", "agpr", "agsh", "fxpr", "fxtm", "exdt", "stpr",
                                                  "capu", "sesy", "seed", "sesp", "secp", "sels"};

// A stock order notification of a partly filled order, with the members the message text is made
// of ("txen") and one no record knows ("XBFTXORD").
const json kStockOrderBody = json::parse(R"({
    "_oxtp": 0, "domn": 1, "date": "20240105", "lino": 0, "sess": 0, "txse": "00000123", "comp": 6460,
    "sett": "1234567", "comm": "A0001", "asty": 1, "mark": "TAISEC", "symb": "2330", "losh": 1, "txpt": 0,
    "txpr": 580.5, "txsh": 2000, "txcn": 0, "txst": 10, "ttst": 24, "txtr": 0, "ttpt": 0, "txvp": 580.5,
    "txun": 1000, "txvs": 2000, "txex": 1000, "txem": 580500.4, "ttov": 2000, "ttor": 580.5, "clor": "note",
    "tttm": "093015123", "txtm": "090000000", "ttec": "E1", "txec": "0000",
    "txen": "委託成功", "XBFTXORD": {"x": 1},
    "XBFTXSTTS": {"XBFTXSTTS": [
        {"tttp": 0, "tttm": "090000000", "ttov": 0, "ttva": 2000, "ttor": 0, "ttra": 580.5, "ttst": 10, "ttec": null},
        [50, "093015123", 1000, 1000, 580000, 580500, 24, null]]}
})");

// Worked values: "txem" 580500.4 becomes filled_money 580500 because stock filled money is
// rounded. Both ttst 24 and txst 10 are present, and status is 4 because ttst wins and 24 maps to
// 4. The fill step [50, …, 1000, 1000, 580000, 580500, …] divides to 580 and 580.5. The first
// step, with tttp 0, keeps its raw 0 and 580.5 and has no filled_money. "txec" "0000" is chosen
// over "ttec" "E1".
const char* const kStockOrderPrinted =
    "OrderResult {\n"
    "    function_type: 0,\n"
    "    date: \"20240105\",\n"
    "    seq_no: \"00000123\",\n"
    "    branch_no: \"6460\",\n"
    "    account: \"1234567\",\n"
    "    order_no: \"A0001\",\n"
    "    asset_type: 1,\n"
    "    market: \"TAISEC\",\n"
    "    market_type: Common,\n"
    "    stock_no: \"2330\",\n"
    "    buy_sell: Buy,\n"
    "    price_type: Limit,\n"
    "    price: 580.5,\n"
    "    quantity: 2000,\n"
    "    time_in_force: ROD,\n"
    "    order_type: Stock,\n"
    "    is_pre_order: false,\n"
    "    status: 4,\n"
    "    after_price_type: Limit,\n"
    "    after_price: 580.5,\n"
    "    unit: 1000,\n"
    "    after_qty: 2000,\n"
    "    filled_qty: 1000,\n"
    "    filled_money: 580500,\n"
    "    before_qty: 2000,\n"
    "    before_price: 580.5,\n"
    "    user_def: \"note\",\n"
    "    last_time: \"093015123\",\n"
    "    details: [\n"
    "        OrderDetail {\n"
    "            function_type: 0,\n"
    "            modified_time: \"090000000\",\n"
    "            before_qty: 0,\n"
    "            after_qty: 2000,\n"
    "            before_price: 0,\n"
    "            after_price: 580.5,\n"
    "            filled_money: None,\n"
    "            status: 10,\n"
    "            err_msg: None,\n"
    "        },\n"
    "        OrderDetail {\n"
    "            function_type: 50,\n"
    "            modified_time: \"093015123\",\n"
    "            before_qty: 1000,\n"
    "            after_qty: 1000,\n"
    "            before_price: 580,\n"
    "            after_price: 580.5,\n"
    "            filled_money: 580500,\n"
    "            status: 24,\n"
    "            err_msg: None,\n"
    "        },\n"
    "    ],\n"
    "    error_message: \"0000\",\n"
    "}";

// The five members the object form reads with nothing else: domn, date, txse, comp and sett. comp
// is a number on the wire but is printed as the string branch_no.
const json kStockOrderMinimal = json::parse(R"({"domn": 1, "date": "20240105", "txse": "1", "comp": 6460, "sett": "26"})");

// "txen" and "XBFTXFIL" are not in kStockFillKeys, so the object read must ignore them for the
// object form and the array form to print alike. "clor" is an explicit null.
const json kStockFillBody = json::parse(R"({
    "date": "20240105", "comp": 6460, "sett": "1234567", "comm": "A0001", "symb": "2330", "losh": 1, "txtr": 0,
    "txse": "00000123", "fxse": "00000001", "agpr": 580.5, "agsh": 1000, "fxpr": 580, "fxtm": "093015123",
    "clor": null, "txen": "成交", "XBFTXFIL": true
})");

// The fill's prices print with a decimal even when whole, for example "fxpr" 580 prints as 580.0,
// while the order result printed above shows a whole 580 as 580.
const char* const kStockFillPrinted =
    "FilledData {\n"
    "    date: \"20240105\",\n"
    "    branch_no: \"6460\",\n"
    "    account: \"1234567\",\n"
    "    order_no: \"A0001\",\n"
    "    stock_no: \"2330\",\n"
    "    buy_sell: Buy,\n"
    "    order_type: Stock,\n"
    "    seq_no: \"00000123\",\n"
    "    filled_no: \"00000001\",\n"
    "    filled_avg_price: 580.5,\n"
    "    filled_qty: 1000,\n"
    "    filled_price: 580.0,\n"
    "    filled_time: \"093015123\",\n"
    "    user_def: None,\n"
    "}";

// A futures and options order notification of a two-leg option order whose rest the exchange
// cancelled, its second step in the array form.
const json kFutOptOrderBody = json::parse(R"({
    "_oxtp": 0, "domn": 2, "date": "20240105", "lino": 2, "sess": 0, "txse": "00000456", "comp": 9801,
    "sett": "7654321", "comm": "B0002", "asty": 2, "mark": "TAIFEX", "symb": "TXO", "txun": 1, "curr": "NTD",
    "exdt": 202402, "stpr": 180005, "capu": 1, "losh": 2, "sesy": "TXO", "seed": 202403, "sesp": 181000,
    "secp": 2, "sels": 1, "txpt": 0, "txpr": 125.5, "txvp": 125, "txsh": 3, "txvs": 3, "txcn": 20, "txtr": 4,
    "txst": 10, "ttst": 30, "txex": 1, "txem": 6275.5, "txtm": "084501000", "ttov": 3, "ttor": 125.5, "ttpt": 10,
    "clor": "hedge", "tttm": "084502500", "ttec": "E2", "txec": "E1", "ttck": "9090",
    "tten": "委託成功", "txen": "刪單",
    "XBFTXSTTS": {"XBFTXSTTS": [
        {"tttp": 0, "tttm": "084501000", "ttov": 0, "ttva": 3, "ttor": 0, "ttra": 125.5, "ttck": null, "ttst": 10,
         "ttec": null},
        [50, "084502500", 1, 1, 125.5, 125.5, "9090", 30, "x"]]}
})");

// Worked values: "stpr" 180005 becomes strike_price 18000.5 and "sesp" 181000 becomes 18100.
// "exdt" 202402 becomes the string "202402". capu 1 gives Call and secp 2 gives Put; losh 2 gives
// Sell and sels 1 gives Buy. "ttck" "9090" puts the stabilisation text in error_message ahead of
// "txec" "E1". "txem" 6275.5 is kept unrounded, unlike stock. The fill step divides 125.5 by 1 lot
// for both prices.
const char* const kFutOptOrderPrinted =
    "FutOptOrderResult {\n"
    "    function_type: 0,\n"
    "    date: \"20240105\",\n"
    "    seq_no: \"00000456\",\n"
    "    branch_no: \"9801\",\n"
    "    account: \"7654321\",\n"
    "    order_no: \"B0002\",\n"
    "    asset_type: 2,\n"
    "    market: \"TAIFEX\",\n"
    "    market_type: Option,\n"
    "    symbol: \"TXO\",\n"
    "    unit: 1,\n"
    "    currency: \"NTD\",\n"
    "    expiry_date: \"202402\",\n"
    "    strike_price: 18000.5,\n"
    "    call_put: Call,\n"
    "    buy_sell: Sell,\n"
    "    symbol_leg2: \"TXO\",\n"
    "    expiry_date_leg2: \"202403\",\n"
    "    strike_price_leg2: 18100,\n"
    "    call_put_leg2: Put,\n"
    "    buy_sell_leg2: Buy,\n"
    "    price_type: Limit,\n"
    "    price: 125.5,\n"
    "    after_price: 125,\n"
    "    lot: 3,\n"
    "    after_lot: 3,\n"
    "    time_in_force: IOC,\n"
    "    order_type: FdayTrade,\n"
    "    status: 30,\n"
    "    is_pre_order: false,\n"
    "    after_price_type: Market,\n"
    "    filled_lot: 1,\n"
    "    filled_money: 6275.5,\n"
    "    before_lot: 3,\n"
    "    before_price: 125.5,\n"
    "    user_def: \"hedge\",\n"
    "    last_time: \"084502500\",\n"
    "    details: [\n"
    "        FutOptOrderDetail {\n"
    "            function_type: 0,\n"
    "            modified_time: \"084501000\",\n"
    "            before_lot: 0,\n"
    "            after_lot: 3,\n"
    "            before_price: 0,\n"
    "            after_price: 125.5,\n"
    "            filled_money: None,\n"
    "            error_message: None,\n"
    "            status: 10,\n"
    "            err_msg: None,\n"
    "        },\n"
    "        FutOptOrderDetail {\n"
    "            function_type: 50,\n"
    "            modified_time: \"084502500\",\n"
    "            before_lot: 1,\n"
    "            after_lot: 1,\n"
    "            before_price: 125.5,\n"
    "            after_price: 125.5,\n"
    "            filled_money: 125.5,\n"
    "            error_message: \"交易所穩定價格機制啟動，剩餘口數已取消\",\n"
    "            status: 30,\n"
    "            err_msg: \"x\",\n"
    "        },\n"
    "    ],\n"
    "    error_message: \"交易所穩定價格機制啟動，剩餘口數已取消\",\n"
    "}";

// The same five required members as the stock minimal body, with domn 2. Lacking lino and sess, it
// converts to market_type UnDefined, whereas the stock body converts to UnSupported.
const json kFutOptOrderMinimal =
    json::parse(R"({"domn": 2, "date": "20240105", "txse": "1", "comp": 9801, "sett": "26"})");

// "agpr" is a whole 20890 and prints as 20890.0. "clor" is null and "txen" lies outside the wire
// keys, so the object form must ignore it.
const json kFutOptFillBody = json::parse(R"({
    "date": "20240105", "comp": 9801, "sett": "7654321", "comm": "B0002", "symb": "TXO", "losh": 2, "txtr": 0,
    "txse": "00000456", "clor": null, "fxse": "F0001", "agpr": 20890, "agsh": 2, "fxpr": 20890.5,
    "fxtm": "084502500", "exdt": 202402, "stpr": 180005, "capu": 1, "sesy": "TXO", "seed": 202403,
    "sesp": 181000, "secp": 2, "sels": 1, "txen": "成交"
})");

// order_type New comes from "txtr" 0. call_put and buy_sell for the second leg come from "secp" 2
// and "sels" 1, the same codes the order result maps to Put and Buy.
const char* const kFutOptFillPrinted =
    "FutOptFilledData {\n"
    "    date: \"20240105\",\n"
    "    branch_no: \"9801\",\n"
    "    account: \"7654321\",\n"
    "    order_no: \"B0002\",\n"
    "    symbol: \"TXO\",\n"
    "    buy_sell: Sell,\n"
    "    order_type: New,\n"
    "    seq_no: \"00000456\",\n"
    "    user_def: None,\n"
    "    filled_no: \"F0001\",\n"
    "    filled_avg_price: 20890.0,\n"
    "    filled_lot: 2,\n"
    "    filled_price: 20890.5,\n"
    "    filled_time: \"084502500\",\n"
    "    expiry_date: \"202402\",\n"
    "    strike_price: 18000.5,\n"
    "    call_put: Call,\n"
    "    symbol_leg2: \"TXO\",\n"
    "    expiry_date_leg2: \"202403\",\n"
    "    strike_price_leg2: 18100,\n"
    "    call_put_leg2: Put,\n"
    "    buy_sell_leg2: Buy,\n"
    "}";

// The twelve members a fill cannot do without. "losh" 1 gives buy_sell Buy, and "txse", "clor" and
// every leg member are absent.
const json kFutOptFillRequired = json::parse(R"({
    "date": "20240105", "comp": 9801, "sett": "26", "comm": "B0002", "symb": "TXF", "losh": 1, "txtr": 0,
    "fxse": "F0001", "agpr": 20890, "agsh": 1, "fxpr": 20890, "fxtm": "084502500"
})");

// --- stock order results --------------------------------------------------------------------------

TEST(StockOrderResultRecord, NotificationBodyInBothForms) {
    // The multi-line print covers every member, so a single string comparison checks the whole
    // conversion of the notification body.
    auto object = stock::OrderResult::read(kStockOrderBody);
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(record::print_multiline(*object), kStockOrderPrinted);

    // The array form drops "txen" and "XBFTXORD", which are not wire keys. Matching the object
    // form's print therefore also shows that the object read ignores unknown members.
    auto array = stock::OrderResult::read(as_array(kStockOrderBody, kStockOrderKeys));
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(record::print_multiline(*array), kStockOrderPrinted);

    // Taken over, the body gives the same record.
    json body = kStockOrderBody;
    auto moved = stock::OrderResult::read(std::move(body));
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_EQ(record::print_multiline(*moved), kStockOrderPrinted);
}

TEST(StockOrderResultRecord, OnlyTheRequiredMembers) {
    // With only the required members, market_type is UnSupported because lino and sess are
    // missing. last_time is "" because neither time is present, and is_pre_order is false because
    // txst is absent.
    auto r = stock::OrderResult::read(kStockOrderMinimal);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(record::print_oneline(*r),
              "OrderResult { function_type: None, date: \"20240105\", seq_no: \"1\", branch_no: \"6460\", "
              "account: \"26\", order_no: None, asset_type: None, market: None, market_type: UnSupported, "
              "stock_no: None, buy_sell: None, price_type: None, price: None, quantity: None, time_in_force: None, "
              "order_type: None, is_pre_order: false, status: None, after_price_type: None, after_price: None, "
              "unit: None, after_qty: None, filled_qty: None, filled_money: None, before_qty: None, "
              "before_price: None, user_def: None, last_time: \"\", details: None, error_message: None }");

    // Null reads as absent in every member that is not required.
    json nulls = kStockOrderMinimal;
    // Only absent keys are set to null. A null in one of the five required members would fail the
    // read instead of leaving it absent.
    for (const auto& key : kStockOrderKeys) {
        if (!nulls.contains(key)) nulls[key] = nullptr;
    }
    auto with_nulls = stock::OrderResult::read(nulls);
    ASSERT_TRUE(with_nulls) << with_nulls.error().message;
    EXPECT_EQ(record::print_oneline(*with_nulls), record::print_oneline(*r));
}

// The one-line form, as the cancellation log lines show an order result, writes its steps in the
// multi-line form.
TEST(StockOrderResultRecord, OnelineFormWritesTheStepsMultiline) {
    // The same prefix as the minimal record's one-line print. Only the details text differs from
    // case to case.
    const std::string head =
        "OrderResult { function_type: None, date: \"20240105\", seq_no: \"1\", branch_no: \"6460\", "
        "account: \"26\", order_no: None, asset_type: None, market: None, market_type: UnSupported, "
        "stock_no: None, buy_sell: None, price_type: None, price: None, quantity: None, time_in_force: None, "
        "order_type: None, is_pre_order: false, status: None, after_price_type: None, after_price: None, "
        "unit: None, after_qty: None, filled_qty: None, filled_money: None, before_qty: None, "
        "before_price: None, user_def: None, last_time: \"\", details: ";
    const std::string tail = ", error_message: None }";
    // Worked step: a fill step (tttp 50) gives before_price 25000/1000 = 25 and after_price
    // 12750/500 = 25.5, with filled_money the raw 12750. No "ttst" prints status None, and the
    // quote in "ttec" is escaped in the printed text.
    const struct {
        json steps;
        std::string details;
    } cases[] = {
        {nullptr, "None"},
        {json::array(), "[]"},
        {json::parse(R"([{"tttp": 50, "tttm": "093100000", "ttov": 1000, "ttva": 500, "ttor": 25000,
                          "ttra": 12750, "ttec": "E\"1"}])"),
         "[\n"
         "    OrderDetail {\n"
         "        function_type: 50,\n"
         "        modified_time: \"093100000\",\n"
         "        before_qty: 1000,\n"
         "        after_qty: 500,\n"
         "        before_price: 25,\n"
         "        after_price: 25.5,\n"
         "        filled_money: 12750,\n"
         "        status: None,\n"
         "        err_msg: \"E\\\"1\",\n"
         "    },\n"
         "]"},
    };
    for (const auto& c : cases) {
        // The steps are wrapped as {"XBFTXSTTS": steps}, the same nesting the notification body
        // uses for its steps member.
        auto r = stock::OrderResult::read(with(kStockOrderMinimal, "XBFTXSTTS", json{{"XBFTXSTTS", c.steps}}));
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(record::print_oneline(*r), head + c.details + tail) << c.steps.dump();
    }
}

TEST(StockOrderResultRecord, ReadErrorsAndArrayLengths) {
    // short_by is the tail of every too-short message. The number before it is where the reader
    // gave up: a cut that ends inside a run of optional positions is reported at the first
    // required position after that run. For example, 25 elements skip optional position 25 and
    // fail at 26.
    const json full = as_array(kStockOrderBody, kStockOrderKeys);
    const std::string short_by = ", expected struct OrderResultHidden with 34 elements";
    // Besides the sort rule noted below, these rows fix three more orders. Missing fields are
    // reported in wire order, so domn comes before date. A wrong type is reported ahead of a
    // missing field. Integer members reject a whole float such as 5000.0. An unreadable
    // "XBFTXSTTS" does not fail the record.
    expect_outcomes({
        {stock_order_outcome, without(kStockOrderMinimal, {"sett"}), "missing field `sett`"},
        {stock_order_outcome, without(kStockOrderMinimal, {"domn", "date"}), "missing field `domn`"},
        {stock_order_outcome, without(with(kStockOrderMinimal, "domn", "1"), {"sett"}),
         "invalid type: string \"1\", expected i32"},
        {stock_order_outcome, with(kStockOrderMinimal, "domn", nullptr), "invalid type: null, expected i32"},
        {stock_order_outcome, with(kStockOrderMinimal, "domn", 1.0), "invalid type: floating point `1.0`, expected i32"},
        {stock_order_outcome, with(kStockOrderMinimal, "domn", 2147483648LL),
         "invalid value: integer `2147483648`, expected i32"},
        {stock_order_outcome, with(kStockOrderMinimal, "comp", "6460"), "invalid type: string \"6460\", expected f64"},
        {stock_order_outcome, with(kStockOrderMinimal, "sett", 26), "invalid type: integer `26`, expected a string"},
        {stock_order_outcome, with(kStockOrderMinimal, "txsh", 5000), "ok"},
        {stock_order_outcome, with(kStockOrderMinimal, "txsh", 5000.0),
         "invalid type: floating point `5000.0`, expected i64"},
        {stock_order_outcome, with(kStockOrderMinimal, "txsh", 9223372036854775808ULL),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {stock_order_outcome, with(kStockOrderMinimal, "txem", "25"), "invalid type: string \"25\", expected f64"},
        {stock_order_outcome, with(kStockOrderMinimal, "losh", "2"), "invalid type: string \"2\", expected i64"},
        {stock_order_outcome, with(kStockOrderMinimal, "XBFTXSTTS", "x"), "ok"},
        // Of two wrong values the one whose key sorts first is reported.
        {stock_order_outcome, with(kStockOrderMinimal, {{"txpr", "x"}, {"comm", 5}}),
         "invalid type: integer `5`, expected a string"},
        {stock_order_outcome, json(nullptr), "invalid type: null, expected struct OrderResultHidden"},
        {stock_order_outcome, json("x"), "invalid type: string \"x\", expected struct OrderResultHidden"},
        // Positions 12, 13, 16, 19, 20, 25 and 33 may be missing from the end of the array.
        {stock_order_outcome, full, "ok"},
        {stock_order_outcome, first(full, 33), "ok"},
        {stock_order_outcome, first(full, 32), "invalid length 32" + short_by},
        {stock_order_outcome, first(full, 26), "invalid length 26" + short_by},
        {stock_order_outcome, first(full, 25), "invalid length 26" + short_by},
        {stock_order_outcome, first(full, 21), "invalid length 21" + short_by},
        {stock_order_outcome, first(full, 20), "invalid length 21" + short_by},
        {stock_order_outcome, first(full, 19), "invalid length 21" + short_by},
        {stock_order_outcome, first(full, 17), "invalid length 17" + short_by},
        {stock_order_outcome, first(full, 16), "invalid length 17" + short_by},
        {stock_order_outcome, first(full, 14), "invalid length 14" + short_by},
        {stock_order_outcome, first(full, 13), "invalid length 14" + short_by},
        {stock_order_outcome, first(full, 12), "invalid length 14" + short_by},
        {stock_order_outcome, first(full, 0), "invalid length 0" + short_by},
        {stock_order_outcome, longer(full), "invalid length 35, expected fewer elements in array"},
    });

    // In the array form null is absent for "_oxtp" and a wrong kind for "domn".
    json array = full;
    // Position 0 is "_oxtp", which is optional, so a null there leaves function_type absent.
    // Position 1 is "domn", which is required, so the same null fails the read.
    array[0] = nullptr;
    auto r = stock::OrderResult::read(array);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->function_type, std::nullopt);
    array[1] = nullptr;
    EXPECT_EQ(stock_order_outcome(array), "invalid type: null, expected i32");

    // A short array leaves the defaulted members absent.
    auto short_array = stock::OrderResult::read(first(full, 33));
    ASSERT_TRUE(short_array);
    EXPECT_EQ(short_array->details, std::nullopt);
}

TEST(StockOrderResultRecord, MemberValues) {
    // "txpr" 41 is a JSON integer and is read as the float 41.0. "losh" 2 maps to Sell.
    auto r = stock::OrderResult::read(with(kStockOrderMinimal, {{"txpr", 41}, {"losh", 2}}));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->price, 41.0);
    EXPECT_EQ(r->buy_sell, BSAction::Sell);
    EXPECT_EQ(r->branch_no, "6460");

    // Three outcomes of the "txtr" code: 3 maps to a named type, 5 is a code the record knows but
    // marks UnSupported, and 99 falls through to UnDefined.
    const std::pair<json, OrderType> order_types[] = {{3, OrderType::Margin}, {5, OrderType::UnSupported},
                                                      {99, OrderType::UnDefined}};
    for (const auto& [code, type] : order_types) {
        auto t = stock::OrderResult::read(with(kStockOrderMinimal, "txtr", code));
        ASSERT_TRUE(t) << code;
        EXPECT_EQ(t->order_type, type) << code;
    }
    // "losh" 3 is a known side code that maps to UnSupported, not UnDefined.
    auto unsupported = stock::OrderResult::read(with(kStockOrderMinimal, "losh", 3));
    ASSERT_TRUE(unsupported);
    EXPECT_EQ(unsupported->buy_sell, BSAction::UnSupported);
}

// "txem" is rounded to a whole number, halves away from zero, saturating at the ends of i64.
TEST(StockOrderResultRecord, FilledMoneyIsRounded) {
    // Halves round away from zero, so -0.5 gives -1. Values beyond i64 clamp: 1e19 and the largest
    // u64 both give i64 max. Null stays absent, and non-numbers keep the f64 type error.
    const std::pair<const char*, const char*> cases[] = {
        {"2.5", "3"},
        {"-0.5", "-1"},
        {"-2.5", "-3"},
        {"2.4", "2"},
        {"1234.5", "1235"},
        {"-1234.5", "-1235"},
        {"7", "7"},
        {"1e19", "9223372036854775807"},
        {"9223372036854775807", "9223372036854775807"},
        {"18446744073709551615", "9223372036854775807"},
        {"-1e19", "-9223372036854775808"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"null", "None"},
        {R"("25")", "invalid type: string \"25\", expected f64"},
        {"true", "invalid type: boolean `true`, expected f64"},
    };
    for (const auto& [input, text] : cases) {
        const auto r = stock::deserialize_rounded_i64(json::parse(input));
        // The result has three layers: the expected holds an error or an optional, and the
        // optional holds the i64 or nothing. Each layer is flattened to text so one comparison
        // covers all of them.
        const std::string got = !r ? r.error().message : *r ? std::to_string(**r) : "None";
        EXPECT_EQ(got, text) << input;
    }
}

TEST(StockOrderResultRecord, OrderStepsUnderTheWrapper) {
    const json step1 = json::parse(R"({"tttp": 30, "tttm": "090000000"})");
    const json step_without_time = json::parse(R"({"tttp": 30})");
    // Returns the step count, or nullopt when details is absent. It still EXPECTs the whole record
    // to read, because a bad steps member must not fail the order result.
    const auto steps_of = [](const json& member) -> std::optional<std::size_t> {
        auto r = stock::OrderResult::read(with(kStockOrderMinimal, "XBFTXSTTS", member));
        EXPECT_TRUE(r) << member.dump();
        if (!r || !r->details) return std::nullopt;
        return r->details->size();
    };
    // The second step carries only "tttm", the one member a step must have, so both steps are
    // kept.
    EXPECT_EQ(steps_of({{"XBFTXSTTS", {step1, {{"tttm", "093000000"}}}}}), 2U);
    // The wrapper's array form is a one-element array whose single element is the list of steps.
    EXPECT_EQ(steps_of(json::array({json::array({step1})})), 1U);
    EXPECT_EQ(steps_of({{"XBFTXSTTS", json::array()}}), 0U);
    // One step without "tttm" makes the whole list unreadable and details absent, rather than
    // dropping only that step. Null, an object without the member, an empty array and a
    // two-element array likewise yield no details.
    const json unreadable[] = {
        {{"XBFTXSTTS", {step1, step_without_time}}}, nullptr, json::object(), json::array(), "x", 5,
        json::array({json::array(), 1}),
    };
    for (const json& member : unreadable) EXPECT_EQ(steps_of(member), std::nullopt) << member.dump();

    // Steps keep their wire order, so details[0] is the first step sent.
    auto ordered = stock::OrderResult::read(with(kStockOrderMinimal, "XBFTXSTTS",
                                                 {{"XBFTXSTTS", {step1, {{"tttm", "t2"}}}}}));
    ASSERT_TRUE(ordered && ordered->details);
    EXPECT_EQ((*ordered->details)[0].modified_time, "090000000");
    EXPECT_EQ((*ordered->details)[1].modified_time, "t2");
}

TEST(StockOrderResultRecord, StepAndWrapperReadErrors) {
    // Both adapters read the inner types directly, to pin the error texts that the order result
    // otherwise hides behind an absent details.
    const auto step = read_outcome<stock::OrderDetailHidden>;
    const auto wrapper = read_outcome<stock::order_result::Wrapper>;
    // A step's array form must have exactly eight elements, none of which may be left off. Unknown
    // members such as "memo" are ignored. A wrapper fails the whole list at the first step that
    // lacks "tttm", even if earlier steps read.
    expect_outcomes({
        {step, json::parse(R"({"tttm": "090000000"})"), "ok"},
        {step, json::parse(R"({"tttm": "t", "ttov": 1000, "ttva": 0, "ttor": 35, "ttra": 35.5, "memo": 1})"), "ok"},
        {step, json::object(), "missing field `tttm`"},
        {step, json::parse(R"({"tttm": null})"), "invalid type: null, expected a string"},
        {step, json::parse(R"({"tttm": "t", "ttov": 1000.0})"), "invalid type: floating point `1000.0`, expected i64"},
        {step, json::parse(R"({"tttm": "t", "tttp": 4294967296})"), "invalid value: integer `4294967296`, expected i32"},
        {step, json::parse(R"({"tttm": "t", "tttp": null})"), "ok"},
        {step, json::parse(R"([50, "t", null, null, null, null, null, null])"), "ok"},
        {step, json::parse(R"([50, "t", null, null, null, null, null])"),
         "invalid length 7, expected struct OrderDetailHidden with 8 elements"},
        {step, json::parse(R"([50, "t", null, null, null, null, null, null, null])"),
         "invalid length 9, expected fewer elements in array"},
        {step, json(5), "invalid type: integer `5`, expected struct OrderDetailHidden"},
        {wrapper, json::array(), "invalid length 0, expected struct Wrapper with 1 element"},
        {wrapper, json::parse("[[], 1]"), "invalid length 2, expected fewer elements in array"},
        {wrapper, json::parse(R"({"XBFTXSTTS": {}})"), "invalid type: map, expected a sequence"},
        {wrapper, json::parse(R"({"XBFTXSTTS": [{"tttm": "a"}, {"tttm": "b"}, {}]})"), "missing field `tttm`"},
        {wrapper, json(nullptr), "invalid type: null, expected struct Wrapper"},
        {wrapper, json::parse(R"({"XBFTXSTTS": null, "other": 1})"), "ok"},
    });

    // The members appear in an order different from the wire order, yet land by name: before_qty
    // comes from "ttov" and after_qty from "ttva". The equal values 1000 therefore only check
    // placement, not any division.
    auto r = stock::OrderResult::read(with(kStockOrderMinimal, "XBFTXSTTS", json::parse(R"({"XBFTXSTTS": [
        {"tttp": 50, "tttm": "t", "ttov": 1000, "ttor": 35, "ttva": 1000, "ttra": 35.5}]})")));
    ASSERT_TRUE(r && r->details && r->details->size() == 1);
    EXPECT_EQ((*r->details)[0].before_qty, 1000);
    EXPECT_EQ((*r->details)[0].after_qty, 1000);
}

// The four inputs from which the market type is derived, with the type expected. log is the Info
// message from_hidden must write for the case, or nullptr if it writes none.
struct HiddenCase {
    std::int32_t domn;
    std::optional<std::int32_t> lino;
    std::optional<std::int32_t> sess;
    std::optional<std::string> mark;
    MarketType market_type;
    const char* log;  // the Info line it leaves, or nullptr
};

// The table is a function-local static, so the market-type test and the logging death test iterate
// the same rows in the same order. The death test relies on that order to match the written lines.
const std::vector<HiddenCase>& stock_market_cases() {
    static const std::vector<HiddenCase> all = {
        {1, 0, 0, std::nullopt, MarketType::Common, nullptr},
        {1, 30, 0, std::nullopt, MarketType::Fixing, nullptr},
        {1, 20, 0, std::nullopt, MarketType::IntradayOdd, nullptr},
        {1, 20, 1, std::nullopt, MarketType::Odd, nullptr},
        {1, 40, 0, std::nullopt, MarketType::UnSupported, "unsupported MarketType. domn=1, lino=40, sess=0"},
        {1, 25, 0, std::nullopt, MarketType::UnDefined, "undefined MarketType. domn=1, lino=25, sess=0"},
        {1, 0, 1, std::nullopt, MarketType::UnDefined, "undefined MarketType. domn=1, lino=0, sess=1"},
        {1, 10, 1, std::nullopt, MarketType::UnSupported, "unsupported MarketType. domn=1, lino=10, sess=1"},
        {1, 20, 2, std::nullopt, MarketType::UnDefined, "undefined MarketType. domn=1, lino=20, sess=2"},
        {1, 80, 7, std::nullopt, MarketType::UnSupported, "unsupported MarketType. domn=1, lino=80, sess=7"},
        {2, 11, 0, std::nullopt, MarketType::UnSupported, "unsupported MarketType. domn=2, lino=11, sess=0"},
        {2, 1, 0, std::nullopt, MarketType::UnDefined, "undefined MarketType. domn=2, lino=1, sess=0"},
        {3, 0, 0, std::nullopt, MarketType::UnDefined, "undefined MarketType. domn=3, lino=0, sess=0"},
        {1, 0, 50, std::nullopt, MarketType::UnSupported, "unsupported MarketType. domn=1, lino=0, sess=50"},
        {2, 31, 62, std::nullopt, MarketType::UnSupported, "unsupported MarketType. domn=2, lino=31, sess=62"},
        {1, 20, 0, "TAIEMG", MarketType::EmgOdd, nullptr},
        {1, 0, 0, "TAIEMG", MarketType::Emg, nullptr},
        {1, 25, 0, "TAIEMG", MarketType::Emg, "undefined MarketType. domn=1, lino=25, sess=0"},
        {1, 0, 0, "TAIEMGX", MarketType::Common, nullptr},
        {1, 0, 0, "taiemg", MarketType::Common, nullptr},
        // Without both the segment and the session the market is not told, whatever else says.
        {1, std::nullopt, 0, std::nullopt, MarketType::UnSupported, nullptr},
        {1, std::nullopt, 0, "TAIEMG", MarketType::UnSupported, nullptr},
        {1, 0, std::nullopt, std::nullopt, MarketType::UnSupported, nullptr},
        {1, 40, std::nullopt, std::nullopt, MarketType::UnSupported, "unsupported MarketType. domn=1, lino=40, sess=0"},
        {1, 25, std::nullopt, std::nullopt, MarketType::UnSupported, "undefined MarketType. domn=1, lino=25, sess=0"},
    };
    return all;
}

// Only the four members the market type depends on are set; every other member keeps
// OrderResultHidden's default.
stock::OrderResultHidden stock_hidden(const HiddenCase& c) {
    stock::OrderResultHidden h;
    h.domn = c.domn;
    h.lino = c.lino;
    h.sess = c.sess;
    h.mark = c.mark;
    return h;
}

// TAIEMG rows show that only the exact uppercase mark turns Common into Emg and IntradayOdd into
// EmgOdd. With lino 25 the Emg result still comes with the undefined log line.
TEST(StockOrderResultRecord, MarketTypeOfEverySegment) {
    for (const HiddenCase& c : stock_market_cases()) {
        EXPECT_EQ(stock::OrderResult::from_hidden(stock_hidden(c)).market_type, c.market_type)
            << c.domn << "/" << c.lino.value_or(-1) << "/" << c.sess.value_or(-1) << "/" << c.mark.value_or("");
    }
}

TEST(StockOrderResultRecord, StatusTimesAndErrorText) {
    struct Case {
        std::optional<std::int32_t> txst, ttst;
        std::optional<std::int32_t> status;
        bool is_pre_order;
    };
    // ttst, when present, decides the status, and 14, 24 and 4 all map to 4, while other values
    // such as 30, -4 and -14 pass through. Without ttst, txst is used. In these rows is_pre_order
    // is true exactly where txst is 0, whatever ttst is.
    const Case statuses[] = {
        {std::nullopt, 14, 4, false}, {std::nullopt, 24, 4, false}, {std::nullopt, 4, 4, false},
        {10, 30, 30, false},          {std::nullopt, -4, -4, false}, {std::nullopt, -14, -14, false},
        {10, std::nullopt, 10, false}, {std::nullopt, std::nullopt, std::nullopt, false},
        {0, std::nullopt, 0, true},   {0, 30, 30, true},
    };
    for (const Case& c : statuses) {
        stock::OrderResultHidden h;
        h.txst = c.txst;
        h.ttst = c.ttst;
        const auto r = stock::OrderResult::from_hidden(h);
        EXPECT_EQ(r.status, c.status) << c.txst.value_or(-99) << "/" << c.ttst.value_or(-99);
        EXPECT_EQ(r.is_pre_order, c.is_pre_order) << c.txst.value_or(-99) << "/" << c.ttst.value_or(-99);
    }

    using Text = std::optional<std::string>;
    // "tttm" is preferred over "txtm". With neither present, last_time is the empty string, not
    // absent.
    const std::tuple<Text, Text, std::string> times[] = {
        {"t1", "t2", "t1"}, {std::nullopt, "t2", "t2"}, {"t1", std::nullopt, "t1"}, {std::nullopt, std::nullopt, ""}};
    for (const auto& [tttm, txtm, last_time] : times) {
        stock::OrderResultHidden h;
        h.tttm = tttm;
        h.txtm = txtm;
        EXPECT_EQ(stock::OrderResult::from_hidden(h).last_time, last_time);
    }

    // "txec" is preferred over "ttec". Unlike last_time, error_message stays absent when both are
    // missing.
    const std::tuple<Text, Text, Text> errors[] = {
        {"E1", "E2", "E1"}, {std::nullopt, "E2", "E2"}, {"E1", std::nullopt, "E1"},
        {std::nullopt, std::nullopt, std::nullopt}};
    for (const auto& [txec, ttec, error_message] : errors) {
        stock::OrderResultHidden h;
        h.txec = txec;
        h.ttec = ttec;
        EXPECT_EQ(stock::OrderResult::from_hidden(h).error_message, error_message);
    }
}

TEST(StockOrderResultRecord, FillStepsCarryAmounts) {
    // The fields in aggregate order are tttp, tttm, ttov, ttva, ttor, ttra, ttst and ttec. With
    // tttp 50, before_price = ttor / ttov = 25000/1000 = 25, after_price = ttra / ttva = 12750/500
    // = 25.5, and filled_money is the raw ttra.
    stock::OrderDetailHidden fill{50, "t", 1000, 500, 25000.0, 12750.0, 24, "E"};
    auto d = stock::OrderDetail::from_hidden(fill);
    EXPECT_EQ(d.before_price, 25.0);
    EXPECT_EQ(d.after_price, 25.5);
    EXPECT_EQ(d.filled_money, 12750.0);
    EXPECT_EQ(d.function_type, 50);
    EXPECT_EQ(d.modified_time, "t");
    EXPECT_EQ(d.before_qty, 1000);
    EXPECT_EQ(d.after_qty, 500);
    EXPECT_EQ(d.status, 24);
    EXPECT_EQ(d.err_msg, "E");

    // Any other step type keeps the raw amounts as prices and carries no filled_money.
    fill.tttp = 30;
    d = stock::OrderDetail::from_hidden(fill);
    EXPECT_EQ(d.before_price, 25000.0);
    EXPECT_EQ(d.after_price, 12750.0);
    EXPECT_EQ(d.filled_money, std::nullopt);

    // Without quantities the amounts are divided by 1; without amounts there are no prices.
    d = stock::OrderDetail::from_hidden({50, "t", std::nullopt, std::nullopt, 300.0, 200.0, std::nullopt, std::nullopt});
    EXPECT_EQ(d.before_price, 300.0);
    EXPECT_EQ(d.after_price, 200.0);
    EXPECT_EQ(d.filled_money, 200.0);
    d = stock::OrderDetail::from_hidden({50, "t", 5, 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(d.before_price, std::nullopt);
    EXPECT_EQ(d.after_price, std::nullopt);
    EXPECT_EQ(d.filled_money, std::nullopt);

    // A zero quantity gives the float result of the division, not a failure.
    d = stock::OrderDetail::from_hidden({50, "t", 0, 0, 300.0, 0.0, std::nullopt, std::nullopt});
    EXPECT_TRUE(d.before_price && std::isinf(*d.before_price));
    EXPECT_TRUE(d.after_price && std::isnan(*d.after_price));
}

TEST(StockOrderResultRecord, RepliesOfActionsAndQueries) {
    const json good = kStockOrderMinimal;
    const json bad = without(kStockOrderMinimal, {"domn"});

    // from_reply reads the object under "XBFTXORD" and ignores other members such as "TAStatus".
    auto single = stock::OrderResult::from_reply({{"XBFTXORD", good}, {"TAStatus", {{"code", 0}}}});
    ASSERT_TRUE(single) << single.error().display();
    EXPECT_EQ(single->seq_no, "1");

    // list_from_reply expects "XBFTXORDS" to hold an object that itself holds a "XBFTXORDS" array.
    // The records come out in array order.
    auto list = stock::OrderResult::list_from_reply({{"XBFTXORDS", {{"XBFTXORDS", {good, with(good, "txse", "2")}}}}});
    ASSERT_TRUE(list) << list.error().display();
    ASSERT_EQ(list->size(), 2U);
    EXPECT_EQ((*list)[0].seq_no, "1");
    EXPECT_EQ((*list)[1].seq_no, "2");

    auto empty = stock::OrderResult::list_from_reply({{"XBFTXORDS", {{"XBFTXORDS", json::array()}}}});
    ASSERT_TRUE(empty) << empty.error().display();
    EXPECT_TRUE(empty->empty());

    // Two kinds of failure. A reply without the expected key gives the fixed no-data text. A
    // member that fails to read gives the reader's message wrapped between a fixed prefix and
    // suffix, so that message stays visible inside display().
    const std::pair<json, const char*> single_errors[] = {
        {json::object(), "查無資料"},
        {json::array(), "查無資料"},
        {{{"XBFTXORDS", good}}, "查無資料"},
        {{{"XBFTXORD", bad}}, "回傳格式解析失敗: 原因 missing field `domn` 請洽所屬營業員"},
        {{{"XBFTXORD", nullptr}}, "回傳格式解析失敗: 原因 invalid type: null, expected struct OrderResultHidden 請洽所屬營業員"},
    };
    for (const auto& [reply, text] : single_errors) {
        auto r = stock::OrderResult::from_reply(reply);
        ASSERT_FALSE(r) << reply.dump();
        EXPECT_EQ(r.error().display(), text) << reply.dump();
    }
    // An outer "XBFTXORDS" that is an array, or an inner object without the key, counts as no
    // data. One unreadable element fails the whole list instead of being skipped.
    const std::pair<json, const char*> list_errors[] = {
        {json::object(), "查無資料"},
        {{{"XBFTXORDS", json::array({json::array()})}}, "查無資料"},
        {{{"XBFTXORDS", {{"other", json::array()}}}}, "查無資料"},
        {{{"XBFTXORDS", {{"XBFTXORDS", {good, bad}}}}}, "回傳格式解析失敗: 原因 missing field `domn` 請洽所屬營業員"},
        {{{"XBFTXORDS", {{"XBFTXORDS", json::object()}}}},
         "回傳格式解析失敗: 原因 invalid type: map, expected a sequence 請洽所屬營業員"},
    };
    for (const auto& [reply, text] : list_errors) {
        auto r = stock::OrderResult::list_from_reply(reply);
        ASSERT_FALSE(r) << reply.dump();
        EXPECT_EQ(r.error().display(), text) << reply.dump();
    }
}

// --- stock fills ------------------------------------------------------------------------------------

TEST(StockFilledDataRecord, NotificationBodyInBothForms) {
    // As with the order result, the body's extra "txen" and "XBFTXFIL" are absent from the array
    // form, so equal prints show that the object read ignores them.
    auto object = record::read<stock::FilledData>(kStockFillBody);
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(record::print_multiline(*object), kStockFillPrinted);

    auto array = record::read<stock::FilledData>(as_array(kStockFillBody, kStockFillKeys));
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(record::print_multiline(*array), kStockFillPrinted);
}

TEST(StockFilledDataRecord, MemberValues) {
    // "txse" and "clor" are optional, so removing them leaves seq_no and user_def absent. "agpr"
    // 35 reads as 35.0, "losh" 2 gives Sell and "txtr" 99 gives UnDefined.
    auto r = record::read<stock::FilledData>(
        with(without(kStockFillBody, {"txse", "clor"}), {{"agpr", 35}, {"losh", 2}, {"txtr", 99}}));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->seq_no, std::nullopt);
    EXPECT_EQ(r->user_def, std::nullopt);
    EXPECT_EQ(r->filled_avg_price, 35.0);
    EXPECT_EQ(r->buy_sell, BSAction::Sell);
    EXPECT_EQ(r->order_type, OrderType::UnDefined);
    EXPECT_EQ(r->account, "1234567");

    // An explicit null in an optional member reads the same as its absence.
    auto nulls = record::read<stock::FilledData>(with(kStockFillBody, {{"txse", nullptr}, {"clor", nullptr}}));
    ASSERT_TRUE(nulls) << nulls.error().message;
    EXPECT_EQ(nulls->seq_no, std::nullopt);

    auto unsupported = record::read<stock::FilledData>(with(kStockFillBody, "losh", 3));
    ASSERT_TRUE(unsupported);
    EXPECT_EQ(unsupported->buy_sell, BSAction::UnSupported);
}

TEST(StockFilledDataRecord, ReadErrors) {
    const auto fill = read_outcome<stock::FilledData>;
    const json full = as_array(kStockFillBody, kStockFillKeys);
    // "losh" and "txtr" are required, so null is a type error for them. "agsh" is an i32, so
    // 3000000000 is out of range. Missing fields follow wire order, so "losh" at position 5 is
    // reported before "fxtm" at position 12.
    expect_outcomes({
        {fill, with(kStockFillBody, "comp", "6460"), "invalid type: string \"6460\", expected f64"},
        {fill, with(kStockFillBody, "sett", 26), "invalid type: integer `26`, expected a string"},
        {fill, without(kStockFillBody, {"fxtm"}), "missing field `fxtm`"},
        {fill, without(kStockFillBody, {"losh", "fxtm"}), "missing field `losh`"},
        {fill, with(kStockFillBody, "agsh", 1000.0), "invalid type: floating point `1000.0`, expected i32"},
        {fill, with(kStockFillBody, "agsh", 3000000000LL), "invalid value: integer `3000000000`, expected i32"},
        {fill, with(kStockFillBody, "losh", nullptr), "invalid type: null, expected i64"},
        {fill, with(kStockFillBody, "txtr", "0"), "invalid type: string \"0\", expected i64"},
        {fill, full, "ok"},
        // The optional last member must still be there in the array form.
        {fill, first(full, 13), "invalid length 13, expected struct FilledData with 14 elements"},
        {fill, first(full, 7), "invalid length 7, expected struct FilledData with 14 elements"},
        {fill, longer(full), "invalid length 15, expected fewer elements in array"},
        {fill, json(nullptr), "invalid type: null, expected struct FilledData"},
    });
}

TEST(StockFilledDataRecord, FilledHistoryReply) {
    // The reply's array form is exactly one element. The object form keeps the raw JSON under
    // "XBFTXFILS" without reading the rows.
    const auto reply = read_outcome<stock::FilledResponse>;
    expect_outcomes({
        {reply, json::array(), "invalid length 0, expected struct FilledResponse with 1 element"},
        {reply, json::parse("[1, 2]"), "invalid length 2, expected fewer elements in array"},
        {reply, json(5), "invalid type: integer `5`, expected struct FilledResponse"},
    });
    const json rows = json::parse(R"({"XBFTXFILS": [{"date": "20240105"}]})");
    // A missing or null "XBFTXFILS" leaves xbftxfils absent. Other members such as "TAStatus" are
    // ignored, and the object and array forms yield the same kept value.
    const std::pair<json, std::optional<json>> kept[] = {
        {json::object(), std::nullopt},
        {json::parse(R"({"XBFTXFILS": null, "TAStatus": {}})"), std::nullopt},
        {{{"XBFTXFILS", rows}}, rows},
        {json::array({rows}), rows},
    };
    for (const auto& [input, value] : kept) {
        auto r = record::read<stock::FilledResponse>(input);
        ASSERT_TRUE(r) << input.dump();
        EXPECT_EQ(r->xbftxfils, value) << input.dump();
    }
}

// --- futures and options order results -------------------------------------------------------------

TEST(FutOptOrderResultRecord, NotificationBodyInBothForms) {
    // The multi-line comparison pins every derived value worked out in kFutOptOrderPrinted,
    // including the tenths-scaled strike prices and the stabilisation-cancel error text.
    auto object = futopt::FutOptOrderResult::deserialize(kFutOptOrderBody);
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(record::print_multiline(*object), kFutOptOrderPrinted);

    // Dropping "tten" and "txen" in the array form again shows that the object read ignores
    // unknown members.
    auto array = futopt::FutOptOrderResult::deserialize(as_array(kFutOptOrderBody, kFutOptOrderKeys));
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(record::print_multiline(*array), kFutOptOrderPrinted);

    json body = kFutOptOrderBody;
    // Reading from an rvalue must give the same record as reading from a copy of the body.
    auto moved = futopt::FutOptOrderResult::deserialize(std::move(body));
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_EQ(record::print_multiline(*moved), kFutOptOrderPrinted);
}

TEST(FutOptOrderResultRecord, OnlyTheRequiredMembers) {
    // Unlike stock, market_type is UnDefined here. With domn 2 and no lino, the futures and
    // options mapping treats the segment as 0, which it does not define.
    const std::string printed =
        "FutOptOrderResult { function_type: None, date: \"20240105\", seq_no: \"1\", branch_no: \"9801\", "
        "account: \"26\", order_no: None, asset_type: None, market: None, market_type: UnDefined, symbol: None, "
        "unit: None, currency: None, expiry_date: None, strike_price: None, call_put: None, buy_sell: None, "
        "symbol_leg2: None, expiry_date_leg2: None, strike_price_leg2: None, call_put_leg2: None, "
        "buy_sell_leg2: None, price_type: None, price: None, after_price: None, lot: None, after_lot: None, "
        "time_in_force: None, order_type: None, status: None, is_pre_order: false, after_price_type: None, "
        "filled_lot: None, filled_money: None, before_lot: None, before_price: None, user_def: None, "
        "last_time: \"\", details: None, error_message: None }";
    // The object form, and the array form with null everywhere but the five required positions.
    for (const json& input : {kFutOptOrderMinimal, as_array(kFutOptOrderMinimal, kFutOptOrderKeys)}) {
        auto r = futopt::FutOptOrderResult::deserialize(input);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(record::print_oneline(*r), printed) << input.dump();
    }
}

// The length pattern matches the stock one. For example, 37 elements run past optional position 37
// and fail at 38, and 19 elements run past positions 19 to 23 and fail at 24.
TEST(FutOptOrderResultRecord, ReadErrorsAndArrayLengths) {
    const json full = as_array(kFutOptOrderBody, kFutOptOrderKeys);
    const std::string short_by = ", expected struct FutOptOrderResultHidden with 44 elements";
    const json& m = kFutOptOrderMinimal;
    // Keys are matched case-sensitively, so "DOMN" does not supply domn. A "capu" or "secp" code
    // outside the known ones gives a custom "N parse CallPut to Enum error" text instead of a type
    // error. Unknown members such as "note" are ignored.
    expect_outcomes({
        {futopt_order_outcome, without(m, {"domn", "date"}), "missing field `domn`"},
        {futopt_order_outcome, with(without(m, {"domn"}), "DOMN", 2), "missing field `domn`"},
        {futopt_order_outcome, without(m, {"sett"}), "missing field `sett`"},
        {futopt_order_outcome, with(m, "note", json::parse(R"({"a": [1]})")), "ok"},
        {futopt_order_outcome, with(m, "comp", "9801"), "invalid type: string \"9801\", expected f64"},
        {futopt_order_outcome, with(m, "sett", 1234567), "invalid type: integer `1234567`, expected a string"},
        {futopt_order_outcome, with(m, "domn", 2.0), "invalid type: floating point `2.0`, expected i32"},
        {futopt_order_outcome, with(m, "domn", nullptr), "invalid type: null, expected i32"},
        {futopt_order_outcome, with(m, "date", nullptr), "invalid type: null, expected a string"},
        {futopt_order_outcome, with(m, "exdt", "202404"), "invalid type: string \"202404\", expected i64"},
        {futopt_order_outcome, with(m, "exdt", 2024.5), "invalid type: floating point `2024.5`, expected i64"},
        {futopt_order_outcome, with(m, "stpr", "1800"), "invalid type: string \"1800\", expected f64"},
        {futopt_order_outcome, with(m, "capu", 3), "3 parse CallPut to Enum error"},
        {futopt_order_outcome, with(m, "capu", -1), "-1 parse CallPut to Enum error"},
        {futopt_order_outcome, with(m, "secp", 7), "7 parse CallPut to Enum error"},
        {futopt_order_outcome, with(m, "ttov", 5000000000LL), "invalid value: integer `5000000000`, expected i32"},
        {futopt_order_outcome, with(m, "txem", "1"), "invalid type: string \"1\", expected f64"},
        {futopt_order_outcome, with(m, "ttck", 9090), "invalid type: integer `9090`, expected a string"},
        {futopt_order_outcome, with(m, {{"comm", 5}, {"txpr", "x"}}), "invalid type: integer `5`, expected a string"},
        {futopt_order_outcome, json("x"), "invalid type: string \"x\", expected struct FutOptOrderResultHidden"},
        {futopt_order_outcome, json(5), "invalid type: integer `5`, expected struct FutOptOrderResultHidden"},
        // Positions 14 to 17, 19 to 23, 28, 29, 37 and 43 may be missing from the end of the array.
        {futopt_order_outcome, full, "ok"},
        {futopt_order_outcome, first(full, 43), "ok"},
        {futopt_order_outcome, first(full, 42), "invalid length 42" + short_by},
        {futopt_order_outcome, first(full, 37), "invalid length 38" + short_by},
        {futopt_order_outcome, first(full, 28), "invalid length 30" + short_by},
        {futopt_order_outcome, first(full, 19), "invalid length 24" + short_by},
        {futopt_order_outcome, first(full, 18), "invalid length 18" + short_by},
        {futopt_order_outcome, first(full, 14), "invalid length 18" + short_by},
        {futopt_order_outcome, first(full, 10), "invalid length 10" + short_by},
        {futopt_order_outcome, longer(full), "invalid length 45, expected fewer elements in array"},
    });

    // Forty-three elements stop before "XBFTXSTTS", so details is absent while earlier members
    // such as symbol are still read.
    auto short_array = futopt::FutOptOrderResult::deserialize(first(full, 43));
    ASSERT_TRUE(short_array);
    EXPECT_EQ(short_array->details, std::nullopt);
    EXPECT_EQ(short_array->symbol, "TXO");
}

TEST(FutOptOrderResultRecord, MemberValues) {
    const json& m = kFutOptOrderMinimal;
    // "stpr" 180005 is divided by ten to give 18000.5, and the integer "exdt" 202404 becomes the
    // string "202404". capu 0 is a known code that maps to UnSupported, and "losh" 7 falls through
    // to UnDefined.
    auto r = futopt::FutOptOrderResult::deserialize(
        with(m, {{"stpr", 180005}, {"exdt", 202404}, {"capu", 0}, {"losh", 7}}));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->strike_price, 18000.5);
    EXPECT_EQ(r->expiry_date, "202404");
    EXPECT_EQ(r->call_put, CallPut::UnSupported);
    EXPECT_EQ(r->buy_sell, BSAction::UnDefined);
    EXPECT_EQ(r->branch_no, "9801");

    // Null in each of these optional members leaves the converted value absent instead of failing.
    auto nulls = futopt::FutOptOrderResult::deserialize(
        with(m, {{"stpr", nullptr}, {"exdt", nullptr}, {"capu", nullptr}, {"txpt", nullptr}}));
    ASSERT_TRUE(nulls) << nulls.error().message;
    EXPECT_EQ(nulls->strike_price, std::nullopt);
    EXPECT_EQ(nulls->expiry_date, std::nullopt);
    EXPECT_EQ(nulls->call_put, std::nullopt);
    EXPECT_EQ(nulls->price_type, std::nullopt);

    // The "ttpt" code drives after_price_type: 15 is RangeMarket, 1 is known but UnSupported, and
    // 99 is UnDefined.
    const std::pair<json, FutOptPriceType> price_types[] = {
        {15, FutOptPriceType::RangeMarket}, {1, FutOptPriceType::UnSupported}, {99, FutOptPriceType::UnDefined}};
    for (const auto& [code, type] : price_types) {
        auto t = futopt::FutOptOrderResult::deserialize(with(m, "ttpt", code));
        ASSERT_TRUE(t) << code;
        EXPECT_EQ(t->after_price_type, type) << code;
    }
}

TEST(FutOptOrderResultRecord, OrderStepsUnderTheWrapper) {
    const json row = json::parse(R"({"tttm": "084501000"})");
    // Unlike the stock record's table, these cases show that "[[]]" and an object with an empty
    // array both give zero steps. The lowercase "xbftxstts" key is not recognised.
    const auto steps_of = [](const json& member) -> std::optional<std::size_t> {
        auto r = futopt::FutOptOrderResult::deserialize(with(kFutOptOrderMinimal, "XBFTXSTTS", member));
        EXPECT_TRUE(r) << member.dump();
        if (!r || !r->details) return std::nullopt;
        return r->details->size();
    };
    EXPECT_EQ(steps_of({{"XBFTXSTTS", json::array()}}), 0U);
    EXPECT_EQ(steps_of(json::parse("[[]]")), 0U);
    // The steps may mix forms: an object with only "tttm", then a nine-element array.
    EXPECT_EQ(steps_of({{"XBFTXSTTS", {row, json::array({10, "t", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr})}}}),
              2U);
    // An empty object as a step lacks "tttm" and fails the whole list. An object wrapper instead
    // of an array is also unreadable, so details is absent.
    const json unreadable[] = {nullptr, "x", json::array(), {{"XBFTXSTTS", {row, json::object()}}},
                               {{"XBFTXSTTS", json::object()}}, {{"xbftxstts", json::array({row})}}};
    for (const json& member : unreadable) EXPECT_EQ(steps_of(member), std::nullopt) << member.dump();

    const auto step = read_outcome<futopt::FutOptOrderDetailHidden>;
    const auto wrapper = read_outcome<futopt::order_result::Wrapper>;
    // A futures and options step's array form is exactly nine elements, one more than a stock
    // step, because "ttck" sits before "ttst". "ttov" accepts negatives. With both "ttor" and
    // "tttp" wrong, "ttor" is reported because it sorts first. An empty object, a null member and
    // [null] are all valid wrappers.
    expect_outcomes({
        {step, json::parse(R"([null, "t", null, null, null, null, null, null, null])"), "ok"},
        {step, json::parse(R"([null, "t", null, null, null, null, null, null])"),
         "invalid length 8, expected struct FutOptOrderDetailHidden with 9 elements"},
        {step, json::parse(R"([null, "t", null, null, null, null, null, null, null, null])"),
         "invalid length 10, expected fewer elements in array"},
        {step, json::object(), "missing field `tttm`"},
        {step, json::parse(R"({"TTTM": "t"})"), "missing field `tttm`"},
        {step, json::parse(R"({"tttm": null})"), "invalid type: null, expected a string"},
        {step, json::parse(R"({"tttm": 930})"), "invalid type: integer `930`, expected a string"},
        {step, json::parse(R"({"tttm": "t", "ttov": -3, "ttst": 30})"), "ok"},
        {step, json::parse(R"({"tttm": "t", "ttov": 5.0})"), "invalid type: floating point `5.0`, expected i64"},
        {step, json::parse(R"({"tttm": "t", "ttov": 9223372036854775808})"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {step, json::parse(R"({"tttm": "t", "tttp": 3000000000})"),
         "invalid value: integer `3000000000`, expected i32"},
        {step, json::parse(R"({"tttm": "t", "ttor": "19500"})"), "invalid type: string \"19500\", expected f64"},
        {step, json::parse(R"({"tttm": "t", "ttck": 9090})"), "invalid type: integer `9090`, expected a string"},
        {step, json::parse(R"({"tttm": "t", "ttck": "9090"})"), "ok"},
        {step, json::parse(R"({"tttm": "t", "ttor": "x", "tttp": "y"})"), "invalid type: string \"x\", expected f64"},
        {step, json("x"), "invalid type: string \"x\", expected struct FutOptOrderDetailHidden"},
        {wrapper, json::object(), "ok"},
        {wrapper, json::parse(R"({"XBFTXSTTS": null})"), "ok"},
        {wrapper, json::parse(R"({"XBFTXSTTS": {}})"), "invalid type: map, expected a sequence"},
        {wrapper, json::parse(R"({"XBFTXSTTS": "x"})"), "invalid type: string \"x\", expected a sequence"},
        {wrapper, json::parse(R"({"XBFTXSTTS": [{"tttm": "a"}, {}]})"), "missing field `tttm`"},
        {wrapper, json::array(), "invalid length 0, expected struct Wrapper with 1 element"},
        {wrapper, json::parse("[null]"), "ok"},
        {wrapper, json::parse("[[], 1]"), "invalid length 2, expected fewer elements in array"},
        {wrapper, json(nullptr), "invalid type: null, expected struct Wrapper"},
    });
}

// The same inputs as HiddenCase without the mark, which the futures and options market type does
// not read.
struct FutOptMarketCase {
    std::int32_t domn;
    std::optional<std::int32_t> lino;
    std::optional<std::int32_t> sess;
    FutOptMarketType market_type;
    const char* log;  // the Info line it leaves, or nullptr
};

// Rows where lino is absent show how the log line prints it: as 0. With lino 1 and sess absent the
// result is still Future, unlike stock, where a missing session gives UnSupported. Unknown
// segments log "undefined FutOptMarketType", while known but unsupported ones log "unsupported
// MarketType".
const std::vector<FutOptMarketCase>& futopt_markets() {
    static const std::vector<FutOptMarketCase> all = {
        {2, 1, 0, FutOptMarketType::Future, nullptr},
        {2, 2, 0, FutOptMarketType::Option, nullptr},
        {2, 31, 0, FutOptMarketType::FutureNight, nullptr},
        {2, 32, 1, FutOptMarketType::OptionNight, nullptr},
        {2, 1, std::nullopt, FutOptMarketType::Future, nullptr},
        {2, 31, 60, FutOptMarketType::UnSupported, "unsupported MarketType. domn=2, lino=31, sess=60"},
        {1, 1, 50, FutOptMarketType::UnSupported, "unsupported MarketType. domn=1, lino=1, sess=50"},
        {2, 11, 0, FutOptMarketType::UnSupported, "unsupported MarketType. domn=2, lino=11, sess=0"},
        {2, 12, 0, FutOptMarketType::UnSupported, "unsupported MarketType. domn=2, lino=12, sess=0"},
        {1, 1, 0, FutOptMarketType::UnDefined, "undefined FutOptMarketType. domn=1, lino=1, sess=0"},
        {2, std::nullopt, 0, FutOptMarketType::UnDefined, "undefined FutOptMarketType. domn=2, lino=0, sess=0"},
        {2, 0, 0, FutOptMarketType::UnDefined, "undefined FutOptMarketType. domn=2, lino=0, sess=0"},
        {2, 3, 61, FutOptMarketType::UnSupported, "unsupported MarketType. domn=2, lino=3, sess=61"},
    };
    return all;
}

// Only the three members the market type depends on are set; every other member keeps its default.
futopt::FutOptOrderResultHidden futopt_hidden(const FutOptMarketCase& c) {
    futopt::FutOptOrderResultHidden h;
    h.domn = c.domn;
    h.lino = c.lino;
    h.sess = c.sess;
    return h;
}

TEST(FutOptOrderResultRecord, MarketTypeOfEverySegment) {
    for (const FutOptMarketCase& c : futopt_markets()) {
        EXPECT_EQ(futopt::FutOptOrderResult::from_hidden(futopt_hidden(c)).market_type, c.market_type)
            << c.domn << "/" << c.lino.value_or(-1) << "/" << c.sess.value_or(-1);
    }
}

TEST(FutOptOrderResultRecord, StatusTimesAndErrorText) {
    // As in stock, ttst wins over txst, but here ttst 34 joins 4 in mapping to 4, while 30 and -4
    // pass through. is_pre_order is true only in the row where txst is 0.
    const std::tuple<std::optional<std::int32_t>, std::optional<std::int32_t>, std::optional<std::int32_t>, bool>
        statuses[] = {
            {std::nullopt, 4, 4, false},  {std::nullopt, 34, 4, false},  {std::nullopt, 30, 30, false},
            {std::nullopt, -4, -4, false}, {10, std::nullopt, 10, false}, {0, 30, 30, true},
            {std::nullopt, std::nullopt, std::nullopt, false},
        };
    for (const auto& [txst, ttst, status, is_pre_order] : statuses) {
        futopt::FutOptOrderResultHidden h;
        h.txst = txst;
        h.ttst = ttst;
        const auto r = futopt::FutOptOrderResult::from_hidden(h);
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.is_pre_order, is_pre_order);
    }

    using Text = std::optional<std::string>;
    // "tttm" is preferred over "txtm", and with neither present last_time is "".
    const std::tuple<Text, Text, std::string> times[] = {
        {"t1", "t2", "t1"}, {std::nullopt, "t2", "t2"}, {std::nullopt, std::nullopt, ""}};
    for (const auto& [tttm, txtm, last_time] : times) {
        futopt::FutOptOrderResultHidden h;
        h.tttm = tttm;
        h.txtm = txtm;
        EXPECT_EQ(futopt::FutOptOrderResult::from_hidden(h).last_time, last_time);
    }

    // A "ttck" of exactly "9090" replaces any error code with this text, even when txec is set.
    // "09090" and "909" do not match, so txec, and then ttec, decides as usual.
    const std::string cancelled(futopt::kStabilisationCancelText);
    const std::tuple<Text, Text, Text, Text> errors[] = {
        {std::nullopt, "E1", "E2", "E1"},
        {std::nullopt, std::nullopt, "E2", "E2"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"9090", std::nullopt, std::nullopt, cancelled},
        {"9090", "E1", "E2", cancelled},
        {"09090", "E1", "E2", "E1"},
        {"909", std::nullopt, "E2", "E2"},
    };
    for (const auto& [ttck, txec, ttec, error_message] : errors) {
        futopt::FutOptOrderResultHidden h;
        h.ttck = ttck;
        h.txec = txec;
        h.ttec = ttec;
        EXPECT_EQ(futopt::FutOptOrderResult::from_hidden(h).error_message, error_message) << ttck.value_or("-");
    }
    // size() counts UTF-8 bytes, not characters, so this check pins the exact encoded text.
    EXPECT_EQ(cancelled.size(), 57U);
}

TEST(FutOptOrderResultRecord, FillStepsCarryAmounts) {
    // The fields in aggregate order are tttp, tttm, ttov, ttva, ttor, ttra, ttck, ttst and ttec.
    // With tttp 50, before_price = 1000/4 = 250, and after_price = 600/1 = 600 because "ttva" is
    // absent. filled_money is the raw 600, and error_message is absent because there is no "ttck".
    futopt::FutOptOrderDetailHidden fill{50, "t", 4, std::nullopt, 1000.0, 600.0, std::nullopt, 30, "E"};
    auto d = futopt::FutOptOrderDetail::from_hidden(fill);
    EXPECT_EQ(d.before_price, 250.0);
    EXPECT_EQ(d.after_price, 600.0);
    EXPECT_EQ(d.filled_money, 600.0);
    EXPECT_EQ(d.error_message, std::nullopt);
    EXPECT_EQ(d.modified_time, "t");
    EXPECT_EQ(d.before_lot, 4);
    EXPECT_EQ(d.after_lot, std::nullopt);
    EXPECT_EQ(d.status, 30);
    EXPECT_EQ(d.err_msg, "E");

    // A non-fill step keeps the raw amounts. A step's own "ttck" of "9090" sets its error_message,
    // as the record-level rule does.
    fill.tttp = 10;
    fill.ttck = "9090";
    d = futopt::FutOptOrderDetail::from_hidden(fill);
    EXPECT_EQ(d.before_price, 1000.0);
    EXPECT_EQ(d.after_price, 600.0);
    EXPECT_EQ(d.filled_money, std::nullopt);
    EXPECT_EQ(d.error_message, std::string(futopt::kStabilisationCancelText));

    // Only the exact code matches; "90900" leaves the step without an error_message.
    fill.ttck = "90900";
    EXPECT_EQ(futopt::FutOptOrderDetail::from_hidden(fill).error_message, std::nullopt);
}

TEST(FutOptOrderResultRecord, RepliesOfActionsAndQueries) {
    const json good = kFutOptOrderMinimal;
    // "capu" 3 makes this body unreadable, so the reply tests can check that the CallPut error
    // text passes through the wrapped display.
    const json bad = with(kFutOptOrderMinimal, "capu", 3);

    auto single = futopt::FutOptOrderResult::from_reply({{"XBFTXORD", good}});
    ASSERT_TRUE(single) << single.error().display();
    EXPECT_EQ(single->branch_no, "9801");

    // The list's elements may mix the object form and the array form.
    auto list = futopt::FutOptOrderResult::list_from_reply(
        {{"XBFTXORDS", {{"XBFTXORDS", {good, as_array(with(good, "txse", "2"), kFutOptOrderKeys)}}}}});
    ASSERT_TRUE(list) << list.error().display();
    ASSERT_EQ(list->size(), 2U);
    EXPECT_EQ((*list)[0].seq_no, "1");
    EXPECT_EQ((*list)[1].seq_no, "2");

    const std::pair<json, const char*> single_errors[] = {
        {json::object(), "查無資料"},
        {{{"XBFTXORD", bad}}, "回傳格式解析失敗: 原因 3 parse CallPut to Enum error 請洽所屬營業員"},
    };
    for (const auto& [reply, text] : single_errors) {
        auto r = futopt::FutOptOrderResult::from_reply(reply);
        ASSERT_FALSE(r) << reply.dump();
        EXPECT_EQ(r.error().display(), text) << reply.dump();
    }
    // Unlike stock, an inner "XBFTXORDS" of null is a read failure ("expected a sequence"), not a
    // no-data reply.
    const std::pair<json, const char*> list_errors[] = {
        {json::object(), "查無資料"},
        {{{"XBFTXORDS", {{"XBFTXORDS", {good, bad}}}}}, "回傳格式解析失敗: 原因 3 parse CallPut to Enum error 請洽所屬營業員"},
        {{{"XBFTXORDS", {{"XBFTXORDS", nullptr}}}},
         "回傳格式解析失敗: 原因 invalid type: null, expected a sequence 請洽所屬營業員"},
    };
    for (const auto& [reply, text] : list_errors) {
        auto r = futopt::FutOptOrderResult::list_from_reply(reply);
        ASSERT_FALSE(r) << reply.dump();
        EXPECT_EQ(r.error().display(), text) << reply.dump();
    }
}

// --- futures and options fills -----------------------------------------------------------------------

TEST(FutOptFilledDataRecord, NotificationBodyInBothForms) {
    // The leg members come last in the wire order; the comparison checks the divided strike price
    // and the leg mapping in both forms.
    auto object = record::read<futopt::FutOptFilledData>(kFutOptFillBody);
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(record::print_multiline(*object), kFutOptFillPrinted);

    auto array = record::read<futopt::FutOptFilledData>(as_array(kFutOptFillBody, kFutOptFillKeys));
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(record::print_multiline(*array), kFutOptFillPrinted);
}

TEST(FutOptFilledDataRecord, OnlyTheRequiredMembers) {
    // Worked positions: in the first 18 elements of the required body's array form, "txse" (7) and
    // "clor" (8) are null, and "exdt", "stpr", "capu" and "sesy" (14 to 17) are null. The reader
    // still needs an element at position 17.
    const std::string printed =
        "FutOptFilledData { date: \"20240105\", branch_no: \"9801\", account: \"26\", order_no: \"B0002\", "
        "symbol: \"TXF\", buy_sell: Buy, order_type: New, seq_no: None, user_def: None, filled_no: \"F0001\", "
        "filled_avg_price: 20890.0, filled_lot: 1, filled_price: 20890.0, filled_time: \"084502500\", "
        "expiry_date: None, strike_price: None, call_put: None, symbol_leg2: None, expiry_date_leg2: None, "
        "strike_price_leg2: None, call_put_leg2: None, buy_sell_leg2: None }";
    // The object form, and the array of 18 elements with null at positions 7, 8 and 14 to 17.
    const json array = first(as_array(kFutOptFillRequired, kFutOptFillKeys), 18);
    for (const json& input : {kFutOptFillRequired, array}) {
        auto r = record::read<futopt::FutOptFilledData>(input);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(record::print_oneline(*r), printed) << input.dump();
    }
}

TEST(FutOptFilledDataRecord, MemberValues) {
    const json& m = kFutOptFillRequired;
    // The same codes map both legs alike: 0 is known but UnSupported, 1 is Call, 2 is Put, and
    // null leaves the member absent.
    const std::pair<json, std::optional<CallPut>> call_puts[] = {
        {0, CallPut::UnSupported}, {1, CallPut::Call}, {2, CallPut::Put}, {nullptr, std::nullopt}};
    for (const auto& [code, call_put] : call_puts) {
        auto r = record::read<futopt::FutOptFilledData>(with(m, {{"capu", code}, {"secp", code}}));
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(r->call_put, call_put) << code;
        EXPECT_EQ(r->call_put_leg2, call_put) << code;
    }

    // A null "sesp" and "sels" leave strike_price_leg2 and buy_sell_leg2 absent. "losh" 7 gives
    // UnDefined, and "txtr" 3 gives FutOptOrderType::UnSupported.
    auto r = record::read<futopt::FutOptFilledData>(with(m, {{"exdt", 202404}, {"stpr", 180005}, {"sesp", nullptr}, {"losh", 7},
                                                                  {"sels", nullptr}, {"txtr", 3}, {"txse", nullptr}}));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->expiry_date, "202404");
    EXPECT_EQ(r->strike_price, 18000.5);
    EXPECT_EQ(r->strike_price_leg2, std::nullopt);
    EXPECT_EQ(r->buy_sell, BSAction::UnDefined);
    EXPECT_EQ(r->buy_sell_leg2, std::nullopt);
    EXPECT_EQ(r->order_type, FutOptOrderType::UnSupported);
    EXPECT_EQ(r->seq_no, std::nullopt);
    EXPECT_EQ(r->filled_avg_price, 20890.0);
    EXPECT_EQ(r->branch_no, "9801");

    // Position 7 is "txse", so a null there leaves seq_no absent in the array form too.
    json array = as_array(kFutOptFillBody, kFutOptFillKeys);
    array[7] = nullptr;
    auto from_array = record::read<futopt::FutOptFilledData>(array);
    ASSERT_TRUE(from_array) << from_array.error().message;
    EXPECT_EQ(from_array->seq_no, std::nullopt);
}

TEST(FutOptFilledDataRecord, ReadErrors) {
    const auto fill = read_outcome<futopt::FutOptFilledData>;
    const json& m = kFutOptFillRequired;
    const json full = as_array(kFutOptFillBody, kFutOptFillKeys);
    const std::string short_by = ", expected struct FutOptFilledData with 22 elements";
    // Missing fields are reported in wire order ("date" before "fxtm"), keys are case-sensitive,
    // and "agpr" sorts before "txtr" when both are wrong. "exdt" may be null, but the required
    // "losh", "txtr" and "agsh" may not.
    expect_outcomes({
        {fill, without(m, {"date", "fxtm"}), "missing field `date`"},
        {fill, without(m, {"agsh"}), "missing field `agsh`"},
        {fill, with(without(m, {"date"}), "DATE", "20240105"), "missing field `date`"},
        {fill, with(m, "note", json::array({1})), "ok"},
        {fill, with(m, "comp", "6460"), "invalid type: string \"6460\", expected f64"},
        {fill, with(m, "sett", 26), "invalid type: integer `26`, expected a string"},
        {fill, with(m, "agsh", 1.0), "invalid type: floating point `1.0`, expected i32"},
        {fill, with(m, "agsh", nullptr), "invalid type: null, expected i32"},
        {fill, with(m, "exdt", "202404"), "invalid type: string \"202404\", expected i64"},
        {fill, with(m, "exdt", nullptr), "ok"},
        {fill, with(m, "capu", 3), "3 parse CallPut to Enum error"},
        {fill, with(m, "secp", 3), "3 parse CallPut to Enum error"},
        {fill, with(m, "losh", nullptr), "invalid type: null, expected i64"},
        {fill, with(m, "txtr", nullptr), "invalid type: null, expected i64"},
        {fill, with(m, {{"agpr", "x"}, {"txtr", "y"}}), "invalid type: string \"x\", expected f64"},
        {fill, json("x"), "invalid type: string \"x\", expected struct FutOptFilledData"},
        // Positions 14 to 16 and 18 to 21 may be missing from the end of the array; 17 may not.
        {fill, full, "ok"},
        {fill, first(full, 18), "ok"},
        {fill, first(full, 21), "ok"},
        {fill, first(full, 17), "invalid length 17" + short_by},
        {fill, first(full, 14), "invalid length 17" + short_by},
        {fill, first(full, 10), "invalid length 10" + short_by},
        {fill, longer(full), "invalid length 23, expected fewer elements in array"},
    });
}

TEST(FutOptFilledDataRecord, FilledHistoryReply) {
    // The reply's array form is exactly one element. Whatever JSON sits under "XBFTXFILS" is kept
    // as it is.
    const auto reply = read_outcome<futopt::FilledDataResponse>;
    expect_outcomes({
        {reply, json::array(), "invalid length 0, expected struct FilledDataResponse with 1 element"},
        {reply, json::parse(R"(["a", "b"])"), "invalid length 2, expected fewer elements in array"},
        {reply, json("x"), "invalid type: string \"x\", expected struct FilledDataResponse"},
    });
    // Nothing checks the kept value's shape: a bare 5 and an array of numbers are both kept, and
    // only a missing key or null leaves it absent.
    const std::pair<json, std::optional<json>> kept[] = {
        {json::object(), std::nullopt},
        {json::parse(R"({"XBFTXFILS": null})"), std::nullopt},
        {json::parse(R"({"XBFTXFILS": {"XBFTXFILS": []}})"), json::parse(R"({"XBFTXFILS": []})")},
        {json::parse(R"({"XBFTXFILS": 5, "other": 1})"), json(5)},
        {json::parse("[null]"), std::nullopt},
        {json::parse("[[1, 2]]"), json::parse("[1, 2]")},
    };
    for (const auto& [input, value] : kept) {
        auto r = record::read<futopt::FilledDataResponse>(input);
        ASSERT_TRUE(r) << input.dump();
        EXPECT_EQ(r->xbftxfils, value) << input.dump();
    }
}

// --- the market-type log lines, in a child process that installs the process logger ----------------

std::string slurp(const fs::path& path) {
    // Binary mode keeps the bytes as written. A file that cannot be opened yields an empty string,
    // because the stream iterators then form an empty range.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The messages of the program log's records, each checked to be an Info record of `target`; a
// record of another level or target is returned whole, so that it fails the comparison.
std::vector<std::string> info_messages(const fs::path& log_dir, const std::string& target) {
    // Reading before the flush could miss lines that are still queued.
    logging::flush_logger();  // lines are written by the logger's own thread
    std::vector<std::string> messages;
    // Every file whose name starts with "program.log." is read, so lines split across rotated
    // files are still collected, in directory-listing order.
    for (const auto& entry : fs::directory_iterator(log_dir)) {
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (entry.path().filename().string().rfind("program.log.", 0) != 0) continue;
        std::istringstream lines(slurp(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            // Each line is base64-decoded. A line that does not decode is kept with a marker, so
            // it cannot equal any expected message.
            const std::string decoded = util::base64_decode(line).value_or("(not base64) " + line);
            const std::string header = " INFO " + target + "] ";
            const std::size_t at = decoded.find(header);
            // Lines without the Info header for `target` are pushed whole, so the vector
            // comparison fails on them.
            messages.push_back(at == std::string::npos ? decoded : decoded.substr(at + header.size()));
        }
    }
    return messages;
}

// Runs `convert` with the process logger installed in a scratch directory and exits with 0 when
// the Info lines of `target` are exactly `expected`, else prints both and exits with 1.
[[noreturn]] void convert_with_logger(const std::function<void()>& convert, const std::string& target,
                                      const std::vector<std::string>& expected) {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer,
    // which the string's data() provides.
    std::string pattern = (fs::temp_directory_path() / "vemar_records_XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    // The log is read from "log" under this directory, so the process must run from it before the
    // logger is set up.
    fs::current_path(dir);
    // Flushing before the redirect stops text already buffered for the terminal from being lost or
    // written after the swap.
    std::fflush(stdout);
    // stdout goes to /dev/null so that only the failure report on stderr reaches the death test's
    // output.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);

    std::string failures;
    // A failed set-up is recorded but does not stop the run, so the missing lines still show up in
    // the comparison.
    if (const auto ok = logging::setup_logger(0); !ok) failures += "logger set-up failed: " + ok.error() + "\n";
    convert();
    const std::vector<std::string> written = info_messages(dir / "log", target);
    if (written != expected) {
        failures += "log lines differ; written:\n";
        for (const auto& line : written) failures += "  " + line + "\n";
        failures += "expected:\n";
        for (const auto& line : expected) failures += "  " + line + "\n";
    }
    // The error_code overload of remove_all does not throw, so cleanup cannot stop the exit that
    // reports the result.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    std::fputs(failures.c_str(), stderr);
    // The exit code is what EXPECT_EXIT checks. The stderr text only helps explain a failure,
    // since the empty regex matches any output.
    std::exit(failures.empty() ? 0 : 1);
}

TEST(OrderResultMarketTypeDeathTest, UnknownMarketsLeaveOneInfoLineEach) {
    // The threadsafe style re-runs the test binary for the child. This fits a logger that writes
    // from its own thread, which the fast fork style does not handle well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected messages are gathered in table order. The child converts the same rows in the
    // same order, and each row writes at most one line.
    std::vector<std::string> stock_lines;
    for (const HiddenCase& c : stock_market_cases()) {
        if (c.log != nullptr) stock_lines.emplace_back(c.log);
    }
    EXPECT_EXIT(convert_with_logger(
                    [] {
                        // Only the logging side effect matters here; the converted records are
                        // discarded.
                        for (const HiddenCase& c : stock_market_cases()) stock::OrderResult::from_hidden(stock_hidden(c));
                    },
                    "sdk_core::vemar::models::stock::order_result", stock_lines),
                testing::ExitedWithCode(0), "");

    std::vector<std::string> futopt_lines;
    for (const FutOptMarketCase& c : futopt_markets()) {
        if (c.log != nullptr) futopt_lines.emplace_back(c.log);
    }
    // The futures and options conversions log under their own target, so that target's lines are
    // compared separately from the stock ones.
    EXPECT_EXIT(convert_with_logger(
                    [] {
                        for (const FutOptMarketCase& c : futopt_markets()) {
                            futopt::FutOptOrderResult::from_hidden(futopt_hidden(c));
                        }
                    },
                    "sdk_core::vemar::models::futopt::order_result", futopt_lines),
                testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sdk_core::vemar::models
