#include "run/run.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/util.h"
#include "engine/writer.h"
#include "platform/platform.h"
#include "readers/readers.h"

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

// An output is written under a name of its own beside it and given its
// name when the reader has finished, so that a stop or a failed write never
// leaves a cut file where a good one was. A device or a named pipe is
// written as it stands; a link, beside the file it leads to.
class PendingOutput {
 public:
  explicit PendingOutput(const std::string& output) {
    std::error_code ec;
    const fs::path path = platform::NativePath(output);
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      writePath_ = output;
      return;
    }
    target_ = output;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
      const fs::path resolved = fs::weakly_canonical(path, ec);
      if (!ec) target_ = platform::Utf8Path(resolved);
    }
    writePath_ = temporary_ = platform::CreateFileBeside(target_);
  }
  ~PendingOutput() {
    if (temporary_.empty()) return;
    std::error_code ec;
    fs::remove(platform::NativePath(temporary_), ec);
  }
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Empty, with errno set, when no file could be made.
  const std::string& WritePath() const { return writePath_; }
  // Gives the finished file the output's name; false, with errno set, when
  // it cannot.
  bool PutInPlace() {
    if (temporary_.empty()) return true;
    if (!platform::MoveIntoPlace(temporary_, target_)) return false;
    temporary_.clear();
    return true;
  }

 private:
  std::string writePath_;
  std::string target_;
  std::string temporary_;
};

// Input faults that end a reader's work at a place in its input: what came
// before that place was converted, and is kept.
bool EndsAtAPlaceInTheInput(int32_t code) { return code == kInvalidNumeric || code == kReadBeyondEnd; }

// False when the conversion was stopped: the output is then left as it was.
bool ConvertOneFile(ConversionContext& c, const Format& format) {
  if (format.Binary)
    OpenBinary(c, c.InShape, c.InFileName);
  else
    OpenText(c, c.InText, c.InFileName);
  CheckInput(c);
  PendingOutput output(c.OutFileName);
  // Unwinding, the output is closed before its temporary file goes: an open
  // file cannot be removed everywhere.
  struct CloseOnUnwind {
    ConversionContext& c;
    ~CloseOnUnwind() {
      if (!c.Out.File.IsOpen()) return;
      const Failure kept = c.PendingInputError;
      c.Out.File.Close();
      c.PendingInputError = kept;
    }
  } closeOnUnwind{c};
  if (output.WritePath().empty()) c.PendingInputError = SystemFailure(errno, c.OutFileName);
  CheckInput(c);
  CreateText(c, c.Out.File, output.WritePath(), c.OutFileName);
  CheckInput(c);
  WriteHeader(c, c.InFileName);
  std::optional<Failure> inputFault;
  std::string place;
  try {
    format.Read(c);
    // A reader that met the end of its input may have met a read error there.
    CheckInput(c);
  } catch (const InputError& e) {
    if (!EndsAtAPlaceInTheInput(e.Code)) throw;
    inputFault = Failure{e.Code, e.SystemError, e.File};
    // Found again only now, so that reading counts no lines.
    if (const std::optional<uint64_t> offset = format.Binary ? std::nullopt : c.InText.FileOffset();
        offset && e.File == c.InFileName) {
      if (const std::optional<uint64_t> line = LineBefore(c.InFileName, *offset))
        place = "line " + std::to_string(*line);
    }
  }
  if (format.Binary)
    CloseFile(c, c.InShape);
  else
    CloseFile(c, c.InText);
  CheckInput(c);
  CloseFile(c, c.Out.File);
  CheckInput(c);
  if (c.Ui.Cancelled()) return false;
  if (!output.PutInPlace()) {
    c.PendingInputError = SystemFailure(errno, c.OutFileName);
    CheckInput(c);
  }
  if (inputFault)
    throw InputError(*inputFault, place, FileNamePart(c.OutFileName) + " holds what was converted before it");
  return true;
}

// What a stop left of an output.
std::string StoppedText(const std::string& output, bool existed) {
  return existed ? "Stopped: the earlier " + FileNamePart(output) + " is unchanged"
                 : "Stopped: " + FileNamePart(output) + " was not written";
}

// What the file gave that the user should know, in this order.
void WarnAfterFile(const ConversionContext& c, Conversation& host) {
  if (c.Out.NonFinitePoints > 0)
    host.ShowWarning(std::to_string(c.Out.NonFinitePoints) + " points without finite co-ordinates were passed over");
  if (c.Out.LatLong && c.Out.OutOfRangePoints > 0)
    host.ShowWarning(std::to_string(c.Out.OutOfRangePoints) +
                     " points lie outside the range of latitude and longitude: is the file in easting,northing "
                     "metres?");
  if (c.Out.WroteNothing()) host.ShowWarning("No line segments found");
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
  // What the run reads: an output must never replace it. Found once, so
  // that a batch costs the same per file however long it is.
  std::set<platform::FileId> inputs;
  std::vector<std::optional<platform::FileId>> inputIds;  // of each input, in the request's order
  for (const RunFile& file : request.Files) {
    inputIds.push_back(platform::IdentifyFile(file.Input));
    if (inputIds.back()) inputs.insert(*inputIds.back());
    const Format* format = FormatOfPath(file.Input);
    if (format == nullptr || format->Code != kMif) continue;
    for (const std::string& mid : MidFileNames(file.Input))
      if (const auto id = platform::IdentifyFile(mid)) inputs.insert(*id);
  }
  std::map<platform::FileId, std::string> writtenFrom;  // outputs written, with their inputs
  std::map<std::string, std::string> writtenNames;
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
    const std::optional<platform::FileId> outputId = platform::IdentifyFile(c.OutFileName);
    // Creating the output would empty the input before it is read.
    if (outputId && outputId == inputIds[index]) {
      host.ShowWarning("Input and output are the same file : " + c.InFileName);
      continue;
    }
    const auto byName = writtenNames.find(c.OutFileName);
    const auto byId = outputId ? writtenFrom.find(*outputId) : writtenFrom.end();
    if (byName != writtenNames.end() || byId != writtenFrom.end()) {
      const std::string& earlier = byName != writtenNames.end() ? byName->second : byId->second;
      host.ShowWarning("Output " + c.OutFileName + " was written from " + earlier + " in this run, not converted : " +
                       c.InFileName);
      continue;
    }
    if (outputId && inputs.count(*outputId) != 0) {
      host.ShowWarning("Output would replace an input of this run: " + c.OutFileName);
      continue;
    }
    const bool existed = outputId.has_value();
    if (existed) {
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
    bool finished = false;
    try {
      finished = ConvertOneFile(c, *format);
    } catch (const RunStopped&) {
      // The output was closed as the stop unwound; the inputs close with
      // the context.
    }
    if (!finished) {
      report.Written.pop_back();
      host.FileFinished();
      host.ShowWarning(StoppedText(c.OutFileName, existed));
      return finish(RunOutcome::Cancelled);
    }
    writtenNames.emplace(c.OutFileName, c.InFileName);
    if (const auto id = platform::IdentifyFile(c.OutFileName)) writtenFrom.emplace(*id, c.InFileName);
    if (host.Cancelled()) return finish(RunOutcome::Cancelled);
    if (!c.Refused) WarnAfterFile(c, host);
    host.FileFinished();
  }
  if (host.Cancelled()) return finish(RunOutcome::Cancelled);
  host.Hide();
  return finish(RunOutcome::Completed);
}

}  // namespace tessaline
