#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "engine/context.h"
#include "support/case_file.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

using Lines = std::vector<std::string>;
using test::Convert;

const std::string kData = TESSALINE_TEST_DATA;

void ExpectCase(const test::FileCase& k) {
  const auto result = Convert("in.e00", k.Input, k.MinDistance);
  EXPECT_EQ(result.Body, k.Body) << k.Name;
  if (k.HasStatus) {
    EXPECT_EQ(result.Host.StatusLine[1], k.Status) << k.Name;
  }
  // The report, after no message but the run's own warnings on the line work.
  ASSERT_FALSE(result.Host.Messages.empty()) << k.Name;
  EXPECT_EQ(result.Host.Messages.back().Kind, "information") << k.Name;
  for (std::size_t i = 0; i + 1 < result.Host.Messages.size(); ++i)
    EXPECT_TRUE(test::IsRunWarning(result.Host.Messages[i])) << k.Name << ": " << result.Host.Messages[i].Text;
}

void ExpectMendedCase(const std::string& name) {
  static const auto cases = test::ReadCaseFile(kData + "/e00/mended.txt");
  ExpectCase(test::FindCase(cases, name));
}

TEST(ReadE00, CaseTable) {
  const auto cases = test::ReadCaseFile(kData + "/e00/cases.txt");
  ASSERT_FALSE(cases.empty());
  for (const auto& k : cases) ExpectCase(k);
}

// Blank padding after the last pair of an odd count became a point at 0,0.
TEST(ReadE00, PaddedLastLineGivesNoExtraPoint) { ExpectMendedCase("padded last line"); }

// The end of the input among an arc's lines gave 0,0 points for missing lines.
TEST(ReadE00, InputEndingInsideCoordinateLinesWritesOnlyPointsPresent) {
  ExpectMendedCase("input ends inside co-ordinate lines");
}

// An ARC section without its -1 record read empty records for ever.
TEST(ReadE00, InputEndingInsideArcSectionStops) {
  ExpectMendedCase("input ends inside an ARC section");
  ExpectMendedCase("input ends inside a record header");
}

// A PRJ block without EOP read empty lines for ever; what it held counts.
TEST(ReadE00, InputEndingInsidePrjBlockStopsAndCounts) { ExpectMendedCase("input ends inside a PRJ block"); }

// A pair count near the 32-bit limit overflowed and read on past the end.
TEST(ReadE00, HugePairCountEndsWithTheInput) { ExpectMendedCase("huge pair count at the end"); }

// A record header whose ten-digit field touches its neighbour ended the run
// with "Invalid numeric input"; GDAL reads the fields by their columns.
TEST(ReadE00, RecordHeaderWithTouchingTenDigitFieldsIsReadByColumns) {
  ExpectMendedCase("ten-digit fields touching in a record header");
}

TEST(ReadE00, NoArcSectionWarnsOnceAndTheBatchGoesOn) {
  test::TempDir dir;
  dir.Write("a.e00", "EXP  0 A.E00\r\nLAB  2\r\nEOS\r\n");
  dir.Write("b.e00", test::ReadFile(kData + "/../../samples/coast.e00"));
  test::BatchResult result;
  test::RunBatch(dir, {"a.e00", "b.e00"}, result);
  const std::vector<test::Message> warning = {{"warning", "No line segments found"}};
  ASSERT_GE(result.Host.Messages.size(), 2u);
  EXPECT_EQ(result.Host.Messages[0], warning[0]);
  EXPECT_EQ(result.Host.Messages[1].Kind, "information");
  EXPECT_EQ(result.Host.Messages.size(), 2u);
  EXPECT_TRUE(result.Bodies[0].empty());
  EXPECT_FALSE(result.Bodies[1].empty());
  EXPECT_EQ(test::Header(dir.Path("a.bdy")).size(), 5u);
}

