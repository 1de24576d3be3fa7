/*
 * Checks the two text forms each error kind gives: the display text meant for users, and a debug
 * form that prints the variant name with its fields quoted and escaped. A table from text_cases
 * pairs each error with both expected texts. One test compares them, and another collects variant
 * indices to prove that each of the six variant kinds has a row for every alternative. Further
 * tests cover wrapped SdkError variants showing only their inner text, escaping in debug forms,
 * and SdkError::from_boxed turning any other kind into OtherError with the same display text. The
 * rest cover how the boxed Error reports its kind, copies, and travels in a Result.
 */
#include "vemar/errors/error.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sdk_core::vemar {
namespace {

// One table row: the error boxed as Error, which each variant struct and each kind without
// variants converts into implicitly, plus the exact display and debug strings it must produce.
struct TextCase {
    Error error;
    std::string display;
    std::string debug;
};

// Too long to sit inline in the table; the whole display text of NoTradeAccountError is compared
// as one string.
const std::string kNoTradeAccount =
    "無簽署完成API使用風險暨聲明書帳號，請與營業員聯絡；若正進行簽署流程並測試連線中，此訊息表連線測試成功，"
    "使用權限將應於次日開通";
// Shared prefix of the BatchOrderLengthTooLong display text. The rows append the value and "
// orders.", so a value of 0 must show this prefix followed by "0 orders.".
const std::string kBatchTooLong =
    "Exceeded the maximum limit for batch orders per order. Please reduce the number of orders in the batch "
    "order. Max of ";

// Builds a fresh table on each call, so each test gets its own rows. Rows may sit in any order,
// but every alternative of the six variant kinds must appear at least once as an outer kind,
// because TableCoversEveryVariant counts them. A row that wraps a kind inside SdkError counts only
// for SdkError.
std::vector<TextCase> text_cases() {
    using S = SdkError;
    using C = CertificateError;
    using D = DmaSettingError;
    using O = OrderParamError;
    using K = ContractOrderError;
    using F = FutOptSymbolError;
    // In debug form, unit alternatives show just their name, one-field alternatives such as
    // FileOpenFail print as Name("value"), and the rest print as Name { field: value }. An absent
    // call_id prints None and a present one Some("12"), while the display stays the same. Wrapped
    // alternatives nest the inner debug form, as in CertError(CertFileReadError). Integers print
    // in full at both ends of their range: INT64_MIN as -9223372036854775808 and UINT64_MAX as
    // 18446744073709551615. ResponseProtocalError shows the same display text whatever call_id
    // holds, including an empty one.
    return {
        // SdkError
        {S::AccountTypeError{}, "帳號類別錯誤", "AccountTypeError"},
        {S::ConfigUrlError{"bad scheme"}, "ConfigUrl error, bad scheme", R"(ConfigUrlError { err: "bad scheme" })"},
        {S::EmptyTargetResponseError{}, "查無資料", "EmptyTargetResponseError"},
        {S::EmptyDataError{}, "無資料", "EmptyDataError"},
        {S::ResponseParseError{"x"}, "回傳格式解析失敗: 原因 x 請洽所屬營業員",
         R"(ResponseParseError { err: "x", call_id: None })"},
        {S::ResponseParseError{"x", "12"}, "回傳格式解析失敗: 原因 x 請洽所屬營業員",
         R"(ResponseParseError { err: "x", call_id: Some("12") })"},
        {S::ResponseFormatError{"empty body"}, "empty body", R"(ResponseFormatError { err: "empty body" })"},
        {S::ResponseFormatError{""}, "", R"(ResponseFormatError { err: "" })"},
        {S::ResponseError{"委託失敗"}, "委託失敗", R"(ResponseError { err: "委託失敗" })"},
        {S::ResponseError{""}, "", R"(ResponseError { err: "" })"},
        {S::ResponseProtocalError{"12"}, "call id", R"(ResponseProtocalError { call_id: "12" })"},
        {S::ResponseProtocalError{""}, "call id", R"(ResponseProtocalError { call_id: "" })"},
        {S::LoginError2{"denied"}, "Login Error, denied", R"(LoginError2 { err: "denied" })"},
        {S::LoginError{}, "Login Error", "LoginError"},
        {S::NotLoginError{}, "Not Login Error", "NotLoginError"},
        {S::NoTradeAccountError{}, kNoTradeAccount, "NoTradeAccountError"},
        {S::NoDmaIpError{}, "您無申請DMA權限或與申請IP不符，請與營業員聯絡", "NoDmaIpError"},
        {S::TwoFactorLoginError{}, "Need cert file", "TwoFactorLoginError"},
        {S::RealtimeError{"403"}, "Realtime Token error, 403", R"(RealtimeError { err: "403" })"},
        {S::CertError{C::CertFileReadError{}}, "cert file read error", "CertError(CertFileReadError)"},
        {S::OrderCheckError{O::QuantityUnitError{1500}}, "Quantity must be multiply of 1000, input is 1500",
         "OrderCheckError(QuantityUnitError { value: 1500 })"},
        {S::DmaError{D::FileOpenFail{"./dma_setting.json"}},
         "The DMA settint file location my be wrong ./dma_setting.json",
         R"(DmaError(FileOpenFail("./dma_setting.json")))"},
        {S::ContractError{K::DateOutOfRangeError{"end_date", "90"}}, "end_date only support 90-day validity period.",
         R"(ContractError(DateOutOfRangeError { name: "end_date", range: "90" }))"},
        {S::MaintenanceDataFormatError{}, "Maintenance Data Format Error", "MaintenanceDataFormatError"},
        {S::CanNotModifyError{}, "此單無法進行刪改，請使用委託查詢此單狀態", "CanNotModifyError"},
        {S::OtherError{""}, "", R"(OtherError { err: "" })"},
        {S::OtherError{"anything"}, "anything", R"(OtherError { err: "anything" })"},

        // CertificateError
        {C::CertFileOpenFail{"not found"}, "The cert file location my be wrong not found",
         R"(CertFileOpenFail("not found"))"},
        {C::CertFileReadError{}, "cert file read error", "CertFileReadError"},
        {C::KeyError{}, "certificate key error", "KeyError"},
        {C::PasswordError{}, "certificate password wrong", "PasswordError"},
        {C::PrivateKeyGenerateError{}, "Private Key Error", "PrivateKeyGenerateError"},
        {C::CertExpiredError{"20240101"}, "Cert Expired", R"(CertExpiredError { date: "20240101" })"},
        {C::SubjectNotMatchError{}, "Cert Subject and ID error", "SubjectNotMatchError"},

        // DmaSettingError: "Cert" with a capital C, unlike the certificate's read error.
        {D::FileOpenFail{"./dma_setting.json"}, "The DMA settint file location my be wrong ./dma_setting.json",
         R"(FileOpenFail("./dma_setting.json"))"},
        {D::DmaFileReadError{}, "Cert file read error", "DmaFileReadError"},
        {D::SubjectNotMatchError{}, "Cert Subject and ID error", "SubjectNotMatchError"},

        // OrderParamError
        {O::ParamError{"symbol"}, "Parameter symbol error, please check document", R"(ParamError { value: "symbol" })"},
        {O::DateFormatError{}, "日期格式錯誤", "DateFormatError"},
        {O::DateRangeError{}, "Maximum query period is 30 days. Please adjust the parameters.", "DateRangeError"},
        {O::PriceFormatError{"1.234"}, "Price should be numbers with up to 2 decimal places, input is 1.234",
         R"(PriceFormatError { value: "1.234" })"},
        {O::QuantityLessThan1Error{-5}, "Quantity must >= 1, input is -5", "QuantityLessThan1Error { value: -5 }"},
        {O::QuantityLessThan1Error{INT64_MIN}, "Quantity must >= 1, input is -9223372036854775808",
         "QuantityLessThan1Error { value: -9223372036854775808 }"},
        {O::OddQuantityGreaterThan999Error{1000}, "Quantity must < 1000, input is 1000",
         "OddQuantityGreaterThan999Error { value: 1000 }"},
        {O::QuantityUnitError{1001}, "Quantity must be multiply of 1000, input is 1001",
         "QuantityUnitError { value: 1001 }"},
        {O::QuantityExceedMax{500000}, "Quantity must small or equal to 499000, input is 500000",
         "QuantityExceedMax { value: 500000 }"},
        {O::NoPriceError{}, "Must Provide Price", "NoPriceError"},
        {O::HavePriceError{}, "Price should be empty", "HavePriceError"},
        {O::ModifyPricePriceFlagMarketChangeToOtherError{}, "MarketPrice cannot change to others",
         "ModifyPricePriceFlagMarketChangeToOtherError"},
        {O::ModifyPricePriceFlagOtherChangeToMarketError{}, "MarketPrice cannot change from others",
         "ModifyPricePriceFlagOtherChangeToMarketError"},
        {O::ModifyPriceParamError{}, "Not enough parameter to modify price", "ModifyPriceParamError"},
        {O::UnsupportedUndefinedError{}, "No UnSupported or UnDefined type", "UnsupportedUndefinedError"},
        {O::FieldEmptyError{"symbol"}, "Symbol should not be null and empty. Please recheck the symbol input.",
         R"(FieldEmptyError { field_name: "symbol" })"},
        {O::BatchOrderLengthTooLong{0}, kBatchTooLong + "0 orders.", "BatchOrderLengthTooLong { value: 0 }"},
        {O::BatchOrderLengthTooLong{UINT64_MAX}, kBatchTooLong + "18446744073709551615 orders.",
         "BatchOrderLengthTooLong { value: 18446744073709551615 }"},
        {O::NightOrderNotSupportTimeConditionError{}, "Time Condition Not Support FutureNight or OptionNight",
         "NightOrderNotSupportTimeConditionError"},

        // ContractOrderError
        {K::DateFormatError{}, "日期格式錯誤", "DateFormatError"},
        {K::DateOutOfRangeError{"start_date", "30"}, "start_date only support 30-day validity period.",
         R"(DateOutOfRangeError { name: "start_date", range: "30" })"},
        {K::OrderTypeNotMatchForContractError{}, "智慧單僅接受 Stock、Margin、Short OrderType，請重新檢視輸入",
         "OrderTypeNotMatchForContractError"},
        {K::FutOptOrderTypeNotMatchForContractError{}, "智慧單僅接受 New, Close OrderType，請重新檢視輸入",
         "FutOptOrderTypeNotMatchForContractError"},
        {K::PriceTypeNotMatchForContractError{}, "PriceType 只支援 Limit, Market, LimitUp, LimitDown, Reference",
         "PriceTypeNotMatchForContractError"},
        {K::FutOptPriceTypeNotMatchForContractError{}, "PriceType 只支援 Limit, Market, RangeMarket, Reference",
         "FutOptPriceTypeNotMatchForContractError"},
        {K::MultiConditionSymbolError{}, "多條件的 symbol 要相同", "MultiConditionSymbolError"},
        {K::NotSupportSpreadOrderError{}, "期貨智慧下單不支援複式委託，請重新輸入委託內容",
         "NotSupportSpreadOrderError"},
        {K::NeedTPSLOrderTypeError{}, "現貨請填 ConditionOrderType", "NeedTPSLOrderTypeError"},
        {K::FutOptTPSLOrderTypeError{}, "期貨 ConditionOrderType 請填 Close", "FutOptTPSLOrderTypeError"},
        {K::WrongTPSLPriceType{}, "ConditionPriceType 錯誤", "WrongTPSLPriceType"},
        {K::WrongTPSLPrice{}, "PriceType 是 Limit 的時候, price 要有值", "WrongTPSLPrice"},
        {K::WrongTPSLTrigger{}, "TPSLOrder TriggerContent Only Support  BidPirce , AskPrice, MatchPrice",
         "WrongTPSLTrigger"},
        {K::PriceFormatError{"abc"}, "Price should be numbers with up to 2 decimal places, input is abc",
         R"(PriceFormatError { value: "abc" })"},
        {K::UnsupportedUndefinedError{}, "No UnSupported or UnDefined type", "UnsupportedUndefinedError"},

        // FutOptSymbolError
        {F::OptYearError{"Z"}, "Year value error, input is Z", R"(OptYearError { value: "Z" })"},
        {F::SymbolLengthError{}, "Symbol length is not long enough", "SymbolLengthError"},
        {F::OptMonthError{}, "Symbol month part error", "OptMonthError"},
        {F::SymbolNameError{}, "Symbol Name error", "SymbolNameError"},
        {F::ExpiryDateFormatError{}, "expiry_date format error, should be YYYYMM", "ExpiryDateFormatError"},
        {F::ExpiryDateError{}, "expiry_date", "ExpiryDateError"},

        // The kinds without variants, and texts made into errors.
        {ConnectionClosed{}, "Unable to make method calls because underlying connection is closed",
         "ConnectionClosed"},
        {Timeout{}, "The event waited for never came", "Timeout"},
        {JsonError{"EOF while parsing a value at line 1 column 0"}, "EOF while parsing a value at line 1 column 0",
         R"(JsonError { message: "EOF while parsing a value at line 1 column 0" })"},
        {MessageError{"查無資料"}, "查無資料", R"(MessageError { message: "查無資料" })"},
    };
}

// Each mismatch streams the row's other expected text, so a failing display check names its debug
// form and a failing debug check names its display text.
TEST(ErrorTexts, DisplayAndDebugOfEveryVariant) {
    for (const auto& c : text_cases()) {
        EXPECT_EQ(c.error.display(), c.display) << c.debug;
        EXPECT_EQ(c.error.debug(), c.debug) << c.display;
    }
}

// get_if<Kind> yields a pointer only when the Error's outer kind is Kind. The set keeps each
// variant index once, so duplicate rows add nothing. The count must equal the number of
// alternatives in Kind::Variant, so a kind with one alternative left out of the table leaves seen
// one short and fails.
template <class Kind>
void expect_every_variant_listed(const std::vector<TextCase>& cases) {
    std::set<std::size_t> seen;
    for (const auto& c : cases) {
        // index() identifies only which alternative the kind's variant member holds; the value
        // inside plays no part, so the two QuantityLessThan1Error rows count once.
        if (const Kind* kind = c.error.get_if<Kind>()) seen.insert(kind->variant.index());
    }
    EXPECT_EQ(seen.size(), std::variant_size_v<typename Kind::Variant>);
}

// Only the six kinds with variants are checked; ConnectionClosed, Timeout, JsonError and
// MessageError have no alternatives to count.
TEST(ErrorTexts, TableCoversEveryVariant) {
    const auto cases = text_cases();
    expect_every_variant_listed<SdkError>(cases);
    expect_every_variant_listed<CertificateError>(cases);
    expect_every_variant_listed<DmaSettingError>(cases);
    expect_every_variant_listed<OrderParamError>(cases);
    expect_every_variant_listed<ContractOrderError>(cases);
    expect_every_variant_listed<FutOptSymbolError>(cases);
}

// Wrapping an inner kind in SdkError adds no prefix to the display text, although the debug form
// in the table still shows the wrapper name.
TEST(ErrorTexts, WrappedKindsShowTheInnerTextAlone) {
    const std::vector<std::pair<SdkError, Error>> pairs = {
        {SdkError::CertError{CertificateError::CertFileOpenFail{"x"}}, CertificateError::CertFileOpenFail{"x"}},
        {SdkError::OrderCheckError{OrderParamError::NoPriceError{}}, OrderParamError::NoPriceError{}},
        {SdkError::DmaError{DmaSettingError::DmaFileReadError{}}, DmaSettingError::DmaFileReadError{}},
        {SdkError::ContractError{ContractOrderError::WrongTPSLTrigger{}}, ContractOrderError::WrongTPSLTrigger{}},
    };
    // wrapped.display() is called on the SdkError itself while inner goes through the boxed Error,
    // so both paths must agree.
    for (const auto& [wrapped, inner] : pairs) EXPECT_EQ(wrapped.display(), inner.display());
}

TEST(ErrorTexts, DebugFormsEscapeTexts) {
    // The string built with an explicit length of 5 keeps the embedded NUL, which a plain literal
    // passed as const char* would cut off at that byte.
    const std::vector<std::pair<Error, std::string>> cases = {
        {SdkError::ResponseError{"say \"hi\"\\now"}, R"(ResponseError { err: "say \"hi\"\\now" })"},
        {SdkError::ResponseError{std::string("\t\r\n\0|", 5)}, R"(ResponseError { err: "\t\r\n\0|" })"},
        {SdkError::ResponseError{"\x01\x1b\x7f\xc2\x85"}, R"(ResponseError { err: "\u{1}\u{1b}\u{7f}\u{85}" })"},
        {SdkError::ResponseError{"a\u3000b"}, R"(ResponseError { err: "a\u{3000}b" })"},
        {SdkError::ResponseError{"it's 中文 / ok"}, R"(ResponseError { err: "it's 中文 / ok" })"},
        {SdkError::ResponseError{"bad \xff byte"}, "ResponseError { err: \"bad \xEF\xBF\xBD byte\" }"},
        {SdkError::ResponseParseError{"a\"b", "1\n2"}, R"(ResponseParseError { err: "a\"b", call_id: Some("1\n2") })"},
        {CertificateError::CertFileOpenFail{"C:\\certs"}, R"(CertFileOpenFail("C:\\certs"))"},
    };
    for (const auto& [error, debug] : cases) EXPECT_EQ(error.debug(), debug);
}

