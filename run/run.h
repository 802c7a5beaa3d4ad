#pragma once
// The run: checks the minimum distance, asks the units question when needed,
// then converts each input into its boundary file, picking the reader by the
// input's extension.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/host.h"
#include "engine/util.h"
#include "readers/formats.h"

namespace tessaline {

enum class RunOutcome { Refused, Completed, Cancelled };

// Runs the conversion of every input of host.FileList() into
// host.OutputFileName(index). An input that is missing, not a regular file,
// of no known type, or whose output is its input or was written from another
// input of the run, is skipped with a warning. After each input, warnings of
// what it gave: points without finite co-ordinates, points outside the range
// of latitude and longitude, no line work at all. DXF and Shape inputs take
// the units answer. fileType takes the code of the last input taken up (0 for
// an unknown type). An error ends the run with an InputError whose text names
// the file; a stop ends it Cancelled, with the output closed.
RunOutcome ConvertButtonClick(Host& host, uint8_t& fileType);

// The completion report of a run whose last input had these extents.
std::string CompletionReport(bool latLong, double xMin, double yMin, double xMax, double yMax);
// The same, when the last input wrote no line work: its corners are words.
std::string CompletionReportWithoutCorners(bool latLong);

}  // namespace tessaline
