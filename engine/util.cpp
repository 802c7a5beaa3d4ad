#include "engine/util.h"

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
  rest = LTrim(s.substr(blank));
}

}  // namespace tessaline
