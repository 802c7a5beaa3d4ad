#pragma once
// Building segments from a stream of number pairs: the step that reads and
// offers one pair, and the closing of a segment that wrote points.

namespace tessaline {

class ConversionContext;

enum class PairStep { Offered, NotANumber, InputEnded };

// The pair readers' step: reads X then Y and offers the point. NotANumber
// when either token is not a number, which ends the segment; InputEnded when
// the input ended after X alone, which is not a point. Any other failure (a
// read error, an output that cannot be written) ends the run with its
// message. The common case of NotANumber, a divider line, comes back as a
// value rather than by unwinding, which costs far more than the pair itself.
PairStep OfferNextPair(ConversionContext& c);

// Closes a segment of which a point was written (EndSegment), counts it in
// SegmentNo and shows the count on status line 2. False, before the line is
// set, when the user has cancelled.
bool CloseCountedSegment(ConversionContext& c);

}  // namespace tessaline
