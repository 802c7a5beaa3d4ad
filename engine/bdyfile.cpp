#include "engine/bdyfile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/failure.h"
#include "engine/numbers.h"
#include "engine/textfile.h"
#include "engine/util.h"
#include "platform/platform.h"

namespace tessaline {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::size_t kShownLength = 60;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A faulty line as a message shows it: cut short on a character boundary,
// with control bytes as '?' so that binary junk cannot upset a window.
std::string ShownText(std::string_view line) {
  bool cut = false;
  if (line.size() > kShownLength) {
    std::size_t keep = kShownLength;
    while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) --keep;
    line = line.substr(0, keep);
    cut = true;
  }
  std::string shown(line);
  for (char& ch : shown)
    if (IsControlChar(ch)) ch = '?';
  if (cut) shown += "...";
  return shown;
}

// One number of a point line: blanks around it, at least one digit, finite.
bool ParseCoordinate(std::string_view text, double& value) {
  text = Trim(text);
  // The common plain decimal, as the writer writes it, by the fast exact road;
  // it wants a blank after the number.
  char plain[32];
  if (text.size() < sizeof plain) {
    std::memcpy(plain, text.data(), text.size());
    plain[text.size()] = ' ';
    const char* p = plain;
    if (ParseSimpleDecimal(p, plain + text.size() + 1, value) && p == plain + text.size()) return true;
  }
  bool digit = false;
  for (const char ch : text) digit = digit || (ch >= '0' && ch <= '9');
  if (!digit) return false;
  const RealResult r = ParseReal(text);
  value = r.Value;
  return r.Code == 0 && std::isfinite(value);
}

// The separator of a point line: the first ',' or the first '+' that neither
// signs the first number nor an exponent. npos when there is none.
std::size_t FindSeparator(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  for (; i < line.size(); ++i) {
    if (line[i] == ',') return i;
    if (line[i] == '+' && line[i - 1] != 'e' && line[i - 1] != 'E') return i;
  }
  return std::string_view::npos;
}

class BdyParser {
 public:
  BdyParser(BdyVisitor& visitor, BdySummary& summary, std::string& error)
      : visitor_(visitor), summary_(summary), error_(error) {
    summary_ = BdySummary{};
    error_.clear();
  }

  // One line without its line end; false when it is malformed.
  bool Line(std::string_view line) {
    ++summary_.Lines;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view text = Trim(line);
    if (text.empty()) return true;  // a blank line holds nothing
    if (text.front() == '{') return text.back() == '}' || Fail("comment not closed", line);
    if (text == "-1") {
      EndSegment();
      return true;
    }
    return PointLine(line);
  }

  bool LineTooLong(std::string_view start) {
    ++summary_.Lines;
    return Fail("longer than 1 MB", start);
  }

  void Finish() {
    if (segmentOpen_) EndSegment();
  }

  bool Fail(const char* what, std::string_view line) {
    error_ = "Line " + std::to_string(summary_.Lines) + ": " + what + ": " + ShownText(line);
    return false;
  }

 private:
  bool PointLine(std::string_view line) {
    const std::size_t separator = FindSeparator(line);
    if (separator == std::string_view::npos) return Fail("not a point", line);
    const BdyForm form = line[separator] == '+' ? BdyForm::LatLong : BdyForm::EastNorth;
    double first = 0, second = 0;
    if (!ParseCoordinate(line.substr(0, separator), first) || !ParseCoordinate(line.substr(separator + 1), second))
      return Fail("not a point", line);
    if (summary_.Form == BdyForm::None) {
      summary_.Form = form;
    } else if (form != summary_.Form) {
      return Fail(form == BdyForm::LatLong ? "latitude+longitude in an easting,northing file"
                                           : "easting,northing in a latitude+longitude file",
                  line);
    }
    const double x = form == BdyForm::LatLong ? second : first;
    const double y = form == BdyForm::LatLong ? first : second;
    if (summary_.Points == 0) {
      summary_.XMin = summary_.XMax = x;
      summary_.YMin = summary_.YMax = y;
    } else {
      summary_.XMin = std::min(summary_.XMin, x);
      summary_.XMax = std::max(summary_.XMax, x);
      summary_.YMin = std::min(summary_.YMin, y);
      summary_.YMax = std::max(summary_.YMax, y);
    }
    ++summary_.Points;
    segmentOpen_ = true;
    visitor_.Point(x, y);
    return true;
  }

