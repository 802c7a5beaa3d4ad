#include "support/scripted_host.h"

namespace tessaline::test {

void ScriptedHost::Start(std::string_view title) {
  Titles.emplace_back(title.substr(0, 80));
  cancelled_ = false;
  for (auto& line : StatusLine) line.clear();
}

void ScriptedHost::SetLine(int line, std::string_view text) {
  if (line >= 1 && line <= 3) StatusLine[line - 1] = std::string(text.substr(0, 80));
  Lines.emplace_back(line, std::string(text));
  if (++setLineCalls_ == CancelAtSetLine) cancelled_ = true;
}

void ScriptedHost::SetProgress(uint64_t done, uint64_t total) {
  Progress.emplace_back(done, total);
  if (static_cast<int>(Progress.size()) == StopNowAtProgress) stopNow_ = cancelled_ = true;
}

bool ScriptedHost::Confirm(std::string_view text) {
  Messages.push_back({"confirm", std::string(text)});
  if (CancelAtConfirm) cancelled_ = true;
  if (ConfirmAnswers.empty()) return false;
  const bool answer = ConfirmAnswers.front();
  ConfirmAnswers.pop_front();
  return answer;
}

}  // namespace tessaline::test