TEST(ReadE00, CancelStopsAfterTheNextArc) {
  std::string input = "EXP  0 A.E00\r\nARC  2\r\n";
  for (int arc = 1; arc <= 3; ++arc)
    input += "         " + std::to_string(arc) + "         1         0         0         0         0         1\r\n" +
             " 1.0000000E+00 2.0000000E+00\r\n";
  input += "        -1         0         0         0         0         0         0\r\nEOS\r\n";
  test::TempDir dir;
  dir.Write("a.e00", input);
  test::BatchResult result;
  result.Host.CancelAtSetLine = 2;  // the status line of the first arc
  test::RunBatch(dir, {"a.e00"}, result);
  EXPECT_EQ(result.Bodies[0], Lines());  // a stopped conversion leaves no part of a file
  EXPECT_EQ(result.Host.StatusLine[1], "Segment 1");
  EXPECT_EQ(result.Host.Messages, (std::vector<test::Message>{{"warning", "Stopped: out.bdy was not written"}}));
}

TEST(ReadE00, RecordHeaderThatIsNotANumberEndsTheRun) {
  test::TempDir dir;
  dir.Write("a.e00", "ARC  2\r\n         1         1         0         0         0         0       five\r\n");
  test::BatchResult result;
  try {
    test::RunBatch(dir, {"a.e00"}, result);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Invalid numeric input: " + dir.Path("a.e00") + ", line 2; out.bdy holds what was converted before it");
  }
}

// Every cut of a real file reads to a short output or a clear error.
TEST(ReadE00, TruncatedInputNeverCrashesOrInventsPoints) {
  const std::string whole = test::ReadFile(kData + "/../../samples/coast.e00");
  const std::size_t fullPoints = Convert("in.e00", whole).Body.size();
  ASSERT_GT(fullPoints, 10u);
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    try {
      const auto result = Convert("in.e00", whole.substr(0, cut));
      EXPECT_LE(result.Body.size(), fullPoints) << cut;
    } catch (const InputError&) {
    }
  }
}

// Fault: a file cut inside a co-ordinate line wrote a point the file does
// not hold ("0.00000+-76.14723" for a latitude of 36.27629). Cut at every
// byte of the last arc's lines, the output holds only points of the whole
// file's, and a cut inside a pair says so.
TEST(ReadE00, CutInsideAPointWritesNoPointTheFileDoesNotHold) {
  const std::string whole = test::ReadFile(kData + "/../../samples/coast.e00");
  std::vector<std::string> wholeBody = Convert("in.e00", whole).Body;
  const std::set<std::string> points(wholeBody.begin(), wholeBody.end());
  // The last arc: its header line and its two co-ordinate lines.
  const std::size_t arcEnd = whole.find("        -1         0");
  const std::size_t lastLines = whole.rfind("-5.7258564E+00", arcEnd);
  ASSERT_NE(arcEnd, std::string::npos);
  ASSERT_NE(lastLines, std::string::npos);
  for (std::size_t cut = lastLines; cut < arcEnd; ++cut) {
    const auto result = Convert("in.e00", whole.substr(0, cut));
    for (const std::string& line : result.Body) EXPECT_EQ(points.count(line), 1u) << "cut at " << cut << ": " << line;
    // Inside a pair: neither between two pairs (every 28 columns) nor in
    // the line end.
    const char before = whole[cut - 1];
    const std::size_t column = cut - (whole.rfind('\n', cut - 1) + 1);
    const bool insideAPair = column % 28 != 0 && before != '\n' && before != '\r';
    const bool warned = std::any_of(result.Host.Messages.begin(), result.Host.Messages.end(), [](const auto& m) {
      return m.Text == "The file ends inside a point: the last point was not written";
    });
    EXPECT_EQ(warned, insideAPair) << "cut at " << cut;
  }
}

// The sample's arcs as GDAL's AVCE00 driver reads them (ogrinfo, formatted
// as boundary points).
TEST(ReadE00, SampleMatchesWhatGdalReads) {
  const auto result = Convert("in.e00", test::ReadFile(kData + "/../../samples/coast.e00"));
  Lines expected;
  std::istringstream body(test::ReadFile(kData + "/e00/coast_gdal.body"));
  for (std::string line; std::getline(body, line);) expected.push_back(line);
  EXPECT_EQ(result.Body, expected);
}

// Real coastlines (GSHHG, by gmt coast) written as export files, single
// precision (faroe) and double (scilly), and compressed by e00conv at both
// levels (data/e00/make_coast.py).
const char* const kCoasts[] = {"faroe", "scilly"};

