#pragma once
// The batch driver: checks the minimum distance, asks the units question when
// needed, then converts each selected file into its boundary file.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/host.h"

namespace tessaline {

enum class RunOutcome { Refused, Completed, Cancelled };

// File types, equal to the open dialog's filter indexes.
enum FileTypeCode : uint8_t {
  kNoFormat = 0,
  kUsgsDat = 1,
  kE00 = 2,
  kPsuTxt = 3,
  kMif = 4,
  kDxf = 5,
  kShape = 6,
};

// Upper-cased extension of a path's file name ("" when it has none).
std::string UpperExtension(std::string_view path);
uint8_t FileTypeOfExtension(std::string_view upperExtension);
// ROADS.DAT -> ROADS.bdy; a name of three characters or fewer gives "bdy".
std::string DerivedOutputName(std::string_view fileName);
std::string FileNamePart(std::string_view path);
std::string FolderPart(std::string_view path);  // with its final separator

// Runs a batch. fileType keeps its value unless a file is converted, when it
// takes that file's code. InputError and other errors leave it.
RunOutcome ConvertButtonClick(Host& host, uint8_t& fileType);

// The completion report of a batch whose last file had these extents.
std::string CompletionReport(bool latLong, double xMin, double yMin, double xMax, double yMax);

}  // namespace tessaline
