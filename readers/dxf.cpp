// AutoCAD DXF in text form, read as the format pairs its lines: a group code,
// then its value. An entity starts at group code 0 and owns the groups up to
// the next one, so a text or a layer name never starts an entity or a point.
//   LINE        one segment: its start (10, 20), then its end (11, 21),
//               whatever order the codes stand in
//   POLYLINE    one segment of the VERTEX entities that follow it, to SEQEND
//   LWPOLYLINE  one segment of its vertices: each 10 with the 20 after it
// Quirks, which boundary files already written rely on:
//   - "-1" goes before each segment, none after the last;
//   - every point is written: the minimum distance does not apply;
//   - a closed polyline (70, bit 1) gets no closing point;
//   - reading starts at the first BLOCKS or ENTITIES section and goes on to
//     EOF: block definitions are converted where they stand, and insertions
//     are not expanded;
//   - section and entity names are compared exactly (capitals) after
//     trimming blanks.
// And of this reader:
//   - a point is written only when the file gives both its co-ordinates;
//   - a polygon or polyface mesh POLYLINE (70, bit 16 or 64) is a surface and
//     is passed over with its vertices, as is a VERTEX outside a POLYLINE;
//     a spline frame control point (VERTEX 70, bit 16) is not on the line
//     drawn and is skipped;
//   - entities with line work that is not converted are counted, and the
//     counts are said at the end of the file;
//   - a file without EOF whose last line, a value the reader takes for a
//     point, has no line end was cut inside that point: it is not written,
//     and the file ends with a warning.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/lineends.h"
#include "engine/writer.h"
#include "readers/readers.h"

namespace tessaline {

namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Longer than any name or number this reader looks at.
constexpr std::size_t kLineKept = 255;

// POLYLINE flags (70).
constexpr int32_t kPolygonMesh = 16;
constexpr int32_t kPolyfaceMesh = 64;
// VERTEX flags (70).
constexpr int32_t kSplineFrameControlPoint = 16;

// What is passed over and counted, in the order the warning names it: the
// entity types by name, then the POLYLINEs and VERTEX entities passed over.
struct PassedOverKind {
  std::string_view Name;
  bool IsEntityType;
};
constexpr PassedOverKind kPassedOver[] = {
    {"3DFACE", true}, {"ARC", true},    {"CIRCLE", true}, {"ELLIPSE", true}, {"HATCH", true},
    {"INSERT", true}, {"MLINE", true},  {"SOLID", true},  {"SPLINE", true},  {"TRACE", true},
    {"POLYLINE mesh", false},  // a surface, see above
    {"VERTEX", false},         // outside a POLYLINE
};
constexpr std::size_t kPassedOverKinds = std::size(kPassedOver);
constexpr std::size_t kMesh = kPassedOverKinds - 2;
constexpr std::size_t kStrayVertex = kPassedOverKinds - 1;

// Blanks, tabs and other control characters around a code or a value.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// Group codes and flags: an optional minus and up to nine digits, with
// blanks around them.
bool ParseWholeNumberSlow(std::string_view text, int32_t& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && static_cast<unsigned char>(*p) <= 32) ++p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  uint64_t n = 0;
  while (p < end && static_cast<unsigned char>(*p - '0') < 10) n = n * 10 + static_cast<unsigned>(*p++ - '0');
  if (p == digits || p - digits > 9) return false;
  while (p < end && static_cast<unsigned char>(*p) <= 32) ++p;
  if (p != end) return false;
  value = negative ? -static_cast<int32_t>(n) : static_cast<int32_t>(n);
  return true;
}

