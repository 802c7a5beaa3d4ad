/*
 * Keeps one constant table of formats and answers lookups, dialog patterns and help text by
 * walking its rows in order, so row order is also display order. Lookups return pointers into that
 * table, which stay valid for the whole run, or null when no row matches.
 */
#include "readers/formats.h"

#include <array>

#include "engine/util.h"
#include "readers/readers.h"

namespace tessaline {

namespace {

constexpr std::array kFormats = {
    Format{kUsgsDat, ".DAT", "USGS DAT files (.DAT)", "USGS MAPGEN", false, false, ReadUsgsDat},
    Format{kE00, ".E00", "ARC/INFO export files (.e00)", "ARC/INFO export", false, false, ReadE00},
    Format{kPsuTxt, ".TXT", "PSU DCW TXT files (.TXT)", "PSU DCW polygon text", false, false, ReadPsuTxt},
    Format{kMif, ".MIF", "MapInfo files (.MIF)", "MapInfo Interchange (with its .MID)", false, false, ReadMif},
    Format{kDxf, ".DXF", "AutoCAD files (.DXF)", "AutoCAD DXF", false, true, ReadDxf},
    Format{kShape, ".SHP", "ESRI Shape files (.SHP)", "ESRI Shape (polylines, polygons)", true, true, ReadShape},
};

}  // namespace

std::span<const Format> Formats() { return kFormats; }

// The comparison is exact: ".dat" finds nothing, so callers pass upper case with the dot.
const Format* FormatOfExtension(std::string_view ext) {
  for (const Format& f : kFormats)
    if (f.Extension == ext) return &f;
  return nullptr;
}

const Format* FormatOfPath(std::string_view path) { return FormatOfExtension(UpperExtension(path)); }

// kNoFormat has no row, so code 0 gives null like an unknown code.
const Format* FormatOfCode(int code) {
  for (const Format& f : kFormats)
    if (f.Code == code) return &f;
  return nullptr;
}

std::string FilterPattern(const Format& format) {
  std::string pattern = "*";
  // Only letters need a bracket pair; the dot and digits go in as they are, so ".E00" gives
  // "*.[eE]00".
  for (const char ch : format.Extension) {
    if (ch >= 'A' && ch <= 'Z') {
      pattern += '[';
      pattern += static_cast<char>(ch - 'A' + 'a');
      pattern += ch;
      pattern += ']';
    } else {
      pattern += ch;
    }
  }
  return pattern;
}

std::string ExtensionList() {
  std::string text;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    if (i > 0) text += i + 1 == kFormats.size() ? " or " : ", ";
    text += kFormats[i].Extension;
  }
  return text;
}

std::string HelpFormatLines() {
  // Entries start at these columns, at least two blanks after the one before.
  constexpr std::size_t kStops[] = {2, 27, 53};
  std::string text, line;
  for (const Format& f : kFormats) {
    const std::string entry = std::string(f.Extension) + "  " + std::string(f.HelpName);
    std::size_t column = 0;
    // Takes the first stop that leaves two blanks after the text so far. After a 19-character line
    // the next entry needs column 21 or more and gets 27; after 79 characters no stop fits, column
    // stays 0 and the line is flushed.
    for (const std::size_t stop : kStops) {
      if (stop >= (line.empty() ? 0 : line.size() + 2)) {
        column = stop;
        break;
      }
    }
    if (!line.empty() && column < line.size() + 2) {
      text += line + '\n';
      line.clear();
      column = kStops[0];
    }
    line.append(column - line.size(), ' ');
    line += entry;
  }
  if (!line.empty()) text += line + '\n';
  return text;
}

}  // namespace tessaline
