#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessaline {

// A text of at most 80 single-byte characters; a longer one keeps its first 80.
class ShortText {
 public:
  static constexpr std::size_t Capacity = 80;
  ShortText() = default;
  ShortText(std::string_view s) { Assign(s); }  // NOLINT: texts convert freely
  ShortText& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  void Assign(std::string_view s) {
    size_ = static_cast<uint8_t>(s.size() < Capacity ? s.size() : Capacity);
    if (size_ != 0) std::memmove(data_, s.data(), size_);  // an empty view may hold no pointer
  }
  void Assign(const char* p, std::size_t n) { Assign(std::string_view(p, n)); }
  // text padded on the left with blanks to width, as fixed formatting gives it.
  void AssignPadded(const char* text, std::size_t n, std::size_t width) {
    const std::size_t pad = n < width ? width - n : 0;
    const std::size_t take = std::min(n, Capacity - pad);
    std::memset(data_, ' ', pad);
    std::memcpy(data_ + pad, text, take);
    size_ = static_cast<uint8_t>(pad + take);
  }
  std::string_view View() const { return {data_, size_}; }
  operator std::string_view() const { return View(); }  // NOLINT
  std::string Str() const { return std::string(View()); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t i) const { return data_[i]; }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.View() == b; }

 private:
  char data_[Capacity];
  uint8_t size_ = 0;
};

}  // namespace tessaline
