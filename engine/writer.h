#pragma once
// The boundary file: five header comment lines, then point lines, with "-1"
// closing each segment, and comment lines in braces. Every line ends with CR
// LF. This is the one place that writes it: readers hand it points, segment
// ends and comments.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/failure.h"
#include "engine/outputfile.h"

namespace tessaline {

class ConversionContext;

// The boundary file being written, with the form of its points, the
// thinning, and what has been written of the current input.
class BoundaryWriter {
 public:
  explicit BoundaryWriter(Failure& pending) : File(pending) {}

  OutputFile File;
  // Latitude+longitude degrees, or easting,northing (kilometres written).
  bool LatLong = false;
  // A point offered closer than MinDistance to the last kept one, in both
  // co-ordinates, is not written.
  bool Thinning = false;
  double MinDistance = 0;
  // The next point offered starts a segment, and is kept whatever its distance.
  bool SegmentStart = true;

  // Of the current input: its extents, and points not written for a
  // co-ordinate that is not finite, or written as latitude and longitude
  // outside their range.
  double XMin = 1e30, XMax = -1e30, YMin = 1e30, YMax = -1e30;
  int64_t NonFinitePoints = 0;
  int64_t OutOfRangePoints = 0;
  bool WroteNothing() const { return XMin > XMax; }

  // A new input: extents and counts start again, at the start of a segment.
  void StartInput() {
    XMin = YMin = 1e30;
    XMax = YMax = -1e30;
    NonFinitePoints = OutOfRangePoints = 0;
    SegmentStart = true;
  }

 private:
  friend void OfferPoint(ConversionContext& c, double y, double x);
  friend void EndSegment(ConversionContext& c);
  double lastX_ = 0, lastY_ = 0;  // the last point offered
  double keptX_ = 0, keptY_ = 0;  // the last point offered and written
};

constexpr const char* kMainTitle = "TESSALINE Version 6.2a";
const char* MakerWebAddress();

void WriteHeader(ConversionContext& c, std::string_view inputName);
// y is northing or latitude, x easting or longitude. A point with a
// co-ordinate that is not finite is not written, only counted in
// NonFinitePoints; false then. A latitude+longitude point outside their range
// is written, and counted in OutOfRangePoints.
bool WritePoint(ConversionContext& c, double y, double x);
// Writes the point unless it lies closer than MinDistance to the last kept
// point in both co-ordinates.
void OfferPoint(ConversionContext& c, double y, double x);
// Ends a segment of offered points: its last point when thinning left it
// out, then "-1"; the next point starts a segment.
void EndSegment(ConversionContext& c);
// "-1" alone: the end of a segment of points written as they stand.
void WriteSegmentEnd(ConversionContext& c);
// A comment line, "{ text }": braces in the text become square brackets, so
// that it cannot end early.
void WriteComment(ConversionContext& c, std::string_view text);
// The same, written in pieces as they are read: Begin, Text any number of
// times, End.
void BeginComment(ConversionContext& c);
void WriteCommentText(ConversionContext& c, std::string_view text);
void EndComment(ConversionContext& c);
// The progress after a segment: the segment reached, or the segment and the
// points it held.
void ShowSegmentNumber(ConversionContext& c, int64_t segment);
void ShowSegmentDone(ConversionContext& c, int64_t segment, int64_t points);
// Header line 3's text for a file name: control characters as "?" and braces
// as square brackets, so that the name can neither split nor close the line.
std::string HeaderFileName(std::string_view name);
std::string TodayString();

}  // namespace tessaline
