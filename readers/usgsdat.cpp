// USGS MAPGEN line files: longitude/latitude pairs; a pair that is not two
// numbers (a divider such as "# -b") ends the current segment.
#include <string>

#include "engine/lineends.h"
#include "readers/segments.h"
#include "readers/readers.h"
#include "engine/writer.h"

namespace tessaline {

void ReadUsgsDat(ConversionContext& c) {
  NormaliseLineEnds(c);
  c.Out.LatLong = true;
  while (!AtEnd(c, c.InText)) {
    const PairStep step = OfferNextPair(c);
    if (step == PairStep::InputEnded) break;
    if (step == PairStep::NotANumber) {
      if (!c.Out.SegmentStart) {
        if (!CloseCountedSegment(c)) return;
      }
      c.Out.SegmentStart = true;
      SkipLine(c, c.InText);
      CheckInput(c);
    }
  }
  // The end of the input may be a read error.
  CheckInput(c);
  WriteSegmentEnd(c);
}

}  // namespace tessaline
