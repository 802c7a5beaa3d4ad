#include "engine/writer.h"

#include <cmath>
#include <ctime>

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

void WriteHeader(ConversionContext& c, std::string_view inputName) {
  const std::string lines[] = {
      std::string("{ ") + kMainTitle + " (" + MakerWebAddress() + ") }",
      "{ Utility program for conversion of digital map files to Quorvel BDY format }",
      "{ Input filename for conversion: " + std::string(inputName) + " }",
      "{ Output BDY file creation date: " + TodayString() + " }",
      "{ Output co-ordinate format: Latitude+Longitude degrees OR Easting,Northing kilometres }",
  };
  for (const std::string& line : lines) {
    WriteLine(c, c.OutBdy, line);
    CheckInput(c);
  }
}

void WritePoint(ConversionContext& c, double y, double x) {
  if (x < c.XMin) c.XMin = x;
  if (x > c.XMax) c.XMax = x;
  if (y < c.YMin) c.YMin = y;
  if (y > c.YMax) c.YMax = y;

  char yText[FormatFixedCapacity];
  char xText[FormatFixedCapacity];
  std::size_t yLength, xLength, width;
  if (c.LatLong) {
    yLength = FormatFixedUnpadded(y, 5, yText);
    xLength = FormatFixedUnpadded(x, 5, xText);
    width = 10;
  } else {
    yLength = FormatFixedUnpadded(y / 1000, 5, yText);
    xLength = FormatFixedUnpadded(x / 1000, 5, xText);
    width = 12;
  }
  c.Word1.AssignPadded(yText, yLength, width);
  c.Word2.AssignPadded(xText, xLength, width);

  // The line takes the numbers whole, even past the 80 that the work strings keep.
  const std::string_view lead = c.LatLong ? std::string_view(yText, yLength) : std::string_view(xText, xLength);
  const std::string_view tail = c.LatLong ? std::string_view(xText, xLength) : std::string_view(yText, yLength);
  if (!c.OutBdy.IsWriting()) {
    c.Fail(kNotOpenForOutput);
  } else if (char* out = c.OutBdy.Reserve(lead.size() + tail.size() + 3)) {
    std::memcpy(out, lead.data(), lead.size());
    out[lead.size()] = c.LatLong ? '+' : ',';
    std::memcpy(out + lead.size() + 1, tail.data(), tail.size());
    std::size_t n = lead.size() + 1 + tail.size();
    out[n++] = '\r';
    out[n++] = '\n';
    c.OutBdy.Commit(n);
  }
  CheckInput(c);
}

void OfferPoint(ConversionContext& c, double y, double x) {
  if (c.SegmentStart || std::abs(y - c.KeptY) >= c.MinDistance ||
      std::abs(x - c.KeptX) >= c.MinDistance) {
    c.KeptY = y;
    c.KeptX = x;
    WritePoint(c, y, x);
    c.SegmentStart = false;
  }
}

void EndSegment(ConversionContext& c) {
  if (c.Thinning) WritePoint(c, c.LastY, c.LastX);
  WriteLine(c, c.OutBdy, "-1");
  CheckInput(c);
}

}  // namespace tessaline
