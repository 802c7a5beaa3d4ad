// MapInfo Interchange files: every polygon of a REGION and every section of a
// PLINE becomes a segment, a LINE a segment of its two end points. Each of
// these objects is introduced by a comment: its record from the companion
// .MID file, or its number.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/files.h"
#include "engine/lineends.h"
#include "readers/segments.h"
#include "readers/readers.h"
#include "engine/util.h"
#include "engine/writer.h"

namespace tessaline {

namespace {


void UpperCase(ShortText& text) {
  char buf[ShortText::Capacity];
  const std::string_view s = text.View();
  for (std::size_t i = 0; i < s.size(); ++i) buf[i] = (s[i] >= 'a' && s[i] <= 'z') ? s[i] - 'a' + 'A' : s[i];
  text.Assign(buf, s.size());
}

// Line without its outer blanks, upper-cased, then split into Word1 and Word2.
void NormaliseAndSplit(ConversionContext& c) {
  c.Line = LTrim(RTrim(c.Line));
  UpperCase(c.Line);
  SplitFirstWord(c.Line, c.Word1, c.Word2);
}

// Where the file's value is not consulted, a text that is no number gives 0.
int32_t WholeNumber(ConversionContext& c, std::string_view text) {
  const IntResult r = ParseInt(text);
  c.ValCode = r.Code;
  return r.Code == 0 ? r.Value : 0;
}

double RealNumber(ConversionContext& c, std::string_view text) {
  const RealResult r = ParseReal(text);
  c.ValCode = r.Code;
  return r.Code == 0 ? r.Value : 0;
}

// The threshold is scaled for one file only and must be the run's again
// however the reader leaves.
class ThresholdScope {
 public:
  explicit ThresholdScope(ConversionContext& c) : c_(c), saved_(c.Out.MinDistance) {}
  ~ThresholdScope() { c_.Out.MinDistance = saved_; }
  ThresholdScope(const ThresholdScope&) = delete;
  ThresholdScope& operator=(const ThresholdScope&) = delete;

 private:
  ConversionContext& c_;
  double saved_;
};

class MifReader {
 public:
  explicit MifReader(ConversionContext& c) : c_(c), MidFile(c.PendingInputError) {}
  void Read();

 private:
  void OpenMidFile();
  void ReadHeader();
  void ContinueCoordSys(std::string_view text);
  bool ReadObject();  // false when the user cancelled
  bool ReadMifSections(int32_t n);
  void WriteMidComment();
  // The object's counts tell where the end of the file cut a point, as a
  // line end missing at the very end alone cannot.
  bool EndsInsideLine() { return c_.InText.Peek() == kEndOfFile && !c_.InText.LastLineEnded(); }

