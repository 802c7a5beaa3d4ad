#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

TEST(ParseReal, ExportedFieldsAgreeWithStrtod) {
  // Fields as export files write them, every length of fraction, with a
  // stray character after the lead digit now and then that must make the
  // whole field no number.
  std::mt19937_64 random(11);
  const char leads[] = {' ', '-', '+'};
  for (int n = 0; n < 200000; ++n) {
    std::string t(1, leads[random() % 3]);
    t += static_cast<char>('0' + random() % 10);
    t += '.';
    const int fraction = static_cast<int>(random() % 17);
    for (int k = 0; k < fraction; ++k) t += static_cast<char>('0' + random() % 10);
    t += random() % 2 ? 'E' : 'e';
    t += random() % 2 ? '+' : '-';
    const int exponent = static_cast<int>(random() % 40);
    t += static_cast<char>('0' + exponent / 10);
    t += static_cast<char>('0' + exponent % 10);
    const bool stray = random() % 8 == 0;
    if (stray) t[2 + random() % (t.size() - 2)] = "x. E"[random() % 4];
    char* end = nullptr;
    const double expected = std::strtod(t.c_str(), &end);
    const RealResult r = ParseReal(t);
    if (*end == '\0') {
      ASSERT_EQ(r.Code, 0) << t;
      ASSERT_EQ(r.Value, expected) << t;
      ASSERT_EQ(std::signbit(r.Value), std::signbit(expected)) << t;
    } else {
      ASSERT_NE(r.Code, 0) << t;
    }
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

// ParseSimpleDecimal over text exactly as long as it is (a read past its end
// shows under the sanitizers): the value, or nothing, and where it stopped.
struct SimpleResult {
  bool Taken;
  double Value;
  std::size_t Length;
};

SimpleResult ScanSimple(std::string_view text) {
  const std::vector<char> bytes(text.begin(), text.end());
  const char* p = bytes.data();
  double value = 0;
  const bool taken = ParseSimpleDecimal(p, bytes.data() + bytes.size(), value);
  return {taken, value, static_cast<std::size_t>(p - bytes.data())};
}

TEST(ParseSimpleDecimal, TakesThePlainFormAndLeavesTheRestToParseReal) {
  const struct {
    const char* Text;
    bool Taken;
    double Value;
    std::size_t Length;
  } cases[] = {
      {"12.5 ", true, 12.5, 4},
      {"-0.000001\n", true, -0.000001, 9},
      {"+7\t", true, 7, 2},
      {"5.\r\n", true, 5, 2},
      {".5 x", true, 0.5, 2},
      {"-179.1234567890\t", true, -179.123456789, 15},
      {"9007199254740992 ", true, 9007199254740992.0, 16},
      {".0000000000000000001 ", true, 1e-19, 20},     // 19 digits
      {"12345678.90123456 ", true, 12345678.90123456, 17},
      {"-12345678.12345678 ", true, -12345678.12345678, 18},
      {"1234567.123456789012345 ", false, 0, 0},       // 22 digits
      {"1.5\x1A", true, 1.5, 3},                      // any code up to 32 ends the token
      {"12", false, 0, 0},                            // may go on past the buffer
      {"- ", false, 0, 0},
      {". ", false, 0, 0},
      {"1e5 ", false, 0, 0},
      {"12,5 ", false, 0, 0},
      {"# -b\n", false, 0, 0},
      {"9007199254740993 ", false, 0, 0},             // more than 2^53: not exact
      {"12345678901234567890 ", false, 0, 0},         // 20 digits
      {"0000000000000000001.5 ", false, 0, 0},        // leading zeros count
      {"1\xB2.5 ", false, 0, 0},                      // bytes above 127 are no digits
      {"12.5\xB5 ", false, 0, 0},
  };
  // Each text alone, and with more and more text after it, as in a full
  // buffer: from some length on a token is read a word at a time, and no
  // read may go past the text (the sanitizers see it).
  for (const auto& c : cases) {
    for (std::size_t more = 0; more <= 26; ++more) {
      const std::string text = std::string(c.Text) + std::string(more, 'x');
      const SimpleResult r = ScanSimple(text);
      EXPECT_EQ(r.Taken, c.Taken) << '"' << text << '"';
      if (r.Taken && c.Taken) {
        EXPECT_EQ(r.Value, c.Value) << '"' << text << '"';
        EXPECT_EQ(r.Length, c.Length) << '"' << text << '"';
      } else {
        EXPECT_EQ(r.Length, 0u) << "moved on a failure: \"" << text << '"';
      }
    }
  }
}

TEST(ParseSimpleDecimal, AgreesWithParseRealWhereverItTakesAToken) {
  std::mt19937_64 random(31);
  const std::string alphabet = "0123456789012345678901234567890123456789..--+e \t\r\n,";
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    if (n % 2 == 0) {
      // Co-ordinates as files hold them, up to 15 digits: always taken.
      if (random() % 2) text += '-';
      for (int k = static_cast<int>(random() % 7); k >= 0; --k) text += static_cast<char>('0' + random() % 10);
      text += '.';
      for (int k = static_cast<int>(random() % (16 - text.size())); k > 0; --k)
        text += static_cast<char>('0' + random() % 10);
      text += " \t\r\n"[random() % 4];
      text += "12";
    } else {
      for (int k = static_cast<int>(random() % 30); k >= 0; --k) text += alphabet[random() % alphabet.size()];
    }
    // Half of them with room for reading a word at a time.
    if (random() % 2) text += "                        ";
    const SimpleResult r = ScanSimple(text);
    if (n % 2 == 0) {
      ASSERT_TRUE(r.Taken) << text;
    }
    if (!r.Taken) continue;
    const std::string token = text.substr(0, r.Length);
    ASSERT_LT(r.Length, text.size()) << text;
    ASSERT_LE(static_cast<unsigned char>(text[r.Length]), 32) << text;
    const RealResult expected = ParseReal(token);
    ASSERT_EQ(expected.Code, 0) << token;
    ASSERT_EQ(std::memcmp(&r.Value, &expected.Value, sizeof r.Value), 0) << token;  // -0 too
  }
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


// The point line as the writer composed it from two numbers before it had
// FormatPointLine: easting,northing in kilometres or latitude+longitude.
std::string ComposedPointLine(double y, double x, bool latLong) {
  char first[FormatFixedCapacity];
  char second[FormatFixedCapacity];
  const std::size_t a = FormatFixedUnpadded(latLong ? y : x / 1000, 5, first);
  const std::size_t b = FormatFixedUnpadded(latLong ? x : y / 1000, 5, second);
  return std::string(first, a) + (latLong ? '+' : ',') + std::string(second, b) + "\r\n";
}

std::string PointLine(double y, double x, bool latLong) {
  // Filled beforehand, so that bytes it did not write cannot pass for its own.
  char out[PointLineCapacity + 1];
  std::memset(out, '#', sizeof out);
  const std::size_t n = FormatPointLine(y, x, latLong, out);
  EXPECT_LE(n, PointLineCapacity);
  EXPECT_EQ(out[PointLineCapacity], '#') << "wrote past its capacity";
  return std::string(out, n);
}

void ExpectSameLine(double y, double x) {
  for (const bool latLong : {true, false}) {
    ASSERT_EQ(PointLine(y, x, latLong), ComposedPointLine(y, x, latLong))
        << std::hexfloat << y << ' ' << x << (latLong ? " lat+long" : " east,north");
  }
}

TEST(FormatPointLine, Examples) {
  EXPECT_EQ(PointLine(51.5, -0.12, true), "51.50000+-0.12000\r\n");
  EXPECT_EQ(PointLine(180000, 530000, false), "530.00000,180.00000\r\n");
  EXPECT_EQ(PointLine(-0.0, 0.015625, true), "-0.00000+0.01563\r\n");
  EXPECT_EQ(PointLine(-1, 1e40, false), "10000000000000000719354278919532445696.00000,-0.00100\r\n");
  EXPECT_EQ(PointLine(65535.999996, -9.999996, true), "65536.00000+-10.00000\r\n");
  EXPECT_EQ(PointLine(std::nan(""), -std::numeric_limits<double>::infinity(), true), "NAN+-INF\r\n");
}

// Values at every edge of its short road: signs and zeros, exact and near
// halves, the limits of the digit counts, the end of the short road (2^16,
// in degrees and in metres), large, huge and not finite.
TEST(FormatPointLine, WritesWhatTheComposedNumbersWriteAtTheEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values = {
      0, 5e-324, 2.2250738585072014e-308, 1e-300, 0.000004999999, 0.000005, 0.000015, 0.000035, 0.00001,
      0.015625, 0.5, 0.99999, 0.999995, 1.000005, 2.000025, 9.999995, 9.999996, 10, 89.123455, 99.999995,
      179.99999, 180, 999.999995, 1000, 1234.567885, 9999.999995, 10000, 12345.678905, 65535.999994,
      65535.999995, 65535.999996, 65536, 65536.000005, 99999.999995, 1e5, 123456789.123456, 4503599627370495.5,
      4503599627370496, 9007199254740994, 1e30, std::numeric_limits<double>::max(), inf, nan,
      530000, 180000, 65535999.995, 65536000, 6553599999.9995, 1.5e-3, 0.0005,
  };
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i) {
    values.push_back(-values[i]);
    values.push_back(std::nextafter(values[i], 0.0));
    values.push_back(std::nextafter(values[i], inf));
  }
  for (const double y : values)
    for (const double x : values) ExpectSameLine(y, x);
}

TEST(FormatPointLine, WritesWhatTheComposedNumbersWriteOnGeneratedValues) {
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> unit(-1, 1);
  auto decimalText = [&](int wholeDigits, int decimals) {
    // Co-ordinates as files hold them: a few whole digits and up to ten
    // decimals, many of them ending in 5, a hair off a half once read.
    std::string t = random() % 2 ? "-" : "";
    for (int k = 0; k < wholeDigits; ++k) t += static_cast<char>('0' + random() % 10);
    t += '.';
    for (int k = 0; k < decimals; ++k) t += static_cast<char>('0' + random() % 10);
    if (random() % 3 == 0) t += '5';
    return std::strtod(t.c_str(), nullptr);
  };
  for (int n = 0; n < 100000; ++n) {
    // Any double at all, by its bits.
    double bits[2];
    const uint64_t raw[2] = {random(), random()};
    std::memcpy(bits, raw, sizeof bits);
    ExpectSameLine(bits[0], bits[1]);
    // Values of every size up to well past the short road.
    ExpectSameLine(unit(random) * std::pow(10.0, static_cast<int>(random() % 16) - 6),
                   unit(random) * std::pow(2.0, static_cast<int>(random() % 40)));
    ExpectSameLine(decimalText(static_cast<int>(random() % 6), static_cast<int>(random() % 10)),
                   decimalText(static_cast<int>(random() % 9), static_cast<int>(random() % 10)));
    // Exact binary halves of the fifth decimal, and their neighbours.
    const double half = static_cast<double>(2 * (random() % (1ULL << 31)) + 1) / 64;
    ExpectSameLine(half, std::nextafter(half, 0.0));
    ExpectSameLine(-half * 1000, std::nextafter(half, 1e9) * 1000);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tessaline
