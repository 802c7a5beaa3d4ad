#include "run/run.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "engine/files.h"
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

// The run's view of its host: every call passes through, and the errors that
// a reader shows, its refusals of a file, are counted, so that a refused file
// gets no second warning from the run.
class CountingHost final : public Host {
 public:
  explicit CountingHost(Host& host) : host_(host) {}
  int Errors() const { return errors_; }

  void Start(std::string_view title) override { host_.Start(title); }
  void SetLine(int line, std::string_view text) override { host_.SetLine(line, text); }
  bool Cancelled() const override { return host_.Cancelled(); }
  void Hide() override { host_.Hide(); }
  void SetProgress(uint64_t done, uint64_t total) override { host_.SetProgress(done, total); }
  bool MustStopNow() const override { return host_.MustStopNow(); }
  void SetInputNumber(std::size_t index, std::size_t count) override { host_.SetInputNumber(index, count); }
  void ShowError(std::string_view text) override {
    ++errors_;
    host_.ShowError(text);
  }
  void ShowWarning(std::string_view text) override { host_.ShowWarning(text); }
  bool Confirm(std::string_view text) override { return host_.Confirm(text); }
  void ShowInformation(std::string_view text) override { host_.ShowInformation(text); }
  void ShowCompletion(std::string_view report, bool latLong, bool lastWroteNothing) override {
    host_.ShowCompletion(report, latLong, lastWroteNothing);
  }
  std::optional<bool> AskCoordUnits() override { return host_.AskCoordUnits(); }
  std::string MinDistanceText() const override { return host_.MinDistanceText(); }
  int FilterIndex() const override { return host_.FilterIndex(); }
  std::vector<std::string> FileList() const override { return host_.FileList(); }
  std::string SaveFileName() const override { return host_.SaveFileName(); }
  std::string OutputFileName(std::size_t index) const override { return host_.OutputFileName(index); }
  std::string TempFolder() const override { return host_.TempFolder(); }

 private:
  Host& host_;
  int errors_ = 0;
};

void ConvertOneFile(ConversionContext& c, const Format& format) {
  if (format.Binary)
    OpenBinary(c, c.InShape, c.InFileName);
  else
    OpenText(c, c.InText, c.InFileName);
  CheckInput(c);
  CreateText(c, c.OutBdy, c.OutFileName);
  CheckInput(c);
  WriteHeader(c, c.InFileName);
  format.Read(c);
  // A reader that met the end of its input may have met a read error there.
  CheckInput(c);
  if (format.Code == kUsgsDat) {
    WriteLine(c, c.OutBdy, "-1");
    CheckInput(c);
  }
  if (format.Binary)
    CloseFile(c, c.InShape);
  else
    CloseFile(c, c.InText);
  CheckInput(c);
  CloseFile(c, c.OutBdy);
  CheckInput(c);
}

// After a stop inside a segment: the output keeps the whole lines written so far.
void CloseAfterStop(ConversionContext& c) {
  if (c.InShape.IsOpen()) CloseFile(c, c.InShape);
  if (c.InText.IsOpen()) CloseFile(c, c.InText);
  c.PendingInputError = Failure{};
  if (c.OutBdy.IsOpen()) CloseFile(c, c.OutBdy);
  CheckInput(c);
}

// What the file gave that the user should know, in this order.
void WarnAfterFile(const ConversionContext& c, Host& host) {
  if (c.NonFinitePoints > 0)
    host.ShowWarning(std::to_string(c.NonFinitePoints) + " points without finite co-ordinates were passed over");
  if (c.LatLong && c.OutOfRangePoints > 0)
    host.ShowWarning(std::to_string(c.OutOfRangePoints) +
                     " points lie outside the range of latitude and longitude: is the file in easting,northing "
                     "metres?");
  if (c.XMin > c.XMax) host.ShowWarning("No line segments found");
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
  return CompletionHeading(latLong) + "\r\nSW corner=  " + sw + "\r\nNE corner=  " + ne;
}

std::string CompletionReportWithoutCorners(bool latLong) {
  return CompletionHeading(latLong) + "\r\nNo line work was written.";
}

RunOutcome ConvertButtonClick(Host& host, uint8_t& fileType) {
  CountingHost ui(host);
  ConversionContext c(ui, host.TempFolder());

  const RealResult minimum = ParseReal(host.MinDistanceText());
  c.ValCode = minimum.Code;
  if (c.ValCode != 0 || minimum.Value < 0) {
    host.ShowError("Illegal value for Minimum distance between points");
    return RunOutcome::Refused;
  }
  c.Thinning = minimum.Value > 0;
  c.MinDistance = minimum.Value / 3600;

  // The form of every DXF and Shape input, whatever another reader chose
  // before it.
  bool unitsLatLong = false;
  if (const Format* filter = FormatOfCode(host.FilterIndex()); filter && filter->TakesUnitsAnswer) {
    unitsLatLong = true;
    if (const std::optional<bool> latLong = host.AskCoordUnits()) unitsLatLong = *latLong;
  }
  c.LatLong = unitsLatLong;

  const std::vector<std::string> files = host.FileList();
  std::vector<std::pair<std::string, std::string>> written;  // output, input
  for (std::size_t index = 0; index < files.size(); ++index) {
    if (host.Cancelled()) return RunOutcome::Cancelled;
    c.InFileName = files[index];
    c.OutFileName = host.OutputFileName(index);

    if (const std::string refusal = UnreadableInput(c.InFileName); !refusal.empty()) {
      host.ShowWarning(refusal);
      continue;
    }
    const Format* format = FormatOfPath(c.InFileName);
    if (format == nullptr) {
      fileType = kNoFormat;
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
      const bool replace = host.Confirm("Replace existing file " + c.OutFileName + "?");
      if (host.Cancelled()) return RunOutcome::Cancelled;
      if (!replace) continue;
    }

    fileType = format->Code;
    if (format->TakesUnitsAnswer) c.LatLong = unitsLatLong;
    // Reset only for a file converted: the report's corners are those of the
    // last file written, whatever inputs were passed over after it.
    c.XMin = 1e30;
    c.YMin = 1e30;
    c.XMax = -1e30;
    c.YMax = -1e30;
    host.SetInputNumber(index, files.size());
    host.Start("Creating " + FileNamePart(c.OutFileName) + " from " + FileNamePart(c.InFileName));
    c.SegmentStart = true;
    c.SegmentNo = 0;
    c.NonFinitePoints = 0;
    c.OutOfRangePoints = 0;
    c.Watch.Restart();
    const int refusalsBefore = ui.Errors();
    try {
      ConvertOneFile(c, *format);
    } catch (const RunStopped&) {
      CloseAfterStop(c);
      return RunOutcome::Cancelled;
    }
    written.emplace_back(c.OutFileName, c.InFileName);
    if (host.Cancelled()) return RunOutcome::Cancelled;
    if (ui.Errors() == refusalsBefore) WarnAfterFile(c, host);
  }
  if (host.Cancelled()) return RunOutcome::Cancelled;
  host.Hide();
  host.ShowCompletion(CompletionReport(c.LatLong, c.XMin, c.YMin, c.XMax, c.YMax), c.LatLong, c.XMin > c.XMax);
  return RunOutcome::Completed;
}

}  // namespace tessaline
