// Bad input, failing output and Ctrl-C, through tessaline-convert as a user
// meets them. Each run has a file-size and a CPU-time limit, so that a reader
// that floods its output or never ends fails here instead of filling the disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr rlim_t kOutputLimit = 16 << 20;  // bytes any one file may grow to
constexpr rlim_t kCpuLimit = 60;           // seconds; only a runaway reader meets it

struct Outcome {
  bool Exited = false;  // false: ended by a signal (a limit, or a crash)
  int Exit = -1;
  int Signal = 0;
  std::string Out;
  std::string Err;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << (o.Exited ? "exit " + std::to_string(o.Exit) : "signal " + std::to_string(o.Signal))
            << ", stderr: " << o.Err.substr(0, 300);
}

// Starts tessaline-convert in dir with the limits above; stdin is /dev/null.
// tmp, when given, is its TMPDIR.
pid_t Start(const test::TempDir& dir, const std::vector<std::string>& args, const std::string& tmp = "") {
  const std::string out = dir.Path(".out"), err = dir.Path(".err");
  const pid_t child = fork();
  if (child != 0) return child;
  if (chdir(dir.Root().c_str()) != 0) _exit(99);
  const int in = open("/dev/null", O_RDONLY);
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(99);
  const rlimit size{kOutputLimit, kOutputLimit}, cpu{kCpuLimit, kCpuLimit};
  setrlimit(RLIMIT_FSIZE, &size);
  setrlimit(RLIMIT_CPU, &cpu);
  signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of killing
  if (!tmp.empty()) setenv("TMPDIR", tmp.c_str(), 1);
  std::vector<char*> argv{const_cast<char*>("tessaline-convert")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(TESSALINE_CONVERT, argv.data());
  _exit(98);
}

// status: the child's status when it has been waited for already.
Outcome Finish(const test::TempDir& dir, pid_t child, std::optional<int> status = std::nullopt) {
  if (!status) {
    status = 0;
    waitpid(child, &*status, 0);
  }
  Outcome o;
  o.Exited = WIFEXITED(*status);
  o.Exit = o.Exited ? WEXITSTATUS(*status) : -1;
  o.Signal = WIFSIGNALED(*status) ? WTERMSIG(*status) : 0;
  o.Out = test::ReadFile(dir.Path(".out"));
  o.Err = test::ReadFile(dir.Path(".err"));
  return o;
}

Outcome RunConvert(const test::TempDir& dir, const std::vector<std::string>& args) { return Finish(dir, Start(dir, args)); }

// ---- Inputs of n equal segments, each the points (1.5, 2.5) and (3.5, 4.5),
// with bare line-feed ends where the format is text.

std::string Repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Fields one wider than the format's 10, so that a ten-digit count stays a
// token of its own.
std::string E00Header(int coverage, int64_t pairs) {
  char line[96];
  std::snprintf(line, sizeof line, "%11d%11d%11d%11d%11d%11d%11lld\n", coverage, coverage, 0, 0, 0, 0,
                static_cast<long long>(pairs));
  return line;
}

std::string MapgenInput(int n) { return Repeat("1.5 2.5\n3.5 4.5\n# -b\n", n); }
std::string E00Input(int n) {
  return "EXP  0 /TEST.E00\nARC  2\n" +
         Repeat(E00Header(1, 2) + " 1.5000000E+00 2.5000000E+00 3.5000000E+00 4.5000000E+00\n", n) +
         E00Header(-1, 0) + "EOS\n";
}
std::string PsuTxtInput(int n) { return "Title\nheading\nheading\n" + Repeat("1.5 2.5\n3.5 4.5\nEND\n0\nEND\n", n); }
std::string MifInput(int n) {
  return "Version 300\nCoordSys Earth Projection 1, 104\nColumns 1\n  ID Integer\nData\n" +
         Repeat("Pline 2\n1.5 2.5\n3.5 4.5\n", n);
}
std::string DxfInput(int n) {
  return "  0\nSECTION\n  2\nENTITIES\n" +
         Repeat("  0\nPOLYLINE\n  8\n0\n  0\nVERTEX\n 10\n1.5\n 20\n2.5\n  0\nVERTEX\n 10\n3.5\n 20\n4.5\n  0\nSEQEND\n", n) +
         "  0\nENDSEC\n  0\nEOF\n";
}

void Little(std::string& s, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) s += static_cast<char>((v >> shift) & 0xFF);
}
void Big(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}
void Double(std::string& s, double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  for (int shift = 0; shift < 64; shift += 8) s += static_cast<char>((u >> shift) & 0xFF);
}
std::string ShapeHeader() {
  std::string s;
  Big(s, 9994);
  for (int i = 0; i < 5; ++i) Big(s, 0);
  Big(s, 50);
  Little(s, 1000);
  Little(s, 3);
  for (int i = 0; i < 8; ++i) Double(s, 0);
  return s;
}
// A polyline record of one part; numPoints may claim more than points holds.
std::string ShapeRecord(int32_t numPoints, const std::vector<std::pair<double, double>>& points) {
  std::string s;
  Big(s, 1);
  Big(s, static_cast<uint32_t>(24 + 8 * points.size()));  // in 16-bit words
  Little(s, 3);
  for (int i = 0; i < 4; ++i) Double(s, 0);
  Little(s, 1);
  Little(s, static_cast<uint32_t>(numPoints));
  Little(s, 0);
  for (const auto& [x, y] : points) {
    Double(s, x);
    Double(s, y);
  }
  return s;
}
std::string ShapeInput(int n) { return ShapeHeader() + Repeat(ShapeRecord(2, {{1.5, 2.5}, {3.5, 4.5}}), n); }

