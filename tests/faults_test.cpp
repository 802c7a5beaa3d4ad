// Bad input, failing output and Ctrl-C, through tessaline-convert as a user
// meets them. Each run has a file-size and a CPU-time limit, so that a reader
// that floods its output or never ends fails here instead of filling the disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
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

#include "engine/failure.h"
#include "engine/util.h"
#include "run/run.h"
#include "support/fixture.h"
#include "support/terminal.h"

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
  bool TimedOut = false;  // killed for taking longer than allowed
  std::string Out;
  std::string Err;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  if (o.TimedOut) os << "timed out, ";
  return os << (o.Exited ? "exit " + std::to_string(o.Exit) : "signal " + std::to_string(o.Signal))
            << ", stderr: " << o.Err.substr(0, 300);
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts tessaline-convert in dir with the limits above; stdin is /dev/null.
// tmp, when given, is its TMPDIR; beforeExec, run in the child last, may
// change what the program starts with.
pid_t Start(const test::TempDir& dir, const std::vector<std::string>& args, const std::string& tmp = "",
            const Environment& env = {}, const std::function<void()>& beforeExec = {}) {
  const std::string out = dir.Path(".out"), err = dir.Path(".err");
  const std::string program = test::ConvertProgram();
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
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  if (beforeExec) beforeExec();
  std::vector<char*> argv{const_cast<char*>("tessaline-convert")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(98);
}

Outcome Collect(const test::TempDir& dir, int status) {
  Outcome o;
  o.Exited = WIFEXITED(status);
  o.Exit = o.Exited ? WEXITSTATUS(status) : -1;
  o.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  o.Out = test::ReadFile(dir.Path(".out"));
  o.Err = test::ReadFile(dir.Path(".err"));
  return o;
}

// status: the child's status when it has been waited for already.
Outcome Finish(const test::TempDir& dir, pid_t child, std::optional<int> status = std::nullopt) {
  if (!status) {
    status = 0;
    waitpid(child, &*status, 0);
  }
  return Collect(dir, *status);
}

// Waits at most seconds for the child; a child that takes longer (one that
// hangs without using the processor, for one) is killed.
Outcome FinishWithin(const test::TempDir& dir, pid_t child, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      Outcome o = Collect(dir, status);
      o.TimedOut = true;
      return o;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Collect(dir, status);
}

Outcome RunConvert(const test::TempDir& dir, const std::vector<std::string>& args, const Environment& env = {}) {
  return FinishWithin(dir, Start(dir, args, "", env), 60);
}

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

// Ctrl-C in the middle of a large file of bare line-feed ends: no part of an
// output, nothing beside it, and no "TEMP.$$$" left in the working folder or
// in the temporary folder.
TEST(Faults, InterruptLeavesNoPartOfAFileAndNoTemporaryFile) {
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
    for (int n = 0; n < 2000 && !(fs::file_size(test::BeingWritten(output), ec) > 4096 && !ec); ++n) {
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
    EXPECT_EQ(o.Err, "tessaline-convert: Stopped: big.bdy was not written\n") << f.Name;
    EXPECT_FALSE(fs::exists(output)) << f.Name;
    EXPECT_EQ(test::BeingWritten(output), output) << f.Name << ": nothing left beside it";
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

// ---- The faults found when tessaline-convert was tried as a new user would.

const Environment kNoShim;

// LD_PRELOAD of the read shim (tests/support/read_shim.cpp) on the file whose
// path ends with name.
Environment ReadShim(const std::string& name, const std::string& setting, const std::string& value) {
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  // A sanitizer build wants its runtime loaded first; the shim only forwards.
  asan += std::string(asan.empty() ? "" : ":") + "verify_asan_link_order=0";
  return {{"LD_PRELOAD", TESSALINE_READ_SHIM}, {"TESSALINE_SHIM_FILE", "/" + name}, {setting, value},
          {"ASAN_OPTIONS", asan}};
}

// Waits until path has grown past min bytes or the child has ended; the
// child's status when it has.
std::optional<int> WaitForOutput(pid_t child, const std::string& path, uintmax_t min) {
  std::error_code ec;
  for (int n = 0; n < 4000; ++n) {
    if (fs::file_size(test::BeingWritten(path), ec) > min && !ec) return std::nullopt;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

// Fault 1: Ctrl-C at the replace question went on to create the next output,
// and the report was still shown.
TEST(Faults, InterruptAtTheReplaceQuestionOpensNothingMore) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\n");
  dir.Write("b.dat", "3 4\n");
  dir.Write("a.bdy", "precious");
  bool pressed = false;
  const test::TerminalRun run = test::RunOnTerminal(dir, {"a.dat", "b.dat"}, 80,
                                                    [&](int terminal, pid_t, const std::string& screen) {
                                                      if (!pressed && screen.find("[y/N]") != std::string::npos) {
                                                        pressed = true;
                                                        ASSERT_EQ(write(terminal, "\x03", 1), 1);  // Ctrl-C
                                                      }
                                                    });
  ASSERT_TRUE(pressed) << run.Screen;
  EXPECT_TRUE(run.Exited && run.Exit == 130) << run.Screen;
  EXPECT_FALSE(fs::exists(dir.Path("b.bdy")));
  EXPECT_EQ(test::ReadFile(dir.Path("a.bdy")), "precious");
  EXPECT_EQ(run.Screen.find("Procedure completed."), std::string::npos) << run.Screen;
  EXPECT_EQ(run.Screen.find("Replace existing file"), run.Screen.rfind("Replace existing file"));
}

// Fault 1: the progress line numbered a file by the conversions before it,
// "[1/2]" for the second input when the first was skipped.
TEST(Faults, ProgressLineNumbersEachInputByItsPlace) {
  test::TempDir dir;
  dir.Write("b.dat", "3 4\n");
  const test::TerminalRun run = test::RunOnTerminal(dir, {"gone.dat", "b.dat"}, 80, {});
  EXPECT_TRUE(run.Exited && run.Exit == 1) << run.Screen;
  EXPECT_NE(run.Screen.find("[2/2] Creating b.bdy from b.dat"), std::string::npos) << run.Screen;
  EXPECT_EQ(run.Screen.find("[1/2] Creating b.bdy"), std::string::npos) << run.Screen;
}

// Fault 2: "lnk/../x.dat", lnk a link to a folder elsewhere, was normalised to
// "./x.dat" and converted another file (or said "File not found").
TEST(Faults, PathsAreTakenAsTheSystemTakesThem) {
  for (const bool decoy : {true, false}) {
    test::TempDir dir;
    fs::create_directories(dir.Path("real/sub"));
    fs::create_directory_symlink(dir.Path("real/sub"), dir.Path("lnk"));
    dir.Write("real/x.dat", "1 2\n");
    if (decoy) dir.Write("x.dat", "7 8\n");
    const Outcome o = RunConvert(dir, {"-q", "lnk/../x.dat"});
    EXPECT_TRUE(o.Exited && o.Exit == 0) << o;
    EXPECT_FALSE(fs::exists(dir.Path("x.bdy")));
    EXPECT_EQ(test::Body(dir.Path("real/x.bdy")), (Lines{"2.00000+1.00000", "-1"}));
    const Lines header = test::Header(dir.Path("real/x.bdy"));
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[2], "{ Input filename for conversion: " + dir.Path("lnk/../x.dat") + " }");
  }
}

// Fault 3: a read error (a failing disk, a share that drops) was taken as the
// end of a segment, and the run ended "Procedure completed.", exit 0, with a
// part of the points. Every reader: the system's message, exit 3, no report.
TEST(Faults, ReadErrorEndsTheRunWithTheSystemsMessage) {
  for (const Format& f : kFormats) {
    test::TempDir dir;
    dir.Write(f.Name, f.Make(40000));
    ASSERT_GT(fs::file_size(dir.Path(f.Name)), 2u << 18) << f.Name;  // beyond the first buffer
    const Outcome o = RunConvert(dir, {"-q", "-f", f.Name}, ReadShim(f.Name, "TESSALINE_SHIM_FAIL_AFTER", "1"));
    EXPECT_TRUE(o.Exited && o.Exit == 3) << f.Name << ": " << o;
    EXPECT_EQ(o.Err, "tessaline-convert: I/O error " + std::to_string(EIO) + " (Input/output error): " +
                         dir.Path(f.Name) + ".\n")
        << f.Name;
    EXPECT_EQ(o.Out, "") << f.Name;
  }
}

// A read error while a compressed .E00 was expanded, in either pass, ended
// the run without the system's words ("I/O error: PATH").
TEST(Faults, ReadErrorExpandingACompressedE00EndsTheRunWithTheSystemsMessage) {
  // Each line end as "~}", the stream cut into lines of 80.
  const std::string plain = E00Input(40000);
  std::string stream;
  for (std::size_t start = plain.find('\n') + 1, end; (end = plain.find('\n', start)) != std::string::npos;
       start = end + 1)
    stream += plain.substr(start, end - start) + "~}";
  std::string compressed = "EXP  1 /TEST.E00\n";
  for (std::size_t i = 0; i < stream.size(); i += 80) compressed += stream.substr(i, 80) + "\n";
  test::TempDir dir;
  dir.Write("big.e00", compressed);
  // Less than the file is read before the first pass, which reads it whole:
  // failing after its size in bytes fails inside the first pass, after
  // twice that inside the second.
  for (const uintmax_t passes : {1, 2}) {
    const std::string failAfter = std::to_string(passes * compressed.size());
    const Outcome o =
        RunConvert(dir, {"-q", "-f", "big.e00"}, ReadShim("big.e00", "TESSALINE_SHIM_FAIL_AFTER", failAfter));
    EXPECT_TRUE(o.Exited && o.Exit == 3) << passes << ": " << o;
    EXPECT_EQ(o.Err, "tessaline-convert: I/O error " + std::to_string(EIO) + " (Input/output error): " +
                         dir.Path("big.e00") + ".\n")
        << passes;
    EXPECT_EQ(o.Out, "") << passes;
  }
}

// A single segment of n points read slowly (a tenth of a second a buffer),
// so that a stop has to come inside it.
constexpr int kLongSegmentPoints = 900000;  // 7 MB, 28 buffers; its output stays under the file-size limit
std::string LongSegment() { return Repeat("1.5 2.5\n", kLongSegmentPoints); }

struct Stopped {
  Outcome Result;
  // From the first signal to the end: the rest of the segment takes about
  // 2.5 s to read, so a stop that waited for its end takes longer.
  double Seconds = 0;
  bool OutputLeft = true;
  bool TemporaryFolderEmpty = false;
};

// Starts converting the long segment, sends the signals once the output has
// begun (the second after a pause), and collects what was left.
Stopped StopLongSegment(const std::vector<int>& signals) {
  test::TempDir dir;
  dir.Write("long.dat", LongSegment());
  const std::string tmp = dir.Path("tmp");
  fs::create_directory(tmp);
  const pid_t child = Start(dir, {"-q", "long.dat"}, tmp, ReadShim("long.dat", "TESSALINE_SHIM_DELAY_MS", "100"));
  Stopped s;
  if (const std::optional<int> status = WaitForOutput(child, dir.Path("long.bdy"), 300)) {
    s.Result = Collect(dir, *status);
    return s;
  }
  const auto stopped = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < signals.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, signals[i]);
  }
  s.Result = FinishWithin(dir, child, 30);
  s.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
  s.OutputLeft = fs::exists(test::BeingWritten(dir.Path("long.bdy")));
  s.TemporaryFolderEmpty = fs::is_empty(tmp);
  return s;
}

// Fault 4: SIGTERM and SIGHUP waited for the end of the segment, then ended
// as a Ctrl-C would (130). Now they stop at once, leave no part of a file,
// remove the private folder and give 128 + signal.
TEST(Faults, TerminationStopsInsideALongSegment) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    const Stopped s = StopLongSegment({signal});
    EXPECT_TRUE(s.Result.Exited && s.Result.Exit == 128 + signal) << signal << ": " << s.Result;
    EXPECT_LT(s.Seconds, 1.5) << signal;
    EXPECT_FALSE(s.OutputLeft) << signal;
    EXPECT_TRUE(s.TemporaryFolderEmpty) << signal;
  }
}

