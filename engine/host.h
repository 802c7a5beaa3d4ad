#pragma once
// What a conversion run asks of whoever drives it: the desktop program, the
// command-line tool or a test. Everything that talks to a person is here.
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
  virtual bool Cancelled() const = 0;
  virtual void Hide() = 0;
  // How far the current input has been read: done of total bytes (total 0
  // when its size is unknown). Called at the rate of SetLine or less.
  virtual void SetProgress(uint64_t done, uint64_t total) {
    (void)done;
    (void)total;
  }
};

class Host : public ProgressDisplay {
 public:
  // Modal messages: error, warning, confirmation (Yes = true), information.
  virtual void ShowError(std::string_view text) = 0;
  virtual void ShowWarning(std::string_view text) = 0;
  virtual bool Confirm(std::string_view text) = 0;
  virtual void ShowInformation(std::string_view text) = 0;

  // The co-ordinate units question: nothing when it was not closed with OK,
  // otherwise true for "Lat/Long Degrees".
  virtual std::optional<bool> AskCoordUnits() = 0;

  // The run's inputs, read when it starts.
  virtual std::string MinDistanceText() const = 0;
  virtual int FilterIndex() const = 0;
  virtual std::vector<std::string> FileList() const = 0;
  virtual std::string SaveFileName() const = 0;
  // Folder that holds "TEMP.$$$"; empty means the current working folder.
  virtual std::string TempFolder() const = 0;
};

}  // namespace tessaline
