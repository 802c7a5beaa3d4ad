#include "engine/numbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace tessaline {

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t Position(std::size_t index) { return static_cast<int32_t>(index + 1); }

// Correctly rounded value of an unsigned number text whose syntax is checked.
double SlowParse(std::string_view number, std::size_t mantissaLength) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                   std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Exponent beyond the range of a double: the nearest limit.
    const bool negativeExponent = mantissaLength + 1 < number.size() && number[mantissaLength + 1] == '-';
    return negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc() || ptr != number.data() + number.size()) {
    // Forms such as "5." that a library may refuse: spell them out with a 0.
    std::string patched;
    for (std::size_t j = 0; j < number.size(); ++j) {
      patched += number[j];
      if (number[j] == '.' && (j + 1 == number.size() || !IsDigit(number[j + 1]))) patched += '0';
    }
    auto res = std::from_chars(patched.data(), patched.data() + patched.size(), value,
                               std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) return 0;
  }
  return value;
}

// The form export files write every real in, "-1.4462501E+01" or
// " 1.23456789012345E+02": a blank or sign, a digit, a point, up to 14 more
// digits and a two-digit exponent. Read by position, without the general
// loop; false for any other text, and where one IEEE operation would not be
// exact.
bool ParseExportedForm(std::string_view text, double& value) {
  const std::size_t n = text.size();
  if (n < 8 || n > 21) return false;
  const char* const p = text.data();
  const char* const e = p + n - 4;
  if ((p[0] != ' ' && p[0] != '-' && p[0] != '+') || !IsDigit(p[1]) || p[2] != '.' || (e[0] != 'E' && e[0] != 'e') ||
      (e[1] != '+' && e[1] != '-') || !IsDigit(e[2]) || !IsDigit(e[3]))
    return false;
  const std::size_t fraction = static_cast<std::size_t>(e - (p + 3));
  uint64_t digits = 0;
  if (std::endian::native == std::endian::little && fraction >= 7) {
    // The lead digit in place of the point makes a word of eight digits;
    // any further ones end the word that ends at the exponent, the digits
    // before them read as zeros.
    uint64_t head;
    std::memcpy(&head, p + 2, sizeof head);
    head = (head & ~uint64_t{0xFF}) | static_cast<unsigned char>(p[1]);
    if (!IsEightDigits(head)) return false;
    digits = EightDigitsValue(head);
    if (const std::size_t rest = fraction - 7) {
      uint64_t tail;
      std::memcpy(&tail, e - 8, sizeof tail);
      tail = (tail & (~uint64_t{0} << (8 * (8 - rest)))) | (0x3030303030303030 >> (8 * rest));
      if (!IsEightDigits(tail)) return false;
      digits = digits * kIntPow10[rest] + EightDigitsValue(tail);
    }
  } else {
    digits = static_cast<uint64_t>(p[1] - '0');
    for (const char* q = p + 3; q < e; ++q) {
      const unsigned d = static_cast<unsigned char>(*q - '0');
      if (d > 9) return false;
      digits = digits * 10 + d;
    }
  }
  // At most 15 digits, so below 2^53: exact as a double.
  const int exponent = (e[2] - '0') * 10 + (e[3] - '0');
  const int power = (e[1] == '-' ? -exponent : exponent) - static_cast<int>(fraction);
  if (power < -22 || power > 22) return false;
  const double d = static_cast<double>(digits);
  const double v = power < 0 ? d / kExactPow10[-power] : d * kExactPow10[power];
  value = p[0] == '-' ? -v : v;
  return true;
}

}  // namespace

