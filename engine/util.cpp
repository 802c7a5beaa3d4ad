/*
 * Trims blanks, splits text and cuts paths without keeping state; the trimmers return views into
 * the caller's characters, which must outlive them, while the path functions return strings of
 * their own.
 */
#include "engine/util.h"

#include "platform/platform.h"

namespace tessaline {

std::string_view RTrim(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view LTrim(std::string_view text) {
  while (text.size() > 1 && text.front() == ' ') text.remove_prefix(1);
  return text;
}

void SplitFirstWord(std::string_view source, ShortText& first, ShortText& rest) {
  const ShortText copy(source);  // the outputs may alias the source
  // RTrim is what empties a text of blanks alone; LTrim would leave one blank of it.
  const std::string_view s = LTrim(RTrim(copy.View()));
  if (s.empty()) {
    first = std::string_view();
    rest = std::string_view();
    return;
  }
  const std::size_t blank = s.find(' ');
  if (blank == std::string_view::npos) {
    first = s;
    rest = std::string_view();
    return;
  }
  first = s.substr(0, blank);
  // s ends in a non-blank, so LTrim has one to stop at: "ab  c d" gives "ab" and "c d".
  rest = LTrim(s.substr(blank));
}

std::string FileNamePart(std::string_view path) {
  const std::size_t slash = path.find_last_of(platform::kPathSeparators);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderPart(std::string_view path) {
  const std::size_t slash = path.find_last_of(platform::kPathSeparators);
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string UpperExtension(std::string_view path) {
  // Searching the name alone keeps a dot in a folder from counting.
  const std::string name = FileNamePart(path);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  // The dot stays: "map.e00" gives ".E00".
  std::string ext = name.substr(dot);
  for (char& ch : ext)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return ext;
}


}  // namespace tessaline
