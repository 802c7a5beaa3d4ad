#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/bytesource.h"
#include "engine/failure.h"
#include "engine/progress.h"

namespace tessaline {

class ConversionContext;

// A buffered binary input.
class BinaryFile {
 public:
  explicit BinaryFile(Failure& pending);
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  bool IsOpen() const { return bytes_ != nullptr; }
  uint64_t Position() const { return bufferStart_ + pos_; }
  uint64_t Size() const { return size_; }
  void Watch(InputWatch* watch) { watch_ = watch; }
  // The bytes in the buffer from the read position, to be read in place;
  // Skip(n) of them after.
  std::string_view Buffered() const { return {buf_.get() + pos_, end_ - pos_}; }
  void Skip(std::size_t n) { pos_ += n; }
  // Moves the read position; returns false when it lies beyond the end.
  bool Seek(uint64_t position);
  // Copies n bytes or returns false, taking what was there; the failure
  // (a read error, or the end of the file) is recorded.
  bool Read(void* out, std::size_t n) {
    if (n <= end_ - pos_) {
      std::memcpy(out, buf_.get() + pos_, n);
      pos_ += n;
      return true;
    }
    return ReadSlow(static_cast<char*>(out), n);
  }

 private:
  friend void OpenBinary(ConversionContext&, BinaryFile&, const std::string&);
  friend void OpenBinaryBytes(ConversionContext&, BinaryFile&, const std::string&, std::string_view);
  friend void CloseFile(ConversionContext&, BinaryFile&);
  void Open(const std::string& name);
  void Open(std::unique_ptr<ByteSource> bytes);
  bool ReadSlow(char* out, std::size_t n);
  bool Fill();
  void Close();

  Failure& pending_;
  std::unique_ptr<ByteSource> bytes_;
  std::string name_;
  InputWatch* watch_ = nullptr;
  bool readFailed_ = false;
  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  uint64_t bufferStart_ = 0;  // file offset of buf_[0]
  uint64_t size_ = 0;
  bool pastEnd_ = false;  // sought beyond the end: nothing more to read
};

}  // namespace tessaline
