#include "engine/binaryfile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace tessaline {

namespace {
constexpr std::size_t kBinaryBufferSize = 1 << 18;
}  // namespace

BinaryFile::BinaryFile(Failure& pending) : pending_(pending) {}

BinaryFile::~BinaryFile() { Close(); }

void BinaryFile::Open(const std::string& name) {
  Close();
  errno = 0;
  std::FILE* file = platform::OpenFile(name, "rb");
  if (file == nullptr) {
    pending_ = SystemFailure(errno, name);
    return;
  }
  std::error_code ec;
  const std::filesystem::path path = platform::NativePath(name);
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    std::fclose(file);
    pending_ = std::filesystem::is_directory(path, ec) ? Failure{kFileAccessDenied, 0, name}
                                                       : Failure{kSystemFailure, 0, name};
    return;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  file_ = file;
  size_ = size;
  if (!buf_) {
    cap_ = kBinaryBufferSize;
    buf_.reset(new char[cap_]);
  }
  name_ = name;
  pos_ = end_ = 0;
  bufferStart_ = 0;
  readFailed_ = false;
}

void BinaryFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool BinaryFile::Fill() {
  bufferStart_ += end_;
  pos_ = end_ = 0;
  if (watch_) watch_->Filled(bufferStart_, size_);
  errno = 0;
  const std::size_t got = std::fread(buf_.get(), 1, cap_, file_);
  if (got == 0 && std::ferror(file_)) {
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
  if (!file_) return false;
  if (position >= bufferStart_ && position <= bufferStart_ + end_) {
    pos_ = static_cast<std::size_t>(position - bufferStart_);
    return position <= size_;
  }
  if (position > size_) {
    // Past the end: nothing more can be read.
    bufferStart_ = size_;
    pos_ = end_ = 0;
    std::fseek(file_, 0, SEEK_END);
    return false;
  }
  if (!platform::SeekFile(file_, position)) {
    pending_ = SystemFailure(errno, name_);
    return false;
  }
  bufferStart_ = position;
  pos_ = end_ = 0;
  return true;
}

}  // namespace tessaline
