/*
 * Feeds small MIF texts, and at times a companion MID text, through the reader and compares the
 * lines of the written body with expected ones. Most tests go through Convert or through
 * ConvertWithMid, which lays the files in a temporary directory and runs a batch there; the others
 * prepare a directory, a context or the built program themselves. The expected bodies share one
 * pattern: a heading in braces, one line for a point and a closing "-1". A point is written as
 * latitude+longitude, so the input's x y comes out swapped, or as easting,northing in kilometres,
 * with x first and both numbers divided by 1000.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/context.h"
#include "readers/readers.h"
#include "support/case_file.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

using Lines = std::vector<std::string>;
using test::Convert;

const std::string kData = TESSALINE_TEST_DATA;
// Has no CoordSys clause, so bodies made with it are in latitude+longitude form: "1 2" comes out
// as "2.00000+1.00000". It ends just after the Data line, so a test can append its objects
// directly.
const std::string kHeader = "Version 300\r\nCharset \"Neutral\"\r\nColumns 1\r\n  Name Char(20)\r\nData\r\n";

// The case name goes into each failure message, because many cases run through this one function.
// The status is compared only where the case file gives one.
void ExpectCase(const test::FileCase& k) {
  const auto result = Convert("in.mif", k.Input, k.MinDistance);
  EXPECT_EQ(result.Body, k.Body) << k.Name;
  if (k.HasStatus) {
    EXPECT_EQ(result.Host.StatusLine[1], k.Status) << k.Name;
  }
}

void ExpectMendedCase(const std::string& name) {
  // Static, so the case file is read and parsed on the first call only, however many tests look up
  // cases in it.
  static const auto cases = test::ReadCaseFile(kData + "/mif/mended.txt");
  ExpectCase(test::FindCase(cases, name));
}

// Converts name.mif with its companion file (when mid is not empty).
test::BatchResult ConvertWithMid(const std::string& mif, const std::string& mid, const std::string& midName = "in.mid") {
  test::TempDir dir;
  dir.Write("in.mif", mif);
  // An empty text writes no file at all, so the run sees a missing companion and not an empty one.
  if (!mid.empty()) dir.Write(midName, mid);
  test::BatchResult result;
  test::RunBatch(dir, {"in.mif"}, result);
  return result;
}

TEST(ReadMif, CaseTable) {
  const auto cases = test::ReadCaseFile(kData + "/mif/cases.txt");
  // Without this check a table that yields no cases would let the test pass with nothing compared.
  ASSERT_FALSE(cases.empty());
  for (const auto& k : cases) ExpectCase(k);
}

// The end of the input inside a point list gave 0,0 points for the rest.
TEST(ReadMif, InputEndingInsidePointListWritesOnlyPointsPresent) {
  ExpectMendedCase("input ends inside a point list");
  ExpectMendedCase("input ends after an x");
}

// Fault: a LINE cut short of its numbers by the end of the file wrote 0 for them.
TEST(ReadMif, LineCutByTheEndOfTheFileWritesOnlyTheEndsItHolds) {
  const struct {
    std::string Object;
    Lines Body;
    bool Warned;
  } cases[] = {
      {"Line 1 2 3 4", {"{ 1 }", "2.00000+1.00000", "4.00000+3.00000", "-1"}, false},  // the 4 may be cut: as it stands
      {"Line 1 2 3", {"{ 1 }", "2.00000+1.00000", "-1"}, true},
      {"Line 1 2", {"{ 1 }"}, true},
      {"Line", {"{ 1 }"}, true},
  };
  for (const auto& k : cases) {
    const auto result = Convert("in.mif", kHeader + k.Object);
    EXPECT_EQ(result.Body, k.Body) << k.Object;
    const test::Message cut{"warning", "The file ends inside a point: the last point was not written"};
    // Counts exact matches of kind and text, so a warning given twice fails as well as one that is
    // absent.
    EXPECT_EQ(std::count(result.Host.Messages.begin(), result.Host.Messages.end(), cut), k.Warned ? 1 : 0) << k.Object;
  }
}

// Counts near the 32-bit limit at the end of the input read empty sections for ever.
TEST(ReadMif, HugeCountsEndWithTheInput) {
  ExpectMendedCase("huge section count at the end");
  ExpectMendedCase("huge point count at the end");
}

// A PLINE count that is not a number must not be taken from its digits.
TEST(ReadMif, CountThatDoesNotConvertGivesZero) { ExpectMendedCase("a count that does not convert gives 0"); }

TEST(ReadMif, MidCommentsAndObjectsThatConsumeNone) {
  // The Point writes no section, and the empty second MID line appears nowhere in the body: the
  // second Region gets the third line. Five sections come from six objects, and the MID text has
  // run out by the last Pline, which gets its section number, 5, as heading.
  const std::string mif = kHeader +
                          "Region 1\r\n 2\r\n1 2\r\n3 4\r\n"
                          "Point 5 6\r\n"
                          "Region 1\r\n 2\r\n1 2\r\n3 4\r\n"
                          "Line 1 2 3 4\r\n"
                          "Pline 2\r\n1 2\r\n3 4\r\n"
                          "Pline 2\r\n1 2\r\n3 4\r\n";
  const std::string longLine(100, 'L');
  const auto result = ConvertWithMid(mif, "7,North {A}\r\n\r\n   {x}\r\n{\r\n" + longLine + "  \r\n");
  // Braces in a comment become square brackets, since braces delimit the heading itself. Leading
  // blanks go, but trailing ones stay: the long line ends in two blanks, which with the one before
  // the closing brace make three.
  EXPECT_EQ(result.Bodies[0], (Lines{"{ 7,North [A] }", "2.00000+1.00000", "4.00000+3.00000", "-1",
                                     "{ [x] }", "2.00000+1.00000", "4.00000+3.00000", "-1",
                                     "{ [ }", "2.00000+1.00000", "4.00000+3.00000", "-1",
                                     "{ " + longLine + "   }", "2.00000+1.00000", "4.00000+3.00000", "-1",
                                     "{ 5 }", "2.00000+1.00000", "4.00000+3.00000", "-1"}));
}

TEST(ReadMif, MidLineEndsFollowTheFirstLineEnd) {
  const std::string mif = kHeader + "Pline 2\r\n1 2\r\n3 4\r\nPline 2\r\n1 2\r\n3 4\r\nPline 2\r\n1 2\r\n3 4\r\n";
  // Returns only the headings of the three sections, which show how the MID text was split into
  // lines.
  auto comments = [&](const std::string& mid, const std::string& midName = "in.mid") {
    Lines found;
    const auto result = ConvertWithMid(mif, mid, midName);
    for (const std::string& line : result.Bodies[0])
      if (line.front() == '{') found.push_back(line);
    return found;
  };
  EXPECT_EQ(comments("a\nb\nc\n"), (Lines{"{ a }", "{ b }", "{ c }"}));
  EXPECT_EQ(comments("a\r\nb\r\nc\r\n"), (Lines{"{ a }", "{ b }", "{ c }"}));
  // Decided on the first line end, as for the input itself.
  EXPECT_EQ(comments("a\r\nb\nc\r\n"), (Lines{"{ a }", "{ b\nc }", "{ 3 }"}));
  // A lone CR as the first line end makes CR the separator. The last line counts although nothing
  // ends it.
  EXPECT_EQ(comments("a\rb\rc"), (Lines{"{ a }", "{ b }", "{ c }"}));
  // MapInfo names the companion in capitals.
  EXPECT_EQ(comments("a\nb\nc\n", "in.MID"), (Lines{"{ a }", "{ b }", "{ c }"}));
  // With no companion file the objects are numbered from 1.
  EXPECT_EQ(comments(""), (Lines{"{ 1 }", "{ 2 }", "{ 3 }"}));
}

// The same distance of 30 must mean metres in the first two files and seconds of arc in the third.
// In metres 20,20 lies about 28.3 from the start and is dropped, while 40,0 lies 40 away and is
// kept. In degrees 30 seconds are 30 / 3600 = 0.00833, so 0.005 is dropped and 0.01 kept. The
// second metre file shows that the rescaling is not applied twice, the third that it is undone.
TEST(ReadMif, ThresholdIsRescaledPerFileAcrossABatch) {
  const std::string points = "Pline 3\r\n0 0\r\n20 20\r\n40 0\r\n";
  const std::string metres = "Version 300\r\nCoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0\r\nData\r\n";
  const std::string degrees = "Version 300\r\nCoordSys Earth Projection 1, 104\r\nData\r\n";
  test::TempDir dir;
  dir.Write("a.mif", metres + points);
  dir.Write("b.mif", metres + points);
  dir.Write("c.mif", degrees + "Pline 3\r\n0 0\r\n0.005 0\r\n0.01 0\r\n");
  test::BatchResult result;
  test::RunBatch(dir, {"a.mif", "b.mif", "c.mif"}, result, "30");
  const Lines thinnedMetres = {"{ 1 }", "0.00000,0.00000", "0.04000,0.00000", "0.04000,0.00000", "-1"};
  EXPECT_EQ(result.Bodies[0], thinnedMetres);
  EXPECT_EQ(result.Bodies[1], thinnedMetres);
  EXPECT_EQ(result.Bodies[2], (Lines{"{ 1 }", "0.00000+0.00000", "0.00000+0.01000", "0.00000+0.01000", "-1"}));
}

// The run's threshold is restored when the reader leaves by an error too.
TEST(ReadMif, ThresholdIsRestoredAfterAnError) {
  test::TempDir dir;
  test::ScriptedHost host;
  ConversionContext c(host, dir.Root().string());
  // The metre clause makes the reader rescale the threshold before it meets the "x", which is no
  // number, so the error comes while the changed value is in force.
  c.InFileName = dir.Write("bad.mif", "CoordSys NonEarth Units \"m\"\r\nData\r\nPline 2\r\n1 x\r\n");
  OpenText(c, c.InText, c.InFileName);
  CreateText(c, c.Out.File, dir.Path("bad.bdy"));
  c.Out.SegmentStart = true;
  // 30 seconds in degrees. The check after the error compares for exact equality, so the old value
  // has to come back to the last bit.
  c.Out.MinDistance = 30.0 / 3600;
  EXPECT_THROW(ReadMif(c), InputError);
  EXPECT_EQ(c.Out.MinDistance, 30.0 / 3600);
  // The form set by the clause is still in place; only the threshold is put back.
  EXPECT_FALSE(c.Out.LatLong);
}

// One clause, with its line breaks as "\n", and whether the body must then be in
// latitude+longitude form.
struct CoordSysCase {
  const char* Name;
  std::string Clause;
  bool LatLong;
};

// A CoordSys clause over two lines ("CoordSys Earth", then "Projection 8,
// ...") left a projected file written as latitude+longitude.
TEST(ReadMif, CoordSysClauseOverSeveralLinesSetsTheForm) {
  const std::string utm = "8, 104, \"m\", -9, 0, 0.9996, 500000, 0";
  // Type 1 gives degrees and type 8 a projected form, wherever the line breaks fall. The clause
  // ends where the next one begins, so a column called Projection does not count as its type.
  const CoordSysCase cases[] = {
      {"one line, degrees", "CoordSys Earth Projection 1, 104", true},
      {"one line, UTM", "CoordSys Earth Projection " + utm, false},
      {"two lines, degrees", "CoordSys Earth\n  Projection 1, 104", true},
      {"two lines, UTM", "CoordSys Earth\n  Projection " + utm, false},
      {"the type on the next line", "CoordSys Earth Projection\n  " + utm, false},
      {"a word a line", "CoordSys\nEarth\nProjection\n8,\n104", false},
      {"a blank line inside", "CoordSys Earth\n\n  Projection " + utm, false},
      {"NonEarth in metres, two lines", "CoordSys NonEarth\n  Units \"m\"", false},
      {"NonEarth in kilometres, two lines", "CoordSys NonEarth Units\n  \"km\"", true},
      {"a column named Projection", "CoordSys Earth\nColumns 1\n  Projection Char(10)", true},
      {"a type that is no number", "CoordSys Earth Projection , 104", false},
      {"a clause that the next one ends", "CoordSys Earth", true},
      {"a clause that is no earth", "CoordSys Table\n  Projection 8, 104", true},
  };
  // Both bodies come from the same points, 1 2 and 3 4: swapped as degrees, or divided by 1000 as
  // metres, so 1 becomes 0.00100.
  const Lines latLong = {"{ 1 }", "2.00000+1.00000", "4.00000+3.00000", "-1"};
  const Lines easting = {"{ 1 }", "0.00100,0.00200", "0.00300,0.00400", "-1"};
  for (const CoordSysCase& k : cases) {
    for (const std::string end : {"\r\n", "\n"}) {
      std::string mif = "Version 300\n" + k.Clause + "\nColumns 1\n  Name Char(20)\nData\nPline 2\n1 2\n3 4\n";
      std::string text;
      // Each case is written with "\n" and expanded here, so that it runs once with CR LF and once
      // with LF throughout.
      for (const char ch : mif) text += ch == '\n' ? end : std::string(1, ch);
      const auto body = Convert("in.mif", text).Body;
      EXPECT_EQ(body, k.LatLong ? latLong : easting) << k.Name << (end == "\n" ? ", line feeds" : "");
    }
  }
}

// GDAL's fixtures with the clause over two lines, which GDAL reads as before.
TEST(ReadMif, GdalFixturesWithTheCoordSysOverTwoLinesReadTheSame) {
  for (const std::string name : {"scilly", "scilly_utm"}) {
    std::string mif = test::ReadFile(kData + "/mif/" + name + ".mif");
    const std::size_t clause = mif.find("CoordSys Earth Projection");
    ASSERT_NE(clause, std::string::npos);
    // 25 is the length of "CoordSys Earth Projection", so the rest of the clause stays as it was
    // and the unchanged .body file still applies.
    mif.replace(clause, 25, "CoordSys Earth\n  Projection");
    const auto result = ConvertWithMid(mif, test::ReadFile(kData + "/mif/" + name + ".mid"));
    Lines expected;
    std::istringstream body(test::ReadFile(kData + "/mif/" + name + ".body"));
    for (std::string line; std::getline(body, line);) expected.push_back(line);
    EXPECT_EQ(result.Bodies[0], expected) << name;
  }
}

// A .MID line was read whole before it was written: 150 MB on one line took
// 440 MB of memory. It runs now under a limit of 32 MB of address space.
TEST(ReadMif, LongMidLineIsWrittenInConstantMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#elif defined(_WIN32)
  GTEST_SKIP() << "the address-space limit is set with the POSIX shell's ulimit";
#else
  test::TempDir dir;
  dir.Write("long.mif", kHeader + "Pline 2\r\n1 2\r\n3 4\r\nPline 2\r\n5 6\r\n7 8\r\n");
  std::string block;
  // 2^17 times 8 bytes make a block of 1 MiB. Fifty of them give a line of 50 MiB, which cannot
  // fit in the limit of 32768 KiB set below.
  for (int i = 0; i < 1 << 17; ++i) block += "{ab}cdef";
  const std::size_t repeats = 50 * (1 << 20) / 8;
  {
    std::ofstream mid(dir.Path("long.mid"), std::ios::binary);
    for (int i = 0; i < 50; ++i) mid << block;
    mid << "\r\nsecond\r\n";
  }
  // The limit is set in the shell that starts the converter, so it binds that process and not the
  // test itself.
  const std::string command = "cd '" + dir.Root().string() + "' && ulimit -v 32768 && '" TESSALINE_CONVERT
                              "' -q -f long.mif > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream out(dir.Path("long.bdy"), std::ios::binary);
  std::string line;
  // Skips the five lines that stand before the first section.
  for (int header = 0; header < 5; ++header) std::getline(out, line);
  std::getline(out, line);
  // The 5 extra bytes are "{ " before the text, " }" after it and the CR, which getline leaves on
  // the line.
  ASSERT_EQ(line.size(), repeats * 8 + 5);
  EXPECT_EQ(line.substr(0, 10), "{ [ab]cdef");
  EXPECT_EQ(line.substr(line.size() - 11), "[ab]cdef }\r");
  // No opening brace may be left after the first, wherever the text was divided while being
  // copied.
  EXPECT_EQ(line.find('{', 1), std::string::npos);
  std::getline(out, line);
  EXPECT_EQ(line, "2.00000+1.00000\r");
  // Passes over the second point and the "-1" to reach the next heading, which shows that the
  // reader found the end of the long line.
  for (int skipped = 0; skipped < 2; ++skipped) std::getline(out, line);
  std::getline(out, line);
  EXPECT_EQ(line, "{ second }\r");
#endif
}

// A .MID that was a named pipe held the run up for ever on its open. A writer
// that waits here for a reader frees a run that opens it, so the test fails
// instead of hanging.
TEST(ReadMif, MidThatIsANamedPipeIsNeverOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "named pipes are made with mkfifo";
#else
  test::TempDir dir;
  dir.Write("x.mif", kHeader + "Pline 2\r\n1 2\r\n3 4\r\n");
  if (mkfifo(dir.Path("x.mid").c_str(), 0600) != 0) GTEST_SKIP() << "mkfifo fails here";
  std::atomic<bool> done{false}, opened{false};
  std::thread writer([&] {
    while (!done) {
      // A non-blocking open for writing fails on a pipe that nobody has open for reading, so a
      // valid descriptor proves that the run opened it.
      const int fd = open(dir.Path("x.mid").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        opened = true;
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  test::BatchResult result;
  test::RunBatch(dir, {"x.mif"}, result);
  // Must be set before the join, as the writer loops until it sees it.
  done = true;
  writer.join();
  EXPECT_FALSE(opened);
  EXPECT_EQ(result.Bodies[0], (Lines{"{ 1 }", "2.00000+1.00000", "4.00000+3.00000", "-1"}));
  ASSERT_FALSE(result.Host.Messages.empty());
  EXPECT_EQ(result.Host.Messages.front().Kind, "warning");
  EXPECT_EQ(result.Host.Messages.front().Text,
            "Not a regular file but a named pipe : " + dir.Path("x.mid") + " (objects are numbered instead)");
#endif
}

TEST(ReadMif, PointThatIsNotANumberEndsTheRunWithAClearMessage) {
  try {
    // Three points are promised, but a Pen line stands where the second should be.
    Convert("in.mif", kHeader + "Region 1\r\n3\r\n1 2\r\n    Pen (1,2,0)\r\n");
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.Reason(), "Invalid numeric input");
  }
}

TEST(ReadMif, CancelStopsAfterTheNextSection) {
  const auto result = [&] {
    test::TempDir dir;
    dir.Write("in.mif", kHeader + "Region 3\r\n1\r\n1 2\r\n1\r\n3 4\r\n1\r\n5 6\r\n");
    test::BatchResult r;
    // The host asks for the stop at the first section, so the status line stays at "Segment 1"
    // although the Region has three.
    r.Host.CancelAtSetLine = 1;
    test::RunBatch(dir, {"in.mif"}, r);
    return r;
  }();
  EXPECT_EQ(result.Bodies[0], Lines());  // a stopped conversion leaves no part of a file
  EXPECT_EQ(result.Host.StatusLine[1], "Segment 1");
}

// Files written by GDAL's MapInfo driver; the expected bodies hold the points
// that ogrinfo reads back from the same files (see data/mif/make_expected.py).
TEST(ReadMif, MatchesWhatGdalReadsBack) {
  for (const std::string name : {"scilly", "scilly_utm"}) {
    test::TempDir dir;
    dir.Write("in.mif", test::ReadFile(kData + "/mif/" + name + ".mif"));
    dir.Write("in.mid", test::ReadFile(kData + "/mif/" + name + ".mid"));
    test::BatchResult result;
    test::RunBatch(dir, {"in.mif"}, result);
    Lines expected;
    std::istringstream body(test::ReadFile(kData + "/mif/" + name + ".body"));
    for (std::string line; std::getline(body, line);) expected.push_back(line);
    EXPECT_EQ(result.Bodies[0], expected) << name;
    const bool easting = name == "scilly_utm";
    ASSERT_FALSE(result.Host.Messages.empty());
    // The last message must name the form that was written, which ties the report to the body.
    EXPECT_NE(result.Host.Messages.back().Text.find(easting ? "EASTING,NORTHING" : "LATITUDE+LONGITUDE"),
              std::string::npos);
  }
}

// Every cut of a real file reads to a short output or a clear error.
TEST(ReadMif, TruncatedInputNeverCrashesOrInventsPoints) {
  const std::string whole = test::ReadFile(kData + "/mif/scilly.mif");
  const std::size_t full = Convert("in.mif", whole).Body.size();
  // Makes sure that the bound used below comes from a real conversion and not from an almost empty
  // one.
  ASSERT_GT(full, 50u);
  // Steps of 11 bytes make the cuts fall at varying places within lines and numbers, starting with
  // an empty input. InputError is the one exception accepted; another type would fail the test.
  for (std::size_t cut = 0; cut < whole.size(); cut += 11) {
    try {
      EXPECT_LE(Convert("in.mif", whole.substr(0, cut)).Body.size(), full) << cut;
    } catch (const InputError&) {
    }
  }
}

}  // namespace
}  // namespace tessaline
