// The boundary-file reader fed arbitrary bytes. Beyond crashes and hangs, it
// checks what the reader promises: the summary counts what the visitor saw,
// the extents hold every point, and a fault names its line.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/bdyfile.h"

namespace {

class Checker final : public tessaline::BdyVisitor {
 public:
  void Point(double x, double y) override {
    if (!std::isfinite(x) || !std::isfinite(y)) std::abort();
    ++points;
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
  }
  void SegmentEnd() override { ++segments; }
  uint64_t points = 0, segments = 0;
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Checker checker;
  tessaline::BdySummary summary;
  std::string error;
  const bool ok = tessaline::ReadBdyText(std::string_view(reinterpret_cast<const char*>(data), size), checker,
                                         summary, error);
  if (summary.Points != checker.points || summary.Segments != checker.segments) std::abort();
  if (summary.Points > 0 && (summary.XMin != checker.xMin || summary.XMax != checker.xMax ||
                             summary.YMin != checker.yMin || summary.YMax != checker.yMax))
    std::abort();
  if (ok != error.empty()) std::abort();
  // "Line N: what: " and at most 60 bytes of the line and "...".
  if (!ok && (error.rfind("Line " + std::to_string(summary.Lines) + ": ", 0) != 0 || error.size() > 140))
    std::abort();
  return 0;
}
