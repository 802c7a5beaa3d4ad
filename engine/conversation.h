#pragma once
// What a run tells the person it converts for, and asks them: progress as
// facts, messages and questions. Each face (the desktop program, the
// command-line tool) implements it, and so do the tests; the run talks to a
// person through nothing else.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

// The input a run takes up: index from 0, of count.
struct FileFacts {
  std::size_t Index = 0;
  std::size_t Count = 0;
  std::string_view Input;   // full paths
  std::string_view Output;
};

class Conversation {
 public:
  virtual ~Conversation() = default;

  // Progress. FileStarted, SegmentReached and SegmentDone are also the
  // moments to let a user interface handle what is waiting.
  virtual void FileStarted(const FileFacts& file) = 0;
  // What a reader does before its first segment ("Examining file contents").
  virtual void Working(std::string_view what) = 0;
  virtual void SegmentReached(int64_t segment) = 0;
  virtual void SegmentDone(int64_t segment, int64_t points) = 0;
  // done of total bytes of the current input read (total 0 when its size is
  // unknown). Also called inside a long segment: the moment to see a Cancel.
  virtual void BytesRead(uint64_t done, uint64_t total) {
    (void)done;
    (void)total;
  }
  // A request to stop at the end of the segment (or inside one that goes on
  // for more than about a second).
  virtual bool Cancelled() const = 0;
  // A request to stop without waiting for the end of the segment: the
  // program is being ended.
  virtual bool MustStopNow() const { return false; }
  // The input taken up last is done with, its warnings said.
  virtual void FileFinished() {}
  // The run has converted its last input: progress is over.
  virtual void Hide() = 0;

  // Messages: an error that ends a file's conversion, a warning about an
  // input or what it gave.
  virtual void ShowError(std::string_view text) = 0;
  virtual void ShowWarning(std::string_view text) = 0;
  // "Replace existing file PATH?" (ReplaceQuestion): Yes is true.
  virtual bool AskReplace(std::string_view output) = 0;
  // The co-ordinate units question: nothing when it was not closed with OK,
  // otherwise true for "Lat/Long Degrees".
  virtual std::optional<bool> AskCoordUnits() = 0;
};

// The texts of the classic status lines and title, for faces that show them.
std::string ReplaceQuestion(std::string_view output);
// "Creating coast.bdy from coast.dat", of the file names alone.
std::string CreatingTitle(const FileFacts& file);
// Line 2 "Segment N" and line 3 "Segment N.. M Co-ordinates converted",
// written into out (at least 64 bytes) without the heap, as a file may hold
// millions of segments; their lengths are returned.
std::size_t SegmentText(int64_t segment, char* out);
std::size_t SegmentDoneText(int64_t segment, int64_t points, char* out);

// A conversation whose face shows progress as the classic three status
// lines: what a reader does and the segment reached on line 2, the segment
// done with its points on line 3.
class StatusLineConversation : public Conversation {
 public:
  void Working(std::string_view what) override { ShowStatusLine(2, what); }
  void SegmentReached(int64_t segment) override {
    char text[64];
    ShowStatusLine(2, {text, SegmentText(segment, text)});
  }
  void SegmentDone(int64_t segment, int64_t points) override {
    char text[64];
    ShowStatusLine(3, {text, SegmentDoneText(segment, points, text)});
  }

 protected:
  virtual void ShowStatusLine(int line, std::string_view text) = 0;
};

// Shows nothing, never stops, replaces every existing output and answers
// the units question with degrees: for fuzzers and benchmarks.
class QuietConversation final : public Conversation {
 public:
  void FileStarted(const FileFacts&) override {}
  void Working(std::string_view) override {}
  void SegmentReached(int64_t) override {}
  void SegmentDone(int64_t, int64_t) override {}
  bool Cancelled() const override { return false; }
  void Hide() override {}
  void ShowError(std::string_view) override {}
  void ShowWarning(std::string_view) override {}
  bool AskReplace(std::string_view) override { return true; }
  std::optional<bool> AskCoordUnits() override { return true; }
};

}  // namespace tessaline
