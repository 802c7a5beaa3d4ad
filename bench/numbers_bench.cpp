// The number work of a conversion, alone, on real co-ordinates: scanning
// the numbers of a MAPGEN text (as ReadReal does, token by token over the
// read buffer) and writing point lines (as WritePoint does), in ns per point.
//
//   numbers-bench FILE [--max-mb N] [--repeat N] [--only parse|composed|line]
//
// FILE is any text of longitude/latitude pairs, such as bench-data/mapgen.dat
// from bench/prepare.py. Each phase is a function of its own, so that
// `valgrind --tool=callgrind` reports its instructions apart (--repeat 1).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/numbers.h"

namespace tessaline {
namespace {

struct Options {
  std::string Path;
  double MaxMegabytes = 0;
  int Repeat = 5;
  std::string Only;
};

std::string ReadInput(const Options& options) {
  std::FILE* file = std::fopen(options.Path.c_str(), "rb");
  if (!file) {
    std::perror(options.Path.c_str());
    std::exit(1);
  }
  std::string text;
  char chunk[1 << 16];
  std::size_t n;
  const std::size_t cap = options.MaxMegabytes > 0 ? static_cast<std::size_t>(options.MaxMegabytes * 1e6) : SIZE_MAX;
  while (text.size() < cap && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  std::fclose(file);
  // Cut at a line end, so that no number is cut.
  if (text.size() > cap) text.resize(text.rfind('\n', cap) + 1);
  return text;
}

// Every number of the text, as ReadReal reads them; a token that is not a
// number (the "# -b" dividers) is passed over.
[[gnu::noinline]] std::size_t ScanNumbers(const std::string& text, std::vector<double>& numbers) {
  numbers.clear();
  const char* p = text.data();
  const char* const end = p + text.size();
  for (;;) {
    while (p < end && static_cast<unsigned char>(*p) <= 32) ++p;
    if (p == end) break;
    double value;
    if (ParseSimpleDecimal(p, end, value)) {
      numbers.push_back(value);
      continue;
    }
    const char* token = p;
    while (p < end && static_cast<unsigned char>(*p) > 32) ++p;
    const RealResult r = ParseReal(std::string_view(token, static_cast<std::size_t>(p - token)));
    if (r.Code == 0) numbers.push_back(r.Value);
  }
  return numbers.size();
}

// An output buffer the size of the writer's, emptied when full: the bytes
// are summed so that no work can be left out.
class Sink {
 public:
  char* Reserve(std::size_t n) {
    if (used_ + n > sizeof buffer_) Drain();
    return buffer_ + used_;
  }
  void Commit(std::size_t n) { used_ += n; }
  uint64_t Digest() {
    Drain();
    return digest_;
  }

 private:
  void Drain() {
    for (std::size_t i = 0; i < used_; i += 61) digest_ = digest_ * 31 + static_cast<unsigned char>(buffer_[i]);
    digest_ += used_;
    used_ = 0;
  }
  char buffer_[1 << 18];
  std::size_t used_ = 0;
  uint64_t digest_ = 0;
};

// The point line as WritePoint composes it today: each number by
// FormatFixedUnpadded, then copied into the output.
std::size_t ComposedPointLine(double y, double x, bool latLong, char* out) {
  char yText[FormatFixedCapacity];
  char xText[FormatFixedCapacity];
  const double first = latLong ? y : x / 1000;
  const double second = latLong ? x : y / 1000;
  const std::size_t a = FormatFixedUnpadded(first, 5, yText);
  const std::size_t b = FormatFixedUnpadded(second, 5, xText);
  std::memcpy(out, yText, a);
  out[a] = latLong ? '+' : ',';
  std::memcpy(out + a + 1, xText, b);
  out[a + 1 + b] = '\r';
  out[a + 2 + b] = '\n';
  return a + b + 3;
}

// numbers holds x, y pairs; scale > 1 makes metres of the degrees.
[[gnu::noinline]] uint64_t WriteComposed(const std::vector<double>& numbers, bool latLong, double scale) {
  static Sink sink;
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
    char* out = sink.Reserve(2 * FormatFixedCapacity + 3);
    sink.Commit(ComposedPointLine(numbers[i + 1] * scale, numbers[i] * scale, latLong, out));
  }
  return sink.Digest();
}

[[gnu::noinline]] uint64_t WriteLines(const std::vector<double>& numbers, bool latLong, double scale) {
  static Sink sink;
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
    char* out = sink.Reserve(PointLineCapacity);
    sink.Commit(FormatPointLine(numbers[i + 1] * scale, numbers[i] * scale, latLong, out));
  }
  return sink.Digest();
}

// Points whose line FormatPointLine writes otherwise than the composition.
std::size_t CountDifferentLines(const std::vector<double>& numbers) {
  std::size_t differ = 0;
  char composed[PointLineCapacity];
  char line[PointLineCapacity];
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
    for (const bool latLong : {true, false}) {
      const double scale = latLong ? 1 : 111320;
      const double y = numbers[i + 1] * scale;
      const double x = numbers[i] * scale;
      const std::size_t n = ComposedPointLine(y, x, latLong, composed);
      differ += n != FormatPointLine(y, x, latLong, line) || std::memcmp(composed, line, n) != 0;
    }
  }
  return differ;
}

