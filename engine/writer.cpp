#include "engine/writer.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/context.h"
#include "engine/util.h"
#include "platform/platform.h"

#ifndef TESSALINE_WEB_ADDRESS
#define TESSALINE_WEB_ADDRESS "https://tessaline.example.org"
#endif

namespace tessaline {

const char* MakerWebAddress() { return TESSALINE_WEB_ADDRESS; }

std::string TodayString() {
  const std::tm local = platform::LocalTime(std::time(nullptr));
  const char sep = platform::DateSeparator();
  std::string text = std::to_string(local.tm_mday) + sep + std::to_string(local.tm_mon + 1) + sep +
                     std::to_string(local.tm_year + 1900);
  if (text.size() > 10) text.resize(10);
  return text;
}

std::string HeaderFileName(std::string_view name) {
  std::string text(name);
  for (char& ch : text) {
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = '?';
    if (ch == '{') ch = '[';
    if (ch == '}') ch = ']';
  }
  return text;
}

void WriteHeader(ConversionContext& c, std::string_view inputName) {
  const std::string lines[] = {
      std::string("{ ") + kMainTitle + " (" + MakerWebAddress() + ") }",
      "{ Utility program for conversion of digital map files to Quorvel BDY format }",
      "{ Input filename for conversion: " + HeaderFileName(inputName) + " }",
      "{ Output BDY file creation date: " + TodayString() + " }",
      "{ Output co-ordinate format: Latitude+Longitude degrees OR Easting,Northing kilometres }",
  };
  for (const std::string& line : lines) {
    WriteLine(c, c.OutBdy, line);
    CheckInput(c);
  }
}

namespace {
// Both finite in one test: a difference of a value with itself is 0 only
// when the value is finite (infinity and NaN give NaN).
inline bool Finite(double y, double x) { return (y - y) + (x - x) == 0; }
}  // namespace

bool WritePoint(ConversionContext& c, double y, double x) {
  if (!Finite(y, x)) [[unlikely]] {
    ++c.NonFinitePoints;
    return false;
  }
  if (x < c.XMin) c.XMin = x;
  if (x > c.XMax) c.XMax = x;
  if (y < c.YMin) c.YMin = y;
  if (y > c.YMax) c.YMax = y;

  if (c.LatLong && (std::abs(y) > 90 || std::abs(x) > 360)) [[unlikely]]
    ++c.OutOfRangePoints;

  // The numbers are taken whole, however long.
  if (Writable(c, c.OutBdy)) c.OutBdy.PutPoint(y, x, c.LatLong);
  CheckInput(c);
  return true;
}

void OfferPoint(ConversionContext& c, double y, double x) {
  // Put as "not close in both" so that a point that is not finite reaches
  // WritePoint to be counted; a point not written is not kept either.
  if (c.SegmentStart || !(std::abs(y - c.KeptY) < c.MinDistance && std::abs(x - c.KeptX) < c.MinDistance)) {
    if (!WritePoint(c, y, x)) return;
    c.KeptY = y;
    c.KeptX = x;
    c.SegmentStart = false;
  }
}

void ShowSegmentNumber(ConversionContext& c, int64_t segment) { c.Ui.SegmentReached(segment); }

void ShowSegmentDone(ConversionContext& c, int64_t segment, int64_t points) { c.Ui.SegmentDone(segment, points); }

void EndSegment(ConversionContext& c) {
  // A closing point that is not finite was counted when it was offered.
  if (c.Thinning && Finite(c.LastY, c.LastX)) WritePoint(c, c.LastY, c.LastX);
  WriteLine(c, c.OutBdy, "-1");
  CheckInput(c);
}

}  // namespace tessaline