// Fault 4: a Ctrl-C inside a segment of millions of points waited for its end.
// Now a segment that goes on for a second more is cut; a second Ctrl-C stops
// at once, still with whole lines and no private folder left.
TEST(Faults, InterruptInsideALongSegmentStopsAfterASecond) {
  for (const std::vector<int>& signals : {std::vector<int>{SIGINT}, std::vector<int>{SIGINT, SIGINT}}) {
    const Stopped s = StopLongSegment(signals);
    EXPECT_TRUE(s.Result.Exited && s.Result.Exit == 130) << signals.size() << ": " << s.Result;
    EXPECT_LT(s.Seconds, 2.0) << signals.size();
    EXPECT_FALSE(s.OutputLeft) << signals.size();
    EXPECT_TRUE(s.TemporaryFolderEmpty) << signals.size();
  }
}

// Fault 5: a named pipe lost its data and hung on the second open, a link to
// /dev/zero ran until killed. Inputs that are no regular file are refused,
// nothing is written for them, and the run goes on.
TEST(Faults, InputThatIsNotARegularFileIsRefusedAndTheRunGoesOn) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.Path("pipe.dat").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.Path("zero.dat"));
  fs::create_directory(dir.Path("folder.dat"));
  dir.Write("good.dat", "1 2\n");
  const Outcome o = FinishWithin(dir, Start(dir, {"-q", "pipe.dat", "zero.dat", "folder.dat", "good.dat"}), 20);
  EXPECT_TRUE(o.Exited && o.Exit == 1) << o;
  EXPECT_NE(o.Err.find("Not a regular file but a named pipe : " + dir.Path("pipe.dat")), std::string::npos) << o;
  EXPECT_NE(o.Err.find("Not a regular file but a device : " + dir.Path("zero.dat")), std::string::npos) << o;
  EXPECT_NE(o.Err.find("Not a regular file but a folder : " + dir.Path("folder.dat")), std::string::npos) << o;
  for (const char* name : {"pipe.bdy", "zero.bdy", "folder.bdy"}) EXPECT_FALSE(fs::exists(dir.Path(name))) << name;
  EXPECT_EQ(test::Body(dir.Path("good.bdy")), (Lines{"2.00000+1.00000", "-1"}));
}

