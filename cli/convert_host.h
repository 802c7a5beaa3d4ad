#pragma once
// The command-line face of a run: messages on stderr, the report on stdout,
// progress on a terminal, Ctrl-C as the Cancel button.
#include <chrono>
#include <string>
#include <vector>

#include "engine/host.h"

namespace tessaline::cli {

struct Options {
  std::string MinDistance = "0";
  bool LatLong = true;
  bool AskUnits = false;  // as when the AutoCAD or Shape filter is chosen
  bool Force = false;
  bool Quiet = false;
};

class ConvertHost : public Host {
 public:
  ConvertHost(const Options& options, std::vector<std::string> files, std::string saveName,
              std::string tempFolder, int fileOffset, int totalFiles);

  void Start(std::string_view title) override;
  void SetLine(int line, std::string_view text) override;
  bool Cancelled() const override;
  void Hide() override;

  void ShowError(std::string_view text) override;
  void ShowWarning(std::string_view text) override;
  bool Confirm(std::string_view text) override;
  void ShowInformation(std::string_view text) override;
  std::optional<bool> AskCoordUnits() override;

  std::string MinDistanceText() const override { return options_.MinDistance; }
  int FilterIndex() const override { return options_.AskUnits ? 5 : 1; }
  std::vector<std::string> FileList() const override { return files_; }
  std::string SaveFileName() const override { return saveName_; }
  std::string TempFolder() const override { return tempFolder_; }

  // Something was skipped or a reader warned: the batch is not fully converted.
  bool Incomplete() const { return incomplete_; }
  // Clears the progress line before other output.
  void ClearProgress();

 private:
  void Render(bool force);

  Options options_;
  std::vector<std::string> files_;
  std::string saveName_;
  std::string tempFolder_;
  int fileOffset_;
  int totalFiles_;
  int fileIndex_ = 0;  // files taken up so far in this batch
  bool showProgress_ = false;
  bool progressShown_ = false;
  bool incomplete_ = false;
  std::string title_;
  std::string lines_[3];
  std::chrono::steady_clock::time_point lastRender_{};
};

// Set by the interrupt handler; the first Ctrl-C asks the run to stop.
void InstallInterruptHandler();
bool Interrupted();

}  // namespace tessaline::cli