// Every other line is a group code, nearly always right-aligned in three
// columns ("  0", " 10", "330"): those are read at a glance, as are the
// one-digit flags.
inline bool ParseWholeNumber(std::string_view text, int32_t& value) {
  if (text.size() == 1 && static_cast<unsigned char>(text[0] - '0') < 10) {  // flags, mostly
    value = text[0] - '0';
    return true;
  }
  if (text.size() == 3) {
    const unsigned d0 = static_cast<unsigned char>(text[0]) - '0';
    const unsigned d1 = static_cast<unsigned char>(text[1]) - '0';
    const unsigned d2 = static_cast<unsigned char>(text[2]) - '0';
    if (d2 < 10) {
      if (d1 < 10 && d0 < 10) {
        value = static_cast<int32_t>(d0 * 100 + d1 * 10 + d2);
        return true;
      }
      if (text[0] == ' ' && d1 < 10) {
        value = static_cast<int32_t>(d1 * 10 + d2);
        return true;
      }
      if (text[0] == ' ' && text[1] == ' ') {
        value = static_cast<int32_t>(d2);
        return true;
      }
    }
  }
  return ParseWholeNumberSlow(text, value);
}

class DxfReader {
 public:
  explicit DxfReader(ConversionContext& c) : c_(c), in_(c.InText) {}

  void Read() {
    NormaliseLineEnds(c_);  // leaves InText open for reading, or raises the failure
    if (IsBinaryDxf()) {
      c_.Refuse("Binary DXF files are not supported: save the drawing as an ASCII DXF");
      return;
    }
    if (!FindDrawing()) return;
    while (NextGroup()) {
      if (code_ != 0) {
        TakeGroup();
        continue;
      }
      if (!EndEntity()) return;
      const std::string_view type = Value();
      if (type == "EOF") break;
      if (!BeginEntity(type)) return;
    }
    // Only a value line, never EOF, is followed by the empty line at the end.
    valueCut_ = valueCut_ || (endedAfterValue_ && !in_.LastLineEnded());
    const bool pointCut = valueCut_ && DropCutPoint();
    if (!EndEntity()) return;
    SayWhatWasPassedOver();
    if (pointCut) c_.Ui.ShowWarning(kPointCut);
  }

 private:
  enum class Entity { Other, Line, Polyline, Vertex, LwPolyline };
  enum class Vertices { None, Taken, PassedOver };  // of the POLYLINE last begun

  // Tells by the first line. A UTF-8 byte order mark, which some programs
  // put before the first code, is passed over.
  bool IsBinaryDxf() {
    const std::string_view first = TakeLine();
    const bool binary = Trimmed(first) == kBinarySentinel;
    const bool byteOrderMark = first.starts_with(kByteOrderMark);
    OpenText(c_, in_);  // from the start again
    CheckInput(c_);
    if (byteOrderMark) {
      for (std::size_t i = 0; i < kByteOrderMark.size(); ++i) in_.Take();
    }
    return binary;
  }

  // Conversion starts at whichever comes first, so block definitions are
  // converted too when BLOCKS leads. False when the input holds neither.
  bool FindDrawing() {
    bool sectionBegun = false;
    while (NextGroup()) {
      if (code_ == 0) {
        const std::string_view name = Value();
        if (name == "EOF") return false;
        sectionBegun = name == "SECTION";
      } else if (sectionBegun && code_ == 2) {
        const std::string_view name = Value();
        if (name == "BLOCKS" || name == "ENTITIES") return true;
        sectionBegun = false;
      } else {
        sectionBegun = false;
      }
    }
    return false;
  }

  // The next group code into code_. Its value line waits for Value(), Real()
  // or Flags(), and is passed over if none is called. False at the end of the
  // input, and for a code without its value line: the input was cut there.
  bool NextGroup() {
    if (valueWaiting_) {
      TakeLine(0);
      valueWaiting_ = false;
    }
    // Parsed before the next read, which may move the buffer under the view.
    // At the end of the input the line is empty, and no number. Most codes
    // stand in three columns.
    const char* const threeColumns = in_.TakeLineOfLength(3);
    const std::string_view codeLine = threeColumns ? std::string_view(threeColumns, 3) : TakeLine();
    const bool number = ParseWholeNumber(codeLine, code_);
    if (in_.Peek() == kEndOfFile) {  // blank lines at the end, or a code cut from its value
      endedAfterValue_ = codeLine.empty();
      return false;
    }
    if (!number) FailNumeric();
    valueWaiting_ = true;
    return true;
  }

