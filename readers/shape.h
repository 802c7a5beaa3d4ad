#pragma once
#include <cstdint>

namespace tessaline {

// The signed 32-bit integer whose four bytes are those of value reversed.
int32_t SwapInt32(int32_t value);

}  // namespace tessaline
