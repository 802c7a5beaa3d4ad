#include "engine/writer.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <ctime>

#include "engine/util.h"

#ifndef TESSALINE_WEB_ADDRESS
#define TESSALINE_WEB_ADDRESS "https://tessaline.example.org"
#endif

namespace tessaline {

const char* MakerWebAddress() { return TESSALINE_WEB_ADDRESS; }

char DateSeparator() {
  char separator = '/';
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return separator;
  // The first character between two conversions of the date format, e.g. "%d.%m.%Y".
  const char* format = nl_langinfo_l(D_FMT, loc);
  for (const char* p = format; p && *p; ++p) {
    if (*p == '%') {
      if (p[1] == '\0') break;
      ++p;
      if (*p == 'E' || *p == 'O') ++p;
      continue;
    }
    if (*p != ' ') {
      separator = *p;
      break;
    }
  }
  freelocale(loc);
  return separator;
}

std::string TodayString() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const char sep = DateSeparator();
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

namespace {

std::string_view WithoutLeadingBlanks(const char* text, std::size_t n) {
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  return {text + i, n - i};
}

}  // namespace

void WritePoint(ConversionContext& c, double y, double x) {
  if (x < c.XMin) c.XMin = x;
  if (x > c.XMax) c.XMax = x;
  if (y < c.YMin) c.YMin = y;
  if (y > c.YMax) c.YMax = y;

  char first[FormatFixedCapacity];
  char second[FormatFixedCapacity];
  std::size_t n1, n2;
  char joint;
  if (c.LatLong) {
    n1 = FormatFixed(y, 10, 5, first);
    n2 = FormatFixed(x, 10, 5, second);
    joint = '+';
  } else {
    n1 = FormatFixed(y / 1000, 12, 5, first);
    n2 = FormatFixed(x / 1000, 12, 5, second);
    joint = ',';
  }
  c.Word1.Assign(first, n1);
  c.Word2.Assign(second, n2);
  // The line takes the numbers whole, even past the 80 that the work strings keep.
  const std::string_view yText = WithoutLeadingBlanks(first, n1);
  const std::string_view xText = WithoutLeadingBlanks(second, n2);
  const std::string_view lead = c.LatLong ? yText : xText;
  const std::string_view tail = c.LatLong ? xText : yText;

  if (!c.OutBdy.IsWriting()) {
    c.Fail(kNotOpenForOutput);
  } else if (char* out = c.OutBdy.Reserve(lead.size() + tail.size() + 3)) {
    std::memcpy(out, lead.data(), lead.size());
    out[lead.size()] = joint;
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
