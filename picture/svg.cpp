#include "picture/svg.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/context.h"
#include "picture/caption.h"
#include "platform/platform.h"

namespace tessaline::picture {

namespace {

constexpr double kMargin = 24;  // round the frame
constexpr double kPad = 8;      // between the frame and the line work
constexpr double kDataWidth = kSvgWidth - 2 * (kMargin + kPad);
constexpr double kLeastDataHeight = 64;
constexpr double kCaptionLine = 20;
constexpr std::size_t kFlushAt = std::size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The character at text[i] into c, and its length; 0 when the bytes there are
// not one in well-formed UTF-8 (overlong, a surrogate, past U+10FFFF, broken).
std::size_t Utf8Char(std::string_view text, std::size_t i, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  c = n == 1 ? lead : lead & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = c << 6 | (byte(i + k) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

// Text fit for an XML document, so that every picture parses: markup escaped,
// and '?' for what XML 1.0 refuses, for control characters (the caption stays
// one line) and for each byte of broken UTF-8.
std::string XmlText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t n = Utf8Char(text, i, c);
    if (n == 0 || c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
      out += '?';
      i += std::max<std::size_t>(n, 1);
      continue;
    }
    const char ch = text[i];
    if (ch == '&') out += "&amp;";
    else if (ch == '<') out += "&lt;";
    else if (ch == '>') out += "&gt;";
    else out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

// The SVG as it is written, flushed to the file in large blocks.
class SvgOut {
 public:
  SvgOut(std::FILE* file, std::string& error, const std::string& path) : file_(file), error_(error), path_(path) {
    text_.reserve(kFlushAt + 4096);
  }
  void Append(std::string_view s) {
    text_ += s;
    if (text_.size() >= kFlushAt) Flush();
  }
  // A pixel co-ordinate to a tenth, without a trailing ".0".
  void Number(double v) {
    char buffer[32];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1).ptr;
    if (end[-1] == '0' && end[-2] == '.') end -= 2;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    text_ += text == "-0" ? "0" : text;
  }
  bool Flush() {
    if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size() && ok_) {
      error_ = SystemFailureText(errno, path_);
      ok_ = false;
    }
    text_.clear();
    return ok_;
  }

 private:
  std::FILE* file_;
  std::string& error_;
  const std::string& path_;
  std::string text_;
  bool ok_ = true;
};

// Each segment of the file as a polyline. One that lies wholly inside a pixel
// already drawn is left out: it would add nothing to be seen, and a file of
// millions of tiny segments would otherwise draw a picture larger than itself.
class Drawing final : public BdyVisitor {
 public:
  Drawing(SvgOut& out, const View& where, const ClipBox& frame)
      : out_(out),
        where_(where),
        lines_(*this, frame),
        frame_(frame),
        columns_(static_cast<std::size_t>(std::floor(frame.Right) - std::floor(frame.Left)) + 1),
        drawnPixels_(columns_ * (static_cast<std::size_t>(std::floor(frame.Bottom) - std::floor(frame.Top)) + 1)) {}

  void Point(double x, double y) override { lines_.Point(where_.ToPixel(x, y)); }
  void SegmentEnd() override { lines_.SegmentEnd(); }
  uint64_t Drawn() const { return lines_.Drawn() - leftOut_; }

  // The sink of HalfPixelLines. A polyline is held back while it keeps to one
  // pixel, until it is known whether that pixel was drawn before.
  void Begin() {
    points_ = 0;
    held_ = 0;
  }
  void Add(const PixelPoint& p) {
    if (points_ == 0) {
      const std::size_t pixel = PixelOf(p);
      if (pixel != kOff && held_ < kMostHeld && (held_ == 0 || pixel == heldPixel_)) {
        heldPixel_ = pixel;
        heldPoints_[held_++] = p;
        return;
      }
      WriteHeld();
    }
    Write(p);
  }
  void End() {
    if (points_ == 0) {
      if (drawnPixels_[heldPixel_]) {
        leftOut_ += held_;
        return;
      }
      WriteHeld();
    }
    // A polyline of one point draws nothing; twice over, with round caps, a dot.
    if (points_ == 1) Write(first_);
    out_.Append("\"/>\n");
  }

 private:
  static constexpr std::size_t kOff = SIZE_MAX, kMostHeld = 8;

  std::size_t PixelOf(const PixelPoint& p) const {
    if (!(p.X >= frame_.Left && p.X <= frame_.Right && p.Y >= frame_.Top && p.Y <= frame_.Bottom)) return kOff;
    return static_cast<std::size_t>(std::floor(p.Y) - std::floor(frame_.Top)) * columns_ +
           static_cast<std::size_t>(std::floor(p.X) - std::floor(frame_.Left));
  }
  void WriteHeld() {
    for (std::size_t i = 0; i < held_; ++i) Write(heldPoints_[i]);
    held_ = 0;
  }
  void Write(const PixelPoint& p) {
    out_.Append(points_++ > 0 ? " " : "<polyline points=\"");
    out_.Number(p.X);
    out_.Append(",");
    out_.Number(p.Y);
    first_ = p;
    if (const std::size_t pixel = PixelOf(p); pixel != kOff) drawnPixels_[pixel] = true;
  }