  // The value of the group in hand, blanks trimmed; valid to the next group.
  std::string_view Value() { return Trimmed(TakeValueLine()); }

  double Real() {
    // The common plain decimal alone on its line is read in place.
    double value;
    if (in_.TakeSimpleRealLine(value, kLineKept)) {
      valueWaiting_ = false;
      return value;
    }
    const std::string_view text = TakeValueLine();
    const bool kept = text.size() < kLineKept;
    const RealResult r = ParseReal(Trimmed(text));
    // The line the end of the file cut: its point is not written, whatever
    // is left of the number. The fast path above never takes it.
    if (EndsInsideLine()) {
      valueCut_ = true;
      return 0;
    }
    if (!kept) FailNumeric();  // a number cut short would be another number
    if (r.Code != 0) FailNumeric();
    return r.Value;
  }

  int32_t Flags() {
    int32_t flags = 0;
    if (!ParseWholeNumber(TakeValueLine(), flags) && !EndsInsideLine()) FailNumeric();
    return flags;
  }

  bool EndsInsideLine() { return in_.Peek() == kEndOfFile && !in_.LastLineEnded(); }

  std::string_view TakeValueLine() {
    valueWaiting_ = false;
    return TakeLine();
  }

  // A line, of which at most keep characters are kept; valid until the next read.
  std::string_view TakeLine(std::size_t keep = kLineKept) {
    const std::string_view line = in_.TakeLine(line_, keep);
    CheckInput(c_);
    return line;
  }

  // A code or a value that must be a number and is not ends the run, as a
  // number does in every reader.
  [[noreturn]] void FailNumeric() {
    c_.Fail(kInvalidNumeric);
    RaiseFailure(c_);
  }

  // A group of the entity in hand, other than its group 0.
  void TakeGroup() {
    switch (entity_) {
      case Entity::Line:
        switch (code_) {
          case 10: start_.TakeX(Real()); break;
          case 20: start_.TakeY(Real()); break;
          case 11: end_.TakeX(Real()); break;
          case 21: end_.TakeY(Real()); break;
          default: break;
        }
        break;
      case Entity::Vertex:
        if (code_ == 10) start_.TakeX(Real());
        if (code_ == 20) start_.TakeY(Real());
        if (code_ == 70) flags_ = Flags();
        break;
      case Entity::Polyline:
        if (code_ == 70) flags_ = Flags();
        break;
      case Entity::LwPolyline:
        if (code_ == 10) {
          start_.TakeX(Real());
        } else if (code_ == 20 && start_.HasX) {
          start_.TakeY(Real());
          if (valueCut_) break;  // kept for DropCutPoint
          WriteDxfPoint(start_);
          start_ = {};
        }
        break;
      case Entity::Other:
        break;
    }
  }

  // At group 0. False when the user cancelled.
  bool BeginEntity(std::string_view type) {
    entity_ = Entity::Other;
    start_ = end_ = {};
    flags_ = 0;
    if (type == "VERTEX") {
      if (vertices_ == Vertices::Taken) entity_ = Entity::Vertex;
      if (vertices_ == Vertices::None) ++passedOver_[kStrayVertex];
      return true;
    }
    vertices_ = Vertices::None;
    if (type == "LINE") {
      entity_ = Entity::Line;
      return BeginSegment();
    }
    if (type == "LWPOLYLINE") {
      entity_ = Entity::LwPolyline;
      return BeginSegment();
    }
    // Its segment begins when its flags are known, at its end.
    if (type == "POLYLINE") {
      entity_ = Entity::Polyline;
      return true;
    }
    for (std::size_t kind = 0; kind < kPassedOverKinds; ++kind) {
      if (kPassedOver[kind].IsEntityType && type == kPassedOver[kind].Name) ++passedOver_[kind];
    }
    return true;
  }

