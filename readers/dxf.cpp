// AutoCAD DXF in text form: a LINE entity becomes a segment of its two ends, a
// POLYLINE a segment of the VERTEX entities that follow it. Lines are scanned,
// not paired with group codes: any line that matches a keyword counts, and
// boundary files already written rely on that framing.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/lineends.h"
#include "readers/readers.h"
#include "engine/util.h"
#include "engine/writer.h"

namespace tessaline {

namespace {

class DxfReader {
 public:
  explicit DxfReader(ConversionContext& c) : c_(c) {}

  void Read() {
    NormaliseLineEnds(c_);
    if (!FindSection()) return;
    for (;;) {
      const bool atEof = AtEof(c_, c_.InText);
      CheckInput(c_);
      if (atEof) return;
      ReadLine(c_, c_.InText);
      CheckInput(c_);
      if (c_.Line == "LINE" || c_.Line == "POLYLINE") {
        WriteLine(c_, c_.OutBdy, "-1");
        CheckInput(c_);
        c_.Word1 = std::to_string(EntityCount);
        c_.Word2 = std::to_string(EntityPoints);
        c_.Ui.SetLine(3, "Segment " + c_.Word1.Str() + ".. " + c_.Word2.Str() + " Co-ordinates converted");
        if (c_.Ui.Cancelled()) return;
        EntityPoints = 0;
        ++EntityCount;
      }
      if (c_.Line == "VERTEX") {
        if (!ReadCoordinate("10", DxfX) || !ReadCoordinate("20", DxfY)) return;
        EmitDxfPoint();
      }
      if (c_.Line == "LINE") {
        if (!ReadCoordinate("10", DxfX) || !ReadCoordinate("20", DxfY)) return;
        EmitDxfPoint();
        if (!ReadCoordinate("11", DxfX) || !ReadCoordinate("21", DxfY)) return;
        EmitDxfPoint();
      }
    }
  }

 private:
  // Conversion starts after whichever comes first, so block definitions are
  // converted too when BLOCKS leads. False when the input holds neither.
  bool FindSection() {
    for (;;) {
      ReadLine(c_, c_.InText);
      CheckInput(c_);
      if (c_.Line == "BLOCKS" || c_.Line == "ENTITIES") return true;
      const bool atEof = AtEof(c_, c_.InText);
      CheckInput(c_);
      if (atEof) return false;
    }
  }

  // Only leading blanks are trimmed: "10 " is not the group code 10.
  bool FindGroupCode(std::string_view code) {
    for (;;) {
      const bool atEof = AtEof(c_, c_.InText);
      CheckInput(c_);
      if (atEof) return false;
      ReadLine(c_, c_.InText);
      CheckInput(c_);
      if (LTrim(c_.Line.View()) == code) return true;
    }
  }

  // The value after the group code; false at the end of the input, where a
  // number would read as 0 and give a point that the file does not hold.
  bool ReadCoordinate(std::string_view code, double& value) {
    if (!FindGroupCode(code)) return false;
    const bool noValue = AtEnd(c_, c_.InText);
    CheckInput(c_);
    if (noValue) return false;
    value = ReadReal(c_, c_.InText);
    SkipLine(c_, c_.InText);
    CheckInput(c_);
    return true;
  }

  void EmitDxfPoint() {
    ++EntityPoints;
    WritePoint(c_, DxfY, DxfX);
  }

  ConversionContext& c_;
  int64_t EntityCount = 0;
  int64_t EntityPoints = 0;
  double DxfX = 0;
  double DxfY = 0;
};

}  // namespace

void ReadDxf(ConversionContext& c) { DxfReader(c).Read(); }

}  // namespace tessaline
