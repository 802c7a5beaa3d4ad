#pragma once
// Number texts: exact, and independent of the locale.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessaline {

struct RealResult {
  double Value = 0;
  int32_t Code = 0;  // 0: the whole text is a number; else the 1-based position of the fault
};

struct IntResult {
  int32_t Value = 0;
  int32_t Code = 0;
};

// Blanks (code 32) may lead; nothing may follow. Correctly rounded to double.
RealResult ParseReal(std::string_view text);

// The powers of ten a double holds exactly, and those below 2^64.
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr uint64_t kIntPow10[] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL,
                                         10000000000000000000ULL};

// Eight ASCII digits in a little-endian word, tested and valued without a loop.
inline bool IsEightDigits(uint64_t chunk) {
  return ((chunk & 0xF0F0F0F0F0F0F0F0) | (((chunk + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ==
         0x3333333333333333;
}
inline uint64_t EightDigitsValue(uint64_t chunk) {
  chunk = (chunk & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
  chunk = (chunk & 0x00FF00FF00FF00FF) * 6553601 >> 16;
  return (chunk & 0x0000FFFF0000FFFF) * 42949672960001 >> 32;
}

// The bytes of a little-endian word that are not ASCII digits, each as its
// high bit. Exact for every byte: no carry crosses from one to the next.
inline uint64_t NonDigitBytes(uint64_t chunk) {
  const uint64_t x = chunk ^ 0x3030303030303030;
  return (((x & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | x) & 0x8080808080808080;
}
// The value of the first n (1 to 8) bytes of a little-endian word, digits all.
inline uint64_t LeadingDigitsValue(uint64_t chunk, unsigned n) {
  if (n < 8) chunk = (chunk << (8 * (8 - n))) | (0x3030303030303030 >> (8 * n));
  return EightDigitsValue(chunk);
}

// The common token form, read in place: an optional sign, digits, an
// optional point and digits, ended by a character of code 32 or below before
// end. Succeeds only where the value is exact by one IEEE operation, which
// is then the correctly rounded one; on success p moves past the token.
// Anything else (exponents, long mantissas, a token running to end) is left
// to ParseReal.
inline bool ParseSimpleDecimal(const char*& p, const char* end, double& value) {
  const char* q = p;
  bool negative = false;
  if (q < end && (*q == '-' || *q == '+')) negative = *q++ == '-';
  // A word at a time: one to eight whole digits, and up to fifteen after
  // the point. The longest such token and the character after it take 25
  // characters, the most this reads.
  if (std::endian::native == std::endian::little && end - q >= 25) {
    uint64_t chunk;
    std::memcpy(&chunk, q, sizeof chunk);
    const uint64_t wholeEnd = NonDigitBytes(chunk);
    const unsigned whole = static_cast<unsigned>(std::countr_zero(wholeEnd)) / 8;  // 8 when none
    if (whole - 1 < 8) {
      uint64_t digits = LeadingDigitsValue(chunk, whole);
      const char* t = q + whole;
      unsigned fraction = 0;
      bool plain = true;
      if (*t == '.') {
        std::memcpy(&chunk, ++t, sizeof chunk);
        uint64_t fractionEnd = NonDigitBytes(chunk);
        if (fractionEnd == 0) {
          digits = digits * 100000000 + EightDigitsValue(chunk);
          t += 8;
          fraction = 8;
          std::memcpy(&chunk, t, sizeof chunk);
          fractionEnd = NonDigitBytes(chunk);
        }
        const unsigned more = static_cast<unsigned>(std::countr_zero(fractionEnd)) / 8;
        plain = more < 8;
        if (plain && more != 0) {
          digits = digits * kIntPow10[more] + LeadingDigitsValue(chunk, more);
          t += more;
          fraction += more;
        }
      }
      if (plain && static_cast<unsigned char>(*t) <= 32 && whole + fraction <= 19 && digits <= (uint64_t{1} << 53)) {
        const double d = static_cast<double>(digits) / kExactPow10[fraction];
        value = negative ? -d : d;
        p = t;
        return true;
      }
    }
  }
  const char* digitsStart = q;
  uint64_t digits = 0;
  while (q < end && static_cast<unsigned char>(*q - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*q++ - '0');
  int fraction = 0;
  int count = static_cast<int>(q - digitsStart);
  if (q < end && *q == '.') {
    const char* fractionStart = ++q;
    // Long fractions, common in exported files, eight digits at a time.
    while (std::endian::native == std::endian::little && end - q >= 8 && (q - digitsStart) + 8 <= 20) {
      uint64_t chunk;
      std::memcpy(&chunk, q, 8);
      if (!IsEightDigits(chunk)) break;
      digits = digits * 100000000 + EightDigitsValue(chunk);
      q += 8;
    }
    while (q < end && static_cast<unsigned char>(*q - '0') < 10)
      digits = digits * 10 + static_cast<unsigned>(*q++ - '0');
    fraction = static_cast<int>(q - fractionStart);
    count += fraction;
  }
  // One to 19 digits: the token then has at most 21 characters.
  if (static_cast<unsigned>(count - 1) >= 19 || q == end || static_cast<unsigned char>(*q) > 32 ||
      digits > (uint64_t{1} << 53))
    return false;
  const double d = static_cast<double>(digits) / kExactPow10[fraction];
  value = negative ? -d : d;
  p = q;
  return true;
}

// Decimal in the signed 32-bit range, or $/x/X/0x/0X and 1 to 8 hex digits.
IntResult ParseInt(std::string_view text);

// Sign from the sign bit; halves rounded away from zero on the exact binary
// value; padded on the left with blanks to width, never cut.
// Writes into out (at least FormatFixedCapacity bytes) and returns the length.
constexpr std::size_t FormatFixedCapacity = 400;
std::size_t FormatFixed(double value, int width, int decimals, char* out);
std::string FormatFixed(double value, int width, int decimals);
// The same text without the padding.
std::size_t FormatFixedUnpadded(double value, int decimals, char* out);

// One line of a boundary file's points, in one pass: latitude '+' longitude
// in degrees, or easting ',' northing in kilometres from metres (x / 1000 and
// y / 1000 in double), each as FormatFixedUnpadded writes it with 5
// decimals, then CR LF. Writes into out, which must hold PointLineCapacity
// bytes, and returns the length.
constexpr std::size_t PointLineCapacity = 2 * FormatFixedCapacity + 3;
std::size_t FormatPointLine(double y, double x, bool latLong, char* out);

}  // namespace tessaline
