// SPDX-License-Identifier: MIT
// Reading floats from text: both the standard path and the strtof fallback used where the
// library has no floating-point from_chars follow from_chars' contract, on a table of forms and,
// where the library has it, against std::from_chars itself on seeded random text.
#include "platform/engine/float_from_chars.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include "tests/support/test_seed.h"

namespace {

using Reader = std::from_chars_result (*)(const char*, const char*, float&);

struct Case {
  const char* text;
  int used;  // characters consumed
  std::errc ec;
  float value;  // expected when ec is success; NaN for a NaN
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kUntouched = 42.0f;

const Case kCases[] = {
    {"1.5", 3, std::errc(), 1.5f},
    {"-0.25", 5, std::errc(), -0.25f},
    {"12", 2, std::errc(), 12.0f},
    {".5", 2, std::errc(), 0.5f},
    {"5.", 2, std::errc(), 5.0f},
    {"2e3", 3, std::errc(), 2000.0f},
    {"2E-2", 4, std::errc(), 0.02f},
    {"1e", 1, std::errc(), 1.0f},  // an incomplete exponent is not read
    {"1e+", 1, std::errc(), 1.0f},
    {"3.5m", 3, std::errc(), 3.5f},  // stops at the first character that is not part of it
    {"0x10", 1, std::errc(), 0.0f},  // no hexadecimal in the general format
    {"inf", 3, std::errc(), kInf},
    {"-Infinity", 9, std::errc(), -kInf},
    {"infinit", 3, std::errc(), kInf},
    {"nan", 3, std::errc(), std::numeric_limits<float>::quiet_NaN()},
    {"nan(1_a)x", 8, std::errc(), std::numeric_limits<float>::quiet_NaN()},
    {"nan(", 3, std::errc(), std::numeric_limits<float>::quiet_NaN()},
    {"1e39", 4, std::errc::result_out_of_range, kUntouched},
    {"-1e39", 5, std::errc::result_out_of_range, kUntouched},
    {"1e-60", 5, std::errc::result_out_of_range, kUntouched},
    {"0e-60", 5, std::errc(), 0.0f},
    {"", 0, std::errc::invalid_argument, kUntouched},
    {"-", 0, std::errc::invalid_argument, kUntouched},
    {".", 0, std::errc::invalid_argument, kUntouched},
    {"+1", 0, std::errc::invalid_argument, kUntouched},  // no '+' sign
    {" 1", 0, std::errc::invalid_argument, kUntouched},  // no leading blank
    {"e5", 0, std::errc::invalid_argument, kUntouched},
};

void expectCase(Reader read, const Case& c, const char* what) {
  const std::string text = c.text;
  float out = kUntouched;
  const auto [ptr, ec] = read(text.data(), text.data() + text.size(), out);
  SCOPED_TRACE(std::string(what) + " reading \"" + text + "\"");
  EXPECT_EQ(ptr - text.data(), c.used);
  EXPECT_EQ(ec, c.ec);
  if (std::isnan(c.value))
    EXPECT_TRUE(std::isnan(out)) << out;
  else
    EXPECT_EQ(out, c.value);
}

TEST(FloatFromChars, BothPathsReadEveryFormAsFromCharsDoes) {
  for (const Case& c : kCases) {
    expectCase(platform::floatFromChars, c, "floatFromChars");
    expectCase(platform::floatFromCharsFallback, c, "fallback");
  }
}

TEST(FloatFromChars, TheFallbackReadsAPointUnderALocaleWithAComma) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  float out = 0.0f;
  const std::string text = "2.75";
  const auto [ptr, ec] =
      platform::floatFromCharsFallback(text.data(), text.data() + text.size(), out);
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(ec, std::errc());
  EXPECT_EQ(ptr, text.data() + text.size());
  EXPECT_EQ(out, 2.75f);
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// Short random strings over the characters numbers are made of: the fallback must stop where,
// fail as and round to what the standard reader does.
TEST(FloatFromChars, TheFallbackAgreesWithTheStandardReaderOnRandomText) {
  const unsigned seed = testing_support::testSeed();
  std::mt19937 rng(seed);
  const std::string alphabet = "0123456789000.--+eEinfaty()_x ";
  std::uniform_int_distribution<std::size_t> length(1, 12), pick(0, alphabet.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    float mine = kUntouched, theirs = kUntouched;
    const auto a = platform::floatFromCharsFallback(text.data(), text.data() + text.size(), mine);
    const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    ASSERT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << "\" seed " << seed;
    ASSERT_EQ(a.ec, b.ec) << '"' << text << "\" seed " << seed;
    if (std::isnan(theirs))
      ASSERT_TRUE(std::isnan(mine)) << '"' << text << "\" seed " << seed;
    else
      ASSERT_EQ(mine, theirs) << '"' << text << "\" seed " << seed;
  }
}
#endif

}  // namespace
