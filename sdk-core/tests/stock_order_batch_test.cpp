/*
 * Tests three stock-order paths: how an order's user text is cut to ten bytes, how batch requests
 * are written as sorted JSON bodies, and how a batch reply becomes results or an error. Each test
 * builds its input directly and compares the exact text, value or error display that comes out.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemar/json/writer.hpp"
#include "vemar/models/stock/batch_orders.hpp"
#include "vemar/models/stock/order_check.hpp"
#include "vemar/vemar_sdk/stock/batch.hpp"

namespace sdk_core::vemar::models::stock {
namespace {

using constants::MarketType;
using constants::PriceType;
using nlohmann::json;

// Every order here is the same limit buy except for its user text, so only the cutting rule
// affects the results.
types::stock::Order order_with_text(std::optional<std::string> user_def) {
    return make_order(constants::BSAction::Buy, "2330", "580", 1000, MarketType::Common, PriceType::Limit,
                      constants::TimeInForce::ROD, constants::OrderType::Stock, std::move(user_def));
}

// The cases pin a ten-byte limit. With ten bytes nothing is returned and the text is sent as is.
// With eleven, ten bytes are sent and the whole text is returned. A twelve-byte run of three-byte
// sequences is sent as nine bytes, so no sequence is split. "ABCDEFGHI" followed by one three-byte
// sequence is sent as nine bytes.
TEST(StockOrder, UserTextIsCutBetweenWholeCharacters) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> sent;
        std::optional<std::string> returned;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"ABCDEFGHIJ", "ABCDEFGHIJ", std::nullopt},
        {"ABCDEFGHIJK", "ABCDEFGHIJ", "ABCDEFGHIJK"},
        {"\xE6\xB8\xAC\xE8\xA9\xA6\xE6\xB8\xAC\xE8\xA9\xA6", "\xE6\xB8\xAC\xE8\xA9\xA6\xE6\xB8\xAC",
         "\xE6\xB8\xAC\xE8\xA9\xA6\xE6\xB8\xAC\xE8\xA9\xA6"},
        {"ABCDEFGHI\xE6\xB8\xAC", "ABCDEFGHI", "ABCDEFGHI\xE6\xB8\xAC"},
    };
    for (const Case& c : cases) {
        auto order = order_with_text(c.text);
        EXPECT_EQ(truncate_user_def(order), c.returned);
        EXPECT_EQ(order.user_def, c.sent);
    }
}

// The body's keys come out sorted as text, so "txse10" falls between "txse1" and "txse2". The
// fixed members are written with each request.
TEST(StockBatchBody, TenthItemSortsBetweenFirstAndSecond) {
    BatchCancelOrderRequest request;
    for (int i = 1; i <= 10; ++i) {
        OrderResult result;
        result.seq_no = "S" + std::to_string(i);
        request.orders.push_back(result);
    }
    json body = json::object();
    write_members(request, body);
    EXPECT_EQ(vemar::json::write(body),
              R"({"_oxtp":"30","domn":"1","lino":"0","sbdm":"0","sess":"0","txse1":"S1","txse10":"S10",)"
              R"("txse2":"S2","txse3":"S3","txse4":"S4","txse5":"S5","txse6":"S6","txse7":"S7","txse8":"S8",)"
              R"("txse9":"S9"})");
}

// One item without a new price refuses the whole request, even though the first item carries one,
// and the body stays an empty object.
TEST(StockBatchBody, PriceChangeWithoutNewPriceIsRefused) {
    BatchModifyPriceRequest request;
    request.orders.push_back(ModifyPrice::make("1", "", "20240105", "2330", PriceType::Limit, "5", std::nullopt));
    request.orders.push_back(
        ModifyPrice::make("2", "", "20240105", "2330", PriceType::Limit, std::nullopt, std::nullopt));
    json body = json::object();
    const auto written = write_members(request, body);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().display(), "modify price must use new_price");
    EXPECT_EQ(body, json::object());
}

// With no rows member, a nonzero status code gives that status's cause text. A zero code gives the
// empty-result text. An empty row list gives zero results, not an error.
TEST(StockBatchReply, MissingListIsTheStatusErrorWhenThereIsOne) {
    const json failed = json::parse(
        R"({"TASystem":{"oprn":"BatXBFTXOrd"},"TAStatus":{"date":"","time":"","code":1,"count":0,"cause":"批次失敗","erro":"1"}})");
    const json passed = json::parse(R"({"TAStatus":{"date":"","time":"","code":0,"count":0,"cause":"","erro":"0"}})");
    EXPECT_EQ(vemar_sdk::stock::batch::results_from_reply(failed).error().display(), "批次失敗");
    EXPECT_EQ(vemar_sdk::stock::batch::results_from_reply(passed).error().display(), "查無資料");
    const json rows = json::parse(R"({"XBFTXORDS":{"XBFTXORDS":[]}})");
    EXPECT_EQ(vemar_sdk::stock::batch::results_from_reply(rows).value().size(), 0u);
}

}  // namespace
}  // namespace sdk_core::vemar::models::stock