  ConversionContext& c_;
  TextFile MidFile;
  bool MidExists = false;
  bool MidLineFeedEnds = false;
  // What the CoordSys clause still needs when a line ends before it does.
  enum class CoordSysNeeds { Nothing, Kind, Projection, ProjectionType, Units, UnitsName };
  CoordSysNeeds CoordSysNext = CoordSysNeeds::Nothing;
  int64_t ObjectNo = 0;
  int32_t SectionCount = 0;
  int32_t ProjectionType = 0;
  bool PointCut = false;
};

void MifReader::Read() {
  NormaliseLineEnds(c_);
  OpenMidFile();
  c_.Out.LatLong = true;
  ReadHeader();
  ThresholdScope threshold(c_);
  if (!c_.Out.LatLong) c_.Out.MinDistance = c_.Out.MinDistance * 3600;
  c_.SegmentNo = 0;
  ObjectNo = 0;
  for (;;) {
    if (InputEnded(c_, c_.InText) || !ReadObject()) break;
  }
  if (MidExists) {
    CloseFile(c_, MidFile);
    CheckInput(c_);
  }
  if (PointCut) c_.Ui.ShowWarning(kPointCut);
}

void MifReader::OpenMidFile() {
  const auto names = MidFileNames(c_.InFileName);
  // Case-sensitive file systems tell the two apart.
  std::string name = names[0];
  if (!Exists(name) && Exists(names[1])) name = names[1];
  if (!Exists(name)) return;
  // Opening a named pipe would wait for a writer that may never come.
  if (const std::string refusal = UnreadableInput(name); !refusal.empty()) {
    c_.Ui.ShowWarning(refusal + " (objects are numbered instead)");
    return;
  }
  MidExists = true;
  OpenText(c_, MidFile, name);
  CheckInput(c_);
  // Read with the rule the input's line ends get, without a second copy.
  MidLineFeedEnds = FirstLineEndIsBareLineFeed(c_, MidFile);
  MidFile.SetLineFeedEnds(MidLineFeedEnds);
}

// A clause may go on over the lines after it ("CoordSys Earth" and then
// "Projection 1, 104"): a CoordSys that a line ends too early takes its next
// words from the next lines, unless a word there is not the one it needs.
void MifReader::ReadHeader() {
  CoordSysNext = CoordSysNeeds::Nothing;
  for (;;) {
    ReadLine(c_, c_.InText);
    CheckInput(c_);
    NormaliseAndSplit(c_);
    if (CoordSysNext != CoordSysNeeds::Nothing) {
      ContinueCoordSys(c_.Line);
    } else if (c_.Word1 == "COORDSYS") {
      CoordSysNext = CoordSysNeeds::Kind;
      ContinueCoordSys(c_.Word2);
    }
    if (InputEnded(c_, c_.InText) || c_.Line == "DATA") return;
  }
}

// Reads the words of the CoordSys clause that text holds, from where the
// clause stands; the projection type is what comes before the first comma.
void MifReader::ContinueCoordSys(std::string_view text) {
  ShortText word, rest(text);
  while (CoordSysNext != CoordSysNeeds::Nothing) {
    if (RTrim(rest).empty()) return;  // the clause goes on over the next line
    if (CoordSysNext == CoordSysNeeds::ProjectionType) {
      const std::string_view type = rest.View();
      word = LTrim(RTrim(type.substr(0, type.find(','))));
      ProjectionType = WholeNumber(c_, word);
      c_.Out.LatLong = ProjectionType == 1;
      CoordSysNext = CoordSysNeeds::Nothing;
      return;
    }
    SplitFirstWord(rest, word, rest);
    switch (CoordSysNext) {
      case CoordSysNeeds::Kind:
        CoordSysNext = word == "EARTH"      ? CoordSysNeeds::Projection
                       : word == "NONEARTH" ? CoordSysNeeds::Units
                                            : CoordSysNeeds::Nothing;
        break;
      case CoordSysNeeds::Projection:
        CoordSysNext = word == "PROJECTION" ? CoordSysNeeds::ProjectionType : CoordSysNeeds::Nothing;
        break;
      case CoordSysNeeds::Units:
        CoordSysNext = word == "UNITS" ? CoordSysNeeds::UnitsName : CoordSysNeeds::Nothing;
        break;
      case CoordSysNeeds::UnitsName:
        c_.Out.LatLong = !(word == "\"M\"");
        CoordSysNext = CoordSysNeeds::Nothing;
        break;
      default:
        CoordSysNext = CoordSysNeeds::Nothing;
    }
  }
}

bool MifReader::ReadObject() {
  ReadLine(c_, c_.InText);
  CheckInput(c_);
  NormaliseAndSplit(c_);
  if (c_.Word1 == "REGION") {
    ++ObjectNo;
    WriteMidComment();
    SectionCount = WholeNumber(c_, c_.Word2);
    c_.PointCount = 0;
    if (c_.ValCode != 0 || SectionCount <= 0) return true;
    return ReadMifSections(SectionCount);
  }
  if (c_.Word1 == "PLINE") {
    ++ObjectNo;
    WriteMidComment();
    SectionCount = 1;
    c_.PointCount = 0;
    SplitFirstWord(c_.Word2, c_.Word1, c_.Word2);
    if (c_.Word1 == "MULTIPLE")
      SectionCount = WholeNumber(c_, c_.Word2);
    else if (!c_.Word1.empty())
      c_.PointCount = WholeNumber(c_, c_.Word1);
    return SectionCount > 0 ? ReadMifSections(SectionCount) : true;
  }
  if (c_.Word1 == "LINE") {
    ++ObjectNo;
    WriteMidComment();
    SplitFirstWord(c_.Word2, c_.Word1, c_.Word2);
    const double x1 = RealNumber(c_, c_.Word1);
    SplitFirstWord(c_.Word2, c_.Word1, c_.Word2);
    const double y1 = RealNumber(c_, c_.Word1);
    SplitFirstWord(c_.Word2, c_.Word1, c_.Word2);
    const double x2 = RealNumber(c_, c_.Word1);
    const double y2 = RealNumber(c_, c_.Word2);
    // Cut short of its fourth number: the number the line ends in may be cut too.
    const bool secondCut = c_.Word2.empty() && EndsInsideLine();
    const bool firstCut = secondCut && c_.Word1.empty();
    PointCut = PointCut || secondCut;
    if (!firstCut) WritePoint(c_, y1, x1);
    if (!secondCut) WritePoint(c_, y2, x2);
    if (!firstCut) WriteSegmentEnd(c_);
    CheckInput(c_);
  }
  return true;
}

// Sections end with the input: a count read there would only give empty
// sections, however many the object announced.
bool MifReader::ReadMifSections(int32_t n) {
  for (int32_t i = 1; i <= n; ++i) {
    if (InputEnded(c_, c_.InText)) return true;
    bool ended = false;
    if (i > 1 || c_.PointCount < 2) {
      c_.PointCount = ReadInt(c_, c_.InText);
      SkipLine(c_, c_.InText);
      CheckInput(c_);
    }
    for (int32_t p = 0; p < c_.PointCount && !ended; ++p) {
      ended = InputEnded(c_, c_.InText);
      if (ended) break;
      c_.X = ReadReal(c_, c_.InText);
      // An x without its y at the very end is not a point.
      ended = AtEnd(c_, c_.InText);
      c_.Y = ReadReal(c_, c_.InText);
      SkipLine(c_, c_.InText);
      // A line the end of the file cut, short of its y or of a point the
      // object says is to come: its numbers may be cut, even to no number.
      if (EndsInsideLine() && (ended || p + 1 < c_.PointCount || i < n)) [[unlikely]] {
        PointCut = ended = true;
        if (c_.PendingInputError.Code == kInvalidNumeric) c_.PendingInputError = {};
      }
      CheckInput(c_);
      if (ended) break;
      OfferPoint(c_, c_.Y, c_.X);
    }
    if (!c_.Out.SegmentStart) {
      if (!CloseCountedSegment(c_)) return false;
    }
    c_.Out.SegmentStart = true;
    if (ended) return true;
  }
  return true;
}

// The comment is written as the .MID line is read, so that memory stays the
// same however long the line; braces in it become brackets.
void MifReader::WriteMidComment() {
  bool fromMid = false;
  if (MidExists) {
    fromMid = !InputEnded(c_, MidFile);
  }
  if (!fromMid) {
    WriteComment(c_, std::to_string(ObjectNo));
    return;
  }
  BeginComment(c_);
  char chunk[4096];
  std::size_t n = 0;
  for (;;) {
    const int ch = MidFile.Peek();
    if (ch == kEndOfFile || ch == '\r' || (ch == '\n' && MidLineFeedEnds)) break;
    MidFile.Take();
    chunk[n++] = static_cast<char>(ch);
    if (n == sizeof chunk) {
      WriteCommentText(c_, {chunk, n});
      n = 0;
    }
  }
  MidFile.TakeLineEnd();
  WriteCommentText(c_, {chunk, n});
  EndComment(c_);
}

}  // namespace

std::array<std::string, 2> MidFileNames(const std::string& mifPath) {
  const std::string stem = mifPath.substr(0, mifPath.size() >= 4 ? mifPath.size() - 4 : 0);
  return {stem + ".mid", stem + ".MID"};
}

void ReadMif(ConversionContext& c) { MifReader(c).Read(); }

}  // namespace tessaline