std::string Coast(const std::string& name) { return test::ReadFile(kData + "/e00/" + name + ".e00"); }

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// Compressed files ended with "Invalid numeric input".
TEST(ReadE00, CompressedFilesConvertAsTheirExpandedForms) {
  for (const std::string name : kCoasts) {
    const auto expanded = Convert("in.e00", Coast(name));
    ASSERT_GT(expanded.Body.size(), 30u) << name;
    for (const std::string level : {"_partial", "_full"}) {
      const std::string compressed = Coast(name + level);
      ASSERT_EQ(compressed.substr(0, 7), "EXP  1 ") << name << level;
      for (const std::string& bytes : {compressed, WithCrLf(compressed)}) {
        const auto result = Convert("in.e00", bytes);
        EXPECT_EQ(result.Body, expanded.Body) << name << level;
        EXPECT_EQ(result.Host.Messages, expanded.Host.Messages) << name << level;
      }
    }
  }
}

// A cut after a line end of the compressed stream gives what the expanded
// file cut after the same line gives; any other cut never more.
TEST(ReadE00, CompressedFileCutShortGivesThePointsItHolds) {
  const std::string expanded = Coast("faroe");
  const std::string compressed = Coast("faroe_full");
  const std::size_t full = Convert("in.e00", expanded).Body.size();
  std::size_t lineEnd = expanded.find('\n');  // the first line is kept as it is
  std::size_t cutsAtLineEnds = 0;
  char previous = 0;
  for (std::size_t i = compressed.find('\n') + 1; i < compressed.size(); ++i) {
    if (compressed[i] == '\n') continue;  // the stream's own line ends mean nothing
    const bool afterLineEnd = previous == '~' && compressed[i] == '}';
    previous = afterLineEnd ? 0 : compressed[i];
    if (afterLineEnd) lineEnd = expanded.find('\n', lineEnd + 1);
    if (!afterLineEnd && i % 5 != 0) continue;
    const std::size_t cut = i + 1;
    try {
      const auto result = Convert("in.e00", compressed.substr(0, cut));
      EXPECT_LE(result.Body.size(), full) << cut;
      if (afterLineEnd) {
        ++cutsAtLineEnds;
        EXPECT_EQ(result.Body, Convert("in.e00", expanded.substr(0, lineEnd + 1)).Body) << cut;
      }
    } catch (const InputError& e) {
      ADD_FAILURE() << cut << ": " << e.what();
    }
  }
  EXPECT_EQ(lineEnd, expanded.size() - 1);
  EXPECT_GT(cutsAtLineEnds, 50u);
}

bool HaveE00conv() { return std::system("command -v e00conv > /dev/null 2>&1") == 0; }

std::string E00conv(const test::TempDir& dir, const std::string& input, const std::string& level) {
  const std::string out = dir.Path("e00conv.e00");
  std::filesystem::remove(out);
  const std::string command = "e00conv '" + input + "' '" + out + "' " + level + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? test::ReadFile(out) : std::string();
}

// The committed compressed files are e00conv's, and it expands them back.
TEST(ReadE00, E00convExpandsTheCompressedCoastsToTheirExpandedForms) {
  if (!HaveE00conv()) GTEST_SKIP() << "e00conv (Debian package e00compr) is not installed";
  test::TempDir dir;
  for (const std::string name : kCoasts) {
    for (const std::string level : {"_partial", "_full"}) {
      const std::string path = kData + "/e00/" + name + level + ".e00";
      EXPECT_EQ(E00conv(dir, path, "NONE"), Coast(name)) << name << level;
    }
    EXPECT_EQ(E00conv(dir, kData + "/e00/" + name + ".e00", "PARTIAL"), Coast(name + "_partial")) << name;
    EXPECT_EQ(E00conv(dir, kData + "/e00/" + name + ".e00", "FULL"), Coast(name + "_full")) << name;
  }
}

