/*
 * Maps file co-ordinates to pixels by a scale for each axis and an origin; y is subtracted, as it
 * grows north in the file but down in the picture.
 */
#include "picture/view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaline::picture {

double WidthOfX(const BdySummary& summary) {
  if (summary.Form != BdyForm::LatLong) return 1;
  // Held to 85 degrees, where the cosine is about 0.087, so that the x scale stays clear of zero
  // near the poles.
  const double middle = std::clamp((summary.YMin + summary.YMax) / 2, -85.0, 85.0);
  return std::cos(middle * std::numbers::pi / 180);
}

void View::ZoomAt(double px, double py, double factor) {
  // Taken before the scales change, so that the new origin can put the same file point back under
  // (px, py).
  const PixelPoint under = FromPixel(px, py);
  scaleX_ *= factor;
  scaleY_ *= factor;
  originX_ = px - under.X * scaleX_;
  originY_ = py + under.Y * scaleY_;
}

void View::Pan(double dx, double dy) {
  originX_ += dx;
  originY_ += dy;
}

View View::Fit(const BdySummary& summary, double left, double top, double width, double height) {
  const double widthOfX = WidthOfX(summary);
  // Halves first, so that extents near the limits of a double stay finite.
  const double spanX = (summary.XMax / 2 - summary.XMin / 2) * 2 * widthOfX;
  const double spanY = (summary.YMax / 2 - summary.YMin / 2) * 2;
  double scale = 1;  // a single point, or none: any scale will do
  if (spanX > 0 && spanY > 0)
    scale = std::min(width / spanX, height / spanY);
  else if (spanX > 0)
    scale = width / spanX;
  else if (spanY > 0)
    scale = height / spanY;
  // A tiny span can overflow the scale to infinity, and an infinite span brings it to 0.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  const double scaleX = scale * widthOfX;
  const double middleX = summary.XMin / 2 + summary.XMax / 2;
  const double middleY = summary.YMin / 2 + summary.YMax / 2;
  // The extents' middle lands on the box's middle: left 32 and width 1536 put it at x = 800.
  return View(scaleX, scale, left + width / 2 - middleX * scaleX, top + height / 2 + middleY * scale);
}

}  // namespace tessaline::picture