// Fault: a SIGTERM while the output, a named pipe, waited for its reader
// ended with "I/O error 4" and exit 3, not as a stop; and --svg took a named
// pipe given as a boundary file as if it were one.
TEST(Faults, NamedPipesAsOutputOrPictureAreStopsAndRefusals) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\n");
  ASSERT_EQ(mkfifo(dir.Path("out.bdy").c_str(), 0600), 0);
  const pid_t child = Start(dir, {"-q", "-f", "-o", "out.bdy", "a.dat"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // waiting in the open
  kill(child, SIGTERM);
  const Outcome o = FinishWithin(dir, child, 20);
  EXPECT_TRUE(o.Exited && o.Exit == 128 + SIGTERM) << o;
  EXPECT_EQ(o.Err.find("I/O error"), std::string::npos) << o;

  ASSERT_EQ(mkfifo(dir.Path("pipe.bdy").c_str(), 0600), 0);
  const Outcome svg = FinishWithin(dir, Start(dir, {"-q", "--svg", "pipe.bdy"}), 20);
  EXPECT_TRUE(svg.Exited && svg.Exit == 1) << svg;
  EXPECT_NE(svg.Err.find("Not a regular file but a named pipe : pipe.bdy"), std::string::npos) << svg;
  EXPECT_FALSE(fs::exists(dir.Path("pipe.svg")));
}

// Fault: "--svg coast.bdy coast.dat" drew coast.bdy before converting
// coast.dat, and so found no boundary file to draw.
TEST(Faults, APictureOfAnOutputOfTheSameRunIsDrawnAfterIt) {
  test::TempDir dir;
  dir.Write("coast.dat", "1 2\n3 4\n");
  const Outcome o = FinishWithin(dir, Start(dir, {"-q", "--svg", "coast.bdy", "coast.dat"}), 20);
  EXPECT_TRUE(o.Exited && o.Exit == 0) << o;
  EXPECT_TRUE(fs::exists(dir.Path("coast.svg")));
}

// Fault 6: under ja_JP.UTF-8 the date separator was the first byte of the
// multibyte "年": header line 4 held a broken character. The locale is made
// for the test with localedef, from the system's locale sources.
TEST(Faults, DateSeparatorIsNeverCutFromAMultibyteCharacter) {
  test::TempDir dir;
  const std::string locales = dir.Path("locales");
  fs::create_directory(locales);
  const std::string make = "localedef -i ja_JP -f UTF-8 '" + locales + "/ja_JP.UTF-8' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0 || !fs::exists(locales + "/ja_JP.UTF-8"))
    GTEST_SKIP() << "localedef cannot make ja_JP.UTF-8 here";
  dir.Write("a.dat", "1 2\n");
  // glibc keeps the list that LOCPATH gives newlocale for good, which a
  // sanitizer build would report as a leak of the program.
  const std::string asan = std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                           ":detect_leaks=0";
  const Outcome o = RunConvert(dir, {"-q", "a.dat"},
                               {{"LOCPATH", locales}, {"LC_ALL", "ja_JP.UTF-8"}, {"ASAN_OPTIONS", asan}});
  ASSERT_TRUE(o.Exited && o.Exit == 0) << o;
  const Lines header = test::Header(dir.Path("a.bdy"));
  ASSERT_EQ(header.size(), 5u);
  const std::string line = header[3];
  for (const char ch : line) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << line;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(line, "{ Output BDY file creation date: " + std::to_string(local.tm_mday) + "/" +
                      std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_year + 1900) + " }");
}

