#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <limits>

#include "engine/lineends.h"
#include "engine/util.h"
#include "engine/writer.h"
#include "platform/platform.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

TEST(Trim, BlanksOnlyAndLTrimKeepsOneCharacter) {
  EXPECT_EQ(RTrim("  ab  "), "  ab");
  EXPECT_EQ(LTrim("  ab  "), "ab  ");
  EXPECT_EQ(LTrim("   "), " ");
  EXPECT_EQ(RTrim("   "), "");
  EXPECT_EQ(RTrim(""), "");
  EXPECT_EQ(LTrim(""), "");
  EXPECT_EQ(LTrim("\tx"), "\tx");
}

TEST(SplitFirstWord, Cases) {
  const struct {
    const char* Source;
    const char* First;
    const char* Rest;
  } cases[] = {
      {"  PLINE MULTIPLE 2  ", "PLINE", "MULTIPLE 2"},
      {"REGION", "REGION", ""},
      {"A\tB C", "A\tB", "C"},
      {"a   b   c", "a", "b   c"},
      {"", "", ""},
      {"    ", "", ""},
  };
  for (const auto& k : cases) {
    ShortText first, rest;
    SplitFirstWord(k.Source, first, rest);
    EXPECT_EQ(first.View(), k.First) << k.Source;
    EXPECT_EQ(rest.View(), k.Rest) << k.Source;
  }
}

TEST(SplitFirstWord, SourceMayBeAnOutputAndIsCutTo80) {
  ShortText first, rest(std::string(90, 'x'));
  SplitFirstWord(rest, first, rest);
  EXPECT_EQ(first.size(), 80u);
  ShortText word2("ONE TWO THREE");
  ShortText word1;
  SplitFirstWord(word2, word1, word2);
  EXPECT_EQ(word1.View(), "ONE");
  EXPECT_EQ(word2.View(), "TWO THREE");
}

// Reads what InText gives after NormaliseLineEnds.
struct Normalised {
  std::vector<std::string> Lines;
  std::string Temp;
  std::vector<std::pair<int, std::string>> Status;
};

Normalised Normalise(const std::string& bytes) {
  test::TempDir dir;
  test::ScriptedHost host;
  ConversionContext c(host, dir.Root().string());
  OpenText(c, c.InText, dir.Write("in.dat", bytes));
  NormaliseLineEnds(c);
  Normalised n;
  while (!AtEof(c, c.InText)) n.Lines.push_back(ReadWholeLine(c, c.InText));
  // A second pass reads the same lines.
  OpenText(c, c.InText);
  std::vector<std::string> again;
  while (!AtEof(c, c.InText)) again.push_back(ReadWholeLine(c, c.InText));
  EXPECT_EQ(again, n.Lines);
  CloseFile(c, c.InText);
  // Made, so that an unwritable folder still fails, but not left behind.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("TEMP.$$$")));
  n.Temp = test::ReadFile(dir.Path("TEMP.$$$"));
  n.Status = host.Lines;
  return n;
}

TEST(NormaliseLineEnds, DecidesOnTheFirstLineEnd) {
  using Lines = std::vector<std::string>;
  const auto crlf = Normalise("a b\r\nc\r\n");
  EXPECT_EQ(crlf.Lines, (Lines{"a b", "c"}));
  EXPECT_EQ(crlf.Temp, "");
  EXPECT_TRUE(crlf.Status.empty());

  const auto lf = Normalise("a b\nc\n");
  EXPECT_EQ(lf.Lines, (Lines{"a b", "c"}));
  EXPECT_EQ(lf.Temp, "");
  ASSERT_EQ(lf.Status.size(), 1u);
  EXPECT_EQ(lf.Status[0], (std::pair<int, std::string>{2, "Creating temporary file... Please wait"}));

  // Later bare LFs after a first CR LF run together into one line.
  EXPECT_EQ(Normalise("a\r\nb\nc\n").Lines, (Lines{"a", "b\nc\n"}));
  // A CR LF after bare LFs becomes CR CR LF: an extra empty line.
  EXPECT_EQ(Normalise("a\nb\r\nc").Lines, (Lines{"a", "b", "", "c"}));
  EXPECT_EQ(Normalise("no line end").Temp, "");
  EXPECT_EQ(Normalise("").Lines, Lines{});
  EXPECT_EQ(Normalise("a\nb\x1A" "c\n").Lines, (Lines{"a", "b"}));
}

