/*
 * Supplies raw bytes to the buffered inputs from either a file on disk or a block of memory,
 * behind one interface. A file is opened, checked and measured in one step, and rewinding it
 * repeats that step; memory only moves an index. Both report a failed seek through errno, which
 * the caller turns into a recorded failure.
 */
#include "engine/bytesource.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace tessaline {

namespace {

class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(const std::string& path) : ByteSource(path) {}
  ~FileBytes() override { Close(); }

  bool Open(Failure& pending);
  // fread alone: the read shim of the fault tests stands in for it.
  std::size_t Read(char* out, std::size_t n) override { return file_ ? std::fread(out, 1, n, file_) : 0; }
  bool Failed() const override { return file_ && std::ferror(file_); }
  std::optional<uint64_t> Size() const override { return size_; }
  bool Seek(uint64_t position) override { return file_ && platform::SeekFile(file_, position); }
  bool Rewind(Failure& pending) override {
    Close();
    return Open(pending);
  }
  // Clearing file_ lets Close run again from Rewind or the destructor without closing the stream
  // twice, and makes Read return 0 meanwhile.
  void Close() override {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  std::FILE* file_ = nullptr;
  std::optional<uint64_t> size_;
};

bool FileBytes::Open(Failure& pending) {
  errno = 0;
  std::FILE* f = platform::OpenFile(Name(), "rb");
  if (f == nullptr) {
    pending = SystemFailure(errno, Name());
    return false;
  }
  std::error_code ec;
  const std::filesystem::path path = platform::NativePath(Name());
  if (std::filesystem::is_directory(path, ec)) {
    std::fclose(f);
    pending = Failure{kFileAccessDenied, 0, Name()};
    return false;
  }
  // Rewind comes through here too, so a size from the earlier opening must not survive. If
  // file_size reports an error, size_ stays empty, and BinaryFile then refuses the source.
  size_.reset();
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) size_ = size;
  std::setvbuf(f, nullptr, _IONBF, 0);  // the inputs buffer for themselves
  file_ = f;
  return true;
}

class MemoryBytesSource final : public ByteSource {
 public:
  MemoryBytesSource(std::string_view bytes, std::string name) : ByteSource(std::move(name)), bytes_(bytes) {}

  std::size_t Read(char* out, std::size_t n) override {
    // pos_ never exceeds the size, so the subtraction cannot wrap. With 10 bytes and pos_ 7, a
    // request for 8 yields 3, and the next yields 0.
    n = std::min(n, bytes_.size() - pos_);
    if (n > 0) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Failed() const override { return false; }
  std::optional<uint64_t> Size() const override { return bytes_.size(); }
  bool Seek(uint64_t position) override {
    if (position > bytes_.size()) {
      // No system call fails here, so errno is set by hand for the caller to report.
      errno = EINVAL;
      return false;
    }
    pos_ = static_cast<std::size_t>(position);
    return true;
  }
  bool Rewind(Failure&) override {
    pos_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path, Failure& pending) {
  auto file = std::make_unique<FileBytes>(path);
  if (!file->Open(pending)) return nullptr;
  return file;
}

std::unique_ptr<ByteSource> MemoryBytes(std::string_view bytes, std::string name) {
  return std::make_unique<MemoryBytesSource>(bytes, std::move(name));
}

}  // namespace tessaline
