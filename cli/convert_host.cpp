/*
 * Carries a conversion's conversation to the terminal. FileStarted, BytesRead and ShowStatusLine
 * store what they are told and call Render, which redraws one progress line in place on stderr, at
 * most about ten times a second except at the start of a file. Whatever else is printed must call
 * ClearProgress first, or it would land on that line. Errors, warnings and refused replacements
 * all set incomplete_, which stays set for the rest of the run. Stop requests are not stored here
 * but asked of the platform at every call.
 */
#include "cli/convert_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "engine/util.h"
#include "platform/platform.h"

namespace tessaline::cli {

namespace {

// Engine texts end their lines with CR LF; a terminal wants plain line feeds.
std::string PlainLineEnds(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before LF is dropped; a lone one is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// UTF-8 bytes after the first of a character have the top bits 10. In C3 A9, one character, only
// A9 matches, so Columns counts 1.
bool IsContinuationByte(char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; }

// Columns a UTF-8 text takes: one per character.
std::size_t Columns(std::string_view text) {
  std::size_t n = 0;
  for (const char ch : text) n += IsContinuationByte(ch) ? 0 : 1;
  return n;
}

// The first n characters of text.
std::string_view FirstColumns(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    // Stopping only at the first byte of a character keeps the last one whole: two characters of
    // "réa" are three bytes.
    if (IsContinuationByte(text[i])) continue;
    if (n == 0) break;
    --n;
  }
  return text.substr(0, i);
}

// The last n characters of text.
std::string_view LastColumns(std::string_view text, std::size_t n) {
  std::size_t i = text.size();
  while (i > 0 && n > 0) {
    --i;
    // The count drops only on reaching a character's first byte, so the result never starts inside
    // one.
    if (!IsContinuationByte(text[i])) --n;
  }
  return text.substr(i);
}

// A file name may hold a line end, which would break the line.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (IsControlChar(ch)) ch = '?';
  return out;
}

std::string Rate(double bytesPerSecond) {
  const double mb = bytesPerSecond / 1e6;
  char text[32];
  // One decimal below 10, none from there: 3.24 gives "3.2 MB/s" and 180.4 gives "180 MB/s".
  std::snprintf(text, sizeof text, mb < 10 ? "%.1f MB/s" : "%.0f MB/s", mb);
  return text;
}

}  // namespace

std::string PrintableMessage(std::string_view text) {
  // A name may hold a line feed or an escape, to forge a line or move the
  // cursor: only the engine's CR LF ends a line.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else {
      out += IsControlChar(text[i]) ? '?' : text[i];
    }
  }
  return out;
}

void PrintMessage(std::string_view text) { std::cerr << "tessaline-convert: " << PrintableMessage(text) << '\n'; }

std::string ProgressLine(std::size_t number, std::size_t count, std::string_view title, uint64_t done,
                         uint64_t total, double seconds, const std::string (&lines)[3], std::size_t columns) {
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, "[%zu/%zu] ", number, count);
  const std::string head = numbers;
  std::string tail;
  // An unknown total shows no percentage. The division rounds down, so 5 of 12 is 41%, and 100
  // appears only once done reaches total.
  if (total > 0) tail += "  " + std::to_string(done >= total ? 100 : done * 100 / total) + "%";
  // The lower limit on seconds also keeps the division away from zero at the start of a file.
  if (seconds >= 0.25 && done > 0) tail += "  " + Rate(static_cast<double>(done) / seconds);
  for (const std::string& line : lines)
    if (!line.empty()) tail += "  " + Printable(line);
  const std::string name = Printable(title);
  const std::size_t fixed = Columns(head) + Columns(tail);
  if (fixed + Columns(name) <= columns) return head + name + tail;
  constexpr std::size_t kShortestTitle = 12;
  // The 12 columns include the three dots, so room is at least 9 and the unsigned subtraction
  // cannot wrap. With 79 columns and 40 fixed, room is 36: 18 characters from each end of the
  // title.
  if (fixed + kShortestTitle <= columns) {
    const std::size_t room = columns - fixed - 3;
    return head + std::string(FirstColumns(name, room / 2)) + "..." +
           std::string(LastColumns(name, room - room / 2)) + tail;
  }
  // Too narrow even for a shortened title: the line is cut at the right, so the number at its head
  // survives longest.
  return std::string(FirstColumns(head + name + tail, columns));
}

void InstallInterruptHandler() { platform::InstallStopHandlers(); }

bool Interrupted() { return platform::PendingStop() != platform::StopRequest::None; }