TEST(NormaliseLineEnds, UnwritableFolderEndsWithAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  test::TempDir dir;
  test::ScriptedHost host;
  std::filesystem::create_directory(dir.Path("ro"));
  std::filesystem::permissions(dir.Path("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ConversionContext c(host, dir.Path("ro"));
  OpenText(c, c.InText, dir.Write("in.dat", "1 2\n"));
  EXPECT_THROW(NormaliseLineEnds(c), InputError);
}

// The writer, on an output file in a fresh folder.
class WriterTest : public ::testing::Test {
 protected:
  WriterTest() : c(host) {
    CreateText(c, c.Out.File, dir.Path("out.bdy"));
  }
  std::vector<std::string> Lines() {
    CloseFile(c, c.Out.File);
    const std::string text = test::ReadFile(dir.Path("out.bdy"));
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  test::TempDir dir;
  test::ScriptedHost host;
  ConversionContext c;
};

TEST_F(WriterTest, PointLines) {
  c.Out.LatLong = true;
  WritePoint(c, 51.5, -0.12);
  WritePoint(c, -0.000001, 0);
  WritePoint(c, 0.015625, 12345678.5);
  c.Out.LatLong = false;
  WritePoint(c, 180000, 530000);
  WritePoint(c, -1, 1e40);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "51.50000+-0.12000");
  EXPECT_EQ(lines[1], "-0.00000+0.00000");
  EXPECT_EQ(lines[2], "0.01563+12345678.50000");
  EXPECT_EQ(lines[3], "530.00000,180.00000");
  EXPECT_EQ(lines[4], "10000000000000000719354278919532445696.00000,-0.00100");
}

TEST_F(WriterTest, ExtentsUseStrictIndependentComparisons) {
  WritePoint(c, 2, 1);
  WritePoint(c, -4, 3);
  EXPECT_EQ(c.Out.XMin, 1);
  EXPECT_EQ(c.Out.XMax, 3);
  EXPECT_EQ(c.Out.YMin, -4);
  EXPECT_EQ(c.Out.YMax, 2);
}

TEST_F(WriterTest, ThinningKeepsPointsAtLeastMinDistanceAwayInEitherCoordinate) {
  c.Out.LatLong = true;
  c.Out.Thinning = true;
  c.Out.MinDistance = 0.5;
  c.Out.SegmentStart = true;
  OfferPoint(c, 10, 20);         // first of a segment: always
  OfferPoint(c, 10.25, 20.75);   // x differs by 0.75
  OfferPoint(c, 10.25, 20.5);    // both closer than 0.5 to (10.25, 20.75)
  OfferPoint(c, 10.75, 20.75);   // exactly 0.5 in y: kept
  OfferPoint(c, 10.8, 20.8);     // dropped
  EndSegment(c);                 // the last point read closes the segment
  EXPECT_EQ(Lines(), (std::vector<std::string>{"10.00000+20.00000", "10.25000+20.75000", "10.75000+20.75000",
                                               "10.80000+20.80000", "-1"}));
}

// "1e400 -1e999" was written "-INF+INF", a NaN "NAN", and both made the
// extents "INF". Not written, counted, and the extents untouched.
TEST_F(WriterTest, PointsWithoutFiniteCoOrdinatesAreCountedNotWritten) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  c.Out.LatLong = true;
  EXPECT_FALSE(WritePoint(c, inf, -inf));
  EXPECT_FALSE(WritePoint(c, 1, nan));
  EXPECT_FALSE(WritePoint(c, -nan, 1));
  EXPECT_TRUE(WritePoint(c, 1.7e308, -1.7e308));  // finite, however large
  EXPECT_EQ(c.Out.NonFinitePoints, 3);
  EXPECT_EQ(c.Out.YMax, 1.7e308);
  EXPECT_EQ(c.Out.XMin, -1.7e308);
  EXPECT_EQ(Lines().size(), 1u);
}

// Under thinning too: a point that is not finite is counted once, never kept,
// and the next point is measured from the last one kept.
TEST_F(WriterTest, ThinningPassesOverPointsWithoutFiniteCoOrdinates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  c.Out.LatLong = true;
  c.Out.Thinning = true;
  c.Out.MinDistance = 0.5;
  c.Out.SegmentStart = true;
  OfferPoint(c, nan, 20);  // first of the segment, but not written
  EXPECT_TRUE(c.Out.SegmentStart);
  OfferPoint(c, 10, 20);
  OfferPoint(c, 10, nan);
  OfferPoint(c, 10.25, 20);  // close to (10, 20)
  OfferPoint(c, nan, 20);
  EndSegment(c);  // the last point read was counted when it was offered
  EXPECT_EQ(c.Out.NonFinitePoints, 3);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"10.00000+20.00000", "-1"}));
}

