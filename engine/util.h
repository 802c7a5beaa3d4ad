#pragma once
// UTIL: blank trimming and word splitting (only code 32 counts as a blank),
// the characters a name may not show or write as they are, and the parts of
// a path.
#include <string>
#include <string_view>

#include "engine/shorttext.h"

namespace tessaline {

std::string_view RTrim(std::string_view text);
// Keeps at least the last character of a text that is not empty.
std::string_view LTrim(std::string_view text);
// First word and the rest (inner blanks kept); source may be first or rest.
void SplitFirstWord(std::string_view source, ShortText& first, ShortText& rest);

// A control character: in a name or a text shown to a person it could
// break a line or move the cursor, so it is shown as "?".
inline bool IsControlChar(char ch) { return static_cast<unsigned char>(ch) < 32 || ch == 127; }
// A brace would end a comment line early: it is written as a bracket.
inline char BraceAsBracket(char ch) { return ch == '{' ? '[' : ch == '}' ? ']' : ch; }

std::string FileNamePart(std::string_view path);
std::string FolderPart(std::string_view path);  // with its final separator
// Upper-cased extension of a path's file name ("" when it has none).
std::string UpperExtension(std::string_view path);

}  // namespace tessaline
