#pragma once
// A boundary file held in memory for drawing again and again (the desktop
// Preview): every point as two 32-bit steps across the extents (8 bytes a
// point), and coarser copies for distant views, each kept only when it is at
// most half the size of the one below it. Beyond kMostKept points the finest
// copy is itself thinned until it fits, at most to the segments' ends, and past
// that to the ends of every so many segments, so memory stays bounded whatever
// the file's size.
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
  // True when even the segments' ends passed the limit, so that some segments
  // are not drawn at all: the picture must say so.
  bool SegmentsLeftOut() const { return segmentsLeftOut_; }

  // Draws through the half-pixel rule into sink (see HalfPixelLines) from the
  // coarsest copy whose thinning stays under half a pixel in this view.
  // Returns the number of points drawn.
  template <class Sink>
  uint64_t Draw(const View& view, const ClipBox& clip, Sink& sink) const;

 private:
  // Points as steps from the extents' south-west corner, in runs (chunks) of
  // kLeastChunk to kMostChunk points that end with a segment where they can,
  // each with its box, so that a view can pass over the runs it misses.
  struct Level {
    double Tolerance = 0;               // in units of y, x counted at its width
    std::vector<uint32_t> Steps;        // x, y, x, y, ...
    std::vector<uint32_t> SegmentEnds;  // index after each segment's last point; no empty segments
    std::vector<uint32_t> ChunkEnds;    // index after each chunk's last point
    std::vector<uint32_t> ChunkBoxes;   // per chunk: x min, y min, x max, y max
    std::size_t Points() const { return Steps.size() / 2; }
  };
  static constexpr std::size_t kLeastChunk = 64, kMostChunk = 1024;

  class Loader;
  // False, with to unfinished, when the thinned copy would hold more than most points.
  bool Thin(const Level& from, double tolerance, std::size_t most, Level& to) const;
  static void Chunk(Level& level);
  const Level& LevelFor(const View& view) const;

  BdySummary summary_;
  double stepX_ = 1, stepY_ = 1;  // file units per step
  double widthOfX_ = 1;
  std::vector<Level> levels_;  // finest first
  bool segmentsLeftOut_ = false;
};

template <class Sink>
uint64_t LineWork::Draw(const View& view, const ClipBox& clip, Sink& sink) const {
  if (levels_.empty()) return 0;
  const Level& level = LevelFor(view);
  HalfPixelLines<Sink> lines(sink, clip);
  // Steps to pixels in one multiply and add each.
  const PixelPoint origin = view.ToPixel(summary_.XMin, summary_.YMin);
  const double perStepX = stepX_ * view.ScaleX(), perStepY = -stepY_ * view.ScaleY();
  const uint32_t* steps = level.Steps.data();
  auto pixel = [&](std::size_t i) {
    return PixelPoint{origin.X + steps[2 * i] * perStepX, origin.Y + steps[2 * i + 1] * perStepY};
  };
  auto outside = [&](std::size_t chunk) {
    const uint32_t* box = &level.ChunkBoxes[4 * chunk];
    const double left = origin.X + box[0] * perStepX, right = origin.X + box[2] * perStepX;
    const double bottom = origin.Y + box[1] * perStepY, top = origin.Y + box[3] * perStepY;
    return right < clip.Left || left > clip.Right || bottom < clip.Top || top > clip.Bottom;
  };
  std::size_t end = 0;  // index into SegmentEnds of the segment being drawn
  std::size_t start = 0;
  for (std::size_t chunk = 0; chunk < level.ChunkEnds.size(); start = level.ChunkEnds[chunk++]) {
    const std::size_t stop = level.ChunkEnds[chunk];
    if (outside(chunk)) {
      // A run that misses the view draws nothing of its own: only its first
      // and last points are offered, for the steps that join it to its
      // neighbours, and a segment that ends inside it is ended.
      lines.Point(pixel(start));
      bool ended = false;
      for (; end < level.SegmentEnds.size() && level.SegmentEnds[end] <= stop; ++end) ended = true;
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
