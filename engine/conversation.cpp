/*
 * Builds the texts a face shows. Status texts are appended piece by piece to the caller's buffer,
 * each step returning the new end; no terminating NUL is written, so only the returned length
 * tells where the text stops.
 */
#include "engine/conversation.h"

#include <charconv>
#include <cstring>

#include "engine/util.h"

namespace tessaline {

namespace {
char* Append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}
// The longest int64_t, -9223372036854775808, takes exactly 20 characters, so to_chars always has
// room.
char* AppendNumber(char* out, int64_t n) { return std::to_chars(out, out + 20, n).ptr; }
}  // namespace

std::string ReplaceQuestion(std::string_view output) { return "Replace existing file " + std::string(output) + "?"; }

std::string CreatingTitle(const FileFacts& file) {
  return "Creating " + FileNamePart(file.Output) + " from " + FileNamePart(file.Input);
}

std::size_t SegmentText(int64_t segment, char* out) {
  return static_cast<std::size_t>(AppendNumber(Append(out, "Segment "), segment) - out);
}

std::size_t SegmentDoneText(int64_t segment, int64_t points, char* out) {
  char* p = AppendNumber(Append(out, "Segment "), segment);
  p = AppendNumber(Append(p, ".. "), points);
  return static_cast<std::size_t>(Append(p, " Co-ordinates converted") - out);
}

}  // namespace tessaline
