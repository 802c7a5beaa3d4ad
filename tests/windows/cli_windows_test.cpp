// tessaline-convert on Windows, started as a Windows program starts another:
// a command line to quote, NUL as the standard input, Ctrl-Break to a
// process group. cli_test.cpp holds the same behaviours under POSIX.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// One argument as the C library's command-line parser takes it back.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(ch == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += ch;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

struct Inherited {
  explicit Inherited(HANDLE h) : Handle(h) {}
  ~Inherited() {
    if (Handle != INVALID_HANDLE_VALUE) ::CloseHandle(Handle);
  }
  Inherited(const Inherited&) = delete;
  Inherited& operator=(const Inherited&) = delete;
  HANDLE Handle;
};

HANDLE OpenInherited(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

struct Started {
  PROCESS_INFORMATION Process{};
  ~Started() {
    if (Process.hProcess) ::CloseHandle(Process.hProcess);
    if (Process.hThread) ::CloseHandle(Process.hThread);
  }
  DWORD Wait() const {
    ::WaitForSingleObject(Process.hProcess, 60000);
    DWORD code = 0;
    ::GetExitCodeProcess(Process.hProcess, &code);
    return code;
  }
};

// Starts tessaline-convert in dir, its input NUL, its output in dir/.out and
// dir/.err. Arguments are UTF-8.
void Start(Started& started, const test::TempDir& dir, const std::vector<std::string>& args, DWORD flags = 0) {
  const std::wstring program = fs::absolute(TESSALINE_CONVERT).wstring();
  std::wstring commandLine = Quoted(program);
  for (const std::string& arg : args) commandLine += L" " + Quoted(platform::NativePath(arg).wstring());
  const Inherited in(OpenInherited(L"NUL", GENERIC_READ, OPEN_EXISTING));
  const Inherited out(OpenInherited((dir.Root() / ".out").wstring(), GENERIC_WRITE, CREATE_ALWAYS));
  const Inherited err(OpenInherited((dir.Root() / ".err").wstring(), GENERIC_WRITE, CREATE_ALWAYS));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.Handle;
  startup.hStdOutput = out.Handle;
  startup.hStdError = err.Handle;
  ASSERT_TRUE(::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                               dir.Root().wstring().c_str(), &startup, &started.Process))
      << "cannot start " << TESSALINE_CONVERT << ": error " << ::GetLastError();
}

struct Result {
  DWORD Exit;
  std::string Out;
  std::string Err;
};

Result RunCli(const test::TempDir& dir, const std::vector<std::string>& args) {
  Started started;
  Start(started, dir, args);
  if (started.Process.hProcess == nullptr) return {~0u, "", ""};
  const DWORD exit = started.Wait();
  return {exit, test::ReadFile(dir.Path(".out")), test::ReadFile(dir.Path(".err"))};
}

// The report on a text-mode standard output: CR LF ends each line.
const char* const kReport =
    "Procedure completed.\r\n"
    "Co-ordinates have been written as LATITUDE+LONGITUDE.\r\n"
    "SW corner=  2.00000N + 1.00000E\r\n"
    "NE corner=  4.00000N + 3.00000E\r\n";

TEST(WindowsCli, ConvertsBesideTheInputAndPrintsTheReport) {
  test::TempDir dir;
  dir.Write("ROADS.DAT", "1 2\r\n3 4\r\n");
  const Result r = RunCli(dir, {"ROADS.DAT"});
  EXPECT_EQ(r.Exit, 0u) << r.Err;
  EXPECT_EQ(r.Out, kReport);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(test::Body(dir.Path("ROADS.bdy")), (Lines{"2.00000+1.00000", "4.00000+3.00000", "-1"}));
  EXPECT_EQ(test::Header(dir.Path("ROADS.bdy"))[2], "{ Input filename for conversion: " + dir.Path("ROADS.DAT") + " }");
  EXPECT_FALSE(fs::exists(dir.Root() / "TEMP.$$$"));
}