// Fault 7: "1e400 -1e999" gave the point line "-INF+INF", NaN in a Shape file
// "NAN", and the report "INF" corners. Such points are passed over and counted.
TEST(Faults, PointsWithoutFiniteCoOrdinatesArePassedOverWithAWarning) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* Name;
    std::string Bytes;
    Lines Body;
    const char* Warning;
  } cases[] = {
      {"a.dat", "1e400 -1e999\n1 2\n3 1e999\n# -b\n-1e400 5\n", {"2.00000+1.00000", "-1", "-1"},
       "tessaline-convert: 3 points without finite co-ordinates were passed over\n"},
      {"a.shp", ShapeHeader() + ShapeRecord(3, {{1, 2}, {nan, 3}, {4, nan}}), {"2.00000+1.00000", "-1"},
       "tessaline-convert: 2 points without finite co-ordinates were passed over\n"},
  };
  for (const auto& k : cases) {
    test::TempDir dir;
    dir.Write(k.Name, k.Bytes);
    const Outcome o = RunConvert(dir, {"-q", k.Name});
    EXPECT_TRUE(o.Exited && o.Exit == 1) << k.Name << ": " << o;
    EXPECT_EQ(test::Body(dir.Path("a.bdy")), k.Body) << k.Name;
    EXPECT_EQ(o.Err, k.Warning) << k.Name;
    EXPECT_EQ(o.Out,
              "Procedure completed.\nCo-ordinates have been written as LATITUDE+LONGITUDE.\n"
              "SW corner=  2.00000N + 1.00000E\nNE corner=  2.00000N + 1.00000E\n")
        << k.Name;
  }
}

