#include "engine/textfile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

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
  errno = 0;
  std::FILE* f = platform::OpenFile(name, "rb");
  if (f == nullptr) {
    pending_ = SystemFailure(errno, name);
    return false;
  }
  size_ = 0;
  // A folder opens fine for reading on some systems and then fails to read.
  std::error_code ec;
  const std::filesystem::path path = platform::NativePath(name);
  if (std::filesystem::is_directory(path, ec)) {
    std::fclose(f);
    pending_ = Failure{kFileAccessDenied, 0, name};
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) size_ = size;
  std::setvbuf(f, nullptr, _IONBF, 0);  // we buffer ourselves
  file_ = f;
  name_ = name;
  if (!buf_) {
    cap_ = kTextBufferSize;
    // And the CR after the data that TakeLine stops at, with a word's room
    // after it.
    buf_.reset(new char[cap_ + kLineScanRoom]);
  }
  pos_ = end_ = 0;
  EndData();
  bufferStart_ = 0;
  ended_ = false;
  SetLineFeedEnds(false);
  return true;
}

void TextFile::Close() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
}

void TextFile::EndData() {
  // What TakeLine's word-wide scan reads past the CR is set, so that no
  // read is of undefined bytes.
  buf_[end_] = '\r';
  std::memset(buf_.get() + end_ + 1, 0, kLineScanRoom - 1);
}

bool TextFile::Fill() {
  if (file_ == nullptr || ended_) return false;
  bufferStart_ += end_;
  pos_ = end_ = 0;
  EndData();
  if (watch_) watch_->Filled(source_ ? source_->FileBytesRead() : bufferStart_, size_);
  errno = 0;
  const std::size_t got =
      source_ ? source_->Read(file_, buf_.get(), cap_, pending_) : std::fread(buf_.get(), 1, cap_, file_);
  if (got == 0) {
    if (std::ferror(file_)) pending_ = SystemFailure(errno, name_);
    ended_ = true;
    return false;
  }
  end_ = got;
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
    const std::size_t take = std::min(len, keep - kept);
    std::memcpy(out + kept, start, take);
    kept += take;
    pos_ += len;
    if (lineEnds) return kept;
  }
}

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
