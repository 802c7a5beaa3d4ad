// USGS MAPGEN line files: longitude/latitude pairs; any pair that fails to
// read ends the current segment.
#include <exception>
#include <string>

#include "engine/lineends.h"
#include "engine/readers.h"
#include "engine/writer.h"

namespace tessaline {

void ReadUsgsDat(ConversionContext& c) {
  NormaliseLineEnds(c);
  c.LatLong = true;
  while (!AtEnd(c, c.InText)) {
    try {
      if (!ReadCoordinatePair(c)) break;
      c.LastY = c.Y;
      c.LastX = c.X;
      OfferPoint(c, c.Y, c.X);
    } catch (const std::exception&) {
      if (!c.SegmentStart) {
        EndSegment(c);
        ++c.SegmentNo;
        if (c.Ui.Cancelled()) return;
        c.Ui.SetLine(2, "Segment " + std::to_string(c.SegmentNo));
      }
      c.SegmentStart = true;
      SkipLine(c, c.InText);
      CheckInput(c);
    }
  }
}

}  // namespace tessaline
