#include "run/run.h"

#include <filesystem>
#include <system_error>

#include "engine/context.h"
#include "readers/readers.h"
#include "engine/util.h"
#include "engine/writer.h"

namespace tessaline {

std::string FileNamePart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderPart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string UpperExtension(std::string_view path) {
  const std::string name = FileNamePart(path);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot);
  for (char& ch : ext)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return ext;
}

uint8_t FileTypeOfExtension(std::string_view ext) {
  if (ext == ".DAT") return kUsgsDat;
  if (ext == ".E00") return kE00;
  if (ext == ".TXT") return kPsuTxt;
  if (ext == ".MIF") return kMif;
  if (ext == ".DXF") return kDxf;
  if (ext == ".SHP") return kShape;
  return kNoFormat;
}

std::string DerivedOutputName(std::string_view fileName) {
  const std::size_t keep = fileName.size() > 3 ? fileName.size() - 3 : 0;
  return std::string(fileName.substr(0, keep)) + "bdy";
}

namespace {

std::string StripLeadingBlanks(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string Hemisphere(double value, char positive, char negative) {
  std::string text = StripLeadingBlanks(FormatFixed(value, 10, 5));
  if (!text.empty() && text[0] == '-') return text.substr(1) + negative;
  return text + positive;
}

std::string Kilometres(double metres) { return StripLeadingBlanks(FormatFixed(metres / 1000, 12, 5)); }

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

void ConvertOneFile(ConversionContext& c, uint8_t fileType) {
  if (fileType == kShape)
    OpenBinary(c, c.InShape, c.InFileName);
  else
    OpenText(c, c.InText, c.InFileName);
  CheckInput(c);
  CreateText(c, c.OutBdy, c.OutFileName);
  CheckInput(c);
  WriteHeader(c, c.InFileName);
  switch (fileType) {
    case kUsgsDat: ReadUsgsDat(c); break;
    case kE00: ReadE00(c); break;
    case kPsuTxt: ReadPsuTxt(c); break;
    case kMif: ReadMif(c); break;
    case kDxf: ReadDxf(c); break;
    case kShape: ReadShape(c); break;
    default: break;  // header block only
  }
  if (fileType == kUsgsDat) {
    WriteLine(c, c.OutBdy, "-1");
    CheckInput(c);
  }
  if (fileType == kShape)
    CloseFile(c, c.InShape);
  else
    CloseFile(c, c.InText);
  CheckInput(c);
  CloseFile(c, c.OutBdy);
  CheckInput(c);
}

}  // namespace

std::string CompletionReport(bool latLong, double xMin, double yMin, double xMax, double yMax) {
  std::string sw, ne;
  if (latLong) {
    sw = Hemisphere(yMin, 'N', 'S') + " + " + Hemisphere(xMin, 'E', 'W');
    ne = Hemisphere(yMax, 'N', 'S') + " + " + Hemisphere(xMax, 'E', 'W');
  } else {
    sw = Kilometres(xMin) + " , " + Kilometres(yMin);
    ne = Kilometres(xMax) + " , " + Kilometres(yMax);
  }
  return std::string("Procedure completed.\r\n") + "Co-ordinates have been written as " +
         (latLong ? "LATITUDE+LONGITUDE." : "EASTING,NORTHING.") + "\r\nSW corner=  " + sw +
         "\r\nNE corner=  " + ne;
}

RunOutcome ConvertButtonClick(Host& host, uint8_t& fileType) {
  ConversionContext c(host, host.TempFolder());

  const RealResult minimum = ParseReal(host.MinDistanceText());
  c.ValCode = minimum.Code;
  if (c.ValCode != 0 || minimum.Value < 0) {
    host.ShowError("Illegal value for Minimum distance between points");
    return RunOutcome::Refused;
  }
  c.Thinning = minimum.Value > 0;
  c.MinDistance = minimum.Value / 3600;

  if (host.FilterIndex() >= 5) {
    c.LatLong = true;
    if (const std::optional<bool> latLong = host.AskCoordUnits()) c.LatLong = *latLong;
  }

  const std::vector<std::string> files = host.FileList();
  const std::string saveName = host.SaveFileName();
  const std::size_t fileCount = files.size();
  for (std::size_t position = 0; position < fileCount; ++position) {
    c.XMin = 1e30;
    c.YMin = 1e30;
    c.XMax = -1e30;
    c.YMax = -1e30;
    c.InFileName = files[position];
    c.OutFileName = saveName;
    if (fileCount > 1) c.OutFileName = FolderPart(saveName) + DerivedOutputName(FileNamePart(c.InFileName));

    std::error_code ec;
    if (!std::filesystem::exists(c.InFileName, ec)) {
      host.ShowWarning("File not found : " + c.InFileName);
      continue;
    }
    // Creating the output would empty the input before it is read.
    if (SameFile(c.InFileName, c.OutFileName)) {
      host.ShowWarning("Input and output are the same file : " + c.InFileName);
      continue;
    }
    if (std::filesystem::exists(c.OutFileName, ec)) {
      if (!host.Confirm("Replace existing file " + c.OutFileName + "?")) continue;
    }
    const uint8_t type = FileTypeOfExtension(UpperExtension(c.InFileName));
    fileType = type;
    host.Start("Creating " + FileNamePart(c.OutFileName) + " from " + FileNamePart(c.InFileName));
    c.SegmentStart = true;
    c.SegmentNo = 0;
    ConvertOneFile(c, type);
    if (host.Cancelled()) return RunOutcome::Cancelled;
  }
  if (host.Cancelled()) return RunOutcome::Cancelled;
  host.Hide();
  host.ShowInformation(CompletionReport(c.LatLong, c.XMin, c.YMin, c.XMax, c.YMax));
  return RunOutcome::Completed;
}

}  // namespace tessaline