ConvertHost::ConvertHost(const Options& options) : options_(options) {
  showProgress_ = !options_.Quiet && platform::IsTerminal(platform::Stream::Error);
}

void ConvertHost::FileStarted(const FileFacts& file) {
  fileNumber_ = file.Index + 1;
  fileCount_ = file.Count;
  title_ = CreatingTitle(file);
  for (auto& line : lines_) line.clear();
  // Cleared before the forced drawing, or the new title would appear with the last file's
  // percentage.
  done_ = total_ = 0;
  started_ = std::chrono::steady_clock::now();
  Render(true);
}


void ConvertHost::ShowStatusLine(int line, std::string_view text) {
  if (line >= 1 && line <= 3) lines_[line - 1].assign(text.substr(0, 80));
  Render(false);
}

void ConvertHost::BytesRead(uint64_t done, uint64_t total) {
  done_ = done;
  total_ = total;
  Render(false);
}

bool ConvertHost::Cancelled() const { return Interrupted(); }

// Narrower than Cancelled, which is true for any pending stop: only a termination request counts
// here.
bool ConvertHost::MustStopNow() const { return platform::PendingStop() == platform::StopRequest::Terminate; }

void ConvertHost::Hide() { ClearProgress(); }

void ConvertHost::Render(bool force) {
  if (!showProgress_) return;
  const auto now = std::chrono::steady_clock::now();
  // A skipped drawing loses nothing, as the values are stored already and the next one shows the
  // latest.
  if (!force && now - lastRender_ < std::chrono::milliseconds(100)) return;
  lastRender_ = now;
  // The last column stays empty: writing there makes some terminals wrap.
  const int width = platform::TerminalWidth();
  // A width of 0 or 1 leaves no usable line, so 79 columns are assumed.
  const std::size_t columns = width > 1 ? static_cast<std::size_t>(width - 1) : 79;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  const std::string line = ProgressLine(fileNumber_, fileCount_, title_, done_, total_, seconds, lines_, columns);
  std::string text = "\r";
  if (options_.EraseByEscape) {
    text += "\033[K" + line;
  } else {
    // Without the escape the line is filled out to the width, over the last one.
    text += line;
    const std::size_t shown = Columns(line);
    if (shown < columns) text.append(columns - shown, ' ');
    // Remembered for ClearProgress, which has to blank this many columns even if the terminal's
    // width has changed since.
    progressColumns_ = std::max(shown, columns);
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  progressShown_ = true;
}

void ConvertHost::ClearProgress() {
  if (!progressShown_) return;
  if (options_.EraseByEscape) {
    std::fputs("\r\033[K", stderr);
  } else {
    // The two extra characters are the carriage returns at the ends: 79 columns make CR, 79
    // spaces, CR, leaving the cursor at the start of an empty line.
    std::string blank(progressColumns_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    std::fputs(blank.c_str(), stderr);
  }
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

bool ConvertHost::AskReplace(std::string_view output) {
  ClearProgress();
  const std::string text = ReplaceQuestion(output);
  if (options_.Force) return true;
  // The question goes to stderr and the answer comes from stdin, so both must be terminals.
  // Otherwise the output is kept and the run counts as incomplete.
  if (!platform::IsTerminal(platform::Stream::Input) || !platform::IsTerminal(platform::Stream::Error)) {
    PrintMessage(text + " No: not asked without a terminal (-f replaces).");
    incomplete_ = true;
    return false;
  }
  std::cerr << "tessaline-convert: " << PrintableMessage(text) << " [y/N] " << std::flush;
  const std::optional<std::string> answer = platform::ReadLineUnlessStopped();
  // A Ctrl-C at the question leaves the cursor after it.
  if (!answer) std::cerr << '\n';
  // Only a first letter of y or Y agrees; an empty line, end of input or a stop means no.
  const bool yes = answer && !answer->empty() && ((*answer)[0] == 'y' || (*answer)[0] == 'Y');
  if (!yes) incomplete_ = true;
  return yes;
}

int ConvertHost::ShowReport(std::string_view report) {
  ClearProgress();
  // Through stdio, whose failure leaves the system's error number.
  const std::string text = PlainLineEnds(report) + '\n';
  // Cleared so that an older error number is not taken for this one. The flush makes a failure of
  // buffered output show here, and EIO stands in when the system gives no number, since 0 would
  // mean success.
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  return errno != 0 ? errno : EIO;
}

// Answers from the command line without asking, so a run never waits here.
std::optional<bool> ConvertHost::AskCoordUnits() { return options_.LatLong; }

}  // namespace tessaline::cli