// Display returns the stored text raw: the quotes and the newline come out unescaped.
TEST(ErrorTexts, DisplayTextsAreNotEscaped) {
    const Error error = SdkError::ResponseError{"say \"hi\"\n"};
    EXPECT_EQ(error.display(), "say \"hi\"\n");
}

// from_boxed on an Error that already holds an SdkError gives back the same alternative with all
// its fields. Comparing debug forms checks nested kinds and call_id as well.
TEST(FromBoxed, SdkErrorComesOutUnchanged) {
    const std::vector<SdkError> cases = {
        SdkError::OrderCheckError{OrderParamError::NoPriceError{}},
        SdkError::ResponseParseError{"x", "12"},
        SdkError::OtherError{"kept"},
        SdkError::NotLoginError{},
    };
    for (const auto& sdk_error : cases) {
        const SdkError out = SdkError::from_boxed(Error(sdk_error));
        EXPECT_EQ(out.debug(), sdk_error.debug());
    }
}

// Any kind other than SdkError becomes OtherError whose err is the source's display text, so
// fields missing from that text are dropped. CertExpiredError with date 20200101 comes back as
// just "Cert Expired".
TEST(FromBoxed, AnyOtherKindBecomesOtherErrorWithItsText) {
    const std::vector<std::pair<Error, std::string>> cases = {
        {OrderParamError::NoPriceError{}, "Must Provide Price"},
        {CertificateError::CertExpiredError{"20200101"}, "Cert Expired"},
        {DmaSettingError::DmaFileReadError{}, "Cert file read error"},
        {ContractOrderError::DateOutOfRangeError{"end_date", "90"}, "end_date only support 90-day validity period."},
        {FutOptSymbolError::ExpiryDateError{}, "expiry_date"},
        {ConnectionClosed{}, "Unable to make method calls because underlying connection is closed"},
        {Timeout{}, "The event waited for never came"},
        {JsonError{"expected value at line 1 column 1"}, "expected value at line 1 column 1"},
        // A query that passes an SdkError on as a message: the text survives the round trip.
        {MessageError{SdkError(SdkError::EmptyDataError{}).display()}, "無資料"},
    };
    for (const auto& [error, text] : cases) {
        const SdkError out = SdkError::from_boxed(error);
        // ASSERT ends the whole test on failure, which keeps the next line from dereferencing the
        // null pointer get_if returns for another alternative.
        ASSERT_TRUE(out.holds<SdkError::OtherError>()) << out.debug();
        EXPECT_EQ(out.get_if<SdkError::OtherError>()->err, text);
        // OtherError displays its err unchanged, so the display text survives the conversion
        // exactly.
        EXPECT_EQ(out.display(), error.display());
    }
}

