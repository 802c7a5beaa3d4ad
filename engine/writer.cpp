#include "engine/writer.h"

#include <algorithm>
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
  for (char& ch : text) ch = IsControlChar(ch) ? '?' : BraceAsBracket(ch);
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
    WriteLine(c, c.Out.File, line);
    CheckInput(c);
  }
}

namespace {
// Both finite in one test: a difference of a value with itself is 0 only
// when the value is finite (infinity and NaN give NaN).
inline bool Finite(double y, double x) { return (y - y) + (x - x) == 0; }
}  // namespace

bool WritePoint(ConversionContext& c, double y, double x) {
  BoundaryWriter& out = c.Out;
  if (!Finite(y, x)) [[unlikely]] {
    ++out.NonFinitePoints;
    return false;
  }
  if (x < out.XMin) out.XMin = x;
  if (x > out.XMax) out.XMax = x;
  if (y < out.YMin) out.YMin = y;
  if (y > out.YMax) out.YMax = y;

  if (out.LatLong && (std::abs(y) > 90 || std::abs(x) > 360)) [[unlikely]]
    ++out.OutOfRangePoints;

  // The numbers are taken whole, however long.
  if (Writable(c, out.File)) out.File.PutPoint(y, x, out.LatLong);
  CheckInput(c);
  return true;
}

void OfferPoint(ConversionContext& c, double y, double x) {
  BoundaryWriter& out = c.Out;
  out.lastY_ = y;
  out.lastX_ = x;
  // Put as "not close in both" so that a point that is not finite reaches
  // WritePoint to be counted; a point not written is not kept either.
  if (out.SegmentStart ||
      !(std::abs(y - out.keptY_) < out.MinDistance && std::abs(x - out.keptX_) < out.MinDistance)) {
    if (!WritePoint(c, y, x)) return;
    out.keptY_ = y;
    out.keptX_ = x;
    out.SegmentStart = false;
  }
}

void ShowSegmentNumber(ConversionContext& c, int64_t segment) { c.Ui.SegmentReached(segment); }

void ShowSegmentDone(ConversionContext& c, int64_t segment, int64_t points) { c.Ui.SegmentDone(segment, points); }

void EndSegment(ConversionContext& c) {
  BoundaryWriter& out = c.Out;
  // A closing point that is not finite was counted when it was offered.
  if (out.Thinning && Finite(out.lastY_, out.lastX_)) WritePoint(c, out.lastY_, out.lastX_);
  WriteSegmentEnd(c);
  out.SegmentStart = true;
}

void WriteSegmentEnd(ConversionContext& c) {
  WriteLine(c, c.Out.File, "-1");
  CheckInput(c);
}

namespace {
// Braces in a comment would end it early.
void PutCommentText(OutputFile& f, std::string_view text) {
  char chunk[1024];
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), sizeof chunk);
    for (std::size_t i = 0; i < n; ++i) chunk[i] = BraceAsBracket(text[i]);
    f.Put({chunk, n});
    text.remove_prefix(n);
  }
}
}  // namespace

void WriteComment(ConversionContext& c, std::string_view text) {
  BeginComment(c);
  WriteCommentText(c, text);
  EndComment(c);
}

void BeginComment(ConversionContext& c) { WriteText(c, c.Out.File, "{ "); }

void WriteCommentText(ConversionContext& c, std::string_view text) {
  if (Writable(c, c.Out.File)) PutCommentText(c.Out.File, text);
}

void EndComment(ConversionContext& c) {
  WriteLine(c, c.Out.File, " }");
  CheckInput(c);
}

}  // namespace tessaline