// Latitude outside -90..90 or longitude outside -360..360 is counted, and
// written as read; easting,northing is never counted.
TEST_F(WriterTest, LatitudeAndLongitudeOutOfRangeAreCountedAndWritten) {
  c.Out.LatLong = true;
  WritePoint(c, 90, -360);
  WritePoint(c, -90.5, 0);
  WritePoint(c, 0, 360.5);
  c.Out.LatLong = false;
  WritePoint(c, 180000, 530000);
  EXPECT_EQ(c.Out.OutOfRangePoints, 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"90.00000+-360.00000", "-90.50000+0.00000", "0.00000+360.50000",
                                               "530.00000,180.00000"}));
}

TEST_F(WriterTest, EndSegmentWithoutThinningWritesOnlyTheEnd) {
  c.Out.LatLong = true;
  OfferPoint(c, 5, 5);
  OfferPoint(c, 5, 5);
  EndSegment(c);
  EXPECT_TRUE(c.Out.SegmentStart);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"5.00000+5.00000", "5.00000+5.00000", "-1"}));
}

// A brace in a title or a record closed its comment line early, and the
// rest of the line read as a bad point.
TEST_F(WriterTest, CommentsTakeBracesAsBrackets) {
  WriteComment(c, "Lakes {north} of 60");
  BeginComment(c);
  WriteCommentText(c, "1,\"{a");
  WriteCommentText(c, std::string(3000, '}'));
  EndComment(c);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"{ Lakes [north] of 60 }", "{ 1,\"[a" + std::string(3000, ']') + " }"}));
}

TEST_F(WriterTest, HeaderBlock) {
  WriteHeader(c, "/data/ROADS.DAT");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::string("{ TESSALINE Version 6.2a (") + MakerWebAddress() + ") }");
  EXPECT_EQ(lines[1], "{ Utility program for conversion of digital map files to Quorvel BDY format }");
  EXPECT_EQ(lines[2], "{ Input filename for conversion: /data/ROADS.DAT }");
  EXPECT_EQ(lines[3], "{ Output BDY file creation date: " + TodayString() + " }");
  EXPECT_EQ(lines[4], "{ Output co-ordinate format: Latitude+Longitude degrees OR Easting,Northing kilometres }");
}

TEST(TodayString, DayMonthYearWithTheLocaleSeparator) {
  const char* saved = std::getenv("LC_ALL");
  const std::string savedValue = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  const std::string today = TodayString();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(today, std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) + "/" +
                       std::to_string(local.tm_year + 1900));
  if (newlocale(LC_TIME_MASK, "de_DE.UTF-8", static_cast<locale_t>(0)) != static_cast<locale_t>(0)) {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(platform::DateSeparator(), '.');
  }
  if (saved)
    setenv("LC_ALL", savedValue.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

// An empty text with no storage behind it reached memmove as a null pointer
// (undefined behaviour, reported by the sanitizer build).
TEST(ShortText, TakesAnEmptyTextWithoutStorage) {
  ShortText text("abc");
  text = std::string_view();
  EXPECT_TRUE(text.empty());
  ShortText first("x"), rest("y");
  SplitFirstWord(std::string_view(), first, rest);
  EXPECT_EQ(first, "");
  EXPECT_EQ(rest, "");
}

}  // namespace
}  // namespace tessaline
