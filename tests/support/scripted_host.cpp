/*
 * Plays the user's side of a run from values set beforehand and records what the run tells it. Run
 * turns those values into a request, and the run's calls back then fill the lists and raise the
 * cancel and stop flags that it can poll.
 */
#include "support/scripted_host.h"

#include "engine/util.h"

namespace tessaline::test {

void ScriptedHost::FileStarted(const FileFacts& file) {
  InputNumbers.emplace_back(file.Index, file.Count);
  Titles.emplace_back(CreatingTitle(file).substr(0, 80));
  // A Cancel lasts only until the next file starts, but setLineCalls_ and stopNow_ carry over from
  // file to file.
  cancelled_ = false;
  for (auto& line : StatusLine) line.clear();
}

void ScriptedHost::ShowStatusLine(int line, std::string_view text) {
  if (line >= 1 && line <= 3) StatusLine[line - 1] = std::string(text.substr(0, 80));
  Lines.emplace_back(line, std::string(text));
  // Counted before comparing, so 1 means the first call and the default 0 never matches.
  if (++setLineCalls_ == CancelAtSetLine) cancelled_ = true;
}

void ScriptedHost::BytesRead(uint64_t done, uint64_t total) {
  Progress.emplace_back(done, total);
  if (static_cast<int>(Progress.size()) == StopNowAtProgress) stopNow_ = cancelled_ = true;
}

bool ScriptedHost::AskReplace(std::string_view output) {
  Messages.push_back({"confirm", ReplaceQuestion(output)});
  if (CancelAtConfirm) cancelled_ = true;
  if (ConfirmAnswers.empty()) return false;
  const bool answer = ConfirmAnswers.front();
  ConfirmAnswers.pop_front();
  return answer;
}

RunRequest ScriptedHost::Request() const {
  RunRequest request;
  request.MinDistance = MinDistance;
  const Format* format = FormatOfCode(Filter);
  request.Units = format && format->TakesUnitsAnswer ? UnitsAnswer::Ask : UnitsAnswer::Metres;
  request.TempFolder = Temp;
  // A single input is saved under SaveName itself; with several, only the folder part of SaveName
  // counts.
  for (const std::string& file : Files)
    request.Files.push_back({file, Files.size() == 1 ? SaveName : OutputPath(file, FolderPart(SaveName))});
  return request;
}

RunOutcome Run(ScriptedHost& host, uint8_t& lastFormat) {
  const RunReport report = RunConversion(host.Request(), host);
  // Without a format in the report, the caller's value stays as it was.
  if (report.LastFormat) lastFormat = *report.LastFormat;
  if (report.Outcome == RunOutcome::Completed) host.Messages.push_back({"information", report.Text()});
  return report.Outcome;
}

}  // namespace tessaline::test
