#pragma once
// Building segments from a stream of number pairs: the step that reads and
// offers one pair, and the closing of a segment that wrote points.
#include "engine/context.h"

namespace tessaline {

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
