/*
 * Turns a summary into plain, unescaped text; the SVG writer escapes it for XML afterwards, so no
 * markup belongs here.
 */
#include "picture/caption.h"

namespace tessaline::picture {

namespace {

std::string Counted(uint64_t n, const char* one, const char* many) {
  // Only exactly 1 takes the singular, so 0 gives "0 segments".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string FormCaption(const std::string& fileName, const BdySummary& summary) {
  std::string text = fileName + ": " + BdyFormName(summary.Form);
  if (summary.Form != BdyForm::None) text += std::string(", ") + BdyUnitsName(summary.Form);
  return text;
}

std::string CountsCaption(const BdySummary& summary) {
  return Counted(summary.Segments, "segment", "segments") + ", " + Counted(summary.Points, "point", "points");
}

std::string CornersCaption(const BdySummary& summary) {
  // The SVG writer skips an empty line, so a file without points shows no corners.
  if (summary.Points == 0) return {};
  return "SW corner " + BdyPointText(summary.Form, summary.XMin, summary.YMin) + "     NE corner " +
         BdyPointText(summary.Form, summary.XMax, summary.YMax);
}

}  // namespace tessaline::picture
