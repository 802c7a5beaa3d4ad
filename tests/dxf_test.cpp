/*
 * Converts small DXF drawings, most of them built in memory, and compares the boundary lines, the
 * messages and the error that come out. Raw, Groups and Entities build the text, ConvertDxf runs
 * it with a scripted host, and Status3 and Said pick out of the result what a test compares. The
 * table made by Cases drives the parameterised test, one drawing to a row. The tests after it
 * cover what a row cannot hold: status lines, host settings, cancelling, drawings read from disk,
 * random input and the full text of an error.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture.h"
#include "support/guarded_run.h"
#include "support/oracle_fixtures.h"

namespace tessaline::test {
namespace {

using Lines = std::vector<std::string>;
using Group = std::pair<int, const char*>;

// Lines as they stand, each ended with end.
std::string Raw(std::initializer_list<const char*> lines, const char* end = "\r\n") {
  std::string text;
  // The std::string is needed because two C strings cannot be added. A line ends at its first NUL,
  // so Raw cannot put a NUL into a drawing.
  for (const char* line : lines) text += std::string(line) + end;
  return text;
}

// Groups as AutoCAD writes them: the code right-aligned in three columns.
std::string Groups(std::initializer_list<Group> groups, const char* end = "\r\n") {
  // The group {10, "1"} becomes " 10", line end, "1", line end: two lines to a group, which is how
  // the reader must pair them. Codes of three digits, such as 999, fill the columns and get no
  // blank.
  std::string text;
  for (const auto& [code, value] : groups) {
    // An int takes at most 11 characters, so 16 holds any code with its NUL.
    char codeLine[16];
    std::snprintf(codeLine, sizeof codeLine, "%3d", code);
    text += std::string(codeLine) + end + value + end;
  }
  return text;
}

// An ENTITIES section holding body, and the end of the file.
std::string Entities(const std::string& body, const char* end = "\r\n") {
  // end goes to the frame alone. A body made with another line end gives a text with both kinds,
  // so a test for bare line feeds has to pass "\n" to Groups and to Entities. The frame puts four
  // lines before body.
  return Groups({{0, "SECTION"}, {2, "ENTITIES"}}, end) + body + Groups({{0, "ENDSEC"}, {0, "EOF"}}, end);
}

// Runs text under the name in.dxf. setup can change the scripted host before the conversion
// starts, and may be left out.
GuardedConversion ConvertDxf(const std::string& text, const std::function<void(ScriptedHost&)>& setup = {}) {
  return ConvertGuarded("in.dxf", text, [&](ScriptedHost& h) {
    // Set before setup is called, so that a test can still put its own value in its place.
    h.Filter = 5;
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (setup) setup(h);
  });
}

Lines Status3(const GuardedConversion& r) {
  Lines status;
  for (const auto& [line, text] : r.Host.Lines)
    if (line == 3) status.push_back(text);
  return status;
}

// Errors and warnings shown, without the completion report.
std::vector<Message> Said(const GuardedConversion& r) {
  std::vector<Message> said;
  // The order of the messages is kept, so comparing the result also checks which warning came
  // first.
  for (const Message& m : r.Host.Messages)
    if (m.Kind != "information") said.push_back(m);
  return said;
}

// The status text expected once entity segments are done, where points counts the last of them
// alone and is no running total.
std::string Segment(int entity, int points) {
  return "Segment " + std::to_string(entity) + ".. " + std::to_string(points) + " Co-ordinates converted";
}

// A line from x 1, y 2 to x 3, y 4. Four different numbers, so that a swapped axis or a swapped
// end shows in the body.
const std::string kLine12to34 = Groups({{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"},
                                        {21, "4"}, {31, "0"}});
// "-1" opens a segment and its points follow, y before x with five decimals: group 20 = 2 and
// group 10 = 1 give "2.00000+1.00000". The plus is a separator and stays before a negative x, as
// in "51.25000+-1.50000".
const Lines kLine12to34Body = {"-1", "2.00000+1.00000", "4.00000+3.00000"};

// One row of the table. The members are filled by position, so a row that expects an error but no
// warning must give "" for Warning first.
struct DxfCase {
  // Becomes part of the test's name, so it must be unique and hold letters and digits only, or
  // GoogleTest rejects the suite.
  const char* Name;
  std::string Text;
  // Empty when nothing is written at all. {"-1"} is a different result: a segment was opened but
  // no point followed.
  Lines Body;
  // Leaves out "No line segments found", which the test works out from Body and Error.
  std::string Warning = {};  // shown at the end of the file; empty when none
  std::string Error = {};    // that ended the run
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DxfCase. Without it a failing row would be shown as a dump of the object's bytes.
void PrintTo(const DxfCase& k, std::ostream* os) { *os << k.Name; }

// The order of the rows matters: other tests take Cases()[1], the line, polyline and line, by its
// index. Add new rows after it, or change those tests as well.
std::vector<DxfCase> Cases() {
  // The POLYLINE's own 10, 20 and 30 are all 0.0 and must not come out as a point: the body below
  // starts with the first VERTEX.
  const std::string polyline = Groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0.0"}, {20, "0.0"},
                                       {30, "0.0"}, {0, "VERTEX"}, {8, "0"}, {10, "-1.5"}, {20, "51.25"},
                                       {0, "VERTEX"}, {8, "0"}, {10, "-1.75"}, {20, "51.5"}, {0, "VERTEX"},
                                       {8, "0"}, {10, "-2"}, {20, "52"}, {0, "SEQEND"}, {8, "0"}});
  const Lines polylineBody = {"-1", "51.25000+-1.50000", "51.50000+-1.75000", "52.00000+-2.00000"};
  // Rules the rows pin down: a point needs its x and then its y, so in an LWPOLYLINE reading 10=9,
  // 10=3, 20=4 the 9 is dropped and (3, 4) is written. A VERTEX may carry its flags in group 70
  // after its 10 and 20, so its point can be settled only when the entity ends. Text, point,
  // dimension, attribute and SEQEND entities are skipped without being counted in "Passed over",
  // which lists the other types that were not converted.
  return {
      {"SingleLine", Entities(kLine12to34), kLine12to34Body},
      {"LineThenPolylineThenLine",
       Entities(kLine12to34 + polyline + Groups({{0, "LINE"}, {10, "5"}, {20, "6"}, {11, "7"}, {21, "8"}})),
       {"-1", "2.00000+1.00000", "4.00000+3.00000", "-1", "51.25000+-1.50000", "51.50000+-1.75000",
        "52.00000+-2.00000", "-1", "6.00000+5.00000", "8.00000+7.00000"}},
      {"BlocksBeforeEntitiesAreConvertedWhereTheyStand",
       Groups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}, {0, "LINE"},
               {10, "9"}, {20, "9"}, {11, "9"}, {21, "10"}, {0, "ENDBLK"}, {0, "ENDSEC"}}) +
           Entities(Groups({{0, "INSERT"}, {2, "B"}, {10, "5"}, {20, "5"}}) + kLine12to34),
       {"-1", "9.00000+9.00000", "10.00000+9.00000", "-1", "2.00000+1.00000", "4.00000+3.00000"},
       "Passed over: 1 INSERT"},
      // The line scanner took a LINE's codes 10, 11, 20, 21 as the next
      // entity's, and so wrote points across entities.
      {"LineCodesInTheOrder10112021KeepTheirEntity",
       Entities(Groups({{0, "LINE"}, {10, "1"}, {11, "3"}, {20, "2"}, {21, "4"}, {0, "LINE"}, {21, "8"},
                        {11, "7"}, {20, "6"}, {10, "5"}})),
       {"-1", "2.00000+1.00000", "4.00000+3.00000", "-1", "6.00000+5.00000", "8.00000+7.00000"}},
      // The line scanner took any value line reading LINE, VERTEX or 10 for
      // the keyword, and started entities and points inside texts.
      {"ValuesReadingLikeKeywordsStartNothing",
       Entities(Groups({{0, "TEXT"}, {8, "LINE"}, {10, "9"}, {20, "9"}, {1, "LINE"}, {0, "TEXT"}, {8, "0"},
                        {10, "9"}, {20, "9"}, {1, "POLYLINE"}, {0, "MTEXT"}, {1, "VERTEX"}, {3, "10"},
                        {10, "9"}, {20, "9"}}) +
                kLine12to34 + Groups({{0, "TEXT"}, {1, "SEQEND"}, {7, "20"}, {10, "9"}, {20, "9"}})),
       kLine12to34Body},
      {"LwPolylineVerticesInOrderAndClosedAddsNoPoint",
       Entities(Groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "1"}, {43, "0.0"}, {10, "1"}, {20, "2"},
                        {10, "3"}, {20, "4"}, {42, "0.5"}, {10, "5"}, {20, "6"}, {91, "7"}, {0, "LWPOLYLINE"},
                        {10, "7"}, {20, "8"}})),
       {"-1", "2.00000+1.00000", "4.00000+3.00000", "6.00000+5.00000", "-1", "8.00000+7.00000"}},
      {"LwPolylineXWithoutItsYIsNoPoint",
       Entities(Groups({{0, "LWPOLYLINE"}, {20, "0"}, {10, "1"}, {20, "2"}, {10, "9"}, {10, "3"}, {20, "4"},
                        {10, "9"}})),
       {"-1", "2.00000+1.00000", "4.00000+3.00000"}},
      {"ClosedPolylineAddsNoPoint",
       Entities(Groups({{0, "POLYLINE"}, {66, "1"}, {70, "1"}, {0, "VERTEX"}, {10, "1"}, {20, "2"},
                        {0, "VERTEX"}, {10, "3"}, {20, "4"}, {0, "SEQEND"}})),
       {"-1", "2.00000+1.00000", "4.00000+3.00000"}},
      {"ThreeDimensionalPolylineGivesItsXAndY",
       Entities(Groups({{0, "POLYLINE"}, {70, "8"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}, {30, "99"},
                        {70, "32"}, {0, "SEQEND"}})),
       {"-1", "2.00000+1.00000"}},
      {"MeshPolylinesArePassedOverWithTheirVertices",
       Entities(Groups({{0, "POLYLINE"}, {70, "16"}, {71, "2"}, {72, "2"}, {0, "VERTEX"}, {10, "1"}, {20, "2"},
                        {70, "64"}, {0, "SEQEND"}, {0, "POLYLINE"}, {70, "64"}, {0, "VERTEX"}, {10, "1"},
                        {20, "2"}, {70, "192"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {70, "128"}, {71, "1"},
                        {0, "SEQEND"}}) +
                kLine12to34),
       kLine12to34Body, "Passed over: 2 POLYLINE mesh"},
      {"SplineFrameControlPointsAreSkipped",
       Entities(Groups({{0, "POLYLINE"}, {70, "4"}, {0, "VERTEX"}, {10, "9"}, {20, "9"}, {70, "16"},
                        {0, "VERTEX"}, {10, "1"}, {20, "2"}, {70, "8"}, {0, "VERTEX"}, {10, "3"}, {20, "4"},
                        {70, "8"}, {0, "SEQEND"}})),
       {"-1", "2.00000+1.00000", "4.00000+3.00000"}},
      {"VertexOutsideAPolylineIsPassedOver",
       Entities(Groups({{0, "VERTEX"}, {10, "9"}, {20, "9"}}) + kLine12to34 +
                Groups({{0, "VERTEX"}, {10, "9"}, {20, "9"}})),
       kLine12to34Body, "Passed over: 2 VERTEX"},
      {"VertexAfterSeqendIsPassedOver",
       Entities(Groups({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}, {0, "SEQEND"}, {0, "VERTEX"},
                        {10, "9"}, {20, "9"}})),
       {"-1", "2.00000+1.00000"}, "Passed over: 1 VERTEX"},
      {"VertexWithoutItsYIsNoPoint",
       Entities(Groups({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "9"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}})),
       {"-1", "2.00000+1.00000"}},
      {"PassedOverCountedByTypeInAlphabeticalOrder",
       Entities(Groups({{0, "INSERT"}, {0, "CIRCLE"}, {0, "ARC"}, {0, "SPLINE"}, {0, "CIRCLE"}, {0, "3DFACE"},
                        {0, "HATCH"}, {0, "TRACE"}, {0, "SOLID"}, {0, "MLINE"}, {0, "ELLIPSE"}, {0, "ARC"},
                        {0, "ARC"}, {0, "POINT"}, {0, "TEXT"}, {0, "DIMENSION"}, {0, "ATTRIB"}, {0, "SEQEND"}})),
       {},
       "Passed over: 1 3DFACE, 3 ARC, 2 CIRCLE, 1 ELLIPSE, 1 HATCH, 1 INSERT, 1 MLINE, 1 SOLID, 1 SPLINE, "
       "1 TRACE"},
      {"SectionNameWithBlanksAroundIsFound",
       Groups({{0, "SECTION"}, {2, "  ENTITIES "}}) + kLine12to34, kLine12to34Body},
      {"LowerCaseSectionNameIsNotFound", Groups({{0, "SECTION"}, {2, "entities"}}) + kLine12to34, {}},
      {"EntityNameWithBlanksAroundIsFound",
       Entities(Groups({{0, " LINE  "}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}})), kLine12to34Body},
      {"LowerCaseEntityNameIsNotFound", Entities(Groups({{0, "line"}, {10, "1"}, {20, "2"}})), {}},
      // Only a group 2 right after a group 0 SECTION names a section.
      {"EntitiesAsALayerNameStartsNothing",
       Groups({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "ENTITIES"}}) +
           kLine12to34 + Groups({{0, "ENDTAB"}, {0, "ENDSEC"}, {9, "$X"}, {2, "ENTITIES"}}) + kLine12to34,
       {}},
      {"NothingAfterEofIsRead", Entities(kLine12to34) + kLine12to34, kLine12to34Body},
      {"GroupCodesWithBlanksAndTabsAround",
       Groups({{0, "SECTION"}, {2, "ENTITIES"}}) +
           Raw({"0  ", "LINE", "\t10", "1", "10 ", "1", "  20\t", "2", "11", "3", "021", "4"}),
       kLine12to34Body},
      {"ByteOrderMarkBeforeTheFirstCode", "\xEF\xBB\xBF" + Entities(kLine12to34), kLine12to34Body},
      {"BareLineFeedEnds",
       Entities(Groups({{0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}, "\n"), "\n"), kLine12to34Body},
      {"InputEndingInsideALineKeepsItsFirstEnd",
       Groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}}),
       {"-1", "2.00000+1.00000"}},
      // A group code with no value after it gave a point with 0 for that value.
      {"GroupCodeWithoutValueAtTheEndWritesNoPoint",
       Groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}}) + Raw({" 20"}),
       {"-1"}},
      // Without EOF, the last value may be cut: "2" may be the start of "25".
      {"LastLineWithoutLineEnd", Groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LWPOLYLINE"}, {10, "1"}}) + " 20\r\n2",
       {"-1"}, "The file ends inside a point: the last point was not written"},
      // "1" may be the start of "16", a spline frame control point's flags.
      {"VertexFlagsCutByTheEndOfTheFile",
       Groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {70, "4"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}}) +
           " 70\r\n1",
       {"-1"}, "The file ends inside a point: the last point was not written"},
      {"LastLineWithoutLineEndAfterEof",
       Groups({{0, "SECTION"}, {2, "ENTITIES"}}) + kLine12to34 + Groups({{0, "ENDSEC"}}) + "  0\r\nEOF",
       kLine12to34Body},
      {"BlankLinesAtTheEnd", Entities(kLine12to34) + "\r\n\r\n", kLine12to34Body},
      {"NoSectionAtAll", kLine12to34, {}},
      {"NumbersInOtherForms",
       Entities(Groups({{0, "LINE"}, {10, " 1.5E+02 "}, {20, "-.25"}, {11, "+3."}, {21, "4e-1"}})),
       {"-1", "-0.25000+150.00000", "0.40000+3.00000"}},
      {"ValueThatIsNotANumberEndsTheRun",
       Entities(Groups({{0, "LINE"}, {10, "1"}, {20, "2,5"}, {11, "3"}, {21, "4"}})), {"-1"}, "",
       "Invalid numeric input"},
      {"FlagThatIsNotANumberEndsTheRun", Entities(Groups({{0, "POLYLINE"}, {70, "1.0"}, {0, "SEQEND"}})), {}, "",
       "Invalid numeric input"},
      // Pairs out of step: a value where a code should be. The LINE was not
      // ended, so its points are not written.
      {"GroupCodeThatIsNotANumberEndsTheRun", Entities(kLine12to34 + Raw({"LINE", "10"})), {"-1"}, "",
       "Invalid numeric input"},
      // Cut to the 255 characters kept, the number would be another number.
      {"NumberLongerThanALineKeptEndsTheRun",
       Entities(Groups({{0, "LINE"}, {10, "1"}}) + Raw({" 20", ("1." + std::string(300, '0') + "1E5").c_str()})),
       {"-1"}, "", "Invalid numeric input"},
      // However the line lies in the read buffer: blanks count to its length.
      {"NumberAfterBlanksLongerThanALineKeptEndsTheRun",
       Entities(Groups({{0, "LINE"}, {10, "1"}}) + Raw({" 20", (std::string(300, ' ') + "1.5").c_str()})),
       {"-1"}, "", "Invalid numeric input"},
      // Values that are not numbers where no number is needed are no fault.
      {"ValuesOutsideTheDrawingAndUnusedCodesAreNotRead",
       Groups({{999, "made by hand"}, {0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, "not a number"},
               {0, "ENDSEC"}}) +
           Entities(Groups({{0, "LINE"}, {8, "layer"}, {40, "wide"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"},
                            {0, "TEXT"}, {10, "x"}, {20, "y"}})),
       kLine12to34Body},
  };
}

// Holds no state. It exists to give TEST_P a suite to which the rows can be bound.
class DxfCases : public ::testing::TestWithParam<DxfCase> {};

TEST_P(DxfCases, Converts) {
  const DxfCase& k = GetParam();
  const GuardedConversion r = ConvertDxf(k.Text);
  // EXPECT and not ASSERT, so that a failing row shows its error, body and messages together.
  EXPECT_EQ(r.Error, k.Error);
  // Checked after an error too. The LINE with "2,5" for its y leaves the "-1" already written,
  // while the POLYLINE with the flags "1.0" leaves nothing, as its flags are read before its
  // segment is opened.
  EXPECT_EQ(r.Body, k.Body);
  // Builds the full list of messages expected, so an extra or repeated warning fails the row as a
  // lacking one does.
  std::vector<Message> said;
  if (!k.Warning.empty()) said.push_back({"warning", k.Warning});
  // A file that gave no line work, and did not end in an error, is warned about after the reader's own.
  const bool noPoints = std::all_of(k.Body.begin(), k.Body.end(), [](const std::string& l) { return l == "-1"; });
  // An empty body counts as having no points, since all_of is true for an empty range.
  // LastLineWithoutLineEnd, with the body {"-1"}, therefore expects two warnings: the cut point
  // first, then this one.
  if (k.Error.empty() && noPoints) said.push_back({"warning", "No line segments found"});
  EXPECT_EQ(Said(r), said);
}

// The lambda names each test after its row, as in Dxf/DxfCases.Converts/SingleLine, where
// GoogleTest would otherwise number them.
INSTANTIATE_TEST_SUITE_P(Dxf, DxfCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DxfReader, StatusLineGivesThePointsOfTheSegmentBefore) {
  const GuardedConversion r = ConvertDxf(Cases()[1].Text);
  // The entities have 2, 3 and 2 points. The text is set as each one starts: 0 points before the
  // first, 2 before the second, 3 before the third. The last 2 points appear in no status text.
  EXPECT_EQ(Status3(r), Lines({Segment(0, 0), Segment(1, 2), Segment(2, 3)}));
}

TEST(DxfReader, BareLineFeedEndsSayTheTemporaryFile) {
  const GuardedConversion r = ConvertDxf(Entities(Groups({{0, "LINE"}}, "\n"), "\n"));
  // Stops the test here when there are no lines, because front() of an empty vector is undefined.
  ASSERT_FALSE(r.Host.Lines.empty());
  EXPECT_EQ(r.Host.Lines.front(), std::make_pair(2, std::string("Creating temporary file... Please wait")));
}

// Both vertices lie at (1, 2), so the distance between them is 0 and any minimum above 0 that was
// applied to them would drop the second.
TEST(DxfReader, MinimumDistanceNeverDropsAVertex) {
  const GuardedConversion r =
      ConvertDxf(Entities(Groups({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}, {0, "VERTEX"}, {10, "1"},
                                  {20, "2"}, {0, "SEQEND"}})),
                 [](ScriptedHost& h) { h.MinDistance = "3600"; });
  EXPECT_EQ(r.Body, Lines({"-1", "2.00000+1.00000", "2.00000+1.00000"}));
}

// With this answer the order turns to x before y, joined by a comma, and the values are divided by
// 1000: 530000 becomes 530.00000.
TEST(DxfReader, EastingNorthingTakesGroupTenAsEasting) {
  const GuardedConversion r =
      ConvertDxf(Entities(Groups({{0, "LWPOLYLINE"}, {10, "530000"}, {20, "180000"}})),
                 [](ScriptedHost& h) { h.UnitsAnswer = false; });
  EXPECT_EQ(r.Body, Lines({"-1", "530.00000,180.00000"}));
}

TEST(DxfReader, CancelTakesEffectAtTheNextSegment) {
  const std::string text = Entities(Groups({{0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}, {20, "1"}, {0, "VERTEX"},
                                            {10, "2"}, {20, "2"}, {0, "SEQEND"}, {0, "ARC"}, {0, "LWPOLYLINE"},
                                            {10, "3"}, {20, "3"}}));
  const GuardedConversion r = ConvertDxf(text, [](ScriptedHost& h) { h.CancelAtSetLine = 2; });
  EXPECT_EQ(r.Body, Lines());  // a stopped conversion leaves no part of a file
  // Segment(1, 2) reports the polyline's two vertices. No later text follows it, so the
  // LWPOLYLINE's point at (3, 3) is not reached.
  EXPECT_EQ(Status3(r), Lines({Segment(0, 0), Segment(1, 2)}));
  // No report, and no warning of what was passed over.
  EXPECT_EQ(r.Host.Messages, (std::vector<test::Message>{{"warning", "Stopped: out.bdy was not written"}}));
}

TEST(DxfReader, BinaryDxfIsRefusedAndNothingRead) {
  const std::string refused = std::string(TESSALINE_TEST_DATA) + "/dxf/refused/binary.dxf";
  // Two inputs: a binary file from disk, and the binary marker followed by a good ASCII drawing.
  // If the marker were overlooked, the second would write the points of its LINE and fail the
  // check on Body. The NUL is added as a char because a C string would end before it.
  for (const std::string& text :
       {ReadFile(refused), std::string("AutoCAD Binary DXF\r\n\x1A") + '\0' + Entities(kLine12to34)}) {
    const GuardedConversion r = ConvertDxf(text);
    // The refusal is a message to the user and not an exception, so the run's error stays empty.
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Body, Lines());
    ASSERT_FALSE(r.Host.Messages.empty());
    EXPECT_EQ(r.Host.Messages.front(),
              (Message{"error", "Binary DXF files are not supported: save the drawing as an ASCII DXF"}));
  }
}

// R12 files of LINE and POLYLINE entities and an R2000 file of LWPOLYLINE
// entities with texts, an ARC, CIRCLEs and an ELLIPSE, written by ezdxf, and
// GDAL's LWPOLYLINE drawing written by ogr2ogr; the bodies are what ezdxf
// reads back.
TEST(DxfReader, FilesWrittenByEzdxfAndOgr2ogrMatchWhatEzdxfReadsBack) { ExpectOracleBodies("dxf", ".dxf", 5); }

TEST(DxfReader, EzdxfFileWithTextsReadingLineOrPolylineConvertsAsWithoutThem) {
  const std::string data = std::string(TESSALINE_TEST_DATA) + "/dxf/";
  const GuardedConversion withTexts = ConvertDxf(ReadFile(data + "coast_texts.dxf"));
  const GuardedConversion without = ConvertDxf(ReadFile(data + "coast.dxf"));
  // Without this, two conversions that both gave nothing would compare equal and pass.
  ASSERT_FALSE(without.Body.empty());
  EXPECT_EQ(withTexts.Body, without.Body);
  EXPECT_EQ(Said(withTexts), Said(without));
}

TEST(DxfReader, EzdxfR2000FileSaysWhatWasPassedOver) {
  const GuardedConversion r = ConvertDxf(ReadFile(std::string(TESSALINE_TEST_DATA) + "/dxf/coast_r2000.dxf"));
  // The whole drawing gets one warning with the counts by type. Its texts are not named there, and
  // no second warning may follow.
  EXPECT_EQ(Said(r), std::vector<Message>({{"warning", "Passed over: 1 ARC, 2 CIRCLE, 1 ELLIPSE"}}));
}

// Any bytes, cut anywhere: a message or a short output, never a crash or a hang.
TEST(DxfReader, RandomAndTruncatedInputsEndCleanly) {
  const std::string good = Cases()[1].Text;
  std::vector<std::string> inputs;
  // Every fifth length from 0 up, so the cuts fall inside codes, inside values and in line ends.
  for (std::size_t n = 0; n < good.size(); n += 5) inputs.push_back(good.substr(0, n));
  // Keywords and codes that the reader knows, so that some random inputs get as far as an entity;
  // pure noise would rarely pass the first group. The empty string gives blank lines.
  const char* words[] = {"SECTION", "ENTITIES", "LINE", "POLYLINE", "LWPOLYLINE", "VERTEX", "SEQEND", "  0",
                         " 10", "20", "11", "21", "70", "1.5", "\x1A", ""};
  // A fixed seed makes each run build the same inputs, so a failure can be repeated. Each call to
  // random() moves the sequence on, so a call added or removed below changes the inputs that come
  // after it.
  std::mt19937 random(11);
  for (int i = 0; i < 100; ++i) {
    std::string text;
    // From 0 to 59 lines, so an input may be empty.
    for (int j = static_cast<int>(random() % 60); j > 0; --j) {
      if (random() % 3 == 0) {
        // Up to 89 bytes of any value, NUL and line ends included, so one pass may add more than
        // one line.
        for (int k = static_cast<int>(random() % 90); k > 0; --k) text += static_cast<char>(random() & 0xFF);
      } else {
        text += words[random() % std::size(words)];
      }
      text += random() % 4 == 0 ? "\n" : "\r\n";
    }
    inputs.push_back(text);
  }
  for (const std::string& text : inputs) {
    const GuardedConversion r = ConvertDxf(text);
    EXPECT_TRUE(r.Error.empty() || r.Error == "Invalid numeric input") << r.Error;
    // A line of the body needs at least one group, and a group is two lines with a line end of one
    // byte or more each, so two bytes of input can give no more than one line. The 1 leaves room
    // for rounding down. A reader that wrote points over and over would break this limit.
    EXPECT_LE(r.Body.size(), text.size() / 2 + 1);
  }
}

// Fault: a DXF error was "Invalid numeric input." alone, naming neither the
// file nor the line where it breaks.
TEST(DxfReader, AnErrorNamesTheFile) {
  test::TempDir dir;
  const std::string input = dir.Write("site.dxf", Entities(Groups({{0, "LINE"}, {10, "7719.6x"}})));
  test::ScriptedHost host;
  host.Files = {input};
  host.SaveName = dir.Path("site.bdy");
  host.Temp = dir.Root().string();
  uint8_t format = 0;
  try {
    // Called directly because the results of ConvertDxf hold the bare "Invalid numeric input", as
    // the table shows, and here the whole text is compared.
    test::Run(host, format);
    // Reached when nothing was thrown; without it such a run would pass.
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    // The input is named by its full path and the output by its file name alone.
    EXPECT_EQ(std::string(e.what()), "Invalid numeric input: " + input + ", line 8; site.bdy holds what was converted before it");
  }
}

}  // namespace
}  // namespace tessaline::test
