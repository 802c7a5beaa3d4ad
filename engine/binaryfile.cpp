/*
 * Serves binary reads and seeks from a window on a ByteSource: buf_[0] lies at file offset
 * bufferStart_, pos_ is the next byte to hand out and end_ the count of bytes held. What the
 * window cannot satisfy goes through ReadSlow, which drains it and has Fill load the next stretch.
 * Failures are recorded in the shared pending_.
 */
#include "engine/binaryfile.h"

#include <algorithm>
#include <cerrno>

namespace tessaline {

namespace {
constexpr std::size_t kBinaryBufferSize = 1 << 18;
}  // namespace

BinaryFile::BinaryFile(Failure& pending) : pending_(pending) {}

BinaryFile::~BinaryFile() { Close(); }

void BinaryFile::Open(const std::string& name) {
  Close();
  Open(OpenFileBytes(name, pending_));
}

void BinaryFile::Open(std::unique_ptr<ByteSource> bytes) {
  Close();
  if (!bytes) return;
  const std::optional<uint64_t> size = bytes->Size();
  if (!size) {
    // Positions are told against the size; a stream without one is not read.
    pending_ = Failure{kSystemFailure, 0, bytes->Name()};
    return;
  }
  bytes_ = std::move(bytes);
  size_ = *size;
  if (!buf_) {
    cap_ = kBinaryBufferSize;
    buf_.reset(new char[cap_]);
  }
  name_ = bytes_->Name();
  pos_ = end_ = 0;
  bufferStart_ = 0;
  readFailed_ = false;
  pastEnd_ = false;
}

void BinaryFile::Close() { bytes_.reset(); }

bool BinaryFile::Fill() {
  // The window must be used up here, as all of it is dropped: after a full first buffer
  // bufferStart_ goes from 0 to 262144.
  bufferStart_ += end_;
  pos_ = end_ = 0;
  if (watch_) watch_->Filled(bufferStart_, size_);
  errno = 0;
  // After a seek past the end the source still stands elsewhere, so its bytes would belong to
  // another position.
  const std::size_t got = pastEnd_ ? 0 : bytes_->Read(buf_.get(), cap_);
  if (got == 0 && bytes_->Failed()) {
    pending_ = SystemFailure(errno, name_);
    readFailed_ = true;
  }
  end_ = got;
  return got > 0;
}

bool BinaryFile::ReadSlow(char* out, std::size_t n) {
  while (n > 0) {
    if (pos_ == end_ && !Fill()) {
      // A read error stays the failure; it is not the end of the file.
      if (!readFailed_) pending_ = Failure{kReadBeyondEnd, 0, name_};
      return false;
    }
    const std::size_t take = std::min(n, end_ - pos_);
    std::memcpy(out, buf_.get() + pos_, take);
    pos_ += take;
    out += take;
    n -= take;
  }
  return true;
}

bool BinaryFile::Seek(uint64_t position) {
  if (!bytes_) return false;
  // The upper bound is included: pos_ then equals end_, and the next read fills from where the
  // source already stands. With bufferStart_ 262144, seeking 262200 sets pos_ to 56.
  if (position >= bufferStart_ && position <= bufferStart_ + end_) {
    pos_ = static_cast<std::size_t>(position - bufferStart_);
    return position <= size_;
  }
  if (position > size_) {
    // Past the end: nothing more can be read.
    bufferStart_ = size_;
    pos_ = end_ = 0;
    pastEnd_ = true;
    return false;
  }
  if (!bytes_->Seek(position)) {
    pending_ = SystemFailure(errno, name_);
    return false;
  }
  bufferStart_ = position;
  pos_ = end_ = 0;
  pastEnd_ = false;
  return true;
}

}  // namespace tessaline
