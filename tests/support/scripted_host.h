#pragma once
// A conversation for tests: records every message and progress call, answers
// questions from lists, and can press Cancel at a chosen status line. It also
// holds what the desktop's dialogs would give a run (Run builds the request).
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversation.h"
#include "run/run.h"

namespace tessaline::test {

struct Message {
  std::string Kind;  // "error", "warning", "confirm", "information"
  std::string Text;
  bool operator==(const Message&) const = default;
};

class ScriptedHost : public StatusLineConversation {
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

  void FileStarted(const FileFacts& file) override;
  bool Cancelled() const override { return cancelled_; }
  void Hide() override { ++Hides; }
  void BytesRead(uint64_t done, uint64_t total) override;
  bool MustStopNow() const override { return stopNow_; }
  void ShowError(std::string_view text) override { Messages.push_back({"error", std::string(text)}); }
  void ShowWarning(std::string_view text) override { Messages.push_back({"warning", std::string(text)}); }
  bool AskReplace(std::string_view output) override;
  std::optional<bool> AskCoordUnits() override {
    ++UnitsAsked;
    return UnitsAnswer;
  }

  // The request the desktop would make of the dialogs' answers: a filter
  // that asks the units question asks it; any other leaves those inputs in
  // metres, as a run without the question always has.
  RunRequest Request() const;

 private:
  void ShowStatusLine(int line, std::string_view text) override;
  bool cancelled_ = false;
  bool stopNow_ = false;
  int setLineCalls_ = 0;
};

// Runs the request of host's answers with host as the conversation, as the
// desktop does: the completion report is recorded as an information message.
// lastFormat takes the code of the last input taken up.
RunOutcome Run(ScriptedHost& host, uint8_t& lastFormat);

}  // namespace tessaline::test
