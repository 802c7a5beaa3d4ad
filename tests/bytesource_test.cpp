// Inputs read from bytes in memory: the same tokens, lines, values, failures
// and conversions as the same bytes read from a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/writer.h"
#include "readers/readers.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

constexpr std::size_t kBufferSize = 1 << 18;  // TextFile's and BinaryFile's

// Everything f gives to the end, twice over with OpenText(c, f) between:
// each line's first token, then the rest of the line, then the failure.
std::vector<std::string> TextTrace(ConversionContext& c, TextFile& f) {
  std::vector<std::string> trace;
  for (int pass = 0; pass < 2; ++pass) {
    while (!AtEof(c, f)) {
      char scratch[64];
      trace.emplace_back(f.TakeToken(scratch, sizeof scratch));
      trace.push_back(ReadWholeLine(c, f));
    }
    trace.push_back("failure " + std::to_string(c.PendingInputError.Code));
    OpenText(c, f);
  }
  return trace;
}

// The first entry that differs, shortly: a line may be 256 KiB long.
void ExpectSameTrace(const std::vector<std::string>& got, const std::vector<std::string>& expected, const char* what) {
  const std::size_t n = std::min(got.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (got[i] != expected[i]) {
      ADD_FAILURE() << what << ", entry " << i << ": " << got[i].substr(0, 40) << " (" << got[i].size()
                    << " bytes) instead of " << expected[i].substr(0, 40) << " (" << expected[i].size() << ")";
      return;
    }
  }
  EXPECT_EQ(got.size(), expected.size()) << what;
}

TEST(MemoryInput, TextReadsAsTheSameFile) {
  std::string acrossBuffer(kBufferSize - 3, 'x');
  acrossBuffer += "\r\n123456.75 8\r\n" + std::string(kBufferSize, 'y') + "\r\nlast";
  const struct {
    const char* What;
    std::string Bytes;
    bool LineFeedEnds;
  } cases[] = {
      {"CR LF", "a 1\r\nbb 2 3\r\n\r\n  c\rd", false},
      {"bare LF", "a 1\nbb\r\n\n c", true},
      {"1A ends the text", "1 2\r\n3\x1A" "4 5\r\n", false},
      {"across the buffer's end", acrossBuffer, false},
      {"empty", "", false},
  };
  for (const auto& k : cases) {
    test::TempDir dir;
    test::ScriptedHost host;
    ConversionContext c(host, dir.Root().string());
    const std::string path = dir.Write("in.txt", k.Bytes);
    TextFile fromFile(c.PendingInputError);
    OpenText(c, fromFile, path);
    OpenTextBytes(c, c.InText, path, k.Bytes);
    ASSERT_TRUE(fromFile.IsOpen() && c.InText.IsOpen()) << k.What;
    EXPECT_EQ(c.InText.Name(), path);
    fromFile.SetLineFeedEnds(k.LineFeedEnds);
    c.InText.SetLineFeedEnds(k.LineFeedEnds);
    const std::vector<std::string> expected = TextTrace(c, fromFile);
    ExpectSameTrace(TextTrace(c, c.InText), expected, k.What);
    EXPECT_EQ(expected.size() == 2, k.Bytes.empty()) << k.What;  // the failure lines alone
  }
}

