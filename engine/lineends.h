#pragma once
#include "engine/context.h"

namespace tessaline {

constexpr const char* kTempFileName = "TEMP.$$$";

// Full path of "TEMP.$$$" for this context.
std::string TempFilePath(const ConversionContext& c);

// When the input's first line end is a bare line feed, rewrites the input into
// "TEMP.$$$" with CR LF line ends and makes InText read that copy.
void NormaliseLineEnds(ConversionContext& c);

// True when the first line end of f is a line feed without a carriage return
// before it. Leaves f open again at its first character.
bool FirstLineEndIsBareLineFeed(ConversionContext& c, TextFile& f);

}  // namespace tessaline