// holds and get_if on Error look only at the outer kind; asking which alternative that kind holds
// needs a second holds on the returned pointer.
TEST(BoxedError, SaysWhichKindItHolds) {
    const Error by_variant = OrderParamError::NoPriceError{};
    EXPECT_TRUE(by_variant.holds<OrderParamError>());
    EXPECT_FALSE(by_variant.holds<SdkError>());
    EXPECT_TRUE(by_variant.get_if<OrderParamError>()->holds<OrderParamError::NoPriceError>());
    EXPECT_EQ(by_variant.get_if<SdkError>(), nullptr);

    // Boxed as SdkError::OrderCheckError, the same inner value no longer counts as an
    // OrderParamError.
    const Error wrapped = SdkError::OrderCheckError{OrderParamError::NoPriceError{}};
    EXPECT_TRUE(wrapped.holds<SdkError>());
    EXPECT_FALSE(wrapped.holds<OrderParamError>());

    EXPECT_TRUE(Error(Timeout{}).holds<Timeout>());
    EXPECT_TRUE(Error(MessageError{"m"}).holds<MessageError>());
}

// Mutating the original through the non-const get_if pointer leaves the copy untouched, so copy
// construction yields independent state.
TEST(BoxedError, CopiesAreIndependent) {
    Error original = SdkError::ResponseError{"first"};
    Error copy = original;
    // std::get throws std::bad_variant_access if the variant holds another alternative; here it
    // holds ResponseError.
    std::get<SdkError::ResponseError>(original.get_if<SdkError>()->variant).err = "changed";
    EXPECT_EQ(copy.display(), "first");
    EXPECT_EQ(original.display(), "changed");

    // copy is moved from and is only read again after being assigned from moved, so its moved-from
    // state is never inspected.
    Error moved = std::move(copy);
    EXPECT_EQ(moved.display(), "first");
    copy = moved;
    EXPECT_EQ(copy.display(), "first");
}

// Shows how a check returns its error side: fail wraps an OrderParamError alternative into the
// Result's error, and any quantity of 1 or more comes back as the value.
Result<int> checked_quantity(std::int64_t quantity) {
    if (quantity < 1) return fail(OrderParamError::QuantityLessThan1Error{quantity});
    return static_cast<int>(quantity);
}

// 3 passes through as the value. 0 fails with the value echoed in the text, and from_boxed turns
// that OrderParamError into OtherError holding the same text.
TEST(BoxedError, TravelsAsTheErrorSideOfAResult) {
    EXPECT_EQ(checked_quantity(3).value(), 3);
    const Result<int> failed = checked_quantity(0);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().display(), "Quantity must >= 1, input is 0");
    EXPECT_EQ(SdkError::from_boxed(failed.error()).debug(), R"(OtherError { err: "Quantity must >= 1, input is 0" })");
}

}  // namespace
}  // namespace sdk_core::vemar
