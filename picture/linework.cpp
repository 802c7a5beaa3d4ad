#include "picture/linework.h"

#include <cmath>
#include <limits>

namespace tessaline::picture {

namespace {

constexpr double kMostStep = 4294967295.0;  // steps across the extents
// A tolerance that keeps each segment's ends alone.
constexpr double kEndsOnly = std::numeric_limits<double>::infinity();

// Keeps a point unless it lies within the tolerance of the last one kept in
// its segment; the segment's last point is kept whenever it moved at all.
// Distances are in units of y, with x counted at its width.
class Thinner {
 public:
  Thinner(double tolerance, double xScale, double yScale)
      : squared_(tolerance * tolerance), xScale_(xScale), yScale_(yScale) {}

  // True when (x, y) is to be kept now.
  bool Offer(uint32_t x, uint32_t y) {
    if (squared_ > 0 && started_) {
      const double dx = (static_cast<double>(x) - keptX_) * xScale_;
      const double dy = (static_cast<double>(y) - keptY_) * yScale_;
      if (dx * dx + dy * dy < squared_) {
        pendingX_ = x;
        pendingY_ = y;
        pending_ = true;
        return false;
      }
    }
    Kept(x, y);
    return true;
  }
  // The point held back at the segment's end, if it is to be kept.
  bool Pending(uint32_t& x, uint32_t& y) const {
    if (!pending_ || (pendingX_ == keptX_ && pendingY_ == keptY_)) return false;
    x = pendingX_;
    y = pendingY_;
    return true;
  }
  void SegmentEnd() { started_ = pending_ = false; }

 private:
  void Kept(uint32_t x, uint32_t y) {
    keptX_ = x;
    keptY_ = y;
    started_ = true;
    pending_ = false;
  }

  double squared_, xScale_, yScale_;
  bool started_ = false, pending_ = false;
  uint32_t keptX_ = 0, keptY_ = 0, pendingX_ = 0, pendingY_ = 0;
};

uint32_t Step(double value, double origin, double step) {
  return static_cast<uint32_t>(std::clamp(std::round((value - origin) / step), 0.0, kMostStep));
}

}  // namespace

// The second pass: every point into the finest level, thinned when the file
// is too big to keep whole, of every so many segments when even their ends are
// too many. Stops taking points at the limit it is given, and counts the ends
// that no thinning can take away.
class LineWork::Loader final : public BdyVisitor {
 public:
  Loader(const LineWork& work, Level& level, double tolerance, uint64_t every, std::size_t most)
      : work_(work),
        level_(level),
        thinner_(tolerance, work.stepX_ * work.widthOfX_, work.stepY_),
        every_(every),
        most_(most) {}

  void Point(double x, double y) override {
    const uint32_t sx = Step(x, work_.summary_.XMin, work_.stepX_);
    const uint32_t sy = Step(y, work_.summary_.YMin, work_.stepY_);
    if (!started_) firstX_ = sx, firstY_ = sy;
    lastX_ = sx, lastY_ = sy;
    started_ = true;
    if (segments_ % every_ == 0 && thinner_.Offer(sx, sy)) Keep(sx, sy);
  }
  void SegmentEnd() override {
    uint32_t x, y;
    if (thinner_.Pending(x, y)) Keep(x, y);
    thinner_.SegmentEnd();
    const auto points = static_cast<uint32_t>(level_.Points());
    if (points > (level_.SegmentEnds.empty() ? 0 : level_.SegmentEnds.back())) level_.SegmentEnds.push_back(points);
    if (!started_) return;
    ends_ += firstX_ == lastX_ && firstY_ == lastY_ ? 1 : 2;
    ++segments_;
    started_ = false;
  }
  bool Overflowed() const { return overflowed_; }
  // Points in the segments' ends alone, and segments with points, in the whole file.
  uint64_t Ends() const { return ends_; }
  uint64_t Segments() const { return segments_; }

 private:
  void Keep(uint32_t x, uint32_t y) {
    if (level_.Points() >= most_) {
      overflowed_ = true;
      return;
    }
    level_.Steps.push_back(x);
    level_.Steps.push_back(y);
  }