TEST(WindowsCli, ExitStatusAndMessages) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\r\n3 4\r\n");
  const struct {
    std::vector<std::string> Args;
    DWORD Exit;
    const char* Err;
  } cases[] = {
      {{"-m", "5 ", "a.dat"}, 2, "tessaline-convert: Illegal value for Minimum distance between points"},
      {{"-m", "", "a.dat"}, 2, "tessaline-convert: Illegal value for Minimum distance between points"},
      {{"-u", "furlongs", "a.dat"}, 2, nullptr},
      {{"--bogus", "a.dat"}, 2, nullptr},
      {{}, 2, nullptr},
      {{"gone.dat"}, 1, nullptr},
      {{"-o", "no\\such\\dir\\x.bdy", "a.dat"}, 3, "tessaline-convert: Invalid filename: "},
  };
  for (const auto& k : cases) {
    const Result r = RunCli(dir, k.Args);
    const std::string args = k.Args.empty() ? "(none)" : k.Args[0];
    EXPECT_EQ(r.Exit, k.Exit) << args << "\n" << r.Err;
    // The error stream is in text mode too; a failure names its file after the table's words.
    if (k.Err) {
      EXPECT_EQ(r.Err.rfind(k.Err, 0), 0u) << args << "\n" << r.Err;
      EXPECT_EQ(r.Err.substr(r.Err.size() - 2), "\r\n") << args;
    }
  }
}

// _isatty calls the NUL device a terminal: the replace question must not be
// asked of it.
TEST(WindowsCli, NulInputIsNoTerminal) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\r\n");
  dir.Write("a.bdy", "precious");
  Result r = RunCli(dir, {"a.dat"});
  EXPECT_EQ(r.Exit, 1u);
  EXPECT_EQ(test::ReadFile(dir.Path("a.bdy")), "precious");
  EXPECT_NE(r.Err.find("Replace existing file " + dir.Path("a.bdy") + "? No: not asked without a terminal"),
            std::string::npos)
      << r.Err;
  r = RunCli(dir, {"-f", "a.dat"});
  EXPECT_EQ(r.Exit, 0u);
  EXPECT_EQ(test::Body(dir.Path("a.bdy")), (Lines{"2.00000+1.00000", "-1"}));
}

// Windows paths part at backslashes: outputs belong in the folder asked for
// or beside their inputs, never in the working folder.
TEST(WindowsCli, OutputsGoToTheirFoldersAcrossBackslashes) {
  test::TempDir dir;
  fs::create_directory(dir.Root() / "in");
  fs::create_directory(dir.Root() / "out");
  dir.Write("in\\a.dat", "1 2\r\n");
  dir.Write("in\\b.dat", "3 4\r\n");
  EXPECT_EQ(RunCli(dir, {"-o", "out", "in\\a.dat", "in\\b.dat"}).Exit, 0u);
  EXPECT_EQ(test::Body(dir.Path("out\\a.bdy")), (Lines{"2.00000+1.00000", "-1"}));
  EXPECT_EQ(test::Body(dir.Path("out\\b.bdy")), (Lines{"4.00000+3.00000", "-1"}));
  EXPECT_EQ(RunCli(dir, {"in\\a.dat", "in\\b.dat"}).Exit, 0u);
  EXPECT_TRUE(fs::exists(dir.Root() / "in" / "a.bdy"));
  EXPECT_TRUE(fs::exists(dir.Root() / "in" / "b.bdy"));
  EXPECT_FALSE(fs::exists(dir.Root() / "a.bdy"));
  EXPECT_FALSE(fs::exists(dir.Root() / "b.bdy"));
}

