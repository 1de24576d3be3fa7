#pragma once

// Two small futures and options reply records: a row of the product-mapping reply, from which the
// session's symbol maps are filled after each login, and the body of the margin-estimate reply.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vemar/errors/sdk_error.hpp"
#include "vemar/record/table.hpp"

namespace sdk_core::vemar::models::futopt {

// One product of the "GetNFOMacomExt" reply: the broker's product symbol and its exchange code.
struct FutOptSymbolMeta {
    std::string txsy;  // exchange code; may be empty
    std::string symb;  // product symbol, the key of the symbol maps
    std::optional<std::int32_t> sptp;  // an option's strike multiplier
    std::optional<std::string> orsy;  // only absent, empty or not empty matters
    std::string type;  // a JSON number read as text; null reads as ""

    // The rows at "/NFOMACOMS/NFOMACOMS" in reply order. Nothing there: EmptyTargetResponseError;
    // a row (or a member that is no array) that does not read: OtherError with the reader's text,
    // and no rows at all.
    static std::expected<std::vector<FutOptSymbolMeta>, SdkError> list_from_reply(const nlohmann::json& reply);
};

constexpr auto record_table(record::of<FutOptSymbolMeta>) {
    using namespace record;
    using R = FutOptSymbolMeta;
    return describe("FutOptSymbolMeta",
                    field("txsy", &R::txsy),
                    field("symb", &R::symb),
                    field("sptp", &R::sptp, optional),
                    field("orsy", &R::orsy, optional),
                    field("type", &R::type, number_as_text_or_empty));
}

// The member "XBFTXACC" of the margin-estimate reply; an absent amount counts as 0 in the estimate.
struct EstimateMarginInner {
    std::string date;
    std::string curr;
    std::optional<double> joco500;
    std::optional<double> jodo500;
};

constexpr auto record_table(record::of<EstimateMarginInner>) {
    using namespace record;
    using R = EstimateMarginInner;
    return describe("EstimateMarginInner",
                    field("date", &R::date),
                    field("curr", &R::curr),
                    field("joco500", &R::joco500, optional),
                    field("jodo500", &R::jodo500, optional));
}

// A product's symbol less one leading "FI" (case counts): how a product without an exchange code
// of its own is known.
std::string strip_fi_prefix(std::string_view symbol);

}  // namespace sdk_core::vemar::models::futopt