using Clock = std::chrono::steady_clock;

template <typename Work>
double BestSeconds(int repeat, Work work) {
  double best = 1e30;
  for (int r = 0; r < repeat; ++r) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--max-mb" && i + 1 < argc) options.MaxMegabytes = std::atof(argv[++i]);
    else if (arg == "--repeat" && i + 1 < argc) options.Repeat = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--only" && i + 1 < argc) options.Only = argv[++i];
    else if (options.Path.empty() && arg[0] != '-') options.Path = arg;
    else options.Path.clear(), i = argc;
  }
  if (options.Path.empty()) {
    std::fprintf(stderr, "usage: numbers-bench FILE [--max-mb N] [--repeat N] [--only parse|composed|line]\n");
    std::exit(2);
  }
  return options;
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const std::string text = ReadInput(options);
  std::vector<double> numbers;
  numbers.reserve(text.size() / 8);
  ScanNumbers(text, numbers);
  const double points = static_cast<double>(numbers.size() / 2);
  std::printf("%s: %.1f MB, %.0f points\n", options.Path.c_str(), text.size() / 1e6, points);
  auto want = [&](const char* phase) { return options.Only.empty() || options.Only == phase; };
  auto report = [&](const char* what, double seconds) {
    std::printf("%-44s %7.2f ns/point\n", what, seconds * 1e9 / points);
  };
  if (want("parse")) report("parse (ParseSimpleDecimal, ParseReal)", BestSeconds(options.Repeat, [&] {
                              ScanNumbers(text, numbers);
                            }));
  uint64_t digest = 0;
  if (want("composed")) {
    report("format lat+long, composed", BestSeconds(options.Repeat, [&] { digest += WriteComposed(numbers, true, 1); }));
    report("format east,north (metres), composed",
           BestSeconds(options.Repeat, [&] { digest += WriteComposed(numbers, false, 111320); }));
  }
  if (want("line")) {
    report("format lat+long, FormatPointLine", BestSeconds(options.Repeat, [&] { digest += WriteLines(numbers, true, 1); }));
    report("format east,north (metres), FormatPointLine",
           BestSeconds(options.Repeat, [&] { digest += WriteLines(numbers, false, 111320); }));
  }
  if (options.Only.empty()) {
    const std::size_t differ = CountDifferentLines(numbers);
    std::printf("FormatPointLine and the composition differ on %zu lines\n", differ);
    if (differ != 0) return 1;
  }
  std::printf("digest %llx\n", static_cast<unsigned long long>(digest));
  return 0;
}

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) { return tessaline::Run(argc, argv); }
