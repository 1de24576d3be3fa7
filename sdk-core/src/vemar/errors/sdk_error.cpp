/*
 * Writes the display text and debug form of each error kind by appending to a caller's string.
 * Display text comes from one std::visit per kind, whose Overloaded set has a lambda for every
 * alternative. Debug forms go through append_debug_form, which writes the alternative's name from
 * a per-kind array and then lets a small Overloaded set add fields through DebugFields or
 * parenthesised text. SdkError's wrapper alternatives hand off to the inner kind's own append
 * functions, so a nested error reads as the inner kind's text.
 */
#include "vemar/errors/sdk_error.hpp"

#include <array>
#include <charconv>
#include <string_view>
#include <type_traits>

#include "vemar/record/text_form.hpp"

namespace sdk_core::vemar {
namespace {

// Merges lambdas into one callable that has all of their operator() overloads, so std::visit can
// dispatch on the alternative's type. Being an aggregate, it is deduced from its braced arguments
// without a deduction guide.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

template <class Integer>
void append_integer(std::string& out, Integer value) {
    // 24 chars hold the decimal form of any integer up to 64 bits; the longest,
    // -9223372036854775808, takes 20.
    char buffer[24];
    // Only the chars from the start of the buffer up to the returned ptr are appended, since
    // to_chars writes no terminating null.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Writes the named-field part of a debug form: " { name: value, name: value }".
class DebugFields {
public:
    // Keeps a reference to the target string. Every call site builds it as a temporary and ends
    // the chain with close() in the same expression.
    explicit DebugFields(std::string& out) : out_(out) {}

    // Each field method returns *this so that fields chain. Text values go through
    // record::append_quoted, while integer writes its numbers bare.
    DebugFields& text(std::string_view name, std::string_view value) {
        begin(name);
        record::append_quoted(out_, value);
        return *this;
    }
    // An engaged optional writes Some( with the quoted value and a closing parenthesis, and an
    // absent one writes the bare word None.
    DebugFields& optional_text(std::string_view name, const std::optional<std::string>& value) {
        begin(name);
        if (value) {
            out_ += "Some(";
            record::append_quoted(out_, *value);
            out_ += ')';
        } else {
            out_ += "None";
        }
        return *this;
    }
    template <class Integer>
    DebugFields& integer(std::string_view name, Integer value) {
        begin(name);
        append_integer(out_, value);
        return *this;
    }
    // Only meaningful after at least one field, because the opening brace is written by the first
    // begin call.
    void close() { out_ += " }"; }

private:
    void begin(std::string_view name) {
        // first_ decides the separator: the first field opens the brace and later ones add a
        // comma, so two fields give " { a: x, b: y }".
        out_ += first_ ? " { " : ", ";
        first_ = false;
        out_ += name;
        out_ += ": ";
    }

    std::string& out_;
    bool first_ = true;
};

// Debug form: the variant name from `names` (indexed in declaration order), then the fields that
// `fields` writes. Variants without fields need no case of their own; a variant with fields that
// `fields` does not handle fails to compile.
template <class Variant, std::size_t N, class Fields>
void append_debug_form(std::string& out, const Variant& variant, const std::array<std::string_view, N>& names,
                       Fields fields) {
    // This checks only the count. The names must also follow the variant's alternative order,
    // since names[variant.index()] picks by position.
    static_assert(N == std::variant_size_v<Variant>, "one name per variant");
    out += names[variant.index()];
    // Field-less alternatives fall to the constrained generic lambda, which writes nothing. A
    // typed lambda in fields wins over it for its own type, being a non-template exact match.
    std::visit(Overloaded{fields, []<class V>(const V&) requires std::is_empty_v<V> {}}, variant);
}

// The tuple-like form for one unnamed text, used as the variant name followed by ( quoted text ).
void append_parenthesised_text(std::string& out, std::string_view text) {
    out += '(';
    record::append_quoted(out, text);
    out += ')';
}

// These phrases are shared between kinds, so OrderParamError and ContractOrderError word
// PriceFormatError, DateFormatError and UnsupportedUndefinedError alike. kPriceFormat ends in a
// space because the input is appended straight after it.
constexpr std::string_view kPriceFormat = "Price should be numbers with up to 2 decimal places, input is ";
constexpr std::string_view kUnsupportedUndefined = "No UnSupported or UnDefined type";
constexpr std::string_view kDateFormat = "日期格式錯誤";
constexpr std::string_view kSubjectNotMatch = "Cert Subject and ID error";

}  // namespace

// ---- CertificateError ----

void CertificateError::append_display(std::string& out) const {
    // There is no catch-all, so each of the seven alternatives has its own lambda, and a new
    // alternative fails to compile until it gets a text. Only CertFileOpenFail adds data, its
    // description after the fixed sentence.
    std::visit(Overloaded{
                   [&](const CertFileOpenFail& e) {
                       out += "The cert file location my be wrong ";
                       out += e.description;
                   },
                   [&](const CertFileReadError&) { out += "cert file read error"; },
                   [&](const KeyError&) { out += "certificate key error"; },
                   [&](const PasswordError&) { out += "certificate password wrong"; },
                   [&](const PrivateKeyGenerateError&) { out += "Private Key Error"; },
                   [&](const CertExpiredError&) { out += "Cert Expired"; },
                   [&](const SubjectNotMatchError&) { out += kSubjectNotMatch; },
               },
               variant);
}

void CertificateError::append_debug(std::string& out) const {
    // One name per alternative in declaration order. CertFileOpenFail shows its name with the
    // parenthesised description, CertExpiredError its name with a date field, and the others their
    // name alone.
    static constexpr std::array<std::string_view, 7> names = {
        "CertFileOpenFail", "CertFileReadError", "KeyError",           "PasswordError",
        "PrivateKeyGenerateError", "CertExpiredError", "SubjectNotMatchError"};
    append_debug_form(out, variant, names,
                      Overloaded{
                          [&](const CertFileOpenFail& e) { append_parenthesised_text(out, e.description); },
                          [&](const CertExpiredError& e) { DebugFields(out).text("date", e.date).close(); },
                      });
}

// ---- DmaSettingError ----

void DmaSettingError::append_display(std::string& out) const {
    // FileOpenFail appends its location right after the sentence's trailing space; the other two
    // alternatives print fixed text.
    std::visit(Overloaded{
                   [&](const FileOpenFail& e) {
                       out += "The DMA settint file location my be wrong ";
                       out += e.location;
                   },
                   [&](const DmaFileReadError&) { out += "Cert file read error"; },
                   [&](const SubjectNotMatchError&) { out += kSubjectNotMatch; },
               },
               variant);
}

void DmaSettingError::append_debug(std::string& out) const {
    static constexpr std::array<std::string_view, 3> names = {"FileOpenFail", "DmaFileReadError",
                                                              "SubjectNotMatchError"};
    // The single lambda is passed as fields without Overloaded, since FileOpenFail is the only
    // alternative with data.
    append_debug_form(out, variant, names,
                      [&](const FileOpenFail& e) { append_parenthesised_text(out, e.location); });
}

// ---- OrderParamError ----

void OrderParamError::append_display(std::string& out) const {
    // The quantity alternatives append their integer input. For example,
    // OddQuantityGreaterThan999Error with value 1500 reads "Quantity must < 1000, input is 1500".
    // ParamError puts its value in the middle of a sentence, while PriceFormatError appends it at
    // the end.
    std::visit(
        Overloaded{
            [&](const ParamError& e) {
                out += "Parameter ";
                out += e.value;
                out += " error, please check document";
            },
            [&](const DateFormatError&) { out += kDateFormat; },
            [&](const DateRangeError&) { out += "Maximum query period is 30 days. Please adjust the parameters."; },
            [&](const PriceFormatError& e) {
                out += kPriceFormat;
                out += e.value;
            },
            [&](const QuantityLessThan1Error& e) {
                out += "Quantity must >= 1, input is ";
                append_integer(out, e.value);
            },
            [&](const OddQuantityGreaterThan999Error& e) {
                out += "Quantity must < 1000, input is ";
                append_integer(out, e.value);
            },
            [&](const QuantityUnitError& e) {
                out += "Quantity must be multiply of 1000, input is ";
                append_integer(out, e.value);
            },
            [&](const QuantityExceedMax& e) {
                out += "Quantity must small or equal to 499000, input is ";
                append_integer(out, e.value);
            },
            [&](const NoPriceError&) { out += "Must Provide Price"; },
            [&](const HavePriceError&) { out += "Price should be empty"; },
            [&](const ModifyPricePriceFlagMarketChangeToOtherError&) { out += "MarketPrice cannot change to others"; },
            [&](const ModifyPricePriceFlagOtherChangeToMarketError&) {
                out += "MarketPrice cannot change from others";
            },
            [&](const ModifyPriceParamError&) { out += "Not enough parameter to modify price"; },
            [&](const UnsupportedUndefinedError&) { out += kUnsupportedUndefined; },
            [&](const FieldEmptyError&) {
                out += "Symbol should not be null and empty. Please recheck the symbol input.";
            },
            [&](const BatchOrderLengthTooLong& e) {
                // The value is printed as the maximum: value 5 ends the text with "Max of 5
                // orders.".
                out += "Exceeded the maximum limit for batch orders per order. Please reduce the number of orders in "
                       "the batch order. Max of ";
                append_integer(out, e.value);
                out += " orders.";
            },
            [&](const NightOrderNotSupportTimeConditionError&) {
                out += "Time Condition Not Support FutureNight or OptionNight";
            },
        },
        variant);
}

void OrderParamError::append_debug(std::string& out) const {
    // Seventeen names for the seventeen alternatives. The static_assert in append_debug_form
    // rejects a wrong count but not a reordering.
    static constexpr std::array<std::string_view, 17> names = {
        "ParamError",
        "DateFormatError",
        "DateRangeError",
        "PriceFormatError",
        "QuantityLessThan1Error",
        "OddQuantityGreaterThan999Error",
        "QuantityUnitError",
        "QuantityExceedMax",
        "NoPriceError",
        "HavePriceError",
        "ModifyPricePriceFlagMarketChangeToOtherError",
        "ModifyPricePriceFlagOtherChangeToMarketError",
        "ModifyPriceParamError",
        "UnsupportedUndefinedError",
        "FieldEmptyError",
        "BatchOrderLengthTooLong",
        "NightOrderNotSupportTimeConditionError",
    };
    // Every data-bearing alternative here has one field. QuantityLessThan1Error with value 0
    // writes "QuantityLessThan1Error { value: 0 }", while NoPriceError writes only its name.
    // FieldEmptyError shows field_name here, though its display text does not use it.
    append_debug_form(out, variant, names,
                      Overloaded{
                          [&](const ParamError& e) { DebugFields(out).text("value", e.value).close(); },
                          [&](const PriceFormatError& e) { DebugFields(out).text("value", e.value).close(); },
                          [&](const QuantityLessThan1Error& e) { DebugFields(out).integer("value", e.value).close(); },
                          [&](const OddQuantityGreaterThan999Error& e) {
                              DebugFields(out).integer("value", e.value).close();
                          },
                          [&](const QuantityUnitError& e) { DebugFields(out).integer("value", e.value).close(); },
                          [&](const QuantityExceedMax& e) { DebugFields(out).integer("value", e.value).close(); },
                          [&](const FieldEmptyError& e) { DebugFields(out).text("field_name", e.field_name).close(); },
                          [&](const BatchOrderLengthTooLong& e) { DebugFields(out).integer("value", e.value).close(); },
                      });
}

// ---- ContractOrderError ----

void ContractOrderError::append_display(std::string& out) const {
    std::visit(
        Overloaded{
            [&](const DateFormatError&) { out += kDateFormat; },
            [&](const DateOutOfRangeError& e) {
                // Name and range are both spliced in as text: name N with range 30 reads "N only
                // support 30-day validity period.".
                out += e.name;
                out += " only support ";
                out += e.range;
                out += "-day validity period.";
            },
            [&](const OrderTypeNotMatchForContractError&) {
                out += "智慧單僅接受 Stock、Margin、Short OrderType，請重新檢視輸入";
            },
            [&](const FutOptOrderTypeNotMatchForContractError&) {
                out += "智慧單僅接受 New, Close OrderType，請重新檢視輸入";
            },
            [&](const PriceTypeNotMatchForContractError&) {
                out += "PriceType 只支援 Limit, Market, LimitUp, LimitDown, Reference";
            },
            [&](const FutOptPriceTypeNotMatchForContractError&) {
                out += "PriceType 只支援 Limit, Market, RangeMarket, Reference";
            },
            [&](const MultiConditionSymbolError&) { out += "多條件的 symbol 要相同"; },
            [&](const NotSupportSpreadOrderError&) { out += "期貨智慧下單不支援複式委託，請重新輸入委託內容"; },
            [&](const NeedTPSLOrderTypeError&) { out += "現貨請填 ConditionOrderType"; },
            [&](const FutOptTPSLOrderTypeError&) { out += "期貨 ConditionOrderType 請填 Close"; },
            [&](const WrongTPSLPriceType&) { out += "ConditionPriceType 錯誤"; },
            [&](const WrongTPSLPrice&) { out += "PriceType 是 Limit 的時候, price 要有值"; },
            [&](const WrongTPSLTrigger&) {
                out += "TPSLOrder TriggerContent Only Support  BidPirce , AskPrice, MatchPrice";
            },
            [&](const PriceFormatError& e) {
                out += kPriceFormat;
                out += e.value;
            },
            [&](const UnsupportedUndefinedError&) { out += kUnsupportedUndefined; },
        },
        variant);
}

void ContractOrderError::append_debug(std::string& out) const {
    static constexpr std::array<std::string_view, 15> names = {
        "DateFormatError",
        "DateOutOfRangeError",
        "OrderTypeNotMatchForContractError",
        "FutOptOrderTypeNotMatchForContractError",
        "PriceTypeNotMatchForContractError",
        "FutOptPriceTypeNotMatchForContractError",
        "MultiConditionSymbolError",
        "NotSupportSpreadOrderError",
        "NeedTPSLOrderTypeError",
        "FutOptTPSLOrderTypeError",
        "WrongTPSLPriceType",
        "WrongTPSLPrice",
        "WrongTPSLTrigger",
        "PriceFormatError",
        "UnsupportedUndefinedError",
    };
    // Only DateOutOfRangeError and PriceFormatError carry fields; every other ContractOrderError
    // prints its name alone.
    append_debug_form(out, variant, names,
                      Overloaded{
                          [&](const DateOutOfRangeError& e) {
                              // This is the one two-field form in the file besides
                              // ResponseParseError: " { name: …, range: … }".
                              DebugFields(out).text("name", e.name).text("range", e.range).close();
                          },
                          [&](const PriceFormatError& e) { DebugFields(out).text("value", e.value).close(); },
                      });
}

// ---- FutOptSymbolError ----

void FutOptSymbolError::append_display(std::string& out) const {
    // OptYearError appends its input text; every other alternative prints fixed text, and
    // ExpiryDateError prints only the word expiry_date.
    std::visit(Overloaded{
                   [&](const OptYearError& e) {
                       out += "Year value error, input is ";
                       out += e.value;
                   },
                   [&](const SymbolLengthError&) { out += "Symbol length is not long enough"; },
                   [&](const OptMonthError&) { out += "Symbol month part error"; },
                   [&](const SymbolNameError&) { out += "Symbol Name error"; },
                   [&](const ExpiryDateFormatError&) { out += "expiry_date format error, should be YYYYMM"; },
                   [&](const ExpiryDateError&) { out += "expiry_date"; },
               },
               variant);
}

void FutOptSymbolError::append_debug(std::string& out) const {
    static constexpr std::array<std::string_view, 6> names = {"OptYearError",    "SymbolLengthError",
                                                              "OptMonthError",   "SymbolNameError",
                                                              "ExpiryDateFormatError", "ExpiryDateError"};
    // OptYearError is the only alternative with data, so one lambda serves as fields.
    append_debug_form(out, variant, names,
                      [&](const OptYearError& e) { DebugFields(out).text("value", e.value).close(); });
}

// ---- SdkError ----

void SdkError::append_display(std::string& out) const {
    // ResponseFormatError, ResponseError and OtherError print their err text with nothing around
    // it. ConfigUrlError, LoginError2 and RealtimeError put a fixed prefix first.
    // ResponseProtocalError prints fixed text and leaves its call_id to the debug form.
    std::visit(
        Overloaded{
            [&](const AccountTypeError&) { out += "帳號類別錯誤"; },
            [&](const ConfigUrlError& e) {
                out += "ConfigUrl error, ";
                out += e.err;
            },
            [&](const EmptyTargetResponseError&) { out += "查無資料"; },
            [&](const EmptyDataError&) { out += "無資料"; },
            [&](const ResponseParseError& e) {
                out += "回傳格式解析失敗: 原因 ";
                out += e.err;
                out += " 請洽所屬營業員";
            },
            [&](const ResponseFormatError& e) { out += e.err; },
            [&](const ResponseError& e) { out += e.err; },
            [&](const ResponseProtocalError&) { out += "call id"; },
            [&](const LoginError2& e) {
                out += "Login Error, ";
                out += e.err;
            },
            [&](const LoginError&) { out += "Login Error"; },
            [&](const NotLoginError&) { out += "Not Login Error"; },
            [&](const NoTradeAccountError&) {
                out += "無簽署完成API使用風險暨聲明書帳號，請與營業員聯絡；若正進行簽署流程並測試連線中，"
                       "此訊息表連線測試成功，使用權限將應於次日開通";
            },
            [&](const NoDmaIpError&) { out += "您無申請DMA權限或與申請IP不符，請與營業員聯絡"; },
            [&](const TwoFactorLoginError&) { out += "Need cert file"; },
            [&](const RealtimeError& e) {
                out += "Realtime Token error, ";
                out += e.err;
            },
            [&](const CertError& e) { e.error.append_display(out); },
            [&](const OrderCheckError& e) { e.error.append_display(out); },
            [&](const DmaError& e) { e.error.append_display(out); },
            [&](const ContractError& e) { e.error.append_display(out); },
            [&](const MaintenanceDataFormatError&) { out += "Maintenance Data Format Error"; },
            [&](const CanNotModifyError&) { out += "此單無法進行刪改，請使用委託查詢此單狀態"; },
            [&](const OtherError& e) { out += e.err; },
        },
        variant);
}

void SdkError::append_debug(std::string& out) const {
    // Twenty-two names, one per SdkError alternative in declaration order.
    static constexpr std::array<std::string_view, 22> names = {
        "AccountTypeError",
        "ConfigUrlError",
        "EmptyTargetResponseError",
        "EmptyDataError",
        "ResponseParseError",
        "ResponseFormatError",
        "ResponseError",
        "ResponseProtocalError",
        "LoginError2",
        "LoginError",
        "NotLoginError",
        "NoTradeAccountError",
        "NoDmaIpError",
        "TwoFactorLoginError",
        "RealtimeError",
        "CertError",
        "OrderCheckError",
        "DmaError",
        "ContractError",
        "MaintenanceDataFormatError",
        "CanNotModifyError",
        "OtherError",
    };
    // Nested kinds appear in parentheses after the outer name; a CertError around PasswordError
    // gives "CertError(PasswordError)".
    const auto wrapped = [&](const auto& inner) {
        out += '(';
        inner.append_debug(out);
        out += ')';
    };
    // Generic so that the six alternatives whose only data is err share one writer, producing " {
    // err: … }".
    const auto err_only = [&](const auto& e) { DebugFields(out).text("err", e.err).close(); };
    append_debug_form(out, variant, names,
                      Overloaded{
                          [&](const ConfigUrlError& e) { err_only(e); },
                          [&](const ResponseParseError& e) {
                              // This is the one optional field: without a call id the form ends in
                              // "call_id: None }", with one in "call_id: Some(…) }".
                              DebugFields(out).text("err", e.err).optional_text("call_id", e.call_id).close();
                          },
                          [&](const ResponseFormatError& e) { err_only(e); },
                          [&](const ResponseError& e) { err_only(e); },
                          [&](const ResponseProtocalError& e) { DebugFields(out).text("call_id", e.call_id).close(); },
                          [&](const LoginError2& e) { err_only(e); },
                          [&](const RealtimeError& e) { err_only(e); },
                          [&](const CertError& e) { wrapped(e.error); },
                          [&](const OrderCheckError& e) { wrapped(e.error); },
                          [&](const DmaError& e) { wrapped(e.error); },
                          [&](const ContractError& e) { wrapped(e.error); },
                          [&](const OtherError& e) { err_only(e); },
                      });
}

}  // namespace sdk_core::vemar
