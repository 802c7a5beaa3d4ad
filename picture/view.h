#pragma once
// From a boundary file's units to pixels and back: latitude+longitude drawn
// with x = longitude and y = latitude, a degree of longitude as wide as it is
// at the middle latitude (equirectangular); easting,northing to scale.
// Pixel y grows downwards.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/bdyfile.h"

namespace tessaline::picture {

struct PixelPoint {
  double X = 0, Y = 0;
};

// How wide a unit of x is beside a unit of y: the cosine of the middle
// latitude (kept off the poles, so that wild latitudes still draw), or 1.
double WidthOfX(const BdySummary& summary);

class View {
 public:
  View() = default;
  View(double scaleX, double scaleY, double originX, double originY)
      : scaleX_(scaleX), scaleY_(scaleY), originX_(originX), originY_(originY) {}

  PixelPoint ToPixel(double x, double y) const { return {originX_ + x * scaleX_, originY_ - y * scaleY_}; }
  // The file's co-ordinates under a pixel: x is ToPixel's first argument.
  PixelPoint FromPixel(double px, double py) const { return {(px - originX_) / scaleX_, (originY_ - py) / scaleY_}; }
  // File units per pixel, along y.
  double UnitsPerPixel() const { return 1 / scaleY_; }
  // Pixels per file unit; y pixels grow as y falls.
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }

  // Scales by factor (above 1 nearer) keeping the point under (px, py) there.
  void ZoomAt(double px, double py, double factor);
  void Pan(double dx, double dy);

  // Fits the extents of summary into the rectangle, centred, to scale.
  static View Fit(const BdySummary& summary, double left, double top, double width, double height);

 private:
  double scaleX_ = 1, scaleY_ = 1;
  double originX_ = 0, originY_ = 0;
};

// Draws the points of each segment as polylines into a sink, leaving out a
// point closer than half a pixel to the last one drawn (the segment's last
// point is kept when it moved at all, so that ends and rings stay whole), and
// the runs of a segment that lie wholly outside clip. Sink has
//   void Begin(); void Add(const PixelPoint&); void End();
// and gets at least one point between each Begin and End.
struct ClipBox {
  double Left, Top, Right, Bottom;
};

template <class Sink>
class HalfPixelLines {
 public:
  HalfPixelLines(Sink& sink, const ClipBox& clip) : sink_(sink), clip_(clip) {}

  void Point(PixelPoint p) {
    // Wild co-ordinates a long way off: far enough out is out.
    if (std::isnan(p.X) || std::isnan(p.Y)) return;
    p.X = std::clamp(p.X, -kFar, kFar);
    p.Y = std::clamp(p.Y, -kFar, kFar);
    const int code = Outcode(p);
    if (open_) {
      if (code & previousCode_)
        Close();  // the step lies wholly outside: it draws nothing
      else
        Offer(p);
    } else if (first_) {
      if (code == 0) Open(p);  // else wait for a step that may come in
    } else if (!(code & previousCode_)) {
      Open(previous_);
      Offer(p);
    }
    first_ = false;
    previous_ = p;
    previousCode_ = code;
  }

  void SegmentEnd() {
    Close();
    first_ = true;
    previousCode_ = 0;
  }

  uint64_t Drawn() const { return drawn_; }

 private:
  static constexpr double kFar = 1e7;

  int Outcode(const PixelPoint& p) const {
    return (p.X < clip_.Left ? 1 : 0) | (p.X > clip_.Right ? 2 : 0) | (p.Y < clip_.Top ? 4 : 0) |
           (p.Y > clip_.Bottom ? 8 : 0);
  }

  void Open(const PixelPoint& p) {
    sink_.Begin();
    open_ = true;
    Draw(p);
  }

  void Offer(const PixelPoint& p) {
    const double dx = p.X - last_.X, dy = p.Y - last_.Y;
    if (dx * dx + dy * dy >= 0.25) {
      Draw(p);
    } else {
      pending_ = p;
      hasPending_ = true;
    }
  }

  void Draw(const PixelPoint& p) {
    sink_.Add(p);
    last_ = p;
    hasPending_ = false;
    ++drawn_;
  }

  void Close() {
    if (!open_) return;
    if (hasPending_ && (pending_.X != last_.X || pending_.Y != last_.Y)) Draw(pending_);
    sink_.End();
    open_ = false;
    hasPending_ = false;
  }

  Sink& sink_;
  ClipBox clip_;
  bool open_ = false, first_ = true, hasPending_ = false;
  int previousCode_ = 0;
  PixelPoint previous_, last_, pending_;
  uint64_t drawn_ = 0;
};

}  // namespace tessaline::picture