  void EndSegment() {
    ++summary_.Segments;
    segmentOpen_ = false;
    visitor_.SegmentEnd();
  }

  BdyVisitor& visitor_;
  BdySummary& summary_;
  std::string& error_;
  bool segmentOpen_ = false;
};

// Hands the whole lines of data to the parser; returns how many bytes they
// took, or npos after a malformed line. At the end of the input the last
// line needs no line end.
std::size_t TakeLines(BdyParser& parser, const char* data, std::size_t size, bool atEnd) {
  std::size_t start = 0;
  while (start < size) {
    const void* found = std::memchr(data + start, '\n', size - start);
    if (found == nullptr && !atEnd) break;
    const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
    if (!parser.Line(std::string_view(data + start, end - start))) return std::string_view::npos;
    start = found ? end + 1 : size;
  }
  return start;
}

// A byte 1A hex ends a text, as in every other text the program reads.
std::size_t BeforeSub(const char* data, std::size_t size) {
  const void* sub = std::memchr(data, kSubChar, size);
  return sub ? static_cast<std::size_t>(static_cast<const char*>(sub) - data) : size;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

class NoVisitor final : public BdyVisitor {
 public:
  void Point(double, double) override {}
  void SegmentEnd() override {}
};

}  // namespace

bool ReadBdyText(std::string_view text, BdyVisitor& visitor, BdySummary& summary, std::string& error) {
  BdyParser parser(visitor, summary, error);
  if (TakeLines(parser, text.data(), BeforeSub(text.data(), text.size()), true) == std::string_view::npos)
    return false;
  parser.Finish();
  return true;
}

bool ReadBdyFile(const std::string& path, BdyVisitor& visitor, BdySummary& summary, std::string& error) {
  BdyParser parser(visitor, summary, error);
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(platform::OpenFile(path, "rb"));
  if (!file) {
    error = SystemFailureText(errno, path);
    return false;
  }
  const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  std::size_t held = 0;
  bool atEnd = false;
  while (!atEnd) {
    const std::size_t read = std::fread(buffer.get() + held, 1, kBufferSize - held, file.get());
    if (read == 0 && std::ferror(file.get())) {
      error = SystemFailureText(errno, path);
      return false;
    }
    const std::size_t kept = BeforeSub(buffer.get() + held, read);
    atEnd = read == 0 || kept < read;
    held += kept;
    const std::size_t taken = TakeLines(parser, buffer.get(), held, atEnd);
    if (taken == std::string_view::npos) return false;
    if (taken == 0 && held == kBufferSize) return parser.LineTooLong(std::string_view(buffer.get(), held));
    std::memmove(buffer.get(), buffer.get() + taken, held - taken);
    held -= taken;
  }
  parser.Finish();
  return true;
}

bool SummariseBdyFile(const std::string& path, BdySummary& summary, std::string& error) {
  NoVisitor none;
  return ReadBdyFile(path, none, summary, error);
}

const char* BdyFormName(BdyForm form) {
  switch (form) {
    case BdyForm::LatLong: return "latitude+longitude";
    case BdyForm::EastNorth: return "easting,northing";
    default: return "no points";
  }
}

const char* BdyUnitsName(BdyForm form) { return form == BdyForm::EastNorth ? "kilometres" : "degrees"; }

std::string BdyPointText(BdyForm form, double x, double y) {
  auto plain = [](double value) { return FormatFixed(value, 0, 5); };
  if (form != BdyForm::LatLong) return plain(x) + " , " + plain(y);
  // The sign goes into the hemisphere letter, as in the completion report.
  auto hemisphere = [&](double value, char positive, char negative) {
    const std::string text = plain(value);
    return text[0] == '-' ? text.substr(1) + negative : text + positive;
  };
  return hemisphere(y, 'N', 'S') + " + " + hemisphere(x, 'E', 'W');
}

}  // namespace tessaline
