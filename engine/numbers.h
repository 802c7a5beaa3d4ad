#pragma once
// Number texts: exact, and independent of the locale.
#include <cstdint>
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

}  // namespace tessaline