  SvgOut& out_;
  View where_;
  HalfPixelLines<Drawing> lines_;
  ClipBox frame_;
  std::size_t columns_;
  std::vector<bool> drawnPixels_;  // one bit a pixel of the frame, so memory stays flat
  PixelPoint heldPoints_[kMostHeld];
  std::size_t held_ = 0, heldPixel_ = 0;
  uint64_t points_ = 0, leftOut_ = 0;
  PixelPoint first_;
};

std::string FileName(const std::string& path) {
  return platform::Utf8Path(platform::NativePath(path).filename());
}

}  // namespace

bool WriteSvgPicture(const std::string& bdyPath, const std::string& svgPath, std::string& error) {
  SvgFacts facts;
  return WriteSvgPicture(bdyPath, svgPath, facts, error);
}

bool WriteSvgPicture(const std::string& bdyPath, const std::string& svgPath, SvgFacts& facts, std::string& error) {
  facts = SvgFacts{};
  BdySummary& summary = facts.Summary;
  if (!SummariseBdyFile(bdyPath, summary, error)) return false;
  // Opening the picture would empty the file before it is drawn.
  std::error_code same;
  if (std::filesystem::equivalent(platform::NativePath(bdyPath), platform::NativePath(svgPath), same) && !same) {
    error = "Picture and boundary file are the same file : " + svgPath;
    return false;
  }

  // The line work at its widest, then no taller than it is wide.
  const View probe = View::Fit(summary, 0, 0, kDataWidth, kDataWidth);
  const double spanY = (summary.YMax / 2 - summary.YMin / 2) * 2 / probe.UnitsPerPixel();
  const double dataHeight = std::clamp(std::isfinite(spanY) ? spanY : kDataWidth, kLeastDataHeight, kDataWidth);
  const double top = kMargin + kPad;
  facts.Where = View::Fit(summary, kMargin + kPad, top, kDataWidth, dataHeight);
  facts.Frame = {kMargin, kMargin, kSvgWidth - kMargin, top + dataHeight + kPad};
  const double captionTop = facts.Frame.Bottom + 8;
  facts.Height = std::ceil(captionTop + 3 * kCaptionLine + kMargin / 2);

  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(platform::OpenFile(svgPath, "wb"));
  if (!file) {
    error = SystemFailureText(errno, svgPath);
    return false;
  }
  SvgOut out(file.get(), error, svgPath);
  const std::string width = std::to_string(static_cast<int>(kSvgWidth));
  const std::string height = std::to_string(static_cast<int>(facts.Height));
  out.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
             "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">\n");
  // Lines stay one pixel wide however far the picture is zoomed.
  out.Append(
      "<style>polyline{fill:none;stroke:#1d4f91;stroke-width:1;stroke-linejoin:round;stroke-linecap:round;"
      "vector-effect:non-scaling-stroke}text{font:14px sans-serif;fill:#222;white-space:pre}</style>\n");
  out.Append("<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n<rect x=\"");
  out.Number(facts.Frame.Left);
  out.Append("\" y=\"");
  out.Number(facts.Frame.Top);
  out.Append("\" width=\"");
  out.Number(facts.Frame.Right - facts.Frame.Left);
  out.Append("\" height=\"");
  out.Number(facts.Frame.Bottom - facts.Frame.Top);
  out.Append("\" fill=\"none\" stroke=\"#bbb\" vector-effect=\"non-scaling-stroke\"/>\n");

  Drawing drawing(out, facts.Where, facts.Frame);
  BdySummary again;
  const bool drawn = ReadBdyFile(bdyPath, drawing, again, error);
  if (drawn && again.Points != summary.Points) error = bdyPath + ": the file changed while it was read";
  if (!drawn || !error.empty()) {
    file.reset();
    std::error_code ec;
    std::filesystem::remove(platform::NativePath(svgPath), ec);
    return false;
  }
  facts.Drawn = drawing.Drawn();

  const std::string lines[] = {
      FormCaption(FileName(bdyPath), summary),
      CountsCaption(summary) + (summary.Points == 0 ? "" : ", " + std::to_string(facts.Drawn) + " drawn"),
      CornersCaption(summary),
  };
  double y = captionTop;
  for (const std::string& line : lines) {
    y += kCaptionLine;
    if (line.empty()) continue;
    out.Append("<text x=\"");
    out.Number(kMargin);
    out.Append("\" y=\"");
    out.Number(y - 5);
    out.Append("\">" + XmlText(line) + "</text>\n");
  }
  out.Append("</svg>\n");
  const bool flushed = out.Flush();
  const bool closed = std::fclose(file.release()) == 0;
  const bool written = flushed && closed;
  if (!written) {
    if (flushed) error = SystemFailureText(errno, svgPath);
    std::error_code ec;
    std::filesystem::remove(platform::NativePath(svgPath), ec);
  }
  return written;
}

}  // namespace tessaline::picture
