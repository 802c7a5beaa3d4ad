#include "cli/convert_host.h"

#include <cstdio>
#include <iostream>

#include "platform/platform.h"

namespace tessaline::cli {

namespace {

void PrintMessage(std::string_view text) {
  std::cerr << "tessaline-convert: " << text << '\n';
}

}  // namespace

void InstallInterruptHandler() { platform::InstallStopHandlers(); }

bool Interrupted() { return platform::PendingStop() != platform::StopRequest::None; }

ConvertHost::ConvertHost(const Options& options, std::vector<std::string> files, std::string saveName,
                         std::string tempFolder, int fileOffset, int totalFiles)
    : options_(options),
      files_(std::move(files)),
      saveName_(std::move(saveName)),
      tempFolder_(std::move(tempFolder)),
      fileOffset_(fileOffset),
      totalFiles_(totalFiles) {
  showProgress_ = !options_.Quiet && platform::IsTerminal(platform::Stream::Error);
}

void ConvertHost::Start(std::string_view title) {
  ++fileIndex_;
  title_ = std::string(title.substr(0, 80));
  for (auto& line : lines_) line.clear();
  Render(true);
}

void ConvertHost::SetLine(int line, std::string_view text) {
  if (line >= 1 && line <= 3) lines_[line - 1] = std::string(text.substr(0, 80));
  Render(false);
}

bool ConvertHost::Cancelled() const { return Interrupted(); }

void ConvertHost::Hide() { ClearProgress(); }

void ConvertHost::Render(bool force) {
  if (!showProgress_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - lastRender_ < std::chrono::milliseconds(100)) return;
  lastRender_ = now;
  std::string text = "\r\033[K[" + std::to_string(fileOffset_ + fileIndex_) + "/" +
                     std::to_string(totalFiles_) + "] " + title_;
  for (const auto& line : lines_)
    if (!line.empty()) text += "  " + line;
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  progressShown_ = true;
}

void ConvertHost::ClearProgress() {
  if (!progressShown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  progressShown_ = false;
}

void ConvertHost::ShowError(std::string_view text) {
  ClearProgress();
  PrintMessage(text);
  incomplete_ = true;
}

void ConvertHost::ShowWarning(std::string_view text) {
  ClearProgress();
  PrintMessage(text);
  incomplete_ = true;
}

bool ConvertHost::Confirm(std::string_view text) {
  ClearProgress();
  if (options_.Force) return true;
  if (!platform::IsTerminal(platform::Stream::Input) || !platform::IsTerminal(platform::Stream::Error)) {
    PrintMessage(std::string(text) + " No: not asked without a terminal (-f replaces).");
    incomplete_ = true;
    return false;
  }
  std::cerr << "tessaline-convert: " << text << " [y/N] " << std::flush;
  std::string answer;
  char buf[64];
  if (std::fgets(buf, sizeof buf, stdin) != nullptr) answer = buf;
  const bool yes = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
  if (!yes) incomplete_ = true;
  return yes;
}

void ConvertHost::ShowInformation(std::string_view text) {
  ClearProgress();
  // The report's lines end with CR LF; a terminal wants plain line feeds.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  std::cout << out << '\n' << std::flush;
}

std::optional<bool> ConvertHost::AskCoordUnits() { return options_.LatLong; }

}  // namespace tessaline::cli
