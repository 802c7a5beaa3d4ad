/*
 * Builds Shape files byte by byte in memory, converts them and compares the text that comes out.
 * ShapeBytes encodes single numbers, PolyContent lays out a shape, Record puts a record header
 * before it, and Header or File puts the file header before the records. ConvertShape then runs
 * the bytes through ConvertGuarded, whose result holds the body lines, an error text and what the
 * host was shown. In most expected bodies a point is one line with y before x, and "-1" closes a
 * part. The table in Cases() drives one parameterised test; the separate tests after it need other
 * settings, many file types or generated input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "readers/shape.h"
#include "support/guarded_run.h"
#include "support/oracle_fixtures.h"

namespace tessaline::test {
namespace {

// Writes Shape bytes field by field, in the order the format gives them.
class ShapeBytes {
 public:
  // Highest byte first: 9994 is 0x270A and gives 00 00 27 0A. Going through uint32_t keeps the
  // shifts free of sign bits for negative values such as the content length -4.
  ShapeBytes& Big(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) bytes_ += static_cast<char>((u >> shift) & 0xFF);
    return *this;
  }
  // Lowest byte first: 1000 is 0x03E8 and gives E8 03 00 00.
  ShapeBytes& Little(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift <= 24; shift += 8) bytes_ += static_cast<char>((u >> shift) & 0xFF);
    return *this;
  }
  // Copies the bit pattern into an integer and writes it lowest byte first, so the output does not
  // depend on the byte order of the machine running the tests. 1.0 gives six zero bytes, then F0
  // 3F.
  ShapeBytes& Double(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int shift = 0; shift <= 56; shift += 8) bytes_ += static_cast<char>((u >> shift) & 0xFF);
    return *this;
  }
  ShapeBytes& Raw(const std::string& s) {
    bytes_ += s;
    return *this;
  }
  // The reference points into the builder. At the end of a chain on a temporary ShapeBytes the
  // string must be copied within the same expression, as the helpers here do by returning it by
  // value.
  const std::string& Str() const { return bytes_; }

 private:
  std::string bytes_;
};

using Point = std::pair<double, double>;  // x, y
using Part = std::vector<Point>;

// fileWords is the file length the header gives, in 16-bit words; 50, the
// header alone, is what a writer leaves that never came back to fill it in.
std::string Header(int32_t shapeType, int32_t fileWords = 50) {
  ShapeBytes b;
  b.Big(9994);
  // Fills bytes 4 to 23, which puts the file length at byte 24.
  for (int i = 0; i < 5; ++i) b.Big(0);
  // The byte order changes in the middle of the header: the file code and the length are
  // big-endian, the fields from byte 28 on little-endian.
  b.Big(fileWords).Little(1000).Little(shapeType);
  // Eight doubles take bytes 36 to 99 and complete the 100 bytes that the default of 50 words
  // stands for.
  for (int i = 0; i < 8; ++i) b.Double(0);
  return b.Str();
}

// A whole file whose header gives its true length.
std::string File(int32_t shapeType, const std::string& records) {
  // Lengths count 16-bit words, so records must have an even size or the last byte is lost in the
  // division. One Poly record with a single point has 72 bytes, giving (100 + 72) / 2 = 86 words.
  return Header(shapeType, static_cast<int32_t>((100 + records.size()) / 2)) + records;
}

// A record of any layout: the content after the record header is given whole.
std::string Record(const std::string& content, int32_t contentWords = -1) {
  // A negative contentWords means "measure the content", so this helper cannot write a negative
  // length; NegativeContentLengthEnds puts its record together by hand for that reason. A larger
  // value than the true one makes the record claim bytes that are not there.
  if (contentWords < 0) contentWords = static_cast<int32_t>(content.size() / 2);
  // The 8 bytes of record header are a record number and the length, both big-endian. The number
  // is 1 in each record built here, so files with several records repeat it.
  return ShapeBytes().Big(1).Big(contentWords).Raw(content).Str();
}

// The polyline/polygon content with the counts and start indices as given.
std::string PolyContent(int32_t type, int32_t numParts, int32_t numPoints, const std::vector<int32_t>& starts,
                        const std::vector<Point>& points) {
  // Nothing is checked against anything else: numParts and numPoints may contradict the sizes of
  // starts and points, which is how the damaged records are made. The fixed fields take 4 + 32 + 8
  // = 44 bytes, followed by 4 per start and 16 per point.
  ShapeBytes b;
  b.Little(type);
  for (int i = 0; i < 4; ++i) b.Double(0);
  b.Little(numParts).Little(numPoints);
  for (int32_t s : starts) b.Little(s);
  for (const Point& p : points) b.Double(p.first).Double(p.second);
  return b.Str();
}

// A well-formed record: each start index is the number of points collected before that part. Parts
// of three and two points give the starts 0 and 3 and a count of 5.
std::string Poly(const std::vector<Part>& parts, int32_t type = 3) {
  std::vector<int32_t> starts;
  std::vector<Point> points;
  for (const Part& part : parts) {
    starts.push_back(static_cast<int32_t>(points.size()));
    points.insert(points.end(), part.begin(), part.end());
  }
  return Record(PolyContent(type, static_cast<int32_t>(parts.size()), static_cast<int32_t>(points.size()),
                            starts, points));
}

// The same with the Z or M values that type 13, 15, 23 or 25 adds after the
// points: a range and a value per point (M values may be left out).
std::string PolyWithTail(const std::vector<Part>& parts, int32_t type, bool withM = true) {
  std::vector<int32_t> starts;
  std::vector<Point> points;
  for (const Part& part : parts) {
    starts.push_back(static_cast<int32_t>(points.size()));
    points.insert(points.end(), part.begin(), part.end());
  }
  ShapeBytes tail;
  if (withM) {
    // These values are unlike the coordinates the tests use, so a reader that took the tail for
    // points would change the body.
    tail.Double(-99).Double(99);
    for (std::size_t i = 0; i < points.size(); ++i) tail.Double(-99 + static_cast<double>(i));
  }
  // The M block is already in tail, so the Z block is built apart and put before it. Types 23 and
  // 25 skip this and have no tail at all when withM is false.
  if (type == 13 || type == 15) {  // Z before M
    ShapeBytes z;
    z.Double(-7).Double(7);
    for (std::size_t i = 0; i < points.size(); ++i) z.Double(1e6 + static_cast<double>(i));
    tail = ShapeBytes().Raw(z.Str() + tail.Str());
  }
  return Record(PolyContent(type, static_cast<int32_t>(parts.size()), static_cast<int32_t>(points.size()), starts,
                            points) +
                tail.Str());
}

// The content is the shape type 0 alone: 4 bytes, or 2 words.
std::string NullRecord() { return Record(ShapeBytes().Little(0).Str()); }

// A lone point record after a bad one shows that the reader kept step.
const std::string kAfter = Poly({{{7, 8}}});

// The setup function gets the ScriptedHost, so a test can change its answers, such as the units or
// the moment of cancelling. Tests that need no change leave it empty.
GuardedConversion ConvertShape(const std::string& bytes, const std::function<void(ScriptedHost&)>& setup = {}) {
  return ConvertGuarded("in.shp", bytes, setup);
}

using Lines = std::vector<std::string>;

// Errors and warnings shown, without the completion report.
std::vector<Message> Said(const GuardedConversion& r) {
  // Order is kept, since the tests compare the whole list and not just whether a message occurs.
  std::vector<Message> said;
  for (const Message& m : r.Host.Messages)
    if (m.Kind != "information") said.push_back(m);
  return said;
}

TEST(SwapInt32, ReversesTheFourBytes) {
  EXPECT_EQ(SwapInt32(0x01020304), 0x04030201);
  // 9994 is 0x0000270A, so its bytes reversed are 0A 27 00 00.
  EXPECT_EQ(SwapInt32(9994), static_cast<int32_t>(0x0A270000));
  EXPECT_EQ(SwapInt32(-1), -1);
  // The set sign bit must not spread while shifting: 80 00 00 00 has to become 00 00 00 80 with
  // the upper bytes zero.
  EXPECT_EQ(SwapInt32(static_cast<int32_t>(0x80000000)), 0x00000080);
}

// One input with all it should produce. An empty Message or Warning means that none is expected,
// apart from the "No line segments found" warning, which the test works out from Body.
struct ShapeCase {
  const char* Name;
  std::string Bytes;
  Lines Body;
  Lines Status;                // status line 3 texts, in order
  std::string Message;         // error message box, if any
  std::string Warning = {};    // warning at the end of the file, if any
};

// Expected both for a negative count and for counts that need more bytes than the record holds.
const char* const kCountsSkipped = "1 record was skipped: 1 whose counts do not fit the record length";
// Expected when the first start is not 0, when a start is lower than the one before it, or when a
// start lies beyond the point count.
const char* const kPartTableSkipped = "1 record was skipped: 1 whose part table does not add up";

// Nearly all cases use Header's default length of 50 words, so their records are found only
// because the reader then goes on to the end of the file. Where kAfter follows a bad record, its
// line "8.00000+7.00000" proves that the bad record was passed over by its content length. Cases
// that end in an error put kAfter first instead, to show that earlier output is kept.
std::vector<ShapeCase> Cases() {
  const Lines noStatus;
  // In EmptyPart the starts 0, 2, 2 with 3 points give parts of 2, 0 and 1 points, so two "-1"
  // lines meet. CountsBeyondContentLengthAreSkipped needs 44 + 4 + 32 = 80 bytes but has 64. The
  // 16 zero bytes of ZerosBeforeARecordAreRecordsTooShort read as two record headers with length
  // 0. In the combined warning, types 3 and 15 in a type 5 file make the 2 of another type, while
  // the two null records are not counted.
  return {
      {"TwoPartsOfThreeAndTwoPoints",
       Header(3) + Poly({{{1, 2}, {3, 4}, {5, 6}}, {{7, 8}, {9, 10}}}),
       {"2.00000+1.00000", "4.00000+3.00000", "6.00000+5.00000", "-1", "8.00000+7.00000", "10.00000+9.00000", "-1"},
       {"Segment 0.. 3 Co-ordinates converted", "Segment 1.. 2 Co-ordinates converted"},
       ""},
      {"PartNumberRunsOnAcrossRecords",
       Header(3) + Poly({{{1, 1}}, {{2, 2}}}) + Poly({{{3, 3}, {4, 4}}}),
       {"1.00000+1.00000", "-1", "2.00000+2.00000", "-1", "3.00000+3.00000", "4.00000+4.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted", "Segment 1.. 1 Co-ordinates converted",
        "Segment 2.. 2 Co-ordinates converted"},
       ""},
      {"NullRecordBetweenPolygons",
       Header(5) + Poly({{{0, 0}, {1, 0}, {0, 0}}}, 5) + NullRecord() + Poly({{{5, 5}, {6, 5}, {5, 5}}}, 5),
       {"0.00000+0.00000", "0.00000+1.00000", "0.00000+0.00000", "-1", "5.00000+5.00000", "5.00000+6.00000",
        "5.00000+5.00000", "-1"},
       {"Segment 0.. 3 Co-ordinates converted", "Segment 1.. 3 Co-ordinates converted"},
       ""},
      {"HeaderOnly", Header(5), {}, noStatus, ""},
      {"EmptyPart",
       Header(3) + Record(PolyContent(3, 3, 3, {0, 2, 2}, {{1, 1}, {2, 2}, {3, 3}})),
       {"1.00000+1.00000", "2.00000+2.00000", "-1", "-1", "3.00000+3.00000", "-1"},
       {"Segment 0.. 2 Co-ordinates converted", "Segment 1.. 0 Co-ordinates converted",
        "Segment 2.. 1 Co-ordinates converted"},
       ""},
      {"RecordWithoutPartsWritesNothing",
       Header(3) + Record(PolyContent(3, 0, 1, {}, {{1, 1}})) + kAfter, {"8.00000+7.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted"}, ""},
      {"MorePartsThanAllowed",
       Header(3) + kAfter + Record(PolyContent(3, 100001, 0, {}, {})), {"8.00000+7.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted"}, "Conversion aborted! Maximum Number of Parts exceeded"},
      // A PolyLineZ-style tail inside the content length is passed over.
      {"TailBeyondThePointsIsSkipped",
       Header(3) + Record(PolyContent(3, 1, 1, {0}, {{1, 1}}) + std::string(40, '\x7F')) + kAfter,
       {"1.00000+1.00000", "-1", "8.00000+7.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted", "Segment 1.. 1 Co-ordinates converted"}, ""},
      {"RecordOfAnotherTypeIsSkipped",
       Header(3) + Record(ShapeBytes().Little(1).Double(1).Double(2).Str()) + kAfter, {"8.00000+7.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted"}, "", "1 record was skipped: 1 of another shape type"},
      {"RecordTooShortForItsShapeTypeIsSkipped", Header(3) + Record("") + kAfter, {"8.00000+7.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted"}, "", "1 record was skipped: 1 too short for a shape"},
      {"RecordTooShortForItsCountsIsSkipped", Header(3) + Record(ShapeBytes().Little(3).Double(0).Str()) + kAfter,
       {"8.00000+7.00000", "-1"}, {"Segment 0.. 1 Co-ordinates converted"}, "",
       "1 record was skipped: 1 too short for a shape"},
      {"NegativeNumPartsIsSkipped", Header(3) + Record(PolyContent(3, -1, 1, {}, {{1, 1}})) + kAfter,
       {"8.00000+7.00000", "-1"}, {"Segment 0.. 1 Co-ordinates converted"}, "", kCountsSkipped},
      {"NegativeNumPointsIsSkipped", Header(3) + Record(PolyContent(3, 1, -1, {0}, {{1, 1}})) + kAfter,
       {"8.00000+7.00000", "-1"}, {"Segment 0.. 1 Co-ordinates converted"}, "", kCountsSkipped},
      {"FirstStartNotZeroIsSkipped",
       Header(3) + Record(PolyContent(3, 1, 2, {1}, {{1, 1}, {2, 2}})) + kAfter, {"8.00000+7.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted"}, "", kPartTableSkipped},
      {"FallingStartsAreSkipped",
       Header(3) + Record(PolyContent(3, 3, 3, {0, 2, 1}, {{1, 1}, {2, 2}, {3, 3}})) + kAfter,
       {"8.00000+7.00000", "-1"}, {"Segment 0.. 1 Co-ordinates converted"}, "", kPartTableSkipped},
      {"StartPastNumPointsIsSkipped",
       Header(3) + Record(PolyContent(3, 2, 2, {0, 3}, {{1, 1}, {2, 2}})) + kAfter, {"8.00000+7.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted"}, "", kPartTableSkipped},
      // The counts claim two points where the content length holds one.
      {"CountsBeyondContentLengthAreSkipped",
       Header(3) + Record(PolyContent(3, 1, 2, {0}, {{1, 1}})) + kAfter, {"8.00000+7.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted"}, "", kCountsSkipped},
      {"SkippedRecordsAreCountedByReasonInOneWarning",
       Header(5) + NullRecord() + Poly({{{1, 1}}}, 3) + Record(PolyContent(5, 1, 2, {1}, {{1, 1}, {2, 2}})) +
           Poly({{{2, 2}}}, 15) + Record(PolyContent(5, 1, 9, {0}, {{1, 1}})) + Record("") + NullRecord() +
           Poly({{{7, 8}}}, 5),
       {"8.00000+7.00000", "-1"}, {"Segment 0.. 1 Co-ordinates converted"}, "",
       "5 records were skipped: 2 of another shape type, 1 too short for a shape, 1 whose counts do not fit the "
       "record length, 1 whose part table does not add up"},
      {"InvalidRecordRunningPastTheFileEnds",
       Header(3) + kAfter + Record(PolyContent(3, 1, 2, {1}, {{1, 1}, {2, 2}}), 1000), {"8.00000+7.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted"}, "Conversion aborted! Invalid record in Shape file"},
      {"NegativeContentLengthEnds",
       Header(3) + kAfter + ShapeBytes().Big(1).Big(-4).Little(3).Str(),
       {"8.00000+7.00000", "-1"}, {"Segment 0.. 1 Co-ordinates converted"},
       "Conversion aborted! Invalid record in Shape file"},
      // Fault: a record whose content length ran past the end of the file ended the file quietly.
      {"RecordLongerThanTheFileIsInvalid",
       Header(3) + kAfter + Record(PolyContent(3, 1, 1, {0}, {{1, 2}}), 1000),
       {"8.00000+7.00000", "-1", "2.00000+1.00000", "-1"},
       {"Segment 0.. 1 Co-ordinates converted", "Segment 1.. 1 Co-ordinates converted"},
       "Conversion aborted! Invalid record in Shape file"},
      // Zero bytes with a record after them are no padding.
      {"ZerosBeforeARecordAreRecordsTooShort", Header(3) + std::string(16, '\0') + kAfter,
       {"8.00000+7.00000", "-1"}, {"Segment 0.. 1 Co-ordinates converted"}, "",
       "2 records were skipped: 2 too short for a shape"},
      {"TwoBillionPointsAtTheEnd",
       Header(3) + kAfter + Record(PolyContent(3, 1, 2000000000, {0}, {{1, 1}}), 0x7FFFFFFF),
       {"8.00000+7.00000", "-1"}, {"Segment 0.. 1 Co-ordinates converted"},
       "Conversion aborted! Invalid record in Shape file"},
  };
}

// GoogleTest finds this overload by argument lookup and prints the case name when it describes a
// parameter, instead of dumping the bytes of the struct.
void PrintTo(const ShapeCase& k, std::ostream* os) { *os << k.Name; }

class ShapeCases : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeCases, Converts) {
  const ShapeCase& k = GetParam();
  const GuardedConversion r = ConvertShape(k.Bytes);
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Body, k.Body);
  Lines status;
  for (const auto& [line, text] : r.Host.Lines)
    if (line == 3) status.push_back(text);
  EXPECT_EQ(status, k.Status);
  std::vector<Message> said;
  // The order matters, because the lists are compared element by element: the error first, then
  // the reader's warning, then the one about missing line work.
  if (!k.Message.empty()) said.push_back({"error", k.Message});
  if (!k.Warning.empty()) said.push_back({"warning", k.Warning});
  // A file that gave no line work, and was not refused, is warned about after the reader's own.
  const bool noPoints = std::all_of(k.Body.begin(), k.Body.end(), [](const std::string& l) { return l == "-1"; });
  // all_of is true for an empty range, so HeaderOnly, whose body has no lines, expects this
  // warning although its Warning field is empty.
  if (k.Message.empty() && noPoints) said.push_back({"warning", "No line segments found"});
  EXPECT_EQ(Said(r), said);
}

// The case name becomes part of the test name, so each Name in the table must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Shape, ShapeCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// PolyLineZ and PolygonZ were refused, though their x and y are all a
// boundary file needs.
TEST(ShapeReader, ZAndMTypesGiveTheXAndYOfEveryPoint) {
  const std::vector<Part> parts = {{{1, 2}, {3, 4}, {5, 6}}, {{7, 8}, {9, 10}}};
  const Lines body = {"2.00000+1.00000", "4.00000+3.00000", "6.00000+5.00000", "-1", "8.00000+7.00000",
                      "10.00000+9.00000", "-1"};
  for (const int32_t type : {13, 15, 23, 25}) {
    for (const bool withM : {true, false}) {
      // The null record and the record without parts at the end must add neither a line nor a
      // warning. With no points, the latter's tail holds just the ranges, or nothing for types 23
      // and 25 without M.
      const GuardedConversion r =
          ConvertShape(File(type, PolyWithTail(parts, type, withM) + NullRecord() + PolyWithTail({}, type, withM)));
      EXPECT_EQ(r.Error, "") << type;
      EXPECT_EQ(r.Body, body) << type << (withM ? " with M" : " without M");
      EXPECT_EQ(Said(r), std::vector<Message>()) << type;
    }
  }
}

// A record's type must equal the type in the header; being another kind of polyline is not enough.
// The PolyLineZ record after it is still converted.
TEST(ShapeReader, RecordOfThePlainTypeInAZFileIsSkipped) {
  const GuardedConversion r = ConvertShape(File(13, Poly({{{1, 1}}}, 3) + PolyWithTail({{{7, 8}}}, 13)));
  EXPECT_EQ(r.Body, Lines({"8.00000+7.00000", "-1"}));
  EXPECT_EQ(Said(r), std::vector<Message>({{"warning", "1 record was skipped: 1 of another shape type"}}));
}

TEST(ShapeReader, OtherTypesAreRefusedByName) {
  // The closing bracket belongs to the " (" that the expected message opens before this text.
  const std::string lineWork = ": only line and polygon files hold line work)";
  const std::pair<int32_t, std::string> cases[] = {
      {0, "Null Shape" + lineWork},  {1, "Point" + lineWork},        {8, "MultiPoint" + lineWork},
      {11, "PointZ" + lineWork},     {18, "MultiPointZ" + lineWork}, {21, "PointM" + lineWork},
      {28, "MultiPointM" + lineWork}, {31, "MultiPatch" + lineWork},
      {7, "unknown: the Shape format has no such type, so the file may be damaged or not a Shape file)"},
      {-3, "unknown: the Shape format has no such type, so the file may be damaged or not a Shape file)"},
  };
  for (const auto& [type, why] : cases) {
    // The record holds one complete point in polyline layout whatever the type number, so the
    // empty body shows that the file was refused as a whole.
    const GuardedConversion r = ConvertShape(File(type, Poly({{{1, 1}}}, type)));
    EXPECT_EQ(r.Body, Lines()) << type;
    EXPECT_EQ(Said(r), std::vector<Message>({{"error", "Conversion aborted! Shape Type NOT SUPPORTED: ShapeType = " +
                                                           std::to_string(type) + " (" + why}}));
  }
}

// Where the records end: the header's file length when it can be believed,
// otherwise the end of the file. Fewer bytes than a record header, or zeros
// to the end, are padding.
TEST(ShapeReader, RecordsEndWhereTheHeaderSaysWhenThatCanBeBelieved) {
  // Both records have 72 bytes, so records.size() / 2 falls exactly on the border between them.
  const std::string records = Poly({{{1, 2}}}) + Poly({{{3, 4}}});
  const auto words = [&](std::size_t bytes) { return static_cast<int32_t>(bytes / 2); };
  const Lines both = {"2.00000+1.00000", "-1", "4.00000+3.00000", "-1"};
  const Lines first = {"2.00000+1.00000", "-1"};
  // Read as a record header, this has the content length -9, which would end the conversion with
  // an error. The case passes only if reading stops at the header's length.
  const std::string junk = ShapeBytes().Big(7).Big(-9).Raw("appended by a copy").Str();
  // With 144 bytes of records the true length is 244 bytes, or 122 words. LengthLongerThanTheFile
  // claims 246 bytes and so falls back to the end of the file. FewerThanEightBytesBeforeTheLength
  // claims 250 and leaves 6 bytes of padding, too few for a record header. The 515 zeros are 64
  // such headers and 3 bytes over, so padding need not be a multiple of 8.
  const struct {
    const char* Name;
    std::string Bytes;
    Lines Body;
  } cases[] = {
      {"TrueLength", Header(3, words(100 + records.size())) + records, both},
      {"JunkAfterTheLength", Header(3, words(100 + records.size())) + records + junk, both},
      {"PaddingOfZerosAfterTheLength", Header(3, words(100 + records.size())) + records + std::string(512, '\0'),
       both},
      {"LengthEndingAfterTheFirstRecord", Header(3, words(100 + records.size() / 2)) + records, first},
      {"FewerThanEightBytesBeforeTheLength", Header(3, words(106 + records.size())) + records + "\x1A\x1A\x1A" +
           std::string(3, '\0'), both},
      {"FewerThanEightBytesAtTheEndOfTheFile", Header(3, 0) + records + "\x1A\x1A\x1A", both},
      {"LengthShorterThanTheHeader", Header(3, 10) + records, both},
      {"NegativeLength", Header(3, -1000) + records, both},
      {"LengthLongerThanTheFile", Header(3, words(102 + records.size())) + records, both},
      // The header alone: what a writer leaves that never came back to it.
      {"LengthOfTheHeaderAloneBeforeRecords", Header(3, 50) + records, both},
      {"HeaderAlone", Header(3, 50), {}},
      // Fault: zero bytes after the last record were counted as records too short for a shape.
      {"ZerosToTheEndOfTheFile", Header(3, 50) + records + std::string(515, '\0'), both},
      {"ZerosToTheLength", Header(3, words(612 + records.size())) + records + std::string(512, '\0'), both},
  };
  for (const auto& k : cases) {
    const GuardedConversion r = ConvertShape(k.Bytes);
    EXPECT_EQ(r.Error, "") << k.Name;
    EXPECT_EQ(r.Body, k.Body) << k.Name;
    const std::vector<Message> noLineWork = {{"warning", "No line segments found"}};
    // HeaderAlone is the one case without a body, and so the one that expects a warning.
    EXPECT_EQ(Said(r), k.Body.empty() ? noLineWork : std::vector<Message>()) << k.Name;
  }
}

// Fault: a file that did not begin with the Shape file code 9994 was read as a Null Shape file.
TEST(ShapeReader, NotAShapeFileIsRefused) {
  const std::string header = Header(3);
  // The code is tried as zeros, in the wrong byte order, and off by one; substr(4) keeps the rest
  // of the header valid. The spaces after the text bring it past 100 bytes, so that it is not
  // refused merely for being shorter than a header.
  const std::string cases[] = {
      std::string(100, '\0') + Poly({{{1, 1}}}),
      ShapeBytes().Little(9994).Raw(header.substr(4)).Str() + Poly({{{1, 1}}}),
      ShapeBytes().Big(9995).Raw(header.substr(4)).Str() + Poly({{{1, 1}}}),
      "Version 300\nCoordSys Earth Projection 1, 104\nData\nPline 2\n1.5 2.5\n3.5 4.5\n" + std::string(60, ' '),
  };
  for (const std::string& bytes : cases) {
    const GuardedConversion r = ConvertShape(bytes);
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Body, Lines());
    EXPECT_EQ(Said(r), std::vector<Message>({{"error", "Not a Shape file: " + r.Host.Files.at(0)}}));
  }
}

// The accepted side of the limit that MorePartsThanAllowed crosses with 100001. All starts are 0
// and there is one point, so the first 99999 parts are empty and the last one gets the point:
// 99999 + 1 + 1 = 100001 lines.
TEST(ShapeReader, HundredThousandPartsAreAccepted) {
  const std::string bytes = Header(3) + Record(PolyContent(3, 100000, 1, std::vector<int32_t>(100000, 0), {{1, 1}}));
  const GuardedConversion r = ConvertShape(bytes);
  // ASSERT leaves the test on a mismatch, since the indexes below would otherwise reach past the
  // end of a shorter body.
  ASSERT_EQ(r.Body.size(), 100001u);
  EXPECT_EQ(r.Body[0], "-1");
  EXPECT_EQ(r.Body[99999], "1.00000+1.00000");
  EXPECT_EQ(r.Body[100000], "-1");
  EXPECT_EQ(Said(r), std::vector<Message>());
}

// Removing 4 bytes cuts the y of the second point in half. The first point has been written by
// then, but the part is not closed with "-1". RecordLongerThanTheFileIsInvalid differs in that all
// its points are present and only the content length runs past the end.
TEST(ShapeReader, FileCutInsideAPointEndsWithReadBeyondEnd) {
  const std::string whole = Header(3) + Poly({{{1, 2}, {3, 4}}});
  const GuardedConversion r = ConvertShape(whole.substr(0, whole.size() - 4));
  EXPECT_EQ(r.Error, "Read beyond end of file");
  EXPECT_EQ(r.Body, Lines({"2.00000+1.00000"}));
}

// With this answer the body has x first, a comma between the values and both divided by 1000:
// 530000 becomes 530.00000.
TEST(ShapeReader, EastingNorthingTakesFirstDoubleAsEasting) {
  const GuardedConversion r =
      ConvertShape(Header(3) + Poly({{{530000, 180000}}}), [](ScriptedHost& h) { h.UnitsAnswer = false; });
  EXPECT_EQ(r.Body, Lines({"530.00000,180.00000", "-1"}));
}

// The distance is far larger than the gaps between these points, yet the repeated point and the
// one 0.0001 away must both stay.
TEST(ShapeReader, MinimumDistanceNeverDropsAPoint) {
  const GuardedConversion r = ConvertShape(Header(3) + Poly({{{1, 1}, {1, 1}, {1.0001, 1}}}),
                                           [](ScriptedHost& h) { h.MinDistance = "3600"; });
  EXPECT_EQ(r.Body, Lines({"1.00000+1.00000", "1.00000+1.00000", "1.00000+1.00010", "-1"}));
}

TEST(ShapeReader, CancelStopsAfterThePartInProgress) {
  const GuardedConversion r = ConvertShape(Header(3) + Poly({{{1, 1}}, {{2, 2}}, {{3, 3}}}),
                                           [](ScriptedHost& h) { h.CancelAtSetLine = 1; });
  EXPECT_EQ(r.Body, Lines());  // a stopped conversion leaves no part of a file
  EXPECT_EQ(r.Host.StatusLine[2], "Segment 0.. 1 Co-ordinates converted");
  EXPECT_EQ(r.Host.Messages, (std::vector<test::Message>{{"warning", "Stopped: out.bdy was not written"}}));
}

// Polyline, polygon (holes, several polygons, null records), projected,
// PolygonZ and PolyLineM files written by ogr2ogr; the bodies are what GDAL
// reads back.
TEST(ShapeReader, FilesWrittenByOgr2ogrMatchWhatGdalReadsBack) { ExpectOracleBodies("shape", ".shp", 6); }

// Any bytes, cut anywhere: a message or a short output, never a crash or a hang.
TEST(ShapeReader, RandomAndTruncatedInputsEndCleanly) {
  // Null record, polygons with one and two parts: 340 bytes in all, so that cuts and changed bytes
  // can hit each kind of field.
  const std::string good = Header(5) + Poly({{{0, 0}, {1, 0}, {0, 0}}}, 5) + NullRecord() +
                           Poly({{{5, 5}, {6, 5}}, {{7, 7}, {8, 8}}}, 5);
  std::vector<std::string> inputs;
  // Steps of 3 do not line up with the 4-byte and 8-byte fields, so the cuts fall at varying
  // places inside them, and within the header too.
  for (std::size_t n = 0; n < good.size(); n += 3) inputs.push_back(good.substr(0, n));
  // The fixed seed gives the same inputs in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) {
    std::string bytes = Header(i % 2 ? 3 : 5);
    const std::size_t n = random() % 400;
    for (std::size_t j = 0; j < n; ++j) bytes += static_cast<char>(random() & 0xFF);
    inputs.push_back(bytes);
    // The same record with one byte changed.
    std::string flipped = good;
    // The index starts at 100 to leave the file header whole, and the mask is between 1 and 255,
    // never 0, so the byte really changes.
    flipped[100 + random() % (good.size() - 100)] ^= static_cast<char>(1 + random() % 255);
    inputs.push_back(flipped);
  }
  for (const std::string& bytes : inputs) {
    const GuardedConversion r = ConvertShape(bytes);
    // Messages of any kind count here, including the completion report that Said leaves out,
    // because some of these inputs convert normally.
    const bool reported = !r.Host.Messages.empty();
    EXPECT_TRUE(reported || r.Error == "Read beyond end of file") << r.Error;
    // Ties the output to the input size, so that a damaged count cannot make the reader write
    // lines for data the file does not hold.
    EXPECT_LE(r.Body.size(), bytes.size() / 4);  // a part needs 4 bytes, a point 16
  }
}

}  // namespace
}  // namespace tessaline::test
