// The number texts held against independent references:
// - ParseReal accepts exactly the real syntax, reports the same fault
//   position, and agrees with strtod wherever the text holds digits;
// - ParseSimpleDecimal, where it takes a token, stops at a character of
//   code 32 or below and gives what ParseReal gives for the token;
// - ParseInt accepts exactly the decimal and hexadecimal forms and gives
//   their value;
// - FormatFixed writes the exact binary value rounded half away from zero,
//   and its text parses back to a value that formats to the same text;
// - FormatPointLine writes both numbers of a point as exactly that text,
//   with their separator and CR LF, and nothing past its capacity.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/numbers.h"

using tessaline::FormatFixed;
using tessaline::FormatPointLine;
using tessaline::ParseInt;
using tessaline::ParseReal;

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text, const std::string& detail) {
  std::fprintf(stderr, "%s: text \"%.*s\" (%zu bytes): %s\n", what, static_cast<int>(text.size()), text.data(),
               text.size(), detail.c_str());
  std::abort();
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (Digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t At(std::size_t index) { return static_cast<int32_t>(index + 1); }

// The result code the real syntax gives text, and whether it holds a digit.
struct RealSyntax {
  int32_t Code;
  bool AnyDigit;
};

RealSyntax ReferenceRealSyntax(std::string_view t) {
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n && t[i] == ' ') ++i;
  if (i == n) return {n == 0 ? 1 : At(n), false};
  if (t[i] == '+' || t[i] == '-') {
    if (++i == n) return {At(n), false};
  }
  bool anyDigit = false;
  while (i < n && Digit(t[i])) ++i, anyDigit = true;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && Digit(t[i])) ++i, anyDigit = true;
  }
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    if (i == n) return {At(n), anyDigit};
    if (!Digit(t[i])) return {At(i), anyDigit};
    while (i < n && Digit(t[i])) ++i;
  }
  return {i == n ? 0 : At(i), anyDigit};
}

void CheckParseReal(std::string_view text) {
  const tessaline::RealResult r = ParseReal(text);
  const RealSyntax ref = ReferenceRealSyntax(text);
  if (r.Code != ref.Code)
    Fail("ParseReal code", text, "got " + std::to_string(r.Code) + ", expected " + std::to_string(ref.Code));
  if (r.Code != 0 || !ref.AnyDigit) return;
  const std::string copy(text);
  errno = 0;
  char* end = nullptr;
  const double expected = std::strtod(copy.c_str(), &end);
  const bool range = errno == ERANGE;
  if (end != copy.c_str() + copy.size()) Fail("ParseReal", text, "strtod does not take the whole text");
  if (std::isinf(expected)) return;  // beyond the range of a double: either limit will do
  if (range && expected == 0 && r.Value == 0) return;
  if (std::memcmp(&expected, &r.Value, sizeof expected) != 0) {
    char detail[96];
    std::snprintf(detail, sizeof detail, "got %.17g, strtod gives %.17g", r.Value, expected);
    Fail("ParseReal value", text, detail);
  }
}

void CheckParseSimpleDecimal(std::string_view text) {
  const char* p = text.data();
  double value = 0;
  if (!tessaline::ParseSimpleDecimal(p, text.data() + text.size(), value)) {
    if (p != text.data()) Fail("ParseSimpleDecimal", text, "moved on a failure");
    return;
  }
  const std::size_t length = static_cast<std::size_t>(p - text.data());
  if (length == 0 || length >= text.size() || static_cast<unsigned char>(text[length]) > 32)
    Fail("ParseSimpleDecimal", text, "stopped at " + std::to_string(length));
  const tessaline::RealResult r = ParseReal(text.substr(0, length));
  if (r.Code != 0 || std::memcmp(&r.Value, &value, sizeof value) != 0)
    Fail("ParseSimpleDecimal", text, "differs from ParseReal on its token");
}

// Value of a valid integer text, nothing for a text that is not one; code is
// the fault position where the syntax (not the range) is broken.
std::optional<int64_t> ReferenceInt(std::string_view t, int32_t& code) {
  const std::size_t n = t.size();
  std::size_t i = 0;
  code = 0;
  while (i < n && t[i] == ' ') ++i;
  if (i == n) {
    code = n == 0 ? 1 : At(n);
    return std::nullopt;
  }
  std::size_t hex = std::string_view::npos;
  if (t[i] == '$' || t[i] == 'x' || t[i] == 'X') hex = i + 1;
  else if (t[i] == '0' && i + 1 < n && (t[i + 1] == 'x' || t[i + 1] == 'X')) hex = i + 2;
  if (hex != std::string_view::npos) {
    uint32_t value = 0;
    for (std::size_t j = hex; j < n; ++j) {
      if (HexDigit(t[j]) < 0 || j - hex == 8) {
        code = At(j);
        return std::nullopt;
      }
      value = value * 16 + static_cast<uint32_t>(HexDigit(t[j]));
    }
    if (hex == n) {
      code = At(n);
      return std::nullopt;
    }
    return static_cast<int32_t>(value);
  }
  bool negative = false;
  if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
  if (i == n) {
    code = At(n);
    return std::nullopt;
  }
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t magnitude = 0;
  for (std::size_t j = i; j < n; ++j) {
    if (!Digit(t[j])) {
      // Digits already out of range may be blamed first: no position then.
      code = magnitude > limit ? 0 : At(j);
      return std::nullopt;
    }
    if (magnitude <= limit) magnitude = magnitude * 10 + (t[j] - '0');
  }
  if (magnitude > limit) return std::nullopt;
  return negative ? -magnitude : magnitude;
}

