#pragma once
// Formatting and writing an output file on a thread of its own, so that on a
// machine with more than one core they overlap the reading and parsing of the
// input. The reading side puts records into blocks of a small fixed ring; the
// writing side takes the blocks in order, formats their points and writes the
// bytes, so the file holds exactly what one thread would have written.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/failure.h"
#include "engine/numbers.h"

namespace tessaline {

class OutputPipe {
 public:
  // Whether output files get a writing thread: by default when the machine
  // has more than one core. Tests set it to compare both ways.
  static bool Enabled();
  static void SetEnabled(bool on);
  // Which blocks the reading side formats itself: those begun while the
  // writing side is a whole ring behind, or (to test both ways of a block)
  // every other one.
  enum class Balance { ByLoad, EveryOtherBlock };
  static void SetBalance(Balance balance);

  // Starts the writing thread for file, which stays the caller's to close.
  // Throws std::system_error when no thread can be had.
  OutputPipe(std::FILE* file, std::string name);
  ~OutputPipe();
  OutputPipe(const OutputPipe&) = delete;
  OutputPipe& operator=(const OutputPipe&) = delete;

  // False once a write has failed (the failure is then in failure, and
  // nothing more is written); the record is dropped then.
  bool Point(double y, double x, bool latLong, Failure& failure) {
    if (formatHere_) {
      char* out = TextRoom(PointLineCapacity, failure);
      if (out == nullptr) return false;
      Grow(FormatPointLine(y, x, latLong, out));
      return true;
    }
    if (kPointRecord > kBlockSize - used_ && !NextBlock(failure)) return false;
    char* p = block_ + used_;
    p[0] = latLong ? kLatLongPoint : kPoint;
    std::memcpy(p + 1, &y, sizeof y);
    std::memcpy(p + 1 + sizeof y, &x, sizeof x);
    used_ += kPointRecord;
    text_ = kNoText;
    return true;
  }
  bool Text(std::string_view text, Failure& failure) {
    do {
      const std::size_t n = std::min(text.size(), kMaxText);
      char* out = TextRoom(n, failure);
      if (out == nullptr) return false;
      if (n != 0) std::memcpy(out, text.data(), n);
      Grow(n);
      text.remove_prefix(n);
    } while (!text.empty());
    return true;
  }
  // Writes everything put so far and ends the thread. False when a write
  // failed, with the failure in failure.
  bool Finish(Failure& failure);

 private:
  static constexpr std::size_t kBlockSize = 1 << 16;
  static constexpr std::size_t kBlocks = 4;
  static constexpr std::size_t kOutSize = 1 << 18;
  static constexpr char kPoint = 'P', kLatLongPoint = 'L', kText = 'T';
  static constexpr std::size_t kPointRecord = 1 + 2 * sizeof(double);
  static constexpr std::size_t kTextHeader = 1 + sizeof(uint16_t);  // tag, length
  static constexpr std::size_t kMaxText = 1 << 14;  // a piece of a longer text
  static constexpr std::size_t kNoText = ~std::size_t{0};
  static_assert(kBlockSize - kTextHeader <= 0xFFFF, "a text record's length fits its field");
  static_assert(PointLineCapacity <= kMaxText && kTextHeader + kMaxText <= kBlockSize);

  uint16_t TextLength() const {
    uint16_t n;
    std::memcpy(&n, block_ + text_ + 1, sizeof n);
    return n;
  }
  // Room for n more bytes of text, n at most kMaxText: at the end of the
  // text record last begun when it can take them, else in a new one.
  char* TextRoom(std::size_t n, Failure& failure) {
    if (text_ != kNoText && n <= kBlockSize - used_) return block_ + used_;
    if (kTextHeader + n > kBlockSize - used_ && !NextBlock(failure)) return nullptr;
    text_ = used_;
    block_[used_] = kText;
    const uint16_t none = 0;
    std::memcpy(block_ + used_ + 1, &none, sizeof none);
    used_ += kTextHeader;
    return block_ + used_;
  }
  void Grow(std::size_t n) {
    const uint16_t length = static_cast<uint16_t>(TextLength() + n);
    std::memcpy(block_ + text_ + 1, &length, sizeof length);
    used_ += n;
  }
  bool NextBlock(Failure& failure);
  // The writing side.
  void Run();
  void Format(const char* p, const char* end);
  void Write(const char* p, std::size_t n);

  std::FILE* file_;
  std::string name_;
  std::unique_ptr<char[]> ring_;
  char* block_;           // the block being filled
  std::size_t used_ = 0;  // bytes of records in it
  std::size_t text_ = kNoText;  // where in it the last record, when text, begins
  // The writing side is behind: this side formats its points itself, and
  // the writing side only copies them.
  bool formatHere_ = false;
  const Balance balance_;

  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t put_ = 0;   // blocks handed over
  uint64_t done_ = 0;  // blocks written
  std::size_t sizes_[kBlocks] = {};
  bool finishing_ = false;
  bool failed_ = false;  // set by the writing side under mutex_
  Failure failure_;

  // Writing side only.
  std::unique_ptr<char[]> out_;
  std::size_t outUsed_ = 0;
  bool writeFailed_ = false;

  std::thread thread_;
};

}  // namespace tessaline
