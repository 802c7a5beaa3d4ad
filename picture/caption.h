#pragma once
// The words that go with a picture of a boundary file, in the SVG's caption
// and above the Preview's drawing alike.
#include <string>

#include "engine/bdyfile.h"

namespace tessaline::picture {

// "coast.bdy: latitude+longitude, degrees"; "coast.bdy: no points".
std::string FormCaption(const std::string& fileName, const BdySummary& summary);
// "12 segments, 3456 points"
std::string CountsCaption(const BdySummary& summary);
// "SW corner 49.88205N + 6.38132W     NE corner 49.97455N + 6.25541W"; empty without points.
std::string CornersCaption(const BdySummary& summary);

}  // namespace tessaline::picture