// Names reach the program as UTF-16; outside the ANSI code page they must
// still open, the output takes the input's name, and messages and the header
// hold the names in UTF-8.
TEST(WindowsCli, NamesOutsideTheAnsiCodePage) {
  const std::string name = "\xCE\xA9mega-\xE5\x8C\x97\xE4\xBA\xAC";  // Greek and Chinese: Ωmega-北京
  const auto native = [](const test::TempDir& dir, const std::string& file) {
    return dir.Root() / platform::NativePath(file);
  };
  const auto lines = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    Lines read;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      read.push_back(line);
    }
    return read;
  };
  test::TempDir dir;
  std::ofstream(native(dir, name + ".dat"), std::ios::binary) << "1 2\r\n3 4\r\n";
  Result r = RunCli(dir, {name + ".dat"});
  EXPECT_EQ(r.Exit, 0u) << r.Err;
  EXPECT_EQ(r.Out, kReport);
  const Lines bdy = lines(native(dir, name + ".bdy"));
  ASSERT_EQ(bdy.size(), 8u);
  EXPECT_EQ(bdy[2], "{ Input filename for conversion: " + platform::Utf8Path(native(dir, name + ".dat")) + " }");
  EXPECT_EQ(Lines(bdy.begin() + 5, bdy.end()), (Lines{"2.00000+1.00000", "4.00000+3.00000", "-1"}));
  // A MapInfo input finds its companion .MID by such a name.
  std::ofstream(native(dir, name + ".mif"), std::ios::binary)
      << "Version 300\r\nColumns 1\r\n  Name Char(20)\r\nData\r\nPline 2\r\n1 2\r\n3 4\r\n";
  std::ofstream(native(dir, name + ".mid"), std::ios::binary) << "North\r\n";
  r = RunCli(dir, {"-o", name + "-mif.bdy", name + ".mif"});
  EXPECT_EQ(r.Exit, 0u) << r.Err;
  const Lines mif = lines(native(dir, name + "-mif.bdy"));
  ASSERT_EQ(mif.size(), 9u);
  EXPECT_EQ(mif[5], "{ North }");
  // -o with such a name, and a message that names such a file.
  r = RunCli(dir, {"-o", name + "-out.bdy", name + ".dat"});
  EXPECT_EQ(r.Exit, 0u) << r.Err;
  EXPECT_TRUE(fs::exists(native(dir, name + "-out.bdy")));
  // Fault: into a folder, the output's name was built in the ANSI code page
  // and came out mangled ("ÎÎ»Î»Î¬…").
  fs::create_directory(dir.Root() / "out");
  r = RunCli(dir, {"-o", "out", name + ".dat"});
  EXPECT_EQ(r.Exit, 0u) << r.Err;
  EXPECT_TRUE(fs::exists(dir.Root() / "out" / platform::NativePath(name + ".bdy")));
  r = RunCli(dir, {"-f", name + "-gone.dat"});
  EXPECT_EQ(r.Exit, 1u);
  EXPECT_NE(r.Err.find("File not found: " + platform::Utf8Path(native(dir, name + "-gone.dat"))), std::string::npos)
      << r.Err;
}

// Ctrl-Break stops the run at once, with no part of a file left and the
// status 128 + SIGBREAK (21).
TEST(WindowsCli, CtrlBreakStopsLeavingNoPartOfAFile) {
  test::TempDir dir;
  {
    std::ofstream big(dir.Root() / "big.dat", std::ios::binary);
    for (int s = 0; s < 400000; ++s) big << "# -b\r\n1.5 2.5\r\n3.5 4.5\r\n";
  }
  Started started;
  Start(started, dir, {"-q", "big.dat"}, CREATE_NEW_PROCESS_GROUP);
  ASSERT_NE(started.Process.hProcess, nullptr);
  for (int n = 0; n < 400 && test::BeingWritten(dir.Path("big.bdy")) == dir.Path("big.bdy"); ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, started.Process.dwProcessId)) {
    ::TerminateProcess(started.Process.hProcess, 99);
    started.Wait();
    GTEST_SKIP() << "no console to send Ctrl-Break through (Wine without a terminal)";
  }
  const DWORD exit = started.Wait();
  if (exit == 0) GTEST_SKIP() << "the conversion finished before the Ctrl-Break";
  EXPECT_EQ(exit, 149u);
  EXPECT_FALSE(fs::exists(dir.Root() / "big.bdy"));
  EXPECT_EQ(test::BeingWritten(dir.Path("big.bdy")), dir.Path("big.bdy"));  // nothing left beside it
}

}  // namespace
}  // namespace tessaline
