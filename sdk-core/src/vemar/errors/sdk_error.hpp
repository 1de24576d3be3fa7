/*
 * Declares the SDK's error kinds. Each kind is a class holding one public `variant` member over
 * small structs that carry the failure's data. Every kind passes itself to detail::ErrorKindBase
 * and declares append_display and append_debug, which append its texts to a string the caller
 * supplies. The constructor template is constrained by detail::AlternativeOf and is not explicit,
 * which is what lets a variant struct stand wherever its kind is expected. SdkError holds
 * CertificateError, OrderParamError, DmaSettingError and ContractOrderError by value inside four
 * of its variants, so those classes must be complete before it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "vemar/errors/error_kind.hpp"

// The error kinds of the core. Each kind is a closed tagged union of small structs named like its
// variants; a kind converts implicitly from any of its variants, so a failure is written as
// `SdkError::ResponseError{text}` or `OrderParamError::NoPriceError{}` wherever a kind is expected.
// `display()` gives the text the user reads, `debug()` the form written to log lines.

namespace sdk_core::vemar {

// Only declared here: a by-value parameter of an incomplete type is allowed in a declaration, so
// from_boxed can name Error before Error is defined.
class Error;

// The certificate file and its key.
class CertificateError : public detail::ErrorKindBase<CertificateError> {
public:
    // The text given for the failed open, kept so the displayed error can include it.
    struct CertFileOpenFail { std::string description; };
    struct CertFileReadError {};
    struct KeyError {};
    struct PasswordError {};
    struct PrivateKeyGenerateError {};
    // The date carried with the expiry failure, held as text.
    struct CertExpiredError { std::string date; };
    struct SubjectNotMatchError {};

    using Variant = std::variant<CertFileOpenFail, CertFileReadError, KeyError, PasswordError,
                                 PrivateKeyGenerateError, CertExpiredError, SubjectNotMatchError>;

    // A forwarding reference, so an rvalue struct with a string member is moved into `variant`
    // rather than copied.
    template <detail::AlternativeOf<Variant> V>
    CertificateError(V&& v) : variant(std::forward<V>(v)) {}

    void append_display(std::string& out) const;
    void append_debug(std::string& out) const;

    // The active alternative is the failure itself. Callers pick it apart with std::visit or
    // std::holds_alternative.
    Variant variant;
};

// The DMA setting file.
class DmaSettingError : public detail::ErrorKindBase<DmaSettingError> {
public:
    // The location of the setting file that could not be opened, held as text.
    struct FileOpenFail { std::string location; };
    struct DmaFileReadError {};
    struct SubjectNotMatchError {};

    using Variant = std::variant<FileOpenFail, DmaFileReadError, SubjectNotMatchError>;

    template <detail::AlternativeOf<Variant> V>
    DmaSettingError(V&& v) : variant(std::forward<V>(v)) {}

    void append_display(std::string& out) const;
    void append_debug(std::string& out) const;

    Variant variant;
};

// The checks of orders and query parameters.
class OrderParamError : public detail::ErrorKindBase<OrderParamError> {
public:
    // The rejected parameter, held as the text it arrived as.
    struct ParamError { std::string value; };
    struct DateFormatError {};
    struct DateRangeError {};
    struct PriceFormatError { std::string value; };
    // Signed, so a zero or negative quantity can be carried back in the error unchanged.
    struct QuantityLessThan1Error { std::int64_t value; };
    struct OddQuantityGreaterThan999Error { std::int64_t value; };
    struct QuantityUnitError { std::int64_t value; };
    struct QuantityExceedMax { std::int64_t value; };
    struct NoPriceError {};
    struct HavePriceError {};
    struct ModifyPricePriceFlagMarketChangeToOtherError {};
    struct ModifyPricePriceFlagOtherChangeToMarketError {};
    struct ModifyPriceParamError {};
    struct UnsupportedUndefinedError {};
    struct FieldEmptyError { std::string field_name; };
    // Unsigned 64-bit, the width a container size fits in.
    struct BatchOrderLengthTooLong { std::uint64_t value; };
    struct NightOrderNotSupportTimeConditionError {};

    using Variant =
        std::variant<ParamError, DateFormatError, DateRangeError, PriceFormatError, QuantityLessThan1Error,
                     OddQuantityGreaterThan999Error, QuantityUnitError, QuantityExceedMax, NoPriceError,
                     HavePriceError, ModifyPricePriceFlagMarketChangeToOtherError,
                     ModifyPricePriceFlagOtherChangeToMarketError, ModifyPriceParamError,
                     UnsupportedUndefinedError, FieldEmptyError, BatchOrderLengthTooLong,
                     NightOrderNotSupportTimeConditionError>;

    template <detail::AlternativeOf<Variant> V>
    OrderParamError(V&& v) : variant(std::forward<V>(v)) {}

    void append_display(std::string& out) const;
    void append_debug(std::string& out) const;

    Variant variant;
};

// The checks of conditional orders.
class ContractOrderError : public detail::ErrorKindBase<ContractOrderError> {
public:
    struct DateFormatError {};
    // Both parts are free text: the name of the date and the range it had to fall in.
    struct DateOutOfRangeError { std::string name; std::string range; };
    struct OrderTypeNotMatchForContractError {};
    struct FutOptOrderTypeNotMatchForContractError {};
    struct PriceTypeNotMatchForContractError {};
    struct FutOptPriceTypeNotMatchForContractError {};
    struct MultiConditionSymbolError {};
    struct NotSupportSpreadOrderError {};
    struct NeedTPSLOrderTypeError {};
    struct FutOptTPSLOrderTypeError {};
    struct WrongTPSLPriceType {};
    struct WrongTPSLPrice {};
    struct WrongTPSLTrigger {};
    struct PriceFormatError { std::string value; };
    struct UnsupportedUndefinedError {};

    using Variant =
        std::variant<DateFormatError, DateOutOfRangeError, OrderTypeNotMatchForContractError,
                     FutOptOrderTypeNotMatchForContractError, PriceTypeNotMatchForContractError,
                     FutOptPriceTypeNotMatchForContractError, MultiConditionSymbolError,
                     NotSupportSpreadOrderError, NeedTPSLOrderTypeError, FutOptTPSLOrderTypeError,
                     WrongTPSLPriceType, WrongTPSLPrice, WrongTPSLTrigger, PriceFormatError,
                     UnsupportedUndefinedError>;

    template <detail::AlternativeOf<Variant> V>
    ContractOrderError(V&& v) : variant(std::forward<V>(v)) {}

    void append_display(std::string& out) const;
    void append_debug(std::string& out) const;

    Variant variant;
};

// The futures and options symbol conversion. No variant of SdkError: it travels boxed on its own.
class FutOptSymbolError : public detail::ErrorKindBase<FutOptSymbolError> {
public:
    struct OptYearError { std::string value; };
    struct SymbolLengthError {};
    struct OptMonthError {};
    struct SymbolNameError {};
    struct ExpiryDateFormatError {};
    struct ExpiryDateError {};

    using Variant = std::variant<OptYearError, SymbolLengthError, OptMonthError, SymbolNameError,
                                 ExpiryDateFormatError, ExpiryDateError>;

    template <detail::AlternativeOf<Variant> V>
    FutOptSymbolError(V&& v) : variant(std::forward<V>(v)) {}

    void append_display(std::string& out) const;
    void append_debug(std::string& out) const;

    Variant variant;
};

// The error kind of the core. The four wrapping variants show their inner kind's texts.
class SdkError : public detail::ErrorKindBase<SdkError> {
public:
    struct AccountTypeError {};
    struct ConfigUrlError { std::string err; };
    struct EmptyTargetResponseError {};
    struct EmptyDataError {};
    // call_id defaults to nullopt, so the short form `ResponseParseError{text}` leaves it empty.
    // In incoming_message.cpp, reply() fills it when a reply's body cannot be parsed.
    struct ResponseParseError { std::string err; std::optional<std::string> call_id = std::nullopt; };
    struct ResponseFormatError { std::string err; };
    struct ResponseError { std::string err; };
    // Carries only the call id. In incoming_message.cpp, reply() builds it for a reply whose
    // Content-Type is "text/html".
    struct ResponseProtocalError { std::string call_id; };
    struct LoginError2 { std::string err; };
    struct LoginError {};
    struct NotLoginError {};
    struct NoTradeAccountError {};
    struct NoDmaIpError {};
    struct TwoFactorLoginError {};
    struct RealtimeError { std::string err; };
    // The wrapped kinds are held by value, which is why their classes are defined above SdkError
    // in this header.
    struct CertError { CertificateError error; };
    struct OrderCheckError { OrderParamError error; };
    struct DmaError { DmaSettingError error; };
    struct ContractError { ContractOrderError error; };
    struct MaintenanceDataFormatError {};
    struct CanNotModifyError {};
    struct OtherError { std::string err; };

    using Variant =
        std::variant<AccountTypeError, ConfigUrlError, EmptyTargetResponseError, EmptyDataError,
                     ResponseParseError, ResponseFormatError, ResponseError, ResponseProtocalError, LoginError2,
                     LoginError, NotLoginError, NoTradeAccountError, NoDmaIpError, TwoFactorLoginError,
                     RealtimeError, CertError, OrderCheckError, DmaError, ContractError,
                     MaintenanceDataFormatError, CanNotModifyError, OtherError>;

    // Same converting constructor as the other kinds, so `SdkError::NotLoginError{}` converts
    // implicitly to an SdkError.
    template <detail::AlternativeOf<Variant> V>
    SdkError(V&& v) : variant(std::forward<V>(v)) {}

    // A boxed SdkError comes out unchanged; any other boxed error becomes OtherError carrying the
    // box's display text, so the text the user reads is the same either way. Defined with Error.
    static SdkError from_boxed(Error error);

    void append_display(std::string& out) const;
    void append_debug(std::string& out) const;

    Variant variant;
};

}  // namespace sdk_core::vemar
