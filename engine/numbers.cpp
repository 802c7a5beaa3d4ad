#include "engine/numbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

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

}  // namespace

RealResult ParseReal(std::string_view text) {
  RealResult r;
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
  std::size_t mantissaDigits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
  }
  const std::size_t mantissaEnd = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == n) {
      r.Code = Position(n);
      return r;
    }
    if (!IsDigit(text[i])) {
      r.Code = Position(i);
      return r;
    }
    while (i < n && IsDigit(text[i])) ++i;
  }
  if (i != n) {
    r.Code = Position(i);
    return r;
  }
  if (mantissaDigits == 0) {
    // "." or "e5": a number by the syntax, worth nothing.
    r.Value = negative ? -0.0 : 0.0;
    return r;
  }
  // from_chars wants digits before an exponent and takes no '+'; the syntax is
  // already checked, so only the leading sign is ours to apply.
  const char* first = text.data() + numberStart;
  const char* last = text.data() + n;
  double value = 0;
  char patched[80];
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Exponent beyond the range of a double: the nearest limit.
    const bool negativeExponent = mantissaEnd + 1 < n && text[mantissaEnd + 1] == '-';
    value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc() || ptr != last) {
    // Forms such as "5." that a library may refuse: spell them out with a 0.
    const std::size_t len = n - numberStart;
    if (len + 2 < sizeof patched) {
      std::size_t k = 0;
      for (std::size_t j = numberStart; j < n; ++j) {
        patched[k++] = text[j];
        if (text[j] == '.' && (j + 1 == n || !IsDigit(text[j + 1]))) patched[k++] = '0';
      }
      auto res = std::from_chars(patched, patched + k, value, std::chars_format::general);
      if (res.ec == std::errc::result_out_of_range) value = 0;
    }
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

constexpr uint64_t kPow10[] = {1ULL,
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
                               1000000000000000ULL};
constexpr int kMaxExactDecimals = 15;

// Digits of v, most significant first; returns the count.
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
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((1ULL << 52) - 1);
  int exponent;
  if (biased == 0) {
    exponent = -1074;
  } else {
    mantissa |= 1ULL << 52;
    exponent = biased - 1075;
  }
  // magnitude = mantissa * 2^exponent exactly.
  if (exponent >= 0 || decimals > kMaxExactDecimals) {
    // Whole numbers are exact already; the library prints them digit for digit.
    auto res = std::to_chars(out, out + FormatFixedCapacity - 1, magnitude,
                             std::chars_format::fixed, decimals);
    return static_cast<std::size_t>(res.ptr - out);
  }
  const int shift = -exponent;
  unsigned __int128 units = 0;  // magnitude * 10^decimals, rounded half away from zero
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPow10[decimals];
  if (shift < 120) {
    units = scaled >> shift;
    const unsigned __int128 remainder = scaled - (units << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (remainder >= half) ++units;
  }
  const unsigned __int128 divisor = kPow10[decimals];
  std::size_t k = WriteUnsigned(units / divisor, out);
  if (decimals > 0) {
    out[k++] = '.';
    uint64_t fraction = static_cast<uint64_t>(units % divisor);
    for (int d = decimals - 1; d >= 0; --d) {
      out[k + static_cast<std::size_t>(d)] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    k += static_cast<std::size_t>(decimals);
  }
  return k;
}

}  // namespace

std::size_t FormatFixed(double value, int width, int decimals, char* out) {
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  char body[FormatFixedCapacity];
  std::size_t k = 0;
  if (std::signbit(value)) body[k++] = '-';
  k += FormatMagnitude(std::fabs(value), decimals, body + k);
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

}  // namespace tessaline
