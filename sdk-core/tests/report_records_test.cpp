// Notification bodies become the records of their reports through each record's own reader: an
// order result of either market keeps every field of the body.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vemar/models/futopt/order_result.hpp"
#include "vemar/models/stock/order_result.hpp"
#include "vemar/ws_connector/report.hpp"

namespace sdk_core::vemar {
namespace {

using nlohmann::json;

TEST(ReportRecords, OrderResultsOfBothMarketsKeepTheirFields) {
    const json futopt = json::parse(
        R"({"_oxtp":0,"domn":2,"date":"20240105","txse":"1","comp":9801,"sett":"26","symb":"TXF","txen":"A"})");
    auto futopt_report = report_from_notify<models::futopt::FutOptOrderResult>(futopt);
    ASSERT_TRUE(futopt_report.has_value()) << futopt_report.error().message;
    EXPECT_EQ(futopt_report->first, "[A]");
    EXPECT_EQ(futopt_report->second.date, "20240105");
    EXPECT_EQ(futopt_report->second.branch_no, "9801");
    EXPECT_EQ(futopt_report->second.account, "26");

    const json stock =
        json::parse(R"({"_oxtp":0,"domn":1,"date":"20240105","txse":"1","comp":6460,"sett":"26","symb":"2881"})");
    auto stock_report = report_from_notify<models::stock::OrderResult>(stock);
    ASSERT_TRUE(stock_report.has_value()) << stock_report.error().message;
    EXPECT_EQ(stock_report->second.date, "20240105");
    EXPECT_EQ(stock_report->second.branch_no, "6460");
}

}  // namespace
}  // namespace sdk_core::vemar
