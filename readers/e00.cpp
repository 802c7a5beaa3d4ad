// ARC/INFO export files: every arc of the ARC sections becomes one segment.
// A first pass learns the precision of the arcs and the PRJ block's
// projection, so that the co-ordinate form is settled before any point. A
// compressed file is read through its expansion, line for line the same.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "readers/e00expand.h"
#include "engine/lineends.h"
#include "readers/readers.h"
#include "engine/util.h"
#include "engine/writer.h"

namespace tessaline {

namespace {

bool Begins(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// Characters first to first + width - 1 (counting from 1), fewer or none on a short line.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t width) {
  if (line.size() < first) return {};
  return line.substr(first - 1, width);
}

std::string_view PrjValue(std::string_view line, std::size_t first, std::size_t last) {
  return LTrim(RTrim(Columns(line, first, last - first + 1)));
}

// A field that is not a number gives 0, like a blank one.
double FieldValue(ConversionContext& c, std::string_view field) {
  const RealResult r = ParseReal(field);
  c.ValCode = r.Code;
  return r.Code == 0 ? r.Value : 0;
}

void OfferPair(ConversionContext& c, double x, double y) {
  c.X = x;
  c.Y = y;
  OfferPoint(c, c.Y, c.X);
}



struct FirstPass {
  bool ArcFound = false;
  bool DoublePrecision = false;
  ShortText PrjProjection{"UNKNOWN"};
  ShortText PrjUnits{"UNKNOWN"};
};

FirstPass ExamineFile(ConversionContext& c) {
  FirstPass pass;
  LineScratch scratch;
  while (!AtEnd(c, c.InText)) {
    CheckInput(c);
    const std::string_view line = ReadLineInPlace(c, c.InText, scratch);
    CheckInput(c);
    if (Begins(line, "ARC ")) {
      pass.ArcFound = true;
      pass.DoublePrecision = line.size() >= 6 && line[5] == '3';
    }
    if (Begins(line, "PRJ ")) {
      // An unclosed block ends with the input; what it held so far counts.
      bool ended = false;
      do {
        ReadLine(c, c.InText);
        CheckInput(c);
        if (Begins(c.Line, "Projection")) pass.PrjProjection = PrjValue(c.Line, 11, 80);
        if (Begins(c.Line, "Units")) pass.PrjUnits = PrjValue(c.Line, 6, 75);
        ended = AtEof(c, c.InText);
        CheckInput(c);
      } while (!(c.Line == "EOP") && !ended);
    }
  }
  CheckInput(c);
  return pass;
}

constexpr int kHeaderFields = 7;
constexpr std::size_t kHeaderFieldWidth = 10;
using HeaderFields = int32_t[kHeaderFields];

// The leading fields that the tokens of a record header line give, and how
// many; false when a token is no number.
bool HeaderFieldsByTokens(std::string_view line, HeaderFields& fields, int& count) {
  count = 0;
  while (count < kHeaderFields) {
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= 32) line.remove_prefix(1);
    if (line.empty()) return true;
    std::size_t length = 0;
    while (length < line.size() && static_cast<unsigned char>(line[length]) > 32) ++length;
    const IntResult r = ParseInt(line.substr(0, length));
    if (r.Code != 0) return false;
    fields[count++] = r.Value;
    line.remove_prefix(length);
  }
  return true;
}

// The fields by their columns, counted from the line's end: the blanks
// before the first field were passed over in looking for the record. False
// unless the line has the width of the seven fields and each is a number.
bool HeaderFieldsByColumns(std::string_view line, HeaderFields& fields) {
  line = RTrim(line);
  const std::size_t width = kHeaderFields * kHeaderFieldWidth;
  if (line.size() > width || line.size() <= width - kHeaderFieldWidth) return false;
  HeaderFields read;
  std::size_t end = line.size();
  for (int i = kHeaderFields - 1; i >= 0; --i) {
    const std::size_t start = i == 0 ? 0 : end - kHeaderFieldWidth;
    const IntResult r = ParseInt(line.substr(start, end - start));
    if (r.Code != 0) return false;
    read[i] = r.Value;
    end = start;
  }
  std::copy(std::begin(read), std::end(read), fields);
  return true;
}

// Reads a record header's seven fields as the tokens of its line, and of the
// lines after it when the line holds fewer. A field of ten digits touches
// the one before it, leaving a token that is no number or too few tokens: a
// line of the seven fields' width is then read by its columns.
void ReadRecordHeader(ConversionContext& c, HeaderFields& fields) {
  LineScratch scratch;
  const std::string_view line = ReadLineInPlace(c, c.InText, scratch);
  CheckInput(c);
  int count = 0;
  const bool numbers = HeaderFieldsByTokens(line, fields, count);
  if (numbers && count == kHeaderFields) return;
  if (HeaderFieldsByColumns(line, fields)) return;
  if (!numbers) {
    c.Fail(kInvalidNumeric);
    return;
  }
  for (; count < kHeaderFields; ++count) fields[count] = ReadInt(c, c.InText);
  SkipLine(c, c.InText);
}

// Reads the co-ordinate lines of one ARC record and offers its pairs.
void ReadArcPoints(ConversionContext& c, bool doublePrecision) {
  const int64_t pairs = c.PointCount;  // wide: (count + 1) must not overflow
  const int64_t lineCount = doublePrecision ? pairs : (pairs + 1) / 2;
  const std::size_t fieldWidth = doublePrecision ? 21 : 14;
  int64_t pairsLeft = pairs;
  LineScratch scratch;
  for (int64_t i = 0; i < lineCount; ++i) {
    // A record cut short by the end of the input writes only what it holds.
    const bool ended = AtEof(c, c.InText);
    CheckInput(c);
    if (ended) return;
    const std::string_view line = ReadLineInPlace(c, c.InText, scratch);
    CheckInput(c);
    // Blank padding on the last line of an odd count is not a further pair.
    const bool second = !doublePrecision && line.size() >= 29 && pairsLeft > 1;
    const std::size_t width = line.size();
    const double x1 = FieldValue(c, Columns(line, 1, fieldWidth));
    const double y1 = FieldValue(c, Columns(line, fieldWidth + 1, fieldWidth));
    const double x2 = second ? FieldValue(c, Columns(line, 29, 14)) : 0;
    const double y2 = second ? FieldValue(c, Columns(line, 43, 14)) : 0;
    // Every field has its full width: a line narrower than its pairs that
    // the end of the file follows was cut there, and its last pair is no
    // point of the file's. (Looked at last: the look may refill the buffer
    // that the line lies in.)
    const std::size_t needed = second ? 4 * fieldWidth : 2 * fieldWidth;
    const bool cut = width < needed && AtEof(c, c.InText);
    if (cut && !second) {
      c.Ui.ShowWarning(kPointCut);
      return;
    }
    OfferPair(c, x1, y1);
    --pairsLeft;
    if (second) {
      if (cut) {
        c.Ui.ShowWarning(kPointCut);
        return;
      }
      OfferPair(c, x2, y2);
      --pairsLeft;
    }
  }
}

}  // namespace

