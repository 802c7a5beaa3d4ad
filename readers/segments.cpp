/*
 * Turns number pairs into offered points and closes counted segments, passing coordinates, pending
 * errors and the count through the shared context.
 */
#include "readers/segments.h"

#include <string>

#include "engine/context.h"
#include "engine/writer.h"

namespace tessaline {

PairStep OfferNextPair(ConversionContext& c) {
  c.X = ReadReal(c, c.InText);
  // Asked between the two reads, because after Y a complete last pair would also be at the end.
  const bool partnerMissing = AtEnd(c, c.InText);
  c.Y = ReadReal(c, c.InText);
  if (c.PendingInputError.Code == kInvalidNumeric) {
    c.PendingInputError = Failure{};
    return PairStep::NotANumber;
  }
  CheckInput(c);
  if (partnerMissing) return PairStep::InputEnded;
  OfferPoint(c, c.Y, c.X);
  return PairStep::Offered;
}

bool CloseCountedSegment(ConversionContext& c) {
  EndSegment(c);
  ++c.SegmentNo;
  if (c.Ui.Cancelled()) return false;
  ShowSegmentNumber(c, c.SegmentNo);
  return true;
}

}  // namespace tessaline
