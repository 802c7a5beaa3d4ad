#pragma once
// A boundary file held in memory for drawing again and again (the desktop
// Preview): every point as two 32-bit steps across the extents (8 bytes a
// point), and coarser copies for distant views, each kept only when it is at
// most half the size of the one below it. Beyond kMostKept points the finest
// copy is itself thinned until it fits, so memory stays bounded whatever the
// file's size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/bdyfile.h"
#include "picture/view.h"

namespace tessaline::picture {

class LineWork {
 public:
  static constexpr std::size_t kMostKept = std::size_t{8} << 20;  // points: 64 MB

  // Reads the file twice (its extents, then its points); a file that holds
  // more than most points is read again until a thinner copy fits. On failure
  // the line work is left empty and error says why.
  bool Load(const std::string& path, std::string& error, std::size_t most = kMostKept);
  void Clear();

  const BdySummary& Summary() const { return summary_; }
  bool Empty() const { return levels_.empty(); }
  // Memory held, in bytes.
  std::size_t Bytes() const;
  // Points kept at full detail: the file's own count unless it passed kMostKept.
  std::size_t KeptPoints() const { return levels_.empty() ? 0 : levels_.front().Points(); }
  std::size_t Levels() const { return levels_.size(); }

  // Draws through the half-pixel rule into sink (see HalfPixelLines) from the
  // coarsest copy whose thinning stays under half a pixel in this view.
  // Returns the number of points drawn.
  template <class Sink>
  uint64_t Draw(const View& view, const ClipBox& clip, Sink& sink) const;

 private:
  // Points as steps from the extents' south-west corner.
  struct Level {
    double Tolerance = 0;               // in units of y, x counted at its width
    std::vector<uint32_t> Steps;        // x, y, x, y, ...
    std::vector<uint32_t> SegmentEnds;  // index after each segment's last point; no empty segments
    std::vector<uint32_t> ChunkBoxes;   // per kChunk points: x min, y min, x max, y max
    std::size_t Points() const { return Steps.size() / 2; }
  };
  static constexpr std::size_t kChunk = 1024;

  class Loader;
  void Thin(const Level& from, double tolerance, Level& to) const;
  static void Box(Level& level);
  const Level& LevelFor(const View& view) const;

  BdySummary summary_;
  double stepX_ = 1, stepY_ = 1;  // file units per step
  double widthOfX_ = 1;
  std::vector<Level> levels_;  // finest first
};

template <class Sink>
uint64_t LineWork::Draw(const View& view, const ClipBox& clip, Sink& sink) const {
  if (levels_.empty()) return 0;
  const Level& level = LevelFor(view);
  HalfPixelLines<Sink> lines(sink, clip);
  const double x0 = summary_.XMin, y0 = summary_.YMin;
  auto pixel = [&](std::size_t i) {
    return view.ToPixel(x0 + level.Steps[2 * i] * stepX_, y0 + level.Steps[2 * i + 1] * stepY_);
  };
  // A chunk whose box misses the view draws nothing of its own: only its
  // first and last points are offered, for the lines that join it to its
  // neighbours, and its segment ends are kept.
  auto outside = [&](std::size_t chunk) {
    const uint32_t* box = &level.ChunkBoxes[4 * chunk];
    const PixelPoint low = view.ToPixel(x0 + box[0] * stepX_, y0 + box[1] * stepY_);
    const PixelPoint high = view.ToPixel(x0 + box[2] * stepX_, y0 + box[3] * stepY_);
    return high.X < clip.Left || low.X > clip.Right || low.Y < clip.Top || high.Y > clip.Bottom;
  };
  const std::size_t points = level.Points();
  std::size_t end = 0;  // index into SegmentEnds of the segment being drawn
  for (std::size_t start = 0; start < points; start += kChunk) {
    const std::size_t stop = std::min(points, start + kChunk);
    if (outside(start / kChunk)) {
      lines.Point(pixel(start));
      bool ended = false;
      while (end < level.SegmentEnds.size() && level.SegmentEnds[end] <= stop) {
        ended = true;
        ++end;
      }
      if (ended) lines.SegmentEnd();
      if (stop - 1 > start && (end == 0 || level.SegmentEnds[end - 1] < stop)) lines.Point(pixel(stop - 1));
      continue;
    }
    for (std::size_t i = start; i < stop; ++i) {
      lines.Point(pixel(i));
      if (level.SegmentEnds[end] == i + 1) {
        lines.SegmentEnd();
        ++end;
      }
    }
  }
  return lines.Drawn();
}

}  // namespace tessaline::picture
