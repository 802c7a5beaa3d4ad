#pragma once
// An SVG picture of a boundary file: every segment a thin polyline, fitted to
// a view 1600 pixels wide, with a caption giving the file's name, its form,
// its counts and its corners.
#include <cstdint>
#include <string>

#include "engine/bdyfile.h"
#include "picture/view.h"

namespace tessaline::picture {

constexpr double kSvgWidth = 1600;

// Where things went, for those who check the picture.
struct SvgFacts {
  BdySummary Summary;
  uint64_t Drawn = 0;  // points in the picture
  double Height = 0;
  ClipBox Frame{};  // the frame drawn round the line work
  View Where;       // file co-ordinates to pixels
};

// Reads the boundary file twice (its extents, then the drawing), so memory
// stays flat whatever its size. False with error set when it cannot be read or
// is malformed ("Line 1234: not a point: ...": nothing is written then), or
// when the picture cannot be written (nothing is left at svgPath).
bool WriteSvgPicture(const std::string& bdyPath, const std::string& svgPath, std::string& error);
bool WriteSvgPicture(const std::string& bdyPath, const std::string& svgPath, SvgFacts& facts, std::string& error);

}  // namespace tessaline::picture