RealResult ParseReal(std::string_view text) {
  RealResult r;
  if (ParseExportedForm(text, r.Value)) return r;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i == n) {
    // Empty or all blank: 0, and a fault only when there was nothing at all.
    r.Code = (n == 0) ? 1 : Position(n);
    return r;
  }
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
    if (i == n) {
      r.Code = Position(n);
      return r;
    }
  }
  const std::size_t numberStart = i;
  // While checking the syntax, gather the digits and the power of ten they
  // are scaled by; more than 19 digits cannot be held and take the slow road.
  uint64_t digits = 0;
  int digitCount = 0;
  int scale = 0;
  while (i < n && IsDigit(text[i])) {
    digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
    ++digitCount;
    ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    const std::size_t fractionStart = i;
    while (i < n && IsDigit(text[i])) {
      digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
      ++i;
    }
    scale = -static_cast<int>(i - fractionStart);
    digitCount -= scale;
  }
  const bool anyDigit = digitCount > 0;
  const std::size_t mantissaEnd = i;
  int exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i == n) {
      r.Code = Position(n);
      return r;
    }
    if (!IsDigit(text[i])) {
      r.Code = Position(i);
      return r;
    }
    while (i < n && IsDigit(text[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (i != n) {
    r.Code = Position(i);
    return r;
  }
  if (!anyDigit) {
    // "." or "e5": a number by the syntax, worth nothing.
    r.Value = negative ? -0.0 : 0.0;
    return r;
  }
  double value = 0;
  const int power = scale + exponent;
  if (digitCount <= 19 && digits <= (1ULL << 53) && power >= -22 && power <= 22) {
    // Both operands are exact, so one IEEE operation rounds correctly.
    const double d = static_cast<double>(digits);
    value = power < 0 ? d / kExactPow10[-power] : d * kExactPow10[power];
  } else {
    value = SlowParse(text.substr(numberStart, n - numberStart), mantissaEnd - numberStart);
  }
  r.Value = negative ? -value : value;
  return r;
}

IntResult ParseInt(std::string_view text) {
  IntResult r;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i == n) {
    r.Code = (n == 0) ? 1 : Position(n);
    return r;
  }
  // Hexadecimal: no sign allowed before the prefix.
  std::size_t hexStart = std::string_view::npos;
  if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
    hexStart = i + 1;
  } else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hexStart = i + 2;
  }
  if (hexStart != std::string_view::npos) {
    uint32_t value = 0;
    std::size_t j = hexStart;
    for (; j < n; ++j) {
      const int h = HexValue(text[j]);
      if (h < 0) {
        r.Code = Position(j);
        return r;
      }
      if (j - hexStart == 8) {
        r.Code = Position(j);
        return r;
      }
      value = (value << 4) | static_cast<uint32_t>(h);
    }
    if (j == hexStart) {
      r.Code = Position(n);
      return r;
    }
    r.Value = static_cast<int32_t>(value);
    return r;
  }
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) {
    r.Code = Position(n);
    return r;
  }
  int64_t magnitude = 0;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; i < n; ++i) {
    if (!IsDigit(text[i])) {
      r.Code = Position(i);
      return r;
    }
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) {
      r.Code = Position(i);
      return r;
    }
  }
  r.Value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return r;
}

