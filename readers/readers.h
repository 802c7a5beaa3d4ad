#pragma once
// One reader per input format. Each reads its input from the context's InText
// (or InShape) and hands points to the writer.
#include "engine/context.h"

namespace tessaline {

// Said where a format lets the reader know that the end of the file cut a
// point, which is then not written.
constexpr const char* kPointCut = "The file ends inside a point: the last point was not written";

void ReadUsgsDat(ConversionContext& c);
void ReadE00(ConversionContext& c);
void ReadPsuTxt(ConversionContext& c);
void ReadMif(ConversionContext& c);
void ReadDxf(ConversionContext& c);
void ReadShape(ConversionContext& c);

}  // namespace tessaline