struct Format {
  const char* Name;  // the input's file name; its extension picks the reader
  std::function<std::string(int)> Make;
};

const Format kFormats[] = {
    {"big.dat", MapgenInput}, {"big.e00", E00Input}, {"big.txt", PsuTxtInput},
    {"big.mif", MifInput},    {"big.dxf", DxfInput}, {"big.shp", ShapeInput},
};

// Every point line of the inputs above, as written.
const Lines kSegment = {"2.50000+1.50000", "4.50000+3.50000", "-1"};

// The body without the MapInfo object comments and the PSU title.
Lines WithoutComments(const Lines& body) {
  Lines kept;
  for (const std::string& line : body)
    if (line.empty() || line[0] != '{') kept.push_back(line);
  return kept;
}

// An output that cannot be written, found only when the reader is well under
// way: the run ends with the failure's message, no report, exit status 3.
TEST(Faults, FullDeviceEndsEveryReaderWithTheMessage) {
  for (const Format& f : kFormats) {
    test::TempDir dir;
    dir.Write(f.Name, f.Make(20000));
    const Outcome o = RunConvert(dir, {"-q", "-f", "-o", "/dev/full", f.Name});
    EXPECT_TRUE(o.Exited && o.Exit == 3) << f.Name << ": " << o;
    EXPECT_EQ(o.Err, "tessaline-convert: I/O error 28 (No space left on device): /dev/full.\n") << f.Name;
    EXPECT_EQ(o.Out, "") << f.Name;
  }
}

