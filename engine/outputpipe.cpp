/*
 * Passes blocks of records through a ring from the thread that fills them to one that formats and
 * writes them. The filling side hands a block over by storing its size and raising put_; Run takes
 * blocks in the same order and raises done_ after each. The counts and the failure are shared
 * under mutex_, but a block's bytes need no lock, since a slot belongs to one side at a time.
 */
#include "engine/outputpipe.h"

#include <atomic>
#include <cerrno>

#include "engine/failure.h"
#include "engine/numbers.h"

namespace tessaline {

namespace {
std::atomic<bool>& EnabledFlag() {
  static std::atomic<bool> on{std::thread::hardware_concurrency() > 1};
  return on;
}
std::atomic<OutputPipe::Balance>& BalanceSetting() {
  static std::atomic<OutputPipe::Balance> balance{OutputPipe::Balance::ByLoad};
  return balance;
}
}  // namespace

void OutputPipe::SetBalance(Balance balance) { BalanceSetting().store(balance, std::memory_order_relaxed); }

bool OutputPipe::Enabled() { return EnabledFlag().load(std::memory_order_relaxed); }
void OutputPipe::SetEnabled(bool on) { EnabledFlag().store(on, std::memory_order_relaxed); }

OutputPipe::OutputPipe(std::FILE* file, std::string name)
    : file_(file),
      name_(std::move(name)),
      ring_(new char[kBlockSize * kBlocks]),
      block_(ring_.get()),
      balance_(BalanceSetting().load(std::memory_order_relaxed)),
      out_(new char[kOutSize]) {
  thread_ = std::thread([this] { Run(); });
}

OutputPipe::~OutputPipe() {
  Failure ignored;
  Finish(ignored);
}

bool OutputPipe::NextBlock(Failure& failure) {
  std::unique_lock lock(mutex_);
  sizes_[put_ % kBlocks] = used_;
  ++put_;
  changed_.notify_all();
  // Judged before the wait below, after which the ring is never full: with put_ 6 and done_ 2 the
  // difference is 4, so by load the next block gets ready-made text.
  formatHere_ = balance_ == Balance::EveryOtherBlock ? !formatHere_ : put_ - done_ >= kBlocks;
  // Block 6 reuses slot 2, which is free once done_ reaches 3.
  changed_.wait(lock, [this] { return put_ - done_ < kBlocks; });
  block_ = ring_.get() + (put_ % kBlocks) * kBlockSize;
  used_ = 0;
  text_ = kNoText;
  if (failed_) {
    failure = failure_;
    return false;
  }
  return true;
}

bool OutputPipe::Finish(Failure& failure) {
  // False on a second call, so the destructor may follow an explicit Finish.
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      if (used_ != 0) {
        sizes_[put_ % kBlocks] = used_;
        ++put_;
        used_ = 0;
      }
      finishing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  // The writing side has ended: its state needs no lock now.
  if (failed_) failure = failure_;
  return !failed_;
}

void OutputPipe::Run() {
  for (;;) {
    std::size_t slot = 0, size = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return done_ < put_ || finishing_; });
      // Tested apart from finishing_, so that blocks still waiting are written before the thread
      // ends.
      if (done_ == put_) break;
      slot = done_ % kBlocks;
      size = sizes_[slot];
    }
    const char* block = ring_.get() + slot * kBlockSize;
    // After a failure blocks are still counted as done, or NextBlock would wait forever on a full
    // ring.
    if (!writeFailed_) Format(block, block + size);
    {
      std::lock_guard lock(mutex_);
      ++done_;
    }
    changed_.notify_all();
  }
  if (!writeFailed_ && outUsed_ != 0) Write(out_.get(), outUsed_);
}

void OutputPipe::Format(const char* p, const char* end) {
  while (p < end && !writeFailed_) {
    if (kOutSize - outUsed_ < PointLineCapacity) {
      Write(out_.get(), outUsed_);
      outUsed_ = 0;
    }
    if (*p == kText) {
      uint16_t length;
      std::memcpy(&length, p + 1, sizeof length);
      const std::size_t n = length;
      p += kTextHeader;
      const std::size_t room = kOutSize - outUsed_;
      if (n <= room) {
        std::memcpy(out_.get() + outUsed_, p, n);
        outUsed_ += n;
      } else {
        // With 1144 bytes of room and a text of 5000, 1144 complete the buffer and 3856 start the
        // next; a 16-bit length is below kOutSize, so the rest fits.
        std::memcpy(out_.get() + outUsed_, p, room);
        Write(out_.get(), kOutSize);
        std::memcpy(out_.get(), p + room, n - room);
        outUsed_ = n - room;
      }
      p += n;
    } else {
      double y, x;
      std::memcpy(&y, p + 1, sizeof y);
      std::memcpy(&x, p + 1 + sizeof y, sizeof x);
      outUsed_ += FormatPointLine(y, x, *p == kLatLongPoint, out_.get() + outUsed_);
      p += kPointRecord;
    }
  }
}

void OutputPipe::Write(const char* p, std::size_t n) {
  while (n != 0) {
    errno = 0;
    const std::size_t wrote = std::fwrite(p, 1, n, file_);
    if (wrote == 0) {
      Failure failure = SystemFailure(errno, name_);
      // A write never fails for want of the file: that errno is unrelated.
      if (failure.Code == kFileNotFound) failure = Failure{kSystemFailure, errno, name_};
      // For this thread's own checks without the lock; failed_ tells the other side.
      writeFailed_ = true;
      std::lock_guard lock(mutex_);
      failure_ = std::move(failure);
      failed_ = true;
      return;
    }
    p += wrote;
    n -= wrote;
  }
}

}  // namespace tessaline