  const LineWork& work_;
  Level& level_;
  Thinner thinner_;
  uint64_t every_;
  std::size_t most_;
  bool overflowed_ = false, started_ = false;
  uint32_t firstX_ = 0, firstY_ = 0, lastX_ = 0, lastY_ = 0;
  uint64_t ends_ = 0, segments_ = 0;
};

void LineWork::Clear() {
  summary_ = BdySummary{};
  levels_.clear();
  segmentsLeftOut_ = false;
}

bool LineWork::Load(const std::string& path, std::string& error, std::size_t most) {
  Clear();
  BdySummary summary;
  if (!SummariseBdyFile(path, summary, error)) return false;
  summary_ = summary;
  widthOfX_ = WidthOfX(summary);
  const double spanX = summary.XMax - summary.XMin, spanY = summary.YMax - summary.YMin;
  stepX_ = spanX > 0 && std::isfinite(spanX) ? spanX / kMostStep : 1;
  stepY_ = spanY > 0 && std::isfinite(spanY) ? spanY / kMostStep : 1;
  const double span = std::max(spanX * widthOfX_, spanY);

  // The whole file when it fits; else thinner and thinner until it does, down
  // to the segments' ends alone; and when even those are too many, the ends
  // of every so many segments, so that the whole extent is still seen.
  double tolerance = summary.Points > most ? span / (1 << 20) : 0;
  uint64_t every = 1;
  most = std::min<std::size_t>(summary.Points, most);
  for (;;) {
    Level finest;
    finest.Tolerance = tolerance;
    finest.Steps.reserve(2 * most);  // counted in the first pass, not declared by the file
    Loader loader(*this, finest, tolerance, every, most);
    BdySummary again;
    if (!ReadBdyFile(path, loader, again, error)) {
      Clear();
      return false;
    }
    if (again.Points != summary.Points) {
      Clear();
      error = path + ": the file changed while it was read";
      return false;
    }
    // The ends of one segment in as many as there are is as far as it goes.
    if (!loader.Overflowed() || (tolerance == kEndsOnly && every >= loader.Segments())) {
      if (tolerance > 0) finest.Steps.shrink_to_fit();
      levels_.push_back(std::move(finest));
      segmentsLeftOut_ = every > 1;
      break;
    }
    if (loader.Ends() > most) {
      tolerance = kEndsOnly;
      every = std::max(every * 2, (loader.Ends() + most - 1) / std::max<std::size_t>(most, 1));
    } else {
      // Past the extents' span it thins no more: a pass of the ends alone fits.
      tolerance = tolerance > 0 ? tolerance * 2 : span / (1 << 20);
      if (!(tolerance < 2 * span)) tolerance = kEndsOnly;
    }
  }
  Chunk(levels_.back());

  // Coarser copies for distant views, their tolerances four times apart; one
  // is kept when it holds at most half the points of the last one kept, so
  // that all of them together hold no more than the finest.
  for (int shift = 26; shift >= 8 && levels_.back().Points() > 1; shift -= 2) {
    const double tolerance = std::ldexp(span, -shift);
    if (!(tolerance > levels_.back().Tolerance)) continue;
    Level coarser;
    if (!Thin(levels_.back(), tolerance, levels_.back().Points() / 2, coarser)) continue;
    coarser.Steps.shrink_to_fit();
    Chunk(coarser);
    levels_.push_back(std::move(coarser));
  }
  return true;
}

bool LineWork::Thin(const Level& from, double tolerance, std::size_t most, Level& to) const {
  to.Tolerance = tolerance;
  to.Steps.reserve(2 * most);
  Thinner thinner(tolerance, stepX_ * widthOfX_, stepY_);
  auto keep = [&](uint32_t x, uint32_t y) {
    if (to.Points() == most) return false;
    to.Steps.push_back(x);
    to.Steps.push_back(y);
    return true;
  };
  std::size_t i = 0;
  for (const uint32_t end : from.SegmentEnds) {
    for (; i < end; ++i)
      if (thinner.Offer(from.Steps[2 * i], from.Steps[2 * i + 1]) && !keep(from.Steps[2 * i], from.Steps[2 * i + 1]))
        return false;
    uint32_t x, y;
    if (thinner.Pending(x, y) && !keep(x, y)) return false;
    thinner.SegmentEnd();
    to.SegmentEnds.push_back(static_cast<uint32_t>(to.Points()));
  }
  return true;
}

void LineWork::Chunk(Level& level) {
  const std::size_t points = level.Points();
  level.ChunkEnds.clear();
  level.ChunkBoxes.clear();
  std::size_t start = 0, segment = 0;
  while (start < points) {
    // Up to kMostChunk points, ending with a segment once there are kLeastChunk.
    std::size_t stop = std::min(points, start + kMostChunk);
    while (segment < level.SegmentEnds.size() && level.SegmentEnds[segment] <= start) ++segment;
    for (std::size_t s = segment; s < level.SegmentEnds.size() && level.SegmentEnds[s] < stop; ++s) {
      if (level.SegmentEnds[s] - start >= kLeastChunk) {
        stop = level.SegmentEnds[s];
        break;
      }
    }
    uint32_t box[4] = {UINT32_MAX, UINT32_MAX, 0, 0};
    for (std::size_t i = start; i < stop; ++i) {
      box[0] = std::min(box[0], level.Steps[2 * i]);
      box[1] = std::min(box[1], level.Steps[2 * i + 1]);
      box[2] = std::max(box[2], level.Steps[2 * i]);
      box[3] = std::max(box[3], level.Steps[2 * i + 1]);
    }
    level.ChunkEnds.push_back(static_cast<uint32_t>(stop));
    level.ChunkBoxes.insert(level.ChunkBoxes.end(), box, box + 4);
    start = stop;
  }
}

const LineWork::Level& LineWork::LevelFor(const View& view) const {
  const double halfPixel = view.UnitsPerPixel() / 2;
  for (auto level = levels_.rbegin(); level != levels_.rend(); ++level)
    if (level->Tolerance <= halfPixel) return *level;
  return levels_.front();
}

std::size_t LineWork::Bytes() const {
  std::size_t bytes = sizeof *this;
  for (const Level& level : levels_)
    bytes += sizeof level + (level.Steps.capacity() + level.SegmentEnds.capacity() + level.ChunkEnds.capacity() +
                             level.ChunkBoxes.capacity()) *
                                sizeof(uint32_t);
  return bytes;
}

}  // namespace tessaline::picture
