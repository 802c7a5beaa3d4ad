#pragma once
#include <cstdint>
#include <string>

namespace tessaline {

// A failure recorded and not yet raised: its code, the system's error number
// for kSystemFailure, and the file it concerns when that is known.
struct Failure {
  int32_t Code = 0;  // 0: none
  int SystemError = 0;
  std::string File;
};

}  // namespace tessaline