void ReadE00(ConversionContext& c) {
  if (IsCompressedE00(c, c.InText)) ReadExpanded(c.InText);
  NormaliseLineEnds(c);
  c.Ui.Working("Examining file contents... Please wait");
  c.Out.LatLong = true;
  const FirstPass pass = ExamineFile(c);
  if (!pass.ArcFound) return;
  if (!(pass.PrjProjection == "UNKNOWN"))
    c.Out.LatLong = pass.PrjProjection == "GEOGRAPHIC" && pass.PrjUnits == "DD";

  OpenText(c, c.InText);
  CheckInput(c);
  while (!AtEnd(c, c.InText)) {
    CheckInput(c);
    bool arcFound = false;
    bool ended = false;
    LineScratch scratch;
    do {
      const std::string_view line = ReadLineInPlace(c, c.InText, scratch);
      CheckInput(c);
      arcFound = Begins(line, "ARC ");
      ended = InputEnded(c, c.InText);
    } while (!arcFound && !ended);
    if (!arcFound) break;

    do {
      // A section cut short by the end of the input ends the conversion:
      // reading on would only give empty records.
      if (InputEnded(c, c.InText)) return;
      HeaderFields header;
      ReadRecordHeader(c, header);
      CheckInput(c);
      c.SegmentNo = header[0];
      c.PointCount = header[kHeaderFields - 1];
      if (c.SegmentNo == -1) break;
      ReadArcPoints(c, pass.DoublePrecision);
      if (!c.Out.SegmentStart) {
        EndSegment(c);
        if (c.Ui.Cancelled()) return;
        ShowSegmentNumber(c, c.SegmentNo);
      }
      c.Out.SegmentStart = true;
    } while (c.SegmentNo != -1);
  }
  CheckInput(c);
}

}  // namespace tessaline