  // At the group 0 after the entity in hand, or the end of the input. False
  // when the user cancelled.
  bool EndEntity() {
    switch (entity_) {
      case Entity::Line:
        if (start_.Whole()) WriteDxfPoint(start_);
        if (end_.Whole()) WriteDxfPoint(end_);
        break;
      case Entity::Vertex:
        if (start_.Whole() && (flags_ & kSplineFrameControlPoint) == 0) WriteDxfPoint(start_);
        break;
      case Entity::Polyline:
        entity_ = Entity::Other;
        if ((flags_ & (kPolygonMesh | kPolyfaceMesh)) != 0) {
          ++passedOver_[kMesh];
          vertices_ = Vertices::PassedOver;
          return true;
        }
        vertices_ = Vertices::Taken;
        return BeginSegment();
      case Entity::LwPolyline:  // an x without its y is no point
      case Entity::Other:
        break;
    }
    entity_ = Entity::Other;
    return true;
  }

  // At the end of an input that cut the value of the group in hand: the
  // point the value belongs to is not written. True when there is one.
  bool DropCutPoint() {
    switch (entity_) {
      case Entity::Line:
        if (code_ == 10 || code_ == 20) start_ = {};
        if (code_ == 11 || code_ == 21) end_ = {};
        return code_ == 10 || code_ == 20 || code_ == 11 || code_ == 21;
      case Entity::Vertex:  // its flags decide whether it is on the line
        if (code_ != 10 && code_ != 20 && code_ != 70) return false;
        start_ = {};
        return true;
      case Entity::LwPolyline:  // not written yet
        return (code_ == 10 || code_ == 20) && start_.HasX;
      default:
        return false;
    }
  }

  // "-1" before every segment, the first included. False when the user cancelled.
  bool BeginSegment() {
    WriteSegmentEnd(c_);
    ShowSegmentDone(c_, segmentCount_, segmentPoints_);
    if (c_.Ui.Cancelled()) return false;
    segmentPoints_ = 0;
    ++segmentCount_;
    return true;
  }

  struct Point {
    double X = 0, Y = 0;
    bool HasX = false, HasY = false;
    void TakeX(double x) {
      X = x;
      HasX = true;
    }
    void TakeY(double y) {
      Y = y;
      HasY = true;
    }
    bool Whole() const { return HasX && HasY; }
  };

  void WriteDxfPoint(const Point& p) {
    ++segmentPoints_;
    WritePoint(c_, p.Y, p.X);
  }

  void SayWhatWasPassedOver() {
    std::string text;
    for (std::size_t kind = 0; kind < kPassedOverKinds; ++kind) {
      if (passedOver_[kind] == 0) continue;
      text += text.empty() ? "Passed over: " : ", ";
      text += std::to_string(passedOver_[kind]) + " " + std::string(kPassedOver[kind].Name);
    }
    if (!text.empty()) c_.Ui.ShowWarning(text);
  }

  ConversionContext& c_;
  TextFile& in_;
  char line_[kLineKept + 1];  // a line across a buffer refill, and the line end after it
  int32_t code_ = 0;
  bool valueWaiting_ = false;
  bool endedAfterValue_ = false;  // the input ended right after a value line
  bool valueCut_ = false;         // the end of the input cut the last value line
  Entity entity_ = Entity::Other;
  Vertices vertices_ = Vertices::None;
  Point start_, end_;  // a VERTEX's or an LWPOLYLINE vertex's point is start_
  int32_t flags_ = 0;
  int64_t segmentCount_ = 0;
  int64_t segmentPoints_ = 0;
  int64_t passedOver_[kPassedOverKinds] = {};
};

}  // namespace

void ReadDxf(ConversionContext& c) { DxfReader(c).Read(); }

}  // namespace tessaline