// Ctrl-C in the middle of a large file of bare line-feed ends: a closed output
// of whole segments, and no "TEMP.$$$" left in the working folder or in the
// temporary folder.
TEST(Faults, InterruptLeavesWholeSegmentsAndNoTemporaryFile) {
  for (const Format& f : kFormats) {
    test::TempDir dir;
    dir.Write(f.Name, f.Make(200000));
    const std::string tmp = dir.Path("tmp");
    fs::create_directory(tmp);
    const pid_t child = Start(dir, {"-q", f.Name}, tmp);
    const std::string output = dir.Path("big.bdy");
    // Press Ctrl-C once the output has grown past its header.
    std::error_code ec;
    std::optional<int> status;
    for (int n = 0; n < 2000 && !(fs::exists(output, ec) && fs::file_size(output, ec) > 4096); ++n) {
      int s = 0;
      if (waitpid(child, &s, WNOHANG) == child) {
        status = s;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!status) kill(child, SIGINT);
    const Outcome o = Finish(dir, child, status);
    EXPECT_FALSE(fs::exists(dir.Path("TEMP.$$$"))) << f.Name;
    EXPECT_TRUE(fs::is_empty(tmp)) << f.Name;
    if (o.Exited && o.Exit == 0) {
      std::printf("%s: the conversion finished before the interrupt\n", f.Name);
      continue;
    }
    EXPECT_TRUE(o.Exited && o.Exit == 130) << f.Name << ": " << o;
    const std::string bytes = test::ReadFile(output);
    ASSERT_GE(bytes.size(), 2u) << f.Name;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << f.Name << ": the last line is cut";
    Lines body = WithoutComments(test::Body(output));
    // The DXF reader starts each entity with "-1"; MAPGEN's run adds one more.
    const std::string name = f.Name;
    if (name == "big.dxf" && !body.empty() && body.front() == "-1") body.erase(body.begin());
    if (name == "big.dat" && !body.empty() && body.back() == "-1") body.pop_back();
    ASSERT_GE(body.size(), 3u) << f.Name;
    ASSERT_EQ(body.size() % 3, 0u) << f.Name;
    for (std::size_t i = 0; i < body.size(); ++i) ASSERT_EQ(body[i], kSegment[i % 3]) << f.Name << " line " << i;
    EXPECT_LT(body.size(), 3u * 200000) << f.Name;
  }
}

// Limits that a bad input must stay within: a normal end, a short message at
// most, and no more output than the limit given.
void ExpectContained(const Outcome& o, const test::TempDir& dir, std::size_t maxLines, const std::string& what) {
  EXPECT_TRUE(o.Exited && (o.Exit == 0 || o.Exit == 1 || o.Exit == 3)) << what << ": " << o;
  EXPECT_LE(o.Err.size(), 300u) << what << ": " << o;
  EXPECT_LE(o.Out.size(), 300u) << what;
  std::error_code ec;
  const auto size = fs::file_size(dir.Path("out.bdy"), ec);
  EXPECT_LE(ec ? 0 : size, 2000 + 40 * maxLines) << what;
}

// Files cut anywhere: never more output than the whole file gives.
TEST(Faults, TruncatedFilesOfEveryFormatEndPromptly) {
  for (const Format& f : kFormats) {
    const std::string whole = f.Make(3);
    for (std::size_t cut = 1; cut < whole.size(); cut += 1 + whole.size() / 16) {
      test::TempDir dir;
      dir.Write(f.Name, whole.substr(0, cut));
      const Outcome o = RunConvert(dir, {"-q", "-f", "-o", "out.bdy", f.Name});
      ExpectContained(o, dir, 3 * kSegment.size() + 6, std::string(f.Name) + " cut at " + std::to_string(cut));
    }
  }
}

// Counts near the 32-bit limit with the input ending right after them: the
// reader stops at the end of the input instead of offering empty points.
TEST(Faults, AbsurdCountsAtTheEndOfTheInputEndPromptly) {
  const std::string mifHead = "Version 300\nCoordSys Earth Projection 1, 104\nData\n";
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"count.e00", "ARC  2\n" + E00Header(1, 2147483647)},
      {"lines.e00", "ARC  2\n" + E00Header(1, 2147483647) + " 1.5000000E+00 2.5000000E+00\n"},
      {"region.mif", mifHead + "Region 2000000000\n  2\n1.5 2.5\n3.5 4.5\n"},
      {"pline.mif", mifHead + "Pline 2000000000\n1.5 2.5\n"},
      {"multiple.mif", mifHead + "Pline Multiple 2000000000\n  2000000000\n1.5 2.5\n"},
      {"points.shp", ShapeHeader() + ShapeRecord(2000000000, {{1.5, 2.5}, {3.5, 4.5}})},
  };
  for (const auto& k : cases) {
    test::TempDir dir;
    dir.Write(k.Name, k.Bytes);
    const Outcome o = RunConvert(dir, {"-q", "-f", "-o", "out.bdy", k.Name});
    ExpectContained(o, dir, 12, k.Name);
  }
}

// Refused, whichever way the output names the input; the input is unchanged.
TEST(Faults, OutputThatIsTheInputUnderAnotherNameIsRefused) {
  const std::string input = "1 2\r\n3 4\r\n";
  const struct {
    const char* Link;  // "hard", "soft", or "" for none
    std::vector<std::string> Args;
  } cases[] = {
      {"hard", {"-f", "-o", "other.bdy", "a.dat"}},
      {"soft", {"-f", "-o", "other.bdy", "a.dat"}},
      {"", {"-f", "-o", "a.dat", "a.dat"}},
      {"", {"-f", "-o", "sub/../a.dat", "a.dat"}},
  };
  for (const auto& k : cases) {
    test::TempDir dir;
    const std::string a = dir.Write("a.dat", input);
    fs::create_directory(dir.Path("sub"));
    if (std::string(k.Link) == "hard") fs::create_hard_link(a, dir.Path("other.bdy"));
    if (std::string(k.Link) == "soft") fs::create_symlink(a, dir.Path("other.bdy"));
    const Outcome o = RunConvert(dir, k.Args);
    EXPECT_TRUE(o.Exited && o.Exit == 1) << k.Link << ": " << o;
    EXPECT_NE(o.Err.find("Input and output are the same file : " + a), std::string::npos) << o;
    EXPECT_EQ(test::ReadFile(a), input) << k.Link;
  }
}

}  // namespace
}  // namespace tessaline
