#pragma once
// A host for tests: records every message and progress call, answers
// questions from lists, and can press Cancel at a chosen SetLine.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/host.h"

namespace tessaline::test {

struct Message {
  std::string Kind;  // "error", "warning", "confirm", "information"
  std::string Text;
  bool operator==(const Message&) const = default;
};

class ScriptedHost : public Host {
 public:
  // Inputs of the run.
  std::string MinDistance = "0";
  int Filter = 1;
  std::vector<std::string> Files;
  std::string SaveName;
  std::string Temp;

  // Answers.
  std::deque<bool> ConfirmAnswers;               // default No when exhausted
  std::optional<bool> UnitsAnswer = true;        // nothing: dialog cancelled
  int CancelAtSetLine = 0;                       // press Cancel during the n-th SetLine (1-based)
  bool CancelAtConfirm = false;                  // press Cancel during the replace question
  int StopNowAtProgress = 0;                     // end the program during the n-th SetProgress

  // What happened.
  std::vector<Message> Messages;
  std::vector<std::string> Titles;
  std::vector<std::pair<int, std::string>> Lines;
  std::string StatusLine[3];
  int UnitsAsked = 0;
  int Hides = 0;
  std::vector<std::pair<uint64_t, uint64_t>> Progress;  // done, total
  std::vector<std::pair<std::size_t, std::size_t>> InputNumbers;

  void Start(std::string_view title) override;
  void SetLine(int line, std::string_view text) override;
  bool Cancelled() const override { return cancelled_; }
  void Hide() override { ++Hides; }
  void SetProgress(uint64_t done, uint64_t total) override;
  bool MustStopNow() const override { return stopNow_; }
  void SetInputNumber(std::size_t index, std::size_t count) override { InputNumbers.emplace_back(index, count); }
  void ShowError(std::string_view text) override { Messages.push_back({"error", std::string(text)}); }
  void ShowWarning(std::string_view text) override { Messages.push_back({"warning", std::string(text)}); }
  bool Confirm(std::string_view text) override;
  void ShowInformation(std::string_view text) override {
    Messages.push_back({"information", std::string(text)});
  }
  std::optional<bool> AskCoordUnits() override {
    ++UnitsAsked;
    return UnitsAnswer;
  }
  std::string MinDistanceText() const override { return MinDistance; }
  int FilterIndex() const override { return Filter; }
  std::vector<std::string> FileList() const override { return Files; }
  std::string SaveFileName() const override { return SaveName; }
  std::string TempFolder() const override { return Temp; }

 private:
  bool cancelled_ = false;
  bool stopNow_ = false;
  int setLineCalls_ = 0;
};

}  // namespace tessaline::test