// Fault 8: a file name holding a line feed, a carriage return or " }" split
// or closed header line 3. Every header is five lines whatever the name.
TEST(Faults, FileNamesCannotBreakTheHeader) {
  const struct {
    const char* Name;
    const char* Shown;
  } cases[] = {
      {"line\nfeed.dat", "line?feed.dat"},
      {"carriage\rreturn.dat", "carriage?return.dat"},
      {"closed }.dat", "closed ].dat"},
      {"tab\tand {brace}.dat", "tab?and [brace].dat"},
  };
  for (const auto& k : cases) {
    test::TempDir dir;
    dir.Write(k.Name, "1 2\n");
    const Outcome o = RunConvert(dir, {"-q", "-o", "out.bdy", k.Name});
    ASSERT_TRUE(o.Exited && o.Exit == 0) << k.Shown << ": " << o;
    const Lines header = test::Header(dir.Path("out.bdy"));
    ASSERT_EQ(header.size(), 5u) << k.Shown;
    EXPECT_EQ(header[2], "{ Input filename for conversion: " + dir.Path(k.Shown) + " }");
    EXPECT_EQ(header[3].rfind("{ Output BDY file creation date: ", 0), 0u) << k.Shown;
    EXPECT_EQ(test::Body(dir.Path("out.bdy")), (Lines{"2.00000+1.00000", "-1"})) << k.Shown;
  }
}

