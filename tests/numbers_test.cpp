#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/numbers.h"

namespace tessaline {
namespace {

struct RealCase {
  const char* Text;
  double Value;
  int Code;
};

TEST(ParseReal, SyntaxValuesAndCodes) {
  const RealCase cases[] = {
      {"12.5", 12.5, 0},    {"5.", 5, 0},          {".5", 0.5, 0},     {"1e3", 1000, 0},
      {"-2.5E-1", -0.25, 0}, {"+7", 7, 0},          {" 5", 5, 0},       {"  -0.125", -0.125, 0},
      {".", 0, 0},          {"e5", 0, 0},          {"-.e2", 0, 0},     {"1.e1", 10, 0},
      {"", 0, 1},           {"-", 0, 2},           {"E", 0, 2},        {"5e", 0, 3},
      {"5e+", 0, 4},        {"1,5", 0, 2},         {"5 ", 0, 2},       {"END", 0, 2},
      {"#", 0, 1},          {"\t5", 0, 1},         {"1e5x", 0, 4},     {"5..", 0, 3},
      {"--5", 0, 2},        {"12a", 0, 3},
  };
  for (const RealCase& c : cases) {
    const RealResult r = ParseReal(c.Text);
    EXPECT_EQ(r.Code, c.Code) << '"' << c.Text << '"';
    if (c.Code == 0) {
      EXPECT_EQ(r.Value, c.Value) << '"' << c.Text << '"';
    }
  }
  EXPECT_EQ(ParseReal("   ").Value, 0);
}

TEST(ParseReal, RoundsCorrectlyToDouble) {
  // Each of these needs more than a naive digit-by-digit accumulation.
  const char* texts[] = {"0.1", "2.2250738585072011e-308", "9007199254740993", "1.7976931348623157e308",
                         "123456.789012345678901234567890", "0.000001", "-33.90000", "151.30000"};
  for (const char* t : texts) EXPECT_EQ(ParseReal(t).Value, std::strtod(t, nullptr)) << t;
}

TEST(ParseReal, AgreesWithStrtodOnGeneratedTexts) {
  // Shapes that real files hold: short and long fractions, exponents, zeros.
  std::mt19937_64 random(7);
  for (int n = 0; n < 200000; ++n) {
    std::string t;
    if (random() % 4 == 0) t += '-';
    const int whole = static_cast<int>(random() % 12);
    for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + random() % 10);
    t += '.';
    const int fraction = static_cast<int>(random() % 22);
    for (int k = 0; k < fraction; ++k) t += static_cast<char>('0' + random() % 10);
    if (random() % 5 == 0) {
      t += 'e';
      t += std::to_string(static_cast<int>(random() % 80) - 40);
    }
    const RealResult r = ParseReal(t);
    ASSERT_EQ(r.Code, 0) << t;
    ASSERT_EQ(r.Value, std::strtod(t.c_str(), nullptr)) << t;
  }
}

TEST(ParseReal, ExponentBeyondRangeGivesTheLimit) {
  EXPECT_TRUE(std::isinf(ParseReal("1e999").Value));
  EXPECT_EQ(ParseReal("1e-999").Value, 0);
  EXPECT_EQ(ParseReal("1e-999").Code, 0);
}

TEST(ParseReal, IgnoresTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    EXPECT_EQ(ParseReal("1.5").Value, 1.5);
    EXPECT_NE(ParseReal("1,5").Code, 0);
    EXPECT_EQ(FormatFixed(1.5, 0, 5), "1.50000");
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

struct IntCase {
  const char* Text;
  int32_t Value;
  bool Valid;
};

TEST(ParseInt, DecimalAndHexForms) {
  const IntCase cases[] = {
      {"17", 17, true},          {" -4", -4, true},          {"+8", 8, true},
      {"$1F", 31, true},         {"0x10", 16, true},         {"X7fffffff", 2147483647, true},
      {"xFFFFFFFF", -1, true},   {"-2147483648", INT32_MIN, true}, {"2147483647", INT32_MAX, true},
      {"2147483648", 0, false},  {"-2147483649", 0, false},  {"$123456789", 0, false},
      {"-$10", 0, false},        {"$", 0, false},            {"1.0", 0, false},
      {"", 0, false},            {"7 ", 0, false},           {"0x", 0, false},
      {"12a", 0, false},
  };
  for (const IntCase& c : cases) {
    const IntResult r = ParseInt(c.Text);
    EXPECT_EQ(r.Code == 0, c.Valid) << '"' << c.Text << '"';
    if (c.Valid) {
      EXPECT_EQ(r.Value, c.Value) << '"' << c.Text << '"';
    }
  }
  EXPECT_EQ(ParseInt("").Code, 1);
  EXPECT_EQ(ParseInt("12a").Code, 3);
}

struct FixedCase {
  double Value;
  int Width;
  const char* Text;
};

TEST(FormatFixed, RoundsHalvesAwayFromZeroOnTheExactValue) {
  const FixedCase cases[] = {
      {51.5, 10, "  51.50000"},
      {-0.12, 10, "  -0.12000"},
      {0.015625, 10, "   0.01563"},   // exactly halfway
      {-0.015625, 10, "  -0.01563"},
      {9.999996, 10, "  10.00000"},
      {-0.000001, 10, "  -0.00000"},  // sign kept when it rounds to zero
      {-0.0, 10, "  -0.00000"},
      {0.0, 10, "   0.00000"},
      {0.000015, 10, "   0.00002"},   // the double lies just above the half
      {0.000035, 10, "   0.00003"},   // the double lies just below the half
      {2.000025, 10, "   2.00002"},
      {0.123465, 10, "   0.12347"},
      {2.675, 0, "2.67500"},
      {1e30, 10, "1000000000000000019884624838656.00000"},
      {-1e27, 12, "-1000000000000000013287555072.00000"},
      {123456789.123456, 10, "123456789.12346"},
      {5e-324, 10, "   0.00000"},
  };
  for (const FixedCase& c : cases) EXPECT_EQ(FormatFixed(c.Value, c.Width, 5), c.Text) << c.Value;
  EXPECT_EQ(FormatFixed(2.5, 4, 0), "   3");
  EXPECT_EQ(FormatFixed(-2.5, 0, 0), "-3");
}

// Beyond 15 decimals exact halves were rounded to even, not away from zero.
TEST(FormatFixed, HalvesAwayFromZeroBeyondFifteenDecimals) {
  EXPECT_EQ(FormatFixed(std::ldexp(1.0, -17), 0, 16), "0.0000076293945313");  // 2^-17 = ...3125
  EXPECT_EQ(FormatFixed(-std::ldexp(1.0, -17), 0, 16), "-0.0000076293945313");
  EXPECT_EQ(FormatFixed(std::ldexp(3.0, -18), 0, 17), "0.00001144409179688");  // ...875
  EXPECT_EQ(FormatFixed(-847805564.486271381378173828125, 0, 20), "-847805564.48627138137817382813");
}

TEST(FormatFixed, AgreesWithPrintfAwayFromExactHalves) {
  // printf rounds the exact binary value too, but halves to even; random
  // doubles are almost never exact halves, and those are skipped.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  char expected[512];
  for (int n = 0; n < 300000; ++n) {
    const double v = unit(random) * std::pow(10.0, static_cast<int>(random() % 24) - 8);
    std::snprintf(expected, sizeof expected, "%.40f", v);
    const std::string exact = expected;
    if (exact.substr(exact.find('.') + 6) == "5" + std::string(34, '0')) continue;  // an exact half
    std::snprintf(expected, sizeof expected, "%.5f", v);
    ASSERT_EQ(FormatFixed(v, 0, 5), expected) << v;
  }
}

TEST(FormatFixed, NearHalvesBelowTenThousandRoundOnTheExactValue) {
  // Values whose product by 1e5 lies within a hair of a half, where a
  // rounded product alone could go either way.
  const FixedCase cases[] = {
      {0.000005, 0, "0.00001"},       {0.000015, 0, "0.00002"},   {0.000035, 0, "0.00003"},
      {1.000005, 0, "1.00001"},       {2.000025, 0, "2.00002"},   {9999.999995, 0, "10000.00000"},
      {1234.567885, 0, "1234.56788"}, {0.123455, 0, "0.12345"},   {0.123465, 0, "0.12347"},
      {4096.000005, 0, "4096.00000"}, {0.5e-5, 0, "0.00001"},     {8191.999985, 0, "8191.99999"},
  };
  char exact[512];
  for (const FixedCase& c : cases) {
    // The exact decimal expansion decides; printf gives it in full.
    std::snprintf(exact, sizeof exact, "%.40f", c.Value);
    EXPECT_EQ(FormatFixed(c.Value, 0, 5), c.Text) << exact;
  }
}

TEST(FormatFixed, RoundTripsThroughParseReal) {
  // Any 5-decimal text read and written again must come back the same.
  const char* texts[] = {"0.00001", "-179.99999", "89.12345", "12345.67891", "0.10000", "-0.50000"};
  for (const char* t : texts) EXPECT_EQ(FormatFixed(ParseReal(t).Value, 0, 5), t);
}

}  // namespace
}  // namespace tessaline
