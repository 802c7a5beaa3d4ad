#include "run/run.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/util.h"
#include "engine/writer.h"
#include "platform/platform.h"

namespace tessaline {

namespace fs = std::filesystem;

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

std::string CompletionHeading(bool latLong) {
  return std::string("Procedure completed.\r\nCo-ordinates have been written as ") +
         (latLong ? "LATITUDE+LONGITUDE." : "EASTING,NORTHING.");
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(platform::NativePath(a), platform::NativePath(b), ec) && !ec;
}

void ConvertOneFile(ConversionContext& c, const Format& format) {
  if (format.Binary)
    OpenBinary(c, c.InShape, c.InFileName);
  else
    OpenText(c, c.InText, c.InFileName);
  CheckInput(c);
  CreateText(c, c.Out.File, c.OutFileName);
  CheckInput(c);
  WriteHeader(c, c.InFileName);
  format.Read(c);
  // A reader that met the end of its input may have met a read error there.
  CheckInput(c);
  if (format.Binary)
    CloseFile(c, c.InShape);
  else
    CloseFile(c, c.InText);
  CheckInput(c);
  CloseFile(c, c.Out.File);
  CheckInput(c);
}

// After a stop inside a segment: the output keeps the whole lines written so far.
void CloseAfterStop(ConversionContext& c) {
  if (c.InShape.IsOpen()) CloseFile(c, c.InShape);
  if (c.InText.IsOpen()) CloseFile(c, c.InText);
  c.PendingInputError = Failure{};
  if (c.Out.File.IsOpen()) CloseFile(c, c.Out.File);
  CheckInput(c);
}

// What the file gave that the user should know, in this order.
void WarnAfterFile(const ConversionContext& c, Conversation& host) {
  if (c.Out.NonFinitePoints > 0)
    host.ShowWarning(std::to_string(c.Out.NonFinitePoints) + " points without finite co-ordinates were passed over");
  if (c.Out.LatLong && c.Out.OutOfRangePoints > 0)
    host.ShowWarning(std::to_string(c.Out.OutOfRangePoints) +
                     " points lie outside the range of latitude and longitude: is the file in easting,northing "
                     "metres?");
  if (c.Out.XMin > c.Out.XMax) host.ShowWarning("No line segments found");
}

}  // namespace

std::string CompletionReport(bool latLong, double xMin, double yMin, double xMax, double yMax) {
  // Corners of nothing would be the extents' start values, which read like a place.
  if (xMin > xMax) return CompletionHeading(latLong) + "\r\nNo line work was written.";
  std::string sw, ne;
  if (latLong) {
    sw = Hemisphere(yMin, 'N', 'S') + " + " + Hemisphere(xMin, 'E', 'W');
    ne = Hemisphere(yMax, 'N', 'S') + " + " + Hemisphere(xMax, 'E', 'W');
  } else {
    sw = Kilometres(xMin) + " , " + Kilometres(yMin);
    ne = Kilometres(xMax) + " , " + Kilometres(yMax);
  }
  return CompletionHeading(latLong) + "\r\nSW corner=  " + sw + "\r\nNE corner=  " + ne;
}

std::string RunReport::Text() const {
  // The form and corners would be those of no file.
  if (Written.empty()) return "No file was converted.";
  return CompletionReport(LatLong, XMin, YMin, XMax, YMax);
}

RunReport RunConversion(const RunRequest& request, Conversation& host) {
  RunReport report;
  ConversionContext c(host, request.TempFolder);

  const RealResult minimum = ParseReal(request.MinDistance);
  c.ValCode = minimum.Code;
  if (c.ValCode != 0 || minimum.Value < 0) {
    host.ShowError("Illegal value for Minimum distance between points");
    return report;
  }
  c.Out.Thinning = minimum.Value > 0;
  c.Out.MinDistance = minimum.Value / 3600;

  // The form of every input whose file does not say it, whatever another
  // reader chose before it.
  bool unitsLatLong = request.Units != UnitsAnswer::Metres;
  if (request.Units == UnitsAnswer::Ask) {
    if (const std::optional<bool> latLong = host.AskCoordUnits()) unitsLatLong = *latLong;
  }
  c.Out.LatLong = unitsLatLong;

  const std::size_t count = request.Files.size();
  const auto finish = [&](RunOutcome outcome) {
    report.Outcome = outcome;
    report.LatLong = c.Out.LatLong;
    report.XMin = c.Out.XMin;
    report.YMin = c.Out.YMin;
    report.XMax = c.Out.XMax;
    report.YMax = c.Out.YMax;
    return report;
  };
  std::vector<std::pair<std::string, std::string>> written;  // output, input
  for (std::size_t index = 0; index < count; ++index) {
    if (host.Cancelled()) return finish(RunOutcome::Cancelled);
    c.InFileName = request.Files[index].Input;
    c.OutFileName = request.Files[index].Output;

    if (const std::string refusal = UnreadableInput(c.InFileName); !refusal.empty()) {
      host.ShowWarning(refusal);
      continue;
    }
    const Format* format = FormatOfPath(c.InFileName);
    if (format == nullptr) {
      report.LastFormat = kNoFormat;
      host.ShowWarning("Not a file type that is read (" + ExtensionList() + ") : " + c.InFileName);
      continue;
    }
    // Creating the output would empty the input before it is read.
    if (SameFile(c.InFileName, c.OutFileName)) {
      host.ShowWarning("Input and output are the same file : " + c.InFileName);
      continue;
    }
    const auto earlier = std::find_if(written.begin(), written.end(), [&](const auto& w) {
      return w.first == c.OutFileName || SameFile(w.first, c.OutFileName);
    });
    if (earlier != written.end()) {
      host.ShowWarning("Output " + c.OutFileName + " was written from " + earlier->second +
                       " in this run, not converted : " + c.InFileName);
      continue;
    }
    if (Exists(c.OutFileName)) {
      const bool replace = host.AskReplace(c.OutFileName);
      if (host.Cancelled()) return finish(RunOutcome::Cancelled);
      if (!replace) continue;
    }

    report.LastFormat = format->Code;
    if (format->TakesUnitsAnswer) c.Out.LatLong = unitsLatLong;
    // Reset only for a file converted: the report's corners are those of the
    // last file written, whatever inputs were passed over after it.
    c.Out.StartInput();
    report.Written.push_back(c.OutFileName);
    host.FileStarted(FileFacts{index, count, c.InFileName, c.OutFileName});
    c.SegmentNo = 0;
    c.Refused = false;
    c.Watch.Restart();
    try {
      ConvertOneFile(c, *format);
    } catch (const RunStopped&) {
      CloseAfterStop(c);
      return finish(RunOutcome::Cancelled);
    }
    written.emplace_back(c.OutFileName, c.InFileName);
    if (host.Cancelled()) return finish(RunOutcome::Cancelled);
    if (!c.Refused) WarnAfterFile(c, host);
  }
  if (host.Cancelled()) return finish(RunOutcome::Cancelled);
  host.Hide();
  return finish(RunOutcome::Completed);
}

}  // namespace tessaline
