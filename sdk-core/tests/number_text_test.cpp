/*
 * Checks three text classifiers for number strings: a strict float grammar (is_float_text), a
 * strict finiteness check (is_finite_number), and a lenient reader (is_non_finite_number) that
 * flags infinity, NaN and out-of-range values. The tests tie them together. Inside the grammar the
 * two finiteness checks give opposite answers, and outside it the strict check refuses.
 */
#include "util/number_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sdk_core::util {
namespace {

using namespace std::string_literals;

TEST(NumberText, FloatGrammarOfTheUsualReaders) {
    // Accepted forms include an optional sign, digits on either side of the point, an exponent in
    // either case with a sign, and the nan/inf spellings listed; "1e400" fits the grammar even
    // though it overflows.
    for (const std::string text : {"1", "-5", "+1.25", "12.", ".5", "1e3", "1E-3", "-2.5e+10", "nan", "NaN", "-inf",
                                   "+Infinity", "1e400"}) {
        EXPECT_TRUE(is_float_text(text)) << text;
    }
    // Rejections cover empty text or lone punctuation, an exponent without digits, surrounding
    // whitespace, hex, a comma separator, a partial "infinit", nan with a payload, and doubled
    // signs.
    for (const std::string text : {"", ".", "-", "e3", "1e", "1e+", "1.2.3", "1,5", " 1", "1 ", "0x10", "infinit",
                                   "nan(1)", "--1", "+-1"}) {
        EXPECT_FALSE(is_float_text(text)) << text;
    }
}

TEST(NumberText, OnlyFiniteValuesAreNumbers) {
    // Four hundred nines overflow a double, while "." followed by the same nines stays below 1 and
    // is finite.
    const std::string many_nines(400, '9');
    // Far below the smallest subnormal, this underflows toward zero, which still counts as finite,
    // like "1e-400".
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const std::pair<std::string, bool> cases[] = {
        {"17550", true},         {"-5", true},          {"1e3", true},           {"1.7976931348623157e308", true},
        {"1e-400", true},        {tiny, true},          {"0", true},             {"0e99999999999999999999", true},
        {"nan", false},          {"-NaN", false},       {"inf", false},          {"-Infinity", false},
        {"1e400", false},        {"-1e309", false},     {"1.8e308", false},      {many_nines, false},
        {"." + many_nines, true}, {"1e99999999999999999999", false}, {"1e-99999999999999999999", true},
        {"abc", false},          {"", false},
    };
    for (const auto& [text, finite] : cases) {
        EXPECT_EQ(is_finite_number(text), finite) << text;
        // Inside the grammar, the lenient reader agrees.
        if (is_float_text(text)) {
            EXPECT_EQ(is_non_finite_number(text), !finite) << text;
        }
    }
}

TEST(NumberText, ALenientReaderTakesTheseAsNotFinite) {
    const std::string many_nines(400, '9');
    // The lenient reader tolerates surrounding whitespace, nan payloads and hex floats, and stops
    // at an embedded NUL; the s literal keeps that NUL inside the string.
    for (const std::string& text : std::initializer_list<std::string>{"inf", " inf", "inf ", "\t-Infinity\n", "1e400 ", "nan(1)", "-NAN(abc)", "0x1p2000",
                                   "-0X1P+1024", " " + many_nines, "1e99999999999999999999", "inf\0abc"s,
                                   " nan\0"s}) {
        EXPECT_TRUE(is_non_finite_number(text)) << text;
        // Outside the strict grammar, the strict reader refuses them all the same.
        EXPECT_FALSE(is_finite_number(text)) << text;
    }
    // No number at all, or a finite one, in any form: passed on as written.
    for (const std::string& text : std::initializer_list<std::string>{"", " ", "abc", "12a", "infinit", "inf x", "nan(", "1e3", "-5", "1e-400", " 0x10 ",
                                   "0x1p-2000", "1,5", "abc\0inf"s, "1.7976931348623157e308"}) {
        // "abc\0inf" shows that reading stops at the NUL rather than skipping past it to the
        // "inf".
        EXPECT_FALSE(is_non_finite_number(text)) << text;
    }
}

}  // namespace
}  // namespace sdk_core::util
