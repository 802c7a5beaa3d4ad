#pragma once
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/failure.h"
#include "engine/numbers.h"
#include "engine/outputpipe.h"

namespace tessaline {

// A buffered text output. The first write that fails is the failure of every
// later one, and the output after it is dropped.
class OutputFile {
 public:
  explicit OutputFile(Failure& pending);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  // Failures are recorded in pending, as the reads' are, naming shownName
  // when one is given: the file written under a temporary name is named as
  // the one it will become.
  bool Create(const std::string& name, const std::string& shownName = {});
  // A failed last write or close is recorded too: a full disk often shows
  // only there.
  bool Close();

  void Put(std::string_view text) {
    if (pipe_) {
      pipe_->Text(text, pending_);
    } else if (text.size() <= cap_ - used_) {
      std::memcpy(buf_.get() + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      PutSlow(text);
    }
  }
  // A point line: both numbers, their separator and the line end.
  void PutPoint(double y, double x, bool latLong) {
    if (pipe_) {
      pipe_->Point(y, x, latLong, pending_);
    } else if (PointLineCapacity <= cap_ - used_ || Flush()) {
      used_ += FormatPointLine(y, x, latLong, buf_.get() + used_);
    }
  }

 private:
  bool Flush();
  void PutSlow(std::string_view text);

  Failure& pending_;
  std::FILE* file_ = nullptr;
  std::string name_;
  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0;
  std::size_t used_ = 0;  // bytes buffered
  bool failed_ = false;   // a write failed; later output is dropped
  Failure writeFailure_;
  std::unique_ptr<OutputPipe> pipe_;  // formats and writes on its own thread
};

}  // namespace tessaline
