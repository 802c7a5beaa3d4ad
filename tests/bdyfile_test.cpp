/*
 * Checks the BDY reader from both sides: texts it must accept, with the exact visitor calls and
 * counts they give, and texts it must refuse, with the exact message. Both tables run through
 * ReadBdyText with a Trace, which turns the calls into one string, so an expected result is a
 * short literal. The later tests use the summary's extents, compare a large file on disk with the
 * same bytes in memory, provoke faults of the file itself, and check how a corner is put into
 * words.
 */
#include "engine/bdyfile.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "support/fixture.h"

namespace tessaline {
namespace {

// Every call the reader makes, as text: "y x" per point (as the file has
// them, latitude or northing first) and "|" per segment end.
class Trace final : public BdyVisitor {
 public:
  void Point(double x, double y) override { text += Number(y) + " " + Number(x) + ";"; }
  void SegmentEnd() override { text += "|"; }
  // Nothing clears this between reads, so a test that compares it needs a fresh Trace for each
  // read. The extents test shares one over two reads because it looks only at the summary.
  std::string text;

 private:
  // Without a format or precision, to_chars gives the shortest digits that read back as the same
  // double. "51.25000" therefore shows as "51.25", and equal texts mean equal values, not merely
  // close ones.
  static std::string Number(double v) {
    char buffer[64];
    // to_chars writes no terminating zero, so the string is built from the buffer's start and the
    // returned end pointer.
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
  }
};

const char* const kHeader =
    "{ TESSALINE Version 6.2a (https://tessaline.example.org) }\r\n"
    "{ Utility program for conversion of digital map files to Quorvel BDY format }\r\n"
    "{ Input filename for conversion: /data/ROADS.DAT }\r\n"
    "{ Output BDY file creation date: 1/2/2024 }\r\n"
    "{ Output co-ordinate format: Latitude+Longitude degrees OR Easting,Northing kilometres }\r\n";

struct GoodCase {
  const char* Name;
  std::string Text;
  std::string Trace;
  BdyForm Form;
  // Lines counts comments, blank lines and a last line without a line end, but nothing from a SUB
  // onward: "1+2", "-1" and then a line starting with \x1A give 2.
  uint64_t Segments, Points, Lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const GoodCase& k, std::ostream* os) { *os << k.Name; }

class WellFormed : public testing::TestWithParam<GoodCase> {};

TEST_P(WellFormed, GivesThePointsSegmentsAndCounts) {
  const GoodCase& k = GetParam();
  Trace trace;
  BdySummary summary;
  std::string error;
  EXPECT_TRUE(ReadBdyText(k.Text, trace, summary, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(trace.text, k.Trace);
  EXPECT_EQ(summary.Form, k.Form);
  EXPECT_EQ(summary.Segments, k.Segments);
  EXPECT_EQ(summary.Points, k.Points);
  EXPECT_EQ(summary.Lines, k.Lines);
}

// The lambda at the end makes each Name part of the test's name, so names must be unique within
// the table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BdyFile, WellFormed,
    testing::Values(
        GoodCase{"AsTheWriterWritesIt", std::string(kHeader) + "51.25000+-1.50000\r\n51.50000+-1.75000\r\n-1\r\n",
                 "51.25 -1.5;51.5 -1.75;|", BdyForm::LatLong, 1, 2, 8},
        GoodCase{"LineFeedsOnly", "1+2\n3+4\n-1\n", "1 2;3 4;|", BdyForm::LatLong, 1, 2, 3},
        GoodCase{"BlanksAndTabsAroundTheNumbers", "  51.25 +\t-1.5  \r\n -1 \r\n", "51.25 -1.5;|", BdyForm::LatLong,
                 1, 1, 2},
        GoodCase{"EastingNorthingKilometres", "530.12345,6100.00000\r\n-12.5 , -3\r\n-1\r\n",
                 "6100 530.12345;-3 -12.5;|", BdyForm::EastNorth, 1, 2, 3},
        // A '+' that signs the first number or an exponent does not separate.
        GoodCase{"SignsAndExponents", "+5+-3\n5e1+1E+1\n-1\n", "5 -3;50 10;|", BdyForm::LatLong, 1, 2, 3},
        // Past the fast road for plain decimals: the slow one gives the same, exactly.
        GoodCase{"LongMantissas", "0.10000000000000000000001+1.00000000000000000000000000001\n",
                 "0.1 1;|", BdyForm::LatLong, 1, 1, 1},
        // MIF comments hold the .MID record, commas and all.
        GoodCase{"CommentsBetweenSegments", "{ 1,\"Scilly island 1\" }\r\n1+2\r\n-1\r\n{ 2,\"x+y\" }\r\n3+4\r\n-1\r\n",
                 "1 2;|3 4;|", BdyForm::LatLong, 2, 2, 6},
        GoodCase{"LastSegmentWithoutMinusOneEndsWithTheFile", "1+2\r\n3+4", "1 2;3 4;|", BdyForm::LatLong, 1, 2, 2},
        // The DXF reader's first segment is empty: every "-1" counts.
        GoodCase{"EmptySegmentsCount", "-1\r\n-1\r\n", "||", BdyForm::None, 2, 0, 2},
        GoodCase{"BlankLinesHoldNothing", "\r\n1+2\r\n   \r\n-1\r\n\r\n", "1 2;|", BdyForm::LatLong, 1, 1, 5},
        GoodCase{"SubEndsTheText", "1+2\r\n-1\r\n\x1A junk\r\n", "1 2;|", BdyForm::LatLong, 1, 1, 2},
        GoodCase{"Empty", "", "", BdyForm::None, 0, 0, 0},
        GoodCase{"HeaderOnly", kHeader, "", BdyForm::None, 0, 0, 5}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.Name); });

struct BadCase {
  const char* Name;
  std::string Text;
  std::string Error;
  std::string Trace;  // what the visitor saw before the fault
};

void PrintTo(const BadCase& k, std::ostream* os) { *os << k.Name; }

class Malformed : public testing::TestWithParam<BadCase> {};

// Calls made before the fault stand, but the open segment is not ended for the visitor: "1+2"
// followed by a bad line leaves "1 2;" without the "|" that a good end of text would add.
TEST_P(Malformed, NamesTheFirstBadLine) {
  const BadCase& k = GetParam();
  Trace trace;
  BdySummary summary;
  std::string error;
  EXPECT_FALSE(ReadBdyText(k.Text, trace, summary, error));
  EXPECT_EQ(error, k.Error);
  EXPECT_EQ(trace.text, k.Trace);
}

// The messages quote at most 60 bytes of the line: 100 sevens give 60 and "...". With 59 letters
// before a two-byte character the cut would fall at byte 60, inside it, so only the 59 are quoted.
// Control bytes appear as "?", and BinaryJunk passes its length of 4 because a zero byte would
// otherwise end the literal early.
INSTANTIATE_TEST_SUITE_P(
    BdyFile, Malformed,
    testing::Values(
        BadCase{"MinusInPlaceOfPlus", std::string(kHeader) + "1+2\r\n51.25000-1.50000\r\n",
                "Line 7: not a point: 51.25000-1.50000", "1 2;"},
        BadCase{"Word", "1+2\r\n-1\r\nEND\r\n", "Line 3: not a point: END", "1 2;|"},
        BadCase{"BlankSeparated", "1 2\n", "Line 1: not a point: 1 2", ""},
        BadCase{"MissingSecondNumber", "1+\n", "Line 1: not a point: 1+", ""},
        BadCase{"SignOnly", "+2\n", "Line 1: not a point: +2", ""},
        BadCase{"PointsWithoutDigits", ".+.\n", "Line 1: not a point: .+.", ""},
        BadCase{"BlankInsideANumber", "- 1+2\n", "Line 1: not a point: - 1+2", ""},
        BadCase{"ThreeNumbers", "1,2,3\n", "Line 1: not a point: 1,2,3", ""},
        BadCase{"OutOfRange", "1e999+2\n", "Line 1: not a point: 1e999+2", ""},
        BadCase{"MinusOneWithDecimals", "1+2\n-1.0\n", "Line 2: not a point: -1.0", "1 2;"},
        BadCase{"BareCarriageReturnInsideALine", "1+2\r3+4\n", "Line 1: not a point: 1+2?3+4", ""},
        BadCase{"LatLongAfterEastingNorthing", "1,2\n-1\n3+4\n",
                "Line 3: latitude+longitude in an easting,northing file: 3+4", "2 1;|"},
        BadCase{"EastingNorthingAfterLatLong", "3+4\n1,2\n",
                "Line 2: easting,northing in a latitude+longitude file: 1,2", "3 4;"},
        BadCase{"CommentNotClosed", "{ title\r\n1+2\r\n", "Line 1: comment not closed: { title", ""},
        BadCase{"LongLineIsCut", std::string(100, '7'), "Line 1: not a point: " + std::string(60, '7') + "...", ""},
        // The cut falls inside a two-byte character, which is kept whole or not at all.
        BadCase{"CutKeepsCharactersWhole", std::string(59, 'a') + "\xC3\xA9" + std::string(20, 'b'),
                "Line 1: not a point: " + std::string(59, 'a') + "...", ""},
        BadCase{"BinaryJunk", std::string("\x01\x02\0\x7F", 4), "Line 1: not a point: ????", ""}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.Name); });

TEST(BdyFile, ExtentsAreInTheFilesUnits) {
  Trace trace;
  BdySummary summary;
  std::string error;
  ASSERT_TRUE(ReadBdyText("530.5,6100\r\n-1\r\n520.25,6150.75\r\n-1\r\n", trace, summary, error));
  EXPECT_EQ(summary.XMin, 520.25);
  EXPECT_EQ(summary.XMax, 530.5);
  EXPECT_EQ(summary.YMin, 6100);
  EXPECT_EQ(summary.YMax, 6150.75);
  // The same summary is passed again, so this also shows that a read starts its extents afresh: an
  // XMax of 530.5 left from the first text would hide 151.3. Latitude comes first in the line but
  // goes to Y.
  ASSERT_TRUE(ReadBdyText("-33.9+151.3\r\n-33.5+151.1\r\n", trace, summary, error));
  EXPECT_EQ(summary.XMin, 151.1);
  EXPECT_EQ(summary.YMin, -33.9);
  EXPECT_EQ(summary.XMax, 151.3);
  EXPECT_EQ(summary.YMax, -33.5);
}

// A file bigger than the reader's buffer, with lines of every length so that
// line ends (CR and LF apart too) fall on every side of a refill, reads like
// the same bytes in memory.
TEST(BdyFile, FileReadsLikeTheSameBytesInMemory) {
  // Leading blanks cycle through 0 to 6 and trailing ones through 0 to 2, while the decimals grow
  // with i, so line lengths keep shifting against the buffer's boundaries.
  std::string text = kHeader;
  for (int i = 0; text.size() < 3'500'000; ++i) {
    text += std::string(i % 7, ' ') + std::to_string(i % 90) + "." + std::to_string(i) + "+-" +
            std::to_string(i % 179) + "." + std::to_string(i * 7) + std::string(i % 3, ' ') + "\r\n";
    // True at i = 0 as well, so the first segment has one point and later ones have 113.
    if (i % 113 == 0) text += "-1\r\n";
  }
  test::TempDir dir;
  const std::string path = dir.Write("big.bdy", text);
  Trace fromFile, fromText;
  BdySummary fileSummary, textSummary;
  std::string error;
  ASSERT_TRUE(ReadBdyFile(path, fromFile, fileSummary, error)) << error;
  ASSERT_TRUE(ReadBdyText(text, fromText, textSummary, error)) << error;
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, megabytes long, on a
  // mismatch.
  EXPECT_TRUE(fromFile.text == fromText.text);
  EXPECT_EQ(fileSummary.Points, textSummary.Points);
  EXPECT_EQ(fileSummary.Lines, textSummary.Lines);
  // Guards against two readings that agree only because both stopped early or gave nothing.
  EXPECT_GT(fileSummary.Points, 100'000u);
}

TEST(BdyFile, FileFaults) {
  test::TempDir dir;
  BdySummary summary;
  std::string error;
  EXPECT_FALSE(SummariseBdyFile(dir.Path("gone.bdy"), summary, error));
  EXPECT_EQ(error, "File not found: " + dir.Path("gone.bdy"));
  // A directory exists but cannot be read as a file, so it gives a different message from a
  // missing path.
  EXPECT_FALSE(SummariseBdyFile(dir.Root().string(), summary, error));
  EXPECT_EQ(error, "File access denied: " + dir.Root().string());
  // A line the buffer cannot hold is a fault of its own, not a crash or a hang.
  const std::string path = dir.Write("long.bdy", "1+2\r\n-1\r\n" + std::string(3'000'000, '{') + "}\r\n");
  // The comment is closed on its own line, so its length of 3,000,001 characters is the only
  // fault. The point read before it stays in the summary although the call fails.
  EXPECT_FALSE(SummariseBdyFile(path, summary, error));
  EXPECT_EQ(error, "Line 3: longer than 1 MB: " + std::string(60, '{') + "...");
  EXPECT_EQ(summary.Points, 1u);
}

// Arguments are x then y, but latitude is written first in the degrees form, with the sign turned
// into a letter: x 151.25, y -33.5 gives "33.50000S + 151.25000E". Kilometres keep x first, and
// 6100.123456 rounds to five decimals as 6100.12346.
TEST(BdyFile, PointTextsAsTheCompletionReportGivesCorners) {
  EXPECT_EQ(BdyPointText(BdyForm::LatLong, 151.25, -33.5), "33.50000S + 151.25000E");
  EXPECT_EQ(BdyPointText(BdyForm::LatLong, -5.2, 50.1), "50.10000N + 5.20000W");
  EXPECT_EQ(BdyPointText(BdyForm::EastNorth, 530, 6100.123456), "530.00000 , 6100.12346");
}

}  // namespace
}  // namespace tessaline
