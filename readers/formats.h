#pragma once
// The formats read, one row each: what the run, both faces and the help
// know of a format. A new format is a reader and a row here.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/context.h"

namespace tessaline {

// What the settings file stores for a format: the values stay as they are.
enum FileTypeCode : uint8_t {
  kNoFormat = 0,
  kUsgsDat = 1,
  kE00 = 2,
  kPsuTxt = 3,
  kMif = 4,
  kDxf = 5,
  kShape = 6,
};

struct Format {
  FileTypeCode Code;
  std::string_view Extension;    // upper case, with its dot: ".DAT"
  std::string_view Description;  // the open dialog's filter
  std::string_view HelpName;     // tessaline-convert --help
  bool Binary;                   // read from InShape, not InText
  // The file does not say whether its co-ordinates are degrees or metres,
  // so the units answer decides.
  bool TakesUnitsAnswer;
  void (*Read)(ConversionContext& c);
};

// In the open dialog's order.
std::span<const Format> Formats();
// Nothing for an extension that is not read.
const Format* FormatOfExtension(std::string_view upperExtension);
const Format* FormatOfPath(std::string_view path);
const Format* FormatOfCode(int code);

// "*.[dD][aA][tT]": the extension in either case of letters, also where the
// file system tells the cases apart.
std::string FilterPattern(const Format& format);
// ".DAT, .E00, .TXT, .MIF, .DXF or .SHP"
std::string ExtensionList();
// The formats as --help lists them, each line ending with a line feed.
std::string HelpFormatLines();

}  // namespace tessaline
