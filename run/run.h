#pragma once
// The run: checks the minimum distance, asks the units question when the
// request says so, then converts each input into its boundary file with the
// reader its extension names. A face hands it a request and talks with the
// person for it through a Conversation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversation.h"
#include "readers/formats.h"
#include "run/naming.h"

namespace tessaline {

enum class RunOutcome { Refused, Completed, Cancelled };

// The form of the inputs whose files do not say it (TakesUnitsAnswer).
enum class UnitsAnswer { Ask, Degrees, Metres };

struct RunFile {
  std::string Input;   // full paths
  std::string Output;
};

// What a run is asked to do.
struct RunRequest {
  std::vector<RunFile> Files;
  // As typed: seconds of arc for latitude/longitude files, metres for
  // easting/northing files. The run refuses a text that is not a number.
  std::string MinDistance = "0";
  UnitsAnswer Units = UnitsAnswer::Degrees;
  // Where "TEMP.$$$" lies; empty: the current working folder.
  std::string TempFolder;
};

// How a run ended, and what its completion report says.
struct RunReport {
  RunOutcome Outcome = RunOutcome::Refused;
  // The code of the last input taken up (kNoFormat for one of no format);
  // nothing when none was.
  std::optional<uint8_t> LastFormat;
  // The outputs written, in the run's order.
  std::vector<std::string> Written;
  // The form and extents of the last input converted.
  bool LatLong = false;
  double XMin = 1e30, YMin = 1e30, XMax = -1e30, YMax = -1e30;

  // The last input wrote no line work: it has no corners to report.
  bool LastWroteNothing() const { return XMin > XMax; }
  // "Procedure completed." with the form and the corners, lines ending with
  // CR LF; "No file was converted." when none was.
  std::string Text() const;
};

// Converts every input of the request. An input that is missing, not a
// regular file, of no known format, or whose output is its input or was
// written from another input of the run, is skipped with a warning. After
// each input, warnings of what it gave: points without finite co-ordinates,
// points outside the range of latitude and longitude, no line work at all.
// An error ends the run with an InputError whose text names the file; a
// stop ends it Cancelled, with the output closed.
RunReport RunConversion(const RunRequest& request, Conversation& conversation);

// The completion report of a run whose last input had these extents; when
// it wrote no line work, that in place of the corners.
std::string CompletionReport(bool latLong, double xMin, double yMin, double xMax, double yMax);

}  // namespace tessaline
