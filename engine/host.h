#pragma once
// What a conversion run asks of whoever drives it: the desktop program, the
// command-line tool or a test. Everything that talks to a person is here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

// Start/SetLine/Cancelled/Hide: the progress display of one run.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void Start(std::string_view title) = 0;
  // Also the moment to let the user interface handle what is waiting.
  virtual void SetLine(int line, std::string_view text) = 0;
  // A request to stop at the end of the segment (or inside one that goes on
  // for more than about a second).
  virtual bool Cancelled() const = 0;
  virtual void Hide() = 0;
  // How far the current input has been read: done of total bytes (total 0
  // when its size is unknown). Called at the rate of SetLine or less, also
  // inside a long segment: the moment to see a Cancel there too.
  virtual void SetProgress(uint64_t done, uint64_t total) {
    (void)done;
    (void)total;
  }
  // A request to stop without waiting for the end of the segment: the
  // program is being ended.
  virtual bool MustStopNow() const { return false; }
  // Which of the run's inputs the next Start is for: index from 0, of count.
  virtual void SetInputNumber(std::size_t index, std::size_t count) {
    (void)index;
    (void)count;
  }
};

class Host : public ProgressDisplay {
 public:
  // Modal messages: error, warning, confirmation (Yes = true), information.
  virtual void ShowError(std::string_view text) = 0;
  virtual void ShowWarning(std::string_view text) = 0;
  virtual bool Confirm(std::string_view text) = 0;
  virtual void ShowInformation(std::string_view text) = 0;
  // The end of a run that was not cancelled: the completion report (lines
  // end with CR LF), the co-ordinate form it gives, and whether the last
  // input wrote no line work, when its corners are only the extents' start
  // values. By default the report as an information message.
  virtual void ShowCompletion(std::string_view report, bool latLong, bool lastWroteNothing) {
    (void)latLong;
    (void)lastWroteNothing;
    ShowInformation(report);
  }

  // The co-ordinate units question: nothing when it was not closed with OK,
  // otherwise true for "Lat/Long Degrees".
  virtual std::optional<bool> AskCoordUnits() = 0;

  // The run's inputs, read when it starts.
  virtual std::string MinDistanceText() const = 0;
  virtual int FilterIndex() const = 0;
  virtual std::vector<std::string> FileList() const = 0;
  // The save dialog's answer: the output of a single input, or a name in the
  // folder that takes the outputs of several.
  virtual std::string SaveFileName() const { return {}; }
  // Where input index of FileList() is written. By default as the save
  // dialog's answer has it: SaveFileName() for a single input; for several,
  // each named after its input (ROADS.DAT -> ROADS.bdy) in that folder.
  virtual std::string OutputFileName(std::size_t index) const;
  // Folder that holds "TEMP.$$$"; empty means the current working folder.
  virtual std::string TempFolder() const = 0;
};

}  // namespace tessaline
