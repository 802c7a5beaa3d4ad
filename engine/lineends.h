#pragma once
#include <string>

#include "engine/textfile.h"

namespace tessaline {

constexpr const char* kTempFileName = "TEMP.$$$";

// Full path of "TEMP.$$$" for this context.
std::string TempFilePath(const ConversionContext& c);

// When the input's first line end is a bare line feed, InText reads every
// line feed as a CR LF from then on. Makes (or empties) "TEMP.$$$".
void NormaliseLineEnds(ConversionContext& c);

// True when the first line end of f is a line feed without a carriage return
// before it. Leaves f open again at its first character.
bool FirstLineEndIsBareLineFeed(ConversionContext& c, TextFile& f);

}  // namespace tessaline
