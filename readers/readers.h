#pragma once
// One reader per input format. Each reads its input from the context's InText
// (or InShape) and hands points to the writer.
#include <array>
#include <string>

#include "engine/context.h"

namespace tessaline {

// Said where a format lets the reader know that the end of the file cut a
// point, which is then not written.
constexpr const char* kPointCut = "The file ends inside a point: the last point was not written";

// The names a MIF input's .MID may have, in the order the reader looks
// for them: MapInfo itself writes the upper-case one.
std::array<std::string, 2> MidFileNames(const std::string& mifPath);

void ReadUsgsDat(ConversionContext& c);
void ReadE00(ConversionContext& c);
void ReadPsuTxt(ConversionContext& c);
void ReadMif(ConversionContext& c);
void ReadDxf(ConversionContext& c);
void ReadShape(ConversionContext& c);

}  // namespace tessaline
