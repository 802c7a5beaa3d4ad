#pragma once
// Boundary files read back: comment lines in braces, point lines
// "latitude+longitude" (degrees) or "easting,northing" (kilometres), and "-1"
// ending each segment. Lines end with CR LF or LF; blanks may stand anywhere
// around the numbers. The file streams through a fixed buffer, so memory stays
// flat whatever its size.
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline {

enum class BdyForm { None, LatLong, EastNorth };

// x is longitude or easting, y latitude or northing, both in the file's own
// units: degrees, or kilometres for easting,northing.
class BdyVisitor {
 public:
  virtual void Point(double x, double y) = 0;
  // Every "-1", and the end of a file whose last segment has no "-1".
  virtual void SegmentEnd() = 0;

 protected:
  ~BdyVisitor() = default;
};

struct BdySummary {
  BdyForm Form = BdyForm::None;  // decided by the first point line
  uint64_t Segments = 0;         // ends of segments, empty ones included
  uint64_t Points = 0;
  uint64_t Lines = 0;
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;  // meaningful when Points > 0
};

// Reads the whole file, handing every point and segment end to visitor. On the
// first malformed line, or a file that cannot be read, returns false with
// error set ("Line 1234: not a point: ..."); the visitor and the summary have
// then seen everything before that line.
bool ReadBdyFile(const std::string& path, BdyVisitor& visitor, BdySummary& summary, std::string& error);
// The same over bytes in memory.
bool ReadBdyText(std::string_view text, BdyVisitor& visitor, BdySummary& summary, std::string& error);
// The summary alone.
bool SummariseBdyFile(const std::string& path, BdySummary& summary, std::string& error);

// "latitude+longitude" or "easting,northing".
const char* BdyFormName(BdyForm form);
// The units of the numbers: "degrees" or "kilometres".
const char* BdyUnitsName(BdyForm form);
// A point as the completion report gives a corner: "50.10000N + 5.20000W", or
// "530.00000 , 180.00000" in kilometres.
std::string BdyPointText(BdyForm form, double x, double y);

}  // namespace tessaline