namespace {

constexpr int kMaxExactDecimals = 15;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Digits of v, most significant first; returns the count.
std::size_t WriteUnsigned(uint64_t v, char* out) {
  if (v < 10) {
    out[0] = static_cast<char>('0' + v);
    return 1;
  }
  if (v < 100) {
    std::memcpy(out, kDigitPairs + 2 * v, 2);
    return 2;
  }
  if (v < 1000) {
    out[0] = static_cast<char>('0' + v / 100);
    std::memcpy(out + 1, kDigitPairs + 2 * (v % 100), 2);
    return 3;
  }
  if (v < 10000) {
    std::memcpy(out, kDigitPairs + 2 * (v / 100), 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (v % 100), 2);
    return 4;
  }
  if (v < 100000) {
    out[0] = static_cast<char>('0' + v / 10000);
    std::memcpy(out + 1, kDigitPairs + 2 * (v / 100 % 100), 2);
    std::memcpy(out + 3, kDigitPairs + 2 * (v % 100), 2);
    return 5;
  }
  const auto r = std::to_chars(out, out + 24, v);
  return static_cast<std::size_t>(r.ptr - out);
}

// units / 100000 with five decimals: the case every point line takes,
// with constant divisors and two digits a step.
std::size_t WriteFiveDecimals(uint64_t units, char* out) {
  const std::size_t k = WriteUnsigned(units / 100000, out);
  uint32_t f = static_cast<uint32_t>(units % 100000);
  out[k] = '.';
  out[k + 5] = static_cast<char>('0' + f % 10);
  f /= 10;
  std::memcpy(out + k + 3, kDigitPairs + 2 * (f % 100), 2);
  std::memcpy(out + k + 1, kDigitPairs + 2 * (f / 100), 2);
  return k + 6;
}

std::size_t WriteUnsigned(unsigned __int128 v, char* out) {
  char tmp[48];
  std::size_t k = 0;
  do {
    tmp[k++] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  for (std::size_t j = 0; j < k; ++j) out[j] = tmp[k - 1 - j];
  return k;
}

// Adds one to the last digit of the decimal text out[0, k), carrying through
// nines and past the point; returns the new length.
std::size_t RoundUpLastDigit(char* out, std::size_t k) {
  if (out[k - 1] == '.') --k;  // no decimals left
  for (std::size_t j = k; j-- > 0;) {
    if (out[j] == '.') continue;
    if (out[j] != '9') {
      ++out[j];
      return k;
    }
    out[j] = '0';
  }
  std::memmove(out + 1, out, k);
  out[0] = '1';
  return k + 1;
}

// magnitude = Mantissa * 2^Exponent exactly.
struct BinaryParts {
  uint64_t Mantissa;
  int Exponent;
};

BinaryParts Decompose(double magnitude) {
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t mantissa = bits & ((1ULL << 52) - 1);
  if (biased == 0) return {mantissa, -1074};
  return {mantissa | (1ULL << 52), biased - 1075};
}

// The value of parts times 10^decimals, rounded half away from zero: exact
// for a negative exponent and at most kMaxExactDecimals decimals.
unsigned __int128 RoundedUnits(BinaryParts parts, int decimals) {
  const int shift = -parts.Exponent;
  if (shift >= 120) return 0;  // below 2^-67: nothing shows in 15 decimals
  const unsigned __int128 scaled = static_cast<unsigned __int128>(parts.Mantissa) * kIntPow10[decimals];
  const unsigned __int128 units = scaled >> shift;
  const unsigned __int128 remainder = scaled - (units << shift);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  return units + (remainder >= half);  // no branch: the halves fall at random
}

// Below 2^16 the product by 1e5 is below 2^33, where the double product lies
// within 2^-21 of the exact one: with its fraction further than 1e-6 from a
// half, it rounds the same way.
constexpr double kShortNumberLimit = 65536;

// magnitude * 1e5 rounded half away from zero on the exact value: the rare
// road of FiveDecimalUnits, kept out of its way.
[[gnu::noinline]] uint64_t ExactFiveDecimalUnits(double magnitude) {
  return static_cast<uint64_t>(RoundedUnits(Decompose(magnitude), 5));
}

// The same for a magnitude below kShortNumberLimit, from the double product
// unless it lies near a half.
uint64_t FiveDecimalUnits(double magnitude) {
  const double product = magnitude * 100000.0;
  const auto whole = static_cast<uint64_t>(static_cast<int64_t>(product));
  const double fraction = product - static_cast<double>(whole);
  if (fraction > 0.499999 && fraction < 0.500001) return ExactFiveDecimalUnits(magnitude);
  return whole + (fraction > 0.5);
}

// Fixed text of |value| into out, no sign, no padding.
std::size_t FormatMagnitude(double magnitude, int decimals, char* out) {
  if (std::isnan(magnitude)) {
    std::memcpy(out, "NAN", 3);
    return 3;
  }
  if (std::isinf(magnitude)) {
    std::memcpy(out, "INF", 3);
    return 3;
  }
  if (decimals == 5 && magnitude < kShortNumberLimit) return WriteFiveDecimals(FiveDecimalUnits(magnitude), out);
  const BinaryParts parts = Decompose(magnitude);
  if (parts.Exponent >= 0 || decimals > kMaxExactDecimals) {
    // Whole numbers are exact already; the library prints them digit for digit.
    // It rounds an exact half to even, though: a half has exactly one digit
    // more than asked for, so print that digit (a 5), drop it and round up.
    const int fractionDigits =
        parts.Mantissa == 0 ? 0 : -(parts.Exponent + std::countr_zero(parts.Mantissa));
    const bool half = fractionDigits == decimals + 1;
    auto res = std::to_chars(out, out + FormatFixedCapacity - 1, magnitude, std::chars_format::fixed,
                             half ? decimals + 1 : decimals);
    std::size_t k = static_cast<std::size_t>(res.ptr - out);
    if (half) k = RoundUpLastDigit(out, k - 1);
    return k;
  }
  const unsigned __int128 units = RoundedUnits(parts, decimals);
  const uint64_t divisor = kIntPow10[decimals];
  uint64_t fraction;
  std::size_t k;
  if (decimals == 5 && (units >> 64) == 0) return WriteFiveDecimals(static_cast<uint64_t>(units), out);
  if ((units >> 64) == 0) {
    const uint64_t small = static_cast<uint64_t>(units);
    k = WriteUnsigned(small / divisor, out);
    fraction = small % divisor;
  } else {
    k = WriteUnsigned(units / divisor, out);
    fraction = static_cast<uint64_t>(units % divisor);
  }
  if (decimals > 0) {
    out[k++] = '.';
    for (int d = decimals - 1; d >= 0; --d) {
      out[k + static_cast<std::size_t>(d)] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    k += static_cast<std::size_t>(decimals);
  }
  return k;
}

}  // namespace

std::size_t FormatFixedUnpadded(double value, int decimals, char* out) {
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  std::size_t k = 0;
  if (std::signbit(value)) out[k++] = '-';
  return k + FormatMagnitude(std::fabs(value), decimals, out + k);
}

std::size_t FormatFixed(double value, int width, int decimals, char* out) {
  char body[FormatFixedCapacity];
  const std::size_t k = FormatFixedUnpadded(value, decimals, body);
  std::size_t pad = 0;
  if (width > 0 && static_cast<std::size_t>(width) > k) pad = static_cast<std::size_t>(width) - k;
  if (pad + k > FormatFixedCapacity) pad = FormatFixedCapacity - k;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, body, k);
  return pad + k;
}

std::string FormatFixed(double value, int width, int decimals) {
  char buf[FormatFixedCapacity];
  return std::string(buf, FormatFixed(value, width, decimals, buf));
}

namespace {

// One number of a point line, as FormatFixedUnpadded(value, 5) writes it,
// in one pass; returns the end of its text.
char* PutPointNumber(double value, char* out) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < kShortNumberLimit)) return out + FormatFixedUnpadded(value, 5, out);  // NaN too
  *out = '-';
  out += std::signbit(value);
  return out + WriteFiveDecimals(FiveDecimalUnits(magnitude), out);
}

}  // namespace

std::size_t FormatPointLine(double y, double x, bool latLong, char* out) {
  char* end = PutPointNumber(latLong ? y : x / 1000, out);
  *end++ = latLong ? '+' : ',';
  end = PutPointNumber(latLong ? x : y / 1000, end);
  std::memcpy(end, "\r\n", 2);
  return static_cast<std::size_t>(end + 2 - out);
}

}  // namespace tessaline
