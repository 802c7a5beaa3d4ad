#pragma once
// Compressed ARC/INFO export files, expanded as they are read.
#include "engine/textfile.h"

namespace tessaline {

// True when the first line of f begins "EXP  1", the mark of a compressed
// export file, and the second is 79 or 80 characters holding a "~", as the
// compressed stream's first line is. Leaves f open again at its first
// character.
bool IsCompressedE00(ConversionContext& c, TextFile& f);

// From its next fill on, f reads the expanded file: the lines (ending CR LF)
// and tokens that the same file would give uncompressed, with "EXP  0" in
// its first line. Nothing is copied and memory stays the same whatever the
// file's size. A compressed stream that cannot be expanded ends the text
// where it fails, with "Invalid numeric input".
void ReadExpanded(TextFile& f);

}  // namespace tessaline
