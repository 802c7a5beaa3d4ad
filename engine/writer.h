#pragma once
// The boundary file: five header comment lines, then point lines, with "-1"
// closing each segment. Every line ends with CR LF.
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline {

class ConversionContext;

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
// The closing point when thinning, then "-1".
void EndSegment(ConversionContext& c);
// The progress after a segment: the segment reached, or the segment and the
// points it held.
void ShowSegmentNumber(ConversionContext& c, int64_t segment);
void ShowSegmentDone(ConversionContext& c, int64_t segment, int64_t points);
// Header line 3's text for a file name: control characters as "?" and braces
// as square brackets, so that the name can neither split nor close the line.
std::string HeaderFileName(std::string_view name);
std::string TodayString();

}  // namespace tessaline
