#pragma once
#include "engine/context.h"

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

enum class PairStep { Offered, Failed, InputEnded };

// The guarded step of the pair readers: reads X then Y as one statement and
// offers the point. Failed when either token is not a number or anything in
// the step fails, which ends the segment; InputEnded when the input ended
// after X alone, which is not a point. The common failure, a divider line,
// comes back as a value rather than by unwinding, which costs far more than
// the pair itself.
PairStep OfferNextPair(ConversionContext& c);

// Closes a segment of which a point was written (EndSegment), counts it in
// SegmentNo and shows the count on status line 2. False, before the line is
// set, when the user has cancelled.
bool CloseCountedSegment(ConversionContext& c);

}  // namespace tessaline
