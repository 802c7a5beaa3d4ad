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

namespace tessaline {

class OutputPipe {
 public:
  // Whether output files get a writing thread: by default when the machine
  // has more than one core. Tests set it to compare both ways.
  static bool Enabled();
  static void SetEnabled(bool on);

  // Starts the writing thread for file, which stays the caller's to close.
  // Throws std::system_error when no thread can be had.
  OutputPipe(std::FILE* file, std::string name);
  ~OutputPipe();
  OutputPipe(const OutputPipe&) = delete;
  OutputPipe& operator=(const OutputPipe&) = delete;

  // False once a write has failed (the failure is then in failure, and
  // nothing more is written); the record is dropped then.
  bool Point(double y, double x, bool latLong, Failure& failure) {
    if (kPointRecord > kBlockSize - used_ && !NextBlock(failure)) return false;
    char* p = block_ + used_;
    p[0] = latLong ? kLatLongPoint : kPoint;
    std::memcpy(p + 1, &y, sizeof y);
    std::memcpy(p + 1 + sizeof y, &x, sizeof x);
    used_ += kPointRecord;
    return true;
  }
  bool Text(std::string_view text, Failure& failure) {
    if (kTextHeader + text.size() > kBlockSize - used_) return TextSlow(text, failure);
    char* p = block_ + used_;
    p[0] = kText;
    p[1] = static_cast<char>(text.size() & 0xFF);
    p[2] = static_cast<char>(text.size() >> 8);
    if (!text.empty()) std::memcpy(p + kTextHeader, text.data(), text.size());
    used_ += kTextHeader + text.size();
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
  static constexpr std::size_t kTextHeader = 3;  // tag, 16-bit length

  bool NextBlock(Failure& failure);
  bool TextSlow(std::string_view text, Failure& failure);
  // The writing side.
  void Run();
  void Format(const char* p, const char* end);
  void Write(const char* p, std::size_t n);

  std::FILE* file_;
  std::string name_;
  std::unique_ptr<char[]> ring_;
  char* block_;           // the block being filled
  std::size_t used_ = 0;  // bytes of records in it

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
