/*
 * Buffers text for one file and writes it on the calling thread or, when a writing thread can be
 * had, through an OutputPipe that then takes all the output. Create chooses between the two, and
 * Close settles the one in use before closing the file. Failures go to the Failure given to the
 * constructor, under the shown name.
 */
#include "engine/outputfile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/platform.h"

namespace tessaline {

namespace {
constexpr std::size_t kOutputBufferSize = 1 << 18;
}  // namespace

OutputFile::OutputFile(Failure& pending) : pending_(pending) {}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Create(const std::string& name, const std::string& shownName) {
  Close();
  errno = 0;
  std::FILE* f = platform::OpenFile(name, "wb");
  name_ = shownName.empty() ? name : shownName;
  if (f == nullptr) {
    pending_ = SystemFailure(errno, name_);
    return false;
  }
  std::setvbuf(f, nullptr, _IONBF, 0);  // we buffer ourselves
  file_ = f;
  if (!buf_) {
    cap_ = kOutputBufferSize;
    buf_.reset(new char[cap_]);
  }
  used_ = 0;
  failed_ = false;
  if (OutputPipe::Enabled()) {
    try {
      pipe_ = std::make_unique<OutputPipe>(file_, name_);
    } catch (const std::system_error&) {
      // No thread to be had: this file is written on the reading thread.
    }
  }
  return true;
}

bool OutputFile::Close() {
  if (file_ == nullptr) return false;
  bool ok = true;
  if (pipe_) {
    // The pipe's thread writes to file_, so it has to be joined before fclose.
    ok = pipe_->Finish(pending_);
    pipe_.reset();
  } else {
    ok = Flush();
  }
  // Runs even after a failed flush, so the handle is released; its own error is recorded only when
  // nothing failed earlier.
  if (std::fclose(file_) != 0 && ok) {
    pending_ = SystemFailure(errno, name_);
    ok = false;
  }
  file_ = nullptr;
  return ok;
}

bool OutputFile::Flush() {
  if (file_ == nullptr) return false;
  if (failed_) {
    used_ = 0;
    pending_ = writeFailure_;
    return false;
  }
  std::size_t done = 0;
  while (done < used_) {
    errno = 0;
    const std::size_t n = std::fwrite(buf_.get() + done, 1, used_ - done, file_);
    if (n == 0) {
      failed_ = true;
      writeFailure_ = SystemFailure(errno, name_);
      // A write never fails for want of the file: that errno is unrelated.
      if (writeFailure_.Code == kFileNotFound) writeFailure_ = Failure{kSystemFailure, errno, name_};
      pending_ = writeFailure_;
      used_ = 0;
      return false;
    }
    done += n;
  }
  used_ = 0;
  return true;
}

void OutputFile::PutSlow(std::string_view text) {
  while (!text.empty()) {
    if (used_ == cap_ && !Flush()) return;
    // With 10 bytes free and 25 to put, 10 fill the buffer, the next pass flushes it and 15
    // follow.
    const std::size_t n = std::min(text.size(), cap_ - used_);
    std::memcpy(buf_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

}  // namespace tessaline
