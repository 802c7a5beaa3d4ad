#pragma once
#include <chrono>
#include <cstdint>

#include "engine/conversation.h"

namespace tessaline {

// Looked at on every refill of an input buffer (256 KiB): tells the user how
// far the input has been read, and stops the run inside a long segment.
class InputWatch {
 public:
  explicit InputWatch(Conversation& ui) : ui_(ui) {}
  // Throws RunStopped at once when the program is being ended, and a second
  // after a Cancel that the end of a segment has not yet answered.
  void Filled(uint64_t position, uint64_t size);
  // A new input: a Cancel is timed afresh.
  void Restart() { cancelSeen_ = false; }

 private:
  Conversation& ui_;
  bool cancelSeen_ = false;
  std::chrono::steady_clock::time_point cancelTime_{};
};

}  // namespace tessaline
