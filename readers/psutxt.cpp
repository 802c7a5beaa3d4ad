// PSU DCW polygon point text: a title and two heading lines, then
// longitude/latitude pairs; a pair that is not two numbers ends the polygon,
// and the lines that divide polygons are passed over.
#include <string>

#include "engine/lineends.h"
#include "readers/segments.h"
#include "readers/readers.h"
#include "engine/util.h"
#include "engine/writer.h"

namespace tessaline {

void ReadPsuTxt(ConversionContext& c) {
  NormaliseLineEnds(c);
  ReadLine(c, c.InText);
  CheckInput(c);
  WriteComment(c, c.Line);
  c.Out.LatLong = true;
  SkipLine(c, c.InText);
  CheckInput(c);
  SkipLine(c, c.InText);
  CheckInput(c);

  while (!AtEnd(c, c.InText)) {
    const PairStep step = OfferNextPair(c);
    if (step == PairStep::InputEnded) break;
    if (step == PairStep::NotANumber) {
      if (!c.Out.SegmentStart) {
        if (!CloseCountedSegment(c)) return;
        // The rest of the failed pair's line, then the divider: one line
        // when it is END, two otherwise.
        ReadLine(c, c.InText);
        CheckInput(c);
        ReadLine(c, c.InText);
        CheckInput(c);
        if (LTrim(RTrim(c.Line)) != "END") {
          SkipLine(c, c.InText);
          CheckInput(c);
        }
      }
      c.Out.SegmentStart = true;
    }
  }
  CheckInput(c);
}

}  // namespace tessaline