// Fault 9: errors that nobody could look up ("I/O error 1005" for EIO, in
// fault 3's test) or that did not say which file ("File access denied.").
TEST(Faults, ErrorsNameTheirFile) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\n");
  dir.Write("b.dat", "3 4\n");
  fs::create_directory(dir.Path("b.bdy"));  // an output that cannot be created
  const Outcome o = RunConvert(dir, {"-q", "-f", "a.dat", "b.dat"});
  EXPECT_TRUE(o.Exited && o.Exit == 3) << o;
  EXPECT_EQ(o.Err, "tessaline-convert: File access denied: " + dir.Path("b.bdy") + ".\n");
  EXPECT_EQ(o.Out, "");
}

// Fault 10: "roads.dat.gz", "roads.xyz" or a name without an extension gave a
// header-only output ("roads.datbdy") with no message and exit 0.
TEST(Faults, UnknownExtensionIsRefusedWithTheExtensionsRead) {
  test::TempDir dir;
  for (const char* name : {"roads.dat.gz", "roads.xyz", "roads"}) dir.Write(name, "1 2\n");
  const Outcome o = RunConvert(dir, {"-q", "roads.dat.gz", "roads.xyz", "roads"});
  EXPECT_TRUE(o.Exited && o.Exit == 1) << o;
  for (const char* name : {"roads.dat.gz", "roads.xyz", "roads"})
    EXPECT_NE(o.Err.find("tessaline-convert: Not a file type that is read (.DAT, .E00, .TXT, .MIF, .DXF or .SHP) : " +
                         dir.Path(name) + "\n"),
              std::string::npos)
        << o;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir.Root())) files += entry.path().filename().string()[0] != '.';
  EXPECT_EQ(files, 3u);  // nothing written
}

// Fault 11: "-f coast.dat coast.dxf" wrote coast.bdy twice; the first
// conversion was lost without a word.
TEST(Faults, SecondInputWithTheSameOutputIsSkipped) {
  test::TempDir dir;
  dir.Write("coast.dat", "1 2\n");
  dir.Write("coast.dxf", DxfInput(1));
  const Outcome o = RunConvert(dir, {"-q", "-f", "coast.dat", "coast.dxf"});
  EXPECT_TRUE(o.Exited && o.Exit == 1) << o;
  EXPECT_NE(o.Err.find("Output " + dir.Path("coast.bdy") + " was written from " + dir.Path("coast.dat") +
                       " in this run, not converted : " + dir.Path("coast.dxf")),
            std::string::npos)
      << o;
  EXPECT_EQ(test::Body(dir.Path("coast.bdy")), (Lines{"2.00000+1.00000", "-1"}));
}

