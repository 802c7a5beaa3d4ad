#pragma once
// UTIL: blank trimming and word splitting. Only code 32 counts as a blank.
#include <string>
#include <string_view>

#include "engine/context.h"

namespace tessaline {

std::string_view RTrim(std::string_view text);
// Keeps at least the last character of a text that is not empty.
std::string_view LTrim(std::string_view text);
// First word and the rest (inner blanks kept); source may be first or rest.
void SplitFirstWord(std::string_view source, ShortText& first, ShortText& rest);

}  // namespace tessaline
