#include "engine/readers.h"

namespace tessaline {

// Not yet converted: the output holds the header block only.
void ReadDxf(ConversionContext&) {}

}  // namespace tessaline
