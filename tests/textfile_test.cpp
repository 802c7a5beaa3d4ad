#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/context.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

using test::TextInput;

// Lines of every length around the 256 KiB read buffer's end, each read as a
// view in place or through the scratch buffer, cut at what is kept, and with
// a line end after each view that was not cut.
TEST(TakeLine, LinesAcrossBufferRefillsReadWhole) {
  for (const bool lineFeedEnds : {false, true}) {
    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t i = 0; bytes.size() < 700'000; ++i) {
      std::string line(i % 300, static_cast<char>('a' + i % 26));
      if (i % 5 == 0 && !line.empty()) line[0] = '\t';  // below 13, not a line end
      if (!lineFeedEnds && i % 7 == 0) line += '\n';      // a bare LF is text then
      bytes += line + (lineFeedEnds ? "\n" : "\r\n");
      expected.push_back(line.substr(0, 255));
    }
    TextInput in(bytes);
    ConversionContext& c = in.Context();
    c.InText.SetLineFeedEnds(lineFeedEnds);
    char scratch[256];
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string_view line = c.InText.TakeLine(scratch, 255);
      ASSERT_EQ(line, expected[i]) << "line " << i << (lineFeedEnds ? " (LF ends)" : "");
      if (line.size() < 255) {
        ASSERT_TRUE(line.data()[line.size()] == '\r' || line.data()[line.size()] == '\n');
      }
    }
    EXPECT_EQ(c.InText.Peek(), kEndOfFile);
    CheckInput(c);
  }
}

// A line is taken by its width only when it is exactly that wide: a line
// end inside or after the width leaves everything for TakeLine.
TEST(TakeLine, LineOfAKnownWidth) {
  const struct {
    const char* Bytes;
    bool LineFeedEnds;
    const char* Taken;  // nullptr: not taken
    const char* Next;   // the line after
  } cases[] = {
      {" 10\r\nx\r\n", false, " 10", "x"},  {" 10\rx\r\n", false, " 10", "x"},
      {" 10\nx\n", true, " 10", "x"},         {" 10\r\nx\n", true, " 10", ""},
      {"10\r\nx\r\n", false, nullptr, "10"}, {" 100\r\nx\r\n", false, nullptr, " 100"},
      {"1\n2\nx\n", true, nullptr, "1"},      {" 10\n", false, nullptr, " 10\n"},
      {" 10\r\n", false, " 10", ""},        {"\t10\r\nx\r\n", false, nullptr, "\t10"},
      {"1\x01" "0\r\nx\r\n", false, nullptr, "1\x01" "0"}, {"\xB0" "10\r\nx\r\n", false, "\xB0" "10", "x"},
  };
  for (const auto& k : cases) {
    TextInput in(k.Bytes);
    ConversionContext& c = in.Context();
    c.InText.SetLineFeedEnds(k.LineFeedEnds);
    c.InText.Peek();  // the first fill
    const char* taken = c.InText.TakeLineOfLength(3);
    if (k.Taken == nullptr) {
      EXPECT_EQ(taken, nullptr) << k.Bytes;
    } else {
      ASSERT_NE(taken, nullptr) << k.Bytes;
      EXPECT_EQ(std::string_view(taken, 3), k.Taken);
    }
    char scratch[256];
    EXPECT_EQ(c.InText.TakeLine(scratch, 255), k.Next) << k.Bytes;
  }
}

}  // namespace
}  // namespace tessaline
