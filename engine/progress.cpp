#include "engine/progress.h"

#include "engine/failure.h"

namespace tessaline {

void InputWatch::Filled(uint64_t position, uint64_t size) {
  ui_.BytesRead(position, size);
  if (ui_.MustStopNow()) throw RunStopped{};
  if (!ui_.Cancelled()) return;
  // A Cancel is answered at the end of the segment; a segment that has not
  // ended within a second of it is cut.
  const auto now = std::chrono::steady_clock::now();
  if (!cancelSeen_) {
    cancelSeen_ = true;
    cancelTime_ = now;
  } else if (now - cancelTime_ >= std::chrono::seconds(1)) {
    throw RunStopped{};
  }
}

}  // namespace tessaline
