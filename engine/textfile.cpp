/*
 * Reads a byte source through one refillable buffer and takes tokens and lines from it, also where
 * they straddle a refill. The readers work between pos_ and end_ and call Fill when the two meet;
 * what they gather is copied out, since a refill overwrites the buffer. Start resets this state
 * for each successful Open or Rewind, and the buffer itself is kept between inputs.
 */
#include "engine/textfile.h"

#include <cerrno>

namespace tessaline {

namespace {
constexpr std::size_t kTextBufferSize = 1 << 18;
constexpr std::size_t kLineScanRoom = 1 + 8;
}  // namespace

TextFile::TextFile(Failure& pending) : pending_(pending) {}

TextFile::~TextFile() { Close(); }

bool TextFile::Open(const std::string& name) {
  Close();
  source_.reset();
  return Open(OpenFileBytes(name, pending_));
}

// A source that could not be opened leaves the last one, closed: opening
// again from the start still means that one.
bool TextFile::Open(std::unique_ptr<ByteSource> bytes) {
  Close();
  source_.reset();
  if (!bytes) return false;
  bytes_ = std::move(bytes);
  name_ = bytes_->Name();
  Start();
  return true;
}

bool TextFile::Rewind() {
  Close();
  source_.reset();
  if (!bytes_ || !bytes_->Rewind(pending_)) return false;
  Start();
  return true;
}

void TextFile::Start() {
  size_ = bytes_->Size().value_or(0);
  open_ = true;
  if (!buf_) {
    cap_ = kTextBufferSize;
    // And the CR after the data that TakeLine stops at, with a word's room
    // after it.
    buf_.reset(new char[cap_ + kLineScanRoom]);
  }
  pos_ = end_ = 0;
  EndData();
  bufferStart_ = 0;
  lastBeforeBuffer_ = '\n';
  ended_ = false;
  SetLineFeedEnds(false);
}

// Keeps bytes_, so that Rewind can start the same source again.
void TextFile::Close() {
  if (!open_) return;
  bytes_->Close();
  open_ = false;
}

void TextFile::EndData() {
  // What TakeLine's word-wide scan reads past the CR is set, so that no
  // read is of undefined bytes.
  buf_[end_] = '\r';
  std::memset(buf_.get() + end_ + 1, 0, kLineScanRoom - 1);
}

bool TextFile::Fill() {
  if (!open_ || ended_) return false;
  if (end_ > 0) lastBeforeBuffer_ = buf_[end_ - 1];
  // Counts the bytes of earlier fills: after two full ones of 262144 it is 524288.
  bufferStart_ += end_;
  pos_ = end_ = 0;
  // The buffer is made empty and ended before the watch is told, because Filled may throw
  // RunStopped.
  EndData();
  if (watch_) watch_->Filled(source_ ? source_->FileBytesRead() : bufferStart_, size_);
  errno = 0;
  const std::size_t got =
      source_ ? source_->Read(*bytes_, buf_.get(), cap_, pending_) : bytes_->Read(buf_.get(), cap_);
  if (got == 0) {
    if (bytes_->Failed()) pending_ = SystemFailure(errno, name_);
    ended_ = true;
    return false;
  }
  end_ = got;
  // Data before the first kSubChar still counts, and nothing after it is read; one at index 0
  // leaves no data, so the result is false.
  if (const void* sub = std::memchr(buf_.get(), kSubChar, got)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(sub) - buf_.get());
    ended_ = true;
  }
  EndData();
  return end_ > 0;
}

bool TextFile::SkipBlanksAcrossFill() {
  while (Fill()) {
    if (SkipBlanksInBuffer()) return true;
  }
  return false;
}

// Stops at max characters, leaving the rest of the token unread, or at a code of 32 or below,
// which also stays unread.
std::string_view TextFile::TakeTokenAcrossFill(char* out, std::size_t max) {
  std::size_t n = 0;
  while (n < max) {
    if (pos_ == end_ && !Fill()) break;
    const char ch = buf_[pos_];
    if (static_cast<unsigned char>(ch) <= 32) break;
    out[n++] = ch;
    ++pos_;
  }
  return {out, n};
}

std::size_t TextFile::TakeLineBody(char* out, std::size_t keep) {
  std::size_t kept = 0;
  for (;;) {
    if (pos_ == end_ && !Fill()) return kept;
    const char* start = buf_.get() + pos_;
    const std::size_t avail = end_ - pos_;
    const std::size_t len = static_cast<std::size_t>(ScanToLineEnd(start) - start);
    const bool lineEnds = len < avail;  // not at the CR after the data
    // With keep 80, 70 kept and 25 more in the line, 10 are copied but pos_ passes all 25, so the
    // excess does not turn up as the next line.
    const std::size_t take = std::min(len, keep - kept);
    std::memcpy(out + kept, start, take);
    kept += take;
    pos_ += len;
    if (lineEnds) return kept;
  }
}

// scratch needs keep + 1 bytes: the CR goes after the text and is not part of the view.
std::string_view TextFile::TakeLineAcrossFill(char* scratch, std::size_t keep) {
  const std::size_t n = TakeLineBody(scratch, keep);
  TakeLineEnd();
  scratch[n] = '\r';
  return {scratch, n};
}

void TextFile::TakeLineBody(std::string& out) {
  out.clear();
  for (;;) {
    if (pos_ == end_ && !Fill()) return;
    const char* start = buf_.get() + pos_;
    const std::size_t avail = end_ - pos_;
    const std::size_t len = static_cast<std::size_t>(ScanToLineEnd(start) - start);
    const bool lineEnds = len < avail;  // not at the CR after the data
    out.append(start, len);
    pos_ += len;
    if (lineEnds) return;
  }
}

// With lineFeedEnds_ a single CR or LF is taken, so of a CR LF pair the LF stays. Otherwise a CR
// goes together with an LF right after it, and an LF alone is left.
void TextFile::TakeLineEnd() {
  if (lineFeedEnds_) {
    const int ch = Peek();
    if (ch == '\r' || ch == '\n') ++pos_;
    return;
  }
  if (Peek() == '\r') {
    ++pos_;
    if (Peek() == '\n') ++pos_;
  }
}

}  // namespace tessaline