// One run per command: the units answer reached a DXF file in metres only when
// it lay in another folder than the MAPGEN file before it, and each folder
// gave a report of its own.
TEST(Faults, UnitsAnswerAppliesToEveryDxfAndShapeInput) {
  test::TempDir dir;
  fs::create_directory(dir.Path("sub"));
  dir.Write("a.dat", "1 2\n");
  dir.Write("b.dxf", DxfInput(1));
  dir.Write("sub/b.dxf", DxfInput(1));
  dir.Write("c.shp", ShapeHeader() + ShapeRecord(2, {{530000, 180000}, {531000, 181000}}));
  for (const char* dxf : {"sub/b.dxf", "b.dxf"}) {
    const Outcome o = RunConvert(dir, {"-q", "-f", "-u", "metres", "a.dat", dxf, "c.shp"});
    EXPECT_TRUE(o.Exited && o.Exit == 0) << dxf << ": " << o;
    EXPECT_EQ(test::Body(dir.Path(DerivedOutputName(dxf))), (Lines{"-1", "0.00150,0.00250", "0.00350,0.00450"}))
        << dxf;
    EXPECT_EQ(test::Body(dir.Path("c.bdy")), (Lines{"530.00000,180.00000", "531.00000,181.00000", "-1"}));
    EXPECT_EQ(o.Out,
              "Procedure completed.\nCo-ordinates have been written as EASTING,NORTHING.\n"
              "SW corner=  530.00000 , 180.00000\nNE corner=  531.00000 , 181.00000\n")
        << dxf;
  }
}

// A run that wrote no line work ended "Procedure completed." with corners of
// 1e30, exit 0. Now a warning after each file, in a fixed order, and words in
// place of corners; a file refused with its own message gets no second one.
TEST(Faults, NoEmptyResultLooksLikeSuccess) {
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Err;
    std::string Out;
  } cases[] = {
      {"empty.dat", "# -b\n", "tessaline-convert: No line segments found\n",
       "Procedure completed.\nCo-ordinates have been written as LATITUDE+LONGITUDE.\nNo line work was written.\n"},
      {"metres.dat", "1e999 0\n530000 180000\n",
       "tessaline-convert: 1 points without finite co-ordinates were passed over\n"
       "tessaline-convert: 1 points lie outside the range of latitude and longitude: is the file in "
       "easting,northing metres?\n",
       "Procedure completed.\nCo-ordinates have been written as LATITUDE+LONGITUDE.\n"
       "SW corner=  180000.00000N + 530000.00000E\nNE corner=  180000.00000N + 530000.00000E\n"},
      {"points.shp", [] {
         std::string s = ShapeHeader();
         s[32] = 1;  // a file of points
         return s;
       }(),
       "tessaline-convert: Conversion aborted! Shape Type NOT SUPPORTED: ShapeType = 1 (Point: only line and polygon files hold line work)\n",
       "Procedure completed.\nCo-ordinates have been written as LATITUDE+LONGITUDE.\nNo line work was written.\n"},
  };
  for (const auto& k : cases) {
    test::TempDir dir;
    dir.Write(k.Name, k.Bytes);
    const Outcome o = RunConvert(dir, {"-q", k.Name});
    EXPECT_TRUE(o.Exited && o.Exit == 1) << k.Name << ": " << o;
    EXPECT_EQ(o.Err, k.Err) << k.Name;
    EXPECT_EQ(o.Out, k.Out) << k.Name;
  }
}

// Fault: a missing input was "File not found : PATH" when it was skipped, but
// "File not found: PATH." when it ended a run.
TEST(Faults, MissingFileIsSaidInOneWording) {
  test::TempDir dir;
  const Outcome o = RunConvert(dir, {"-q", "gone.dat"});
  EXPECT_TRUE(o.Exited && o.Exit == 1) << o;
  EXPECT_EQ(o.Err, "tessaline-convert: " + SystemFailureText(ENOENT, dir.Path("gone.dat")) + "\n");
}