// Reads, seeks within and beyond the buffer, in-place views and the end, the
// same from either source and as the bytes hold them.
TEST(MemoryInput, BinaryReadsSeeksAndEndsAsTheSameFile) {
  std::string bytes(kBufferSize * 2 + 1000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  const uint64_t size = bytes.size();
  for (const bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "file");
    test::TempDir dir;
    test::ScriptedHost host;
    ConversionContext c(host, dir.Root().string());
    const std::string path = dir.Write("in.shp", bytes);
    if (memory)
      OpenBinaryBytes(c, c.InShape, path, bytes);
    else
      OpenBinary(c, c.InShape, path);
    BinaryFile& f = c.InShape;
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.Size(), size);
    char out[64];
    const auto readsAt = [&](uint64_t at, std::size_t n) {
      EXPECT_EQ(f.Position(), at);
      EXPECT_TRUE(f.Read(out, n));
      EXPECT_EQ(std::string(out, n), bytes.substr(at, n)) << at;
    };
    readsAt(0, 64);
    ASSERT_TRUE(f.Seek(kBufferSize - 10));  // in the buffer
    readsAt(kBufferSize - 10, 20);          // across its end
    ASSERT_TRUE(f.Seek(5));                 // back before it
    readsAt(5, 8);
    ASSERT_TRUE(f.Seek(kBufferSize * 2 + 10));  // beyond it
    readsAt(kBufferSize * 2 + 10, 4);
    EXPECT_EQ(f.Buffered(), std::string_view(bytes).substr(kBufferSize * 2 + 14));
    f.Skip(16);
    readsAt(kBufferSize * 2 + 30, 30);
    EXPECT_EQ(c.PendingInputError.Code, 0);

    ASSERT_TRUE(f.Seek(size - 4));
    EXPECT_FALSE(f.Read(out, 8));
    EXPECT_EQ(c.PendingInputError.Code, kReadBeyondEnd);
    EXPECT_EQ(c.PendingInputError.File, path);
    c.PendingInputError = {};
    EXPECT_TRUE(f.Seek(size));
    EXPECT_TRUE(AtEof(c, f));
    EXPECT_FALSE(f.Seek(size + 1));
    EXPECT_FALSE(f.Read(out, 1));
    EXPECT_EQ(c.PendingInputError.Code, kReadBeyondEnd);
    c.PendingInputError = {};
    ASSERT_TRUE(f.Seek(100));  // back from beyond the end
    readsAt(100, 4);
    CloseFile(c, f);
    EXPECT_FALSE(f.IsOpen());
    CheckInput(c);
  }
}

// A reader fed from memory writes what it writes from the file: DXF and E00
// read their input twice, a compressed E00 through its expansion, a MAPGEN
// file of bare LF ends again with those ends, a Shape file by seeks.
TEST(MemoryInput, ReadersConvertAsFromTheFile) {
  const std::filesystem::path data(TESSALINE_TEST_DATA);
  const struct {
    std::string Name;
    std::string Bytes;
    std::function<void(ConversionContext&)> Read;
    bool Binary;
  } cases[] = {
      {"in.dat", "1 2\n3 4\n-1\n5 6\n7 8\n", ReadUsgsDat, false},
      {"in.dxf", test::ReadFile((data / "dxf/coast.dxf").string()), ReadDxf, false},
      {"in.e00", test::ReadFile((data / "e00/scilly_full.e00").string()), ReadE00, false},
      {"in.shp", test::ReadFile((data / "shape/coast_lines.shp").string()), ReadShape, true},
  };
  for (const auto& k : cases) {
    ASSERT_GT(k.Bytes.size(), 10u) << k.Name;
    std::vector<std::string> bodies[2];
    std::vector<test::Message> messages[2];
    for (const bool memory : {false, true}) {
      test::TempDir dir;
      test::ScriptedHost host;
      ConversionContext c(host, dir.Root().string());
      const std::string path = dir.Write(k.Name, k.Bytes);
      c.InFileName = path;
      if (memory && k.Binary) OpenBinaryBytes(c, c.InShape, path, k.Bytes);
      if (memory && !k.Binary) OpenTextBytes(c, c.InText, path, k.Bytes);
      if (!memory && k.Binary) OpenBinary(c, c.InShape, path);
      if (!memory && !k.Binary) OpenText(c, c.InText, path);
      CreateText(c, c.Out.File, dir.Path("out.bdy"));
      CheckInput(c);
      WriteHeader(c, path);
      k.Read(c);
      CheckInput(c);
      if (k.Binary)
        CloseFile(c, c.InShape);
      else
        CloseFile(c, c.InText);
      CloseFile(c, c.Out.File);
      CheckInput(c);
      bodies[memory] = test::Body(dir.Path("out.bdy"));
      messages[memory] = host.Messages;
    }
    EXPECT_GT(bodies[0].size(), 2u) << k.Name;
    EXPECT_EQ(bodies[1], bodies[0]) << k.Name;
    EXPECT_EQ(messages[1], messages[0]) << k.Name;
  }
}

}  // namespace
}  // namespace tessaline