void CheckParseInt(std::string_view text) {
  const tessaline::IntResult r = ParseInt(text);
  int32_t code = 0;
  const std::optional<int64_t> ref = ReferenceInt(text, code);
  if (ref.has_value() != (r.Code == 0))
    Fail("ParseInt validity", text, "code " + std::to_string(r.Code));
  if (ref && *ref != r.Value)
    Fail("ParseInt value", text, std::to_string(r.Value) + " instead of " + std::to_string(*ref));
  if (!ref && code != 0 && code != r.Code)
    Fail("ParseInt code", text, "got " + std::to_string(r.Code) + ", expected " + std::to_string(code));
}

// The exact decimal value of |v| rounded half away from zero to decimals,
// from the C library's exact expansion.
std::string ReferenceFixed(double v, int decimals) {
  static char buf[1500];
  std::snprintf(buf, sizeof buf, "%.1100f", std::fabs(v));
  std::string s(buf);
  const std::size_t point = s.find('.');
  const bool up = s[point + 1 + decimals] >= '5';
  s.resize(decimals > 0 ? point + 1 + decimals : point);
  if (up) {
    std::size_t k = s.size();
    while (k > 0) {
      --k;
      if (s[k] == '.') continue;
      if (s[k] == '9') {
        s[k] = '0';
        continue;
      }
      ++s[k];
      break;
    }
    if (k == 0 && s[0] == '0') s.insert(s.begin(), '1');
  }
  return (std::signbit(v) ? "-" : "") + s;
}

void CheckFormatFixed(double v, int width, int decimals) {
  const std::string text = FormatFixed(v, width, decimals);
  const std::size_t first = text.find_first_not_of(' ');
  const std::string body = first == std::string::npos ? "" : text.substr(first);
  char shown[64];
  std::snprintf(shown, sizeof shown, "%a width %d decimals %d", v, width, decimals);
  if (body.size() < text.size() && text.size() != static_cast<std::size_t>(width))
    Fail("FormatFixed padding", text, shown);
  if (!std::isfinite(v)) return;
  const std::string expected = ReferenceFixed(v, decimals);
  if (body != expected) Fail("FormatFixed digits", text, std::string(shown) + ", expected " + expected);
  const tessaline::RealResult back = ParseReal(body);
  if (back.Code != 0) Fail("FormatFixed text does not parse", text, shown);
  if (FormatFixed(back.Value, width, decimals) != text) Fail("FormatFixed round trip", text, shown);
}

// One number of a point line by the references: the exact expansion where
// there is one, else (NAN, INF) what FormatFixed writes.
std::string ReferencePointNumber(double v) {
  return std::isfinite(v) ? ReferenceFixed(v, 5) : FormatFixed(v, 0, 5);
}

void CheckPointLine(double y, double x, bool latLong) {
  char out[tessaline::PointLineCapacity + 1];
  std::memset(out, 0x55, sizeof out);
  const std::size_t n = FormatPointLine(y, x, latLong, out);
  const std::string text(out, std::min(n, sizeof out));
  char shown[96];
  std::snprintf(shown, sizeof shown, "y %a x %a %s", y, x, latLong ? "lat+long" : "east,north");
  if (n > tessaline::PointLineCapacity || out[tessaline::PointLineCapacity] != 0x55)
    Fail("FormatPointLine capacity", text, shown);
  const std::string expected = latLong ? ReferencePointNumber(y) + "+" + ReferencePointNumber(x) + "\r\n"
                                       : ReferencePointNumber(x / 1000) + "," + ReferencePointNumber(y / 1000) + "\r\n";
  if (text != expected) Fail("FormatPointLine", text, std::string(shown) + ", expected " + expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckParseReal(text);
  CheckParseSimpleDecimal(text);
  CheckParseInt(text);
  if (size >= 10) {
    double v;
    std::memcpy(&v, data, sizeof v);
    CheckFormatFixed(v, data[8] % 40, data[9] % 21);
  }
  if (size >= 17) {
    double yx[2];
    std::memcpy(yx, data, sizeof yx);
    CheckPointLine(yx[0], yx[1], data[16] & 1);
  }
  // The value a text stands for, formatted the way every point is written.
  const tessaline::RealResult r = ParseReal(text);
  if (r.Code == 0) {
    CheckFormatFixed(r.Value, 10, 5);
    CheckPointLine(r.Value, r.Value * 1000, true);
    CheckPointLine(r.Value, r.Value * 1000, false);
  }
  return 0;
}