// Fault: control characters in a name went to stderr as they were, so that a
// name could forge a message or move the cursor.
TEST(Faults, ControlCharactersInNamesAreShownAsQuestionMarks) {
  const struct {
    std::vector<std::string> Args;
    int Exit;
    std::string Err;  // PATH: the folder of the run
  } cases[] = {
      {{"-q", "a\rb.xyz"}, 1,
       "tessaline-convert: Not a file type that is read (.DAT, .E00, .TXT, .MIF, .DXF or .SHP) : PATH/a?b.xyz\n"},
      {{"-q", "c\a.dat"}, 1,
       "tessaline-convert: Replace existing file PATH/c?.bdy? No: not asked without a terminal (-f replaces).\n"},
      {{"-q", "-o", "no\nsuch/x.bdy", "c\a.dat"}, 3, "tessaline-convert: Invalid filename: PATH/no?such/x.bdy.\n"},
      {{"-q", "--svg", "e\033[2J.bdy"}, 1, "tessaline-convert: File not found: e?[2J.bdy\n"},
      {{"-q", "--\033[2Jx", "c\a.dat"}, 2, "tessaline-convert: unknown option --?[2Jx\n"},
  };
  for (const auto& k : cases) {
    test::TempDir dir;
    dir.Write("a\rb.xyz", "1 2\n");
    dir.Write("c\a.dat", "1 2\n");
    dir.Write("c\a.bdy", "kept");
    const Outcome o = RunConvert(dir, k.Args);
    std::string err = k.Err;
    if (const std::size_t path = err.find("PATH"); path != std::string::npos) err.replace(path, 4, dir.Root().string());
    EXPECT_TRUE(o.Exited && o.Exit == k.Exit) << err << o;
    EXPECT_EQ(o.Err.substr(0, err.size()), err);
    for (const char ch : o.Err) EXPECT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 32 && ch != 127)) << o.Err;
  }
}

// Fault: a file-size limit (ulimit -f) killed the run with SIGXFSZ, without a
// word, leaving the private temporary folder.
TEST(Faults, FileSizeLimitEndsTheRunWithTheSystemsMessage) {
  test::TempDir dir;
  dir.Write("big.dat", MapgenInput(20000));
  const std::string tmp = dir.Path("tmp");
  fs::create_directory(tmp);
  const pid_t child = Start(dir, {"-q", "big.dat"}, tmp, kNoShim, [] {
    const rlimit size{1 << 16, 1 << 16};
    setrlimit(RLIMIT_FSIZE, &size);
    signal(SIGXFSZ, SIG_DFL);
  });
  const Outcome o = FinishWithin(dir, child, 60);
  EXPECT_TRUE(o.Exited && o.Exit == 3) << o;
  EXPECT_EQ(o.Err, "tessaline-convert: I/O error " + std::to_string(EFBIG) + " (File too large): " +
                       dir.Path("big.bdy") + ".\n");
  EXPECT_EQ(o.Out, "");
  EXPECT_TRUE(fs::is_empty(tmp));
}

// Fault: a report on stdout into a pipe whose reader had gone killed the run
// with SIGPIPE; now it is a failed write.
TEST(Faults, ClosedPipeEndsTheRunWithTheSystemsMessage) {
  const auto closedPipe = [](std::vector<int> streams) {
    return [streams] {
      signal(SIGPIPE, SIG_DFL);
      int ends[2];
      if (pipe(ends) != 0) _exit(97);
      close(ends[0]);
      for (const int stream : streams) dup2(ends[1], stream);
      close(ends[1]);
    };
  };
  const struct {
    const char* Name;
    std::function<void()> BeforeExec;
    std::string Err;
  } cases[] = {
      {"stdout", closedPipe({1}),
       "tessaline-convert: I/O error " + std::to_string(EPIPE) + " (Broken pipe): standard output.\n"},
      {"stdout and stderr", closedPipe({1, 2}), ""},
  };
  for (const auto& k : cases) {
    test::TempDir dir;
    dir.Write("a.dat", "1 2\n");
    const std::string tmp = dir.Path("tmp");
    fs::create_directory(tmp);
    // gone.dat gives a warning on stderr before the report.
    const Outcome o = FinishWithin(dir, Start(dir, {"-q", "gone.dat", "a.dat"}, tmp, kNoShim, k.BeforeExec), 60);
    EXPECT_TRUE(o.Exited && o.Exit == 3) << k.Name << ": " << o;
    if (!k.Err.empty()) {
      EXPECT_EQ(o.Err.substr(o.Err.find('\n') + 1), k.Err) << k.Name;
    }
    EXPECT_EQ(test::Body(dir.Path("a.bdy")), (Lines{"2.00000+1.00000", "-1"})) << k.Name;
    EXPECT_TRUE(fs::is_empty(tmp)) << k.Name;
  }
}

}  // namespace
}  // namespace tessaline
