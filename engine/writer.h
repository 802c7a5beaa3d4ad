#pragma once
// The boundary file: five header comment lines, then point lines, with "-1"
// closing each segment. Every line ends with CR LF.
#include <string>
#include <string_view>

#include "engine/context.h"

namespace tessaline {

constexpr const char* kMainTitle = "TESSALINE Version 6.2a";
const char* MakerWebAddress();

void WriteHeader(ConversionContext& c, std::string_view inputName);
// y is northing or latitude, x easting or longitude.
void WritePoint(ConversionContext& c, double y, double x);
// Writes the point unless it lies closer than MinDistance to the last kept
// point in both co-ordinates.
void OfferPoint(ConversionContext& c, double y, double x);
// The closing point when thinning, then "-1".
void EndSegment(ConversionContext& c);
std::string TodayString();

}  // namespace tessaline