// Every case of the tables, compressed by e00conv at both levels, converts
// as e00conv reads it back: as it does uncompressed, but for a stream of one
// short line, which e00conv reads as it stands.
TEST(ReadE00, CasesCompressedByE00convConvertAsUncompressed) {
  if (!HaveE00conv()) GTEST_SKIP() << "e00conv (Debian package e00compr) is not installed";
  auto outcome = [](const std::string& bytes) {
    try {
      return Convert("in.e00", bytes).Body;
    } catch (const InputError& e) {
      return Lines{e.what()};
    }
  };
  test::TempDir dir;
  int compared = 0;
  for (const std::string table : {"cases.txt", "mended.txt"}) {
    for (const auto& k : test::ReadCaseFile(kData + "/e00/" + table)) {
      const std::string input = dir.Write("case.e00", k.Input);
      for (const std::string level : {"PARTIAL", "FULL"}) {
        const std::string compressed = E00conv(dir, input, level);
        if (compressed.empty()) continue;  // e00conv takes only files that begin "EXP"
        const std::string back = E00conv(dir, dir.Write("compressed.e00", compressed), "NONE");
        EXPECT_EQ(outcome(compressed), outcome(back)) << k.Name << ", " << level;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 10);
}

// A file marked "EXP  1" whose second line is not the compressed stream's
// (79 or 80 characters holding a "~") was expanded, and gave nothing.
TEST(ReadE00, FileMarkedCompressedWithAPlainBodyIsReadAsItStands) {
  test::TempDir dir;
  for (const std::string name : kCoasts) {
    const std::string plain = Coast(name);
    const std::string marked = "EXP  1" + plain.substr(6);
    const Lines body = Convert("in.e00", plain).Body;
    ASSERT_GT(body.size(), 30u) << name;
    for (const std::string& bytes : {marked, WithCrLf(marked)}) {
      EXPECT_EQ(Convert("in.e00", bytes).Body, body) << name;
      if (HaveE00conv()) {
        EXPECT_EQ(E00conv(dir, dir.Write("marked.e00", bytes), "NONE"), marked) << name;
      }
    }
  }
}

// "~-" outside a number started a number, making up digits.
TEST(ReadE00, EscapedMinusOutsideANumberIsAMinus) {
  const std::string expanded =
      "EXP  0 /A.E00\nARC  2\n"
      "         1         1         0         0         0         0         3\n"
      "-1.0000000E+00-2.0000000E+00-3.0000000E+00 4.0000000E+00\n"
      " 5.0000000E+00-6.5000000E+00\n"
      "        -1         0         0         0         0         0         0\nEOS\n";
  // Partial and full, each "-" outside a number escaped.
  const std::string compressed[] = {
      "EXP  1 /A.E00\n"
      "ARC  2~}~ )1~ )1~ )0~ )0~ )0~ )0~ )3~}~-1.0000000E+00~-2.0000000E+00~-3.0000000E\n"
      "+00 4.0000000E+00~} 5.0000000E+00~-6.5000000E+00~}~ (~-1~ )0~ )0~ )0~ )0~ )0~ )0\n"
      "~}EOS~}\n",
      "EXP  1 /A.E00\n"
      "ARC  2~}~ )1~ )1~ )0~ )0~ )0~ )0~ )3~}~-~1+!!!!~-~15!!!!~-~1?!!!! ~1I!!!!~} ~1S!\n"
      "!!!~-~1b!!!!~}~ (~-1~ )0~ )0~ )0~ )0~ )0~ )0~}EOS~}\n",
  };
  const Lines body = Convert("in.e00", expanded).Body;
  ASSERT_EQ(body, (Lines{"-2.00000+-1.00000", "4.00000+-3.00000", "-6.50000+5.00000", "-1"}));
  test::TempDir dir;
  for (const std::string& bytes : compressed) {
    EXPECT_EQ(Convert("in.e00", bytes).Body, body) << bytes;
    if (HaveE00conv()) {
      EXPECT_EQ(E00conv(dir, dir.Write("escaped.e00", bytes), "NONE"), expanded) << bytes;
    }
  }
}

// The three samples through the command-line tool, as a user runs it.
TEST(TextReaders, SamplesConvertThroughTessalineConvert) {
  test::TempDir dir;
  const std::string samples = kData + "/../../samples/";
  for (const std::string name : {"coast.e00", "polygons.txt", "regions.mif", "regions_utm.mif"}) {
    const std::string command = std::string("\"") + TESSALINE_CONVERT + "\" -q -f -o \"" + dir.Root().string() +
                                "\" \"" + samples + name + "\" > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
    const std::string out = dir.Path(name.substr(0, name.size() - 3) + "bdy");
    EXPECT_GT(test::Body(out).size(), 10u) << name;
  }
}

}  // namespace
}  // namespace tessaline
