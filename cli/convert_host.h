#pragma once
// The command-line face of a run: messages on stderr, the report on stdout,
// progress on a terminal, Ctrl-C as the Cancel button and a termination
// signal as a stop without waiting.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversation.h"

namespace tessaline::cli {

struct Options {
  std::string MinDistance = "0";
  bool LatLong = true;
  bool Force = false;
  bool Quiet = false;
  bool EraseByEscape = true;  // the terminal erases the rest of a line on "\033[K"
};

class ConvertHost : public StatusLineConversation {
 public:
  explicit ConvertHost(const Options& options);

  void FileStarted(const FileFacts& file) override;
  void BytesRead(uint64_t done, uint64_t total) override;
  bool Cancelled() const override;
  bool MustStopNow() const override;
  void Hide() override;

  void ShowError(std::string_view text) override;
  void ShowWarning(std::string_view text) override;
  bool AskReplace(std::string_view output) override;
  std::optional<bool> AskCoordUnits() override;

  // The completion report, on stdout: 0, or the system's error number when
  // it could not be written.
  int ShowReport(std::string_view report);
  // Something was skipped or warned about: the run is not fully converted.
  bool Incomplete() const { return incomplete_; }
  // Clears the progress line before other output.
  void ClearProgress();

 private:
  void ShowStatusLine(int line, std::string_view text) override;
  void Render(bool force);

  Options options_;
  std::size_t fileNumber_ = 0;  // from 1
  std::size_t fileCount_ = 0;
  bool showProgress_ = false;
  bool progressShown_ = false;
  std::size_t progressColumns_ = 0;  // of the line shown, when blanked with spaces
  bool incomplete_ = false;
  std::string title_;
  std::string lines_[3];
  uint64_t done_ = 0;
  uint64_t total_ = 0;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point lastRender_{};
};

// The progress line of input number of count, fitted into columns:
// "[1/3] Creating coast.bdy from coast.dat  42%  180 MB/s  Segment 73648".
// The percentage needs total; the rate a second's fraction of reading. A
// title too long for the line is shortened in its middle.
std::string ProgressLine(std::size_t number, std::size_t count, std::string_view title, uint64_t done,
                         uint64_t total, double seconds, const std::string (&lines)[3], std::size_t columns);

// A message as stderr shows it: the engine's CR LF line ends become line
// feeds, any other control character '?', as header line 3 shows a name.
std::string PrintableMessage(std::string_view text);
// Prints it after the program's name.
void PrintMessage(std::string_view text);

// Installs the stop handlers; the first Ctrl-C asks the run to stop at the
// end of the segment.
void InstallInterruptHandler();
bool Interrupted();

}  // namespace tessaline::cli
