#pragma once
#include "engine/context.h"

namespace tessaline {

constexpr const char* kTempFileName = "TEMP.$$$";

// Full path of "TEMP.$$$" for this context.
std::string TempFilePath(const ConversionContext& c);

// When the input's first line end is a bare line feed, rewrites the input into
// "TEMP.$$$" with CR LF line ends and makes InText read that copy.
void NormaliseLineEnds(ConversionContext& c);

}  // namespace tessaline
