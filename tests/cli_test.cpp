/*
 * Runs the converter as a user would and checks what comes back: the exit status, the two output
 * streams and the files left in the folder. A typical test fills a fresh temporary folder with
 * small inputs, hands an argument string to RunCli and compares the returned Result. Tests that
 * need a terminal, a signal or two runs side by side start their processes by other means. The
 * texts of the progress line and of messages are checked by calling the cli functions in this
 * process with tables of cases.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>

#include "cli/convert_host.h"
#include "support/fixture.h"
#include "support/terminal.h"

namespace tessaline {
namespace {

using Lines = std::vector<std::string>;

// Exit is the program's own status, already taken out of the wait status; Out and Err are the full
// text of the two streams.
struct Result {
  int Exit;
  std::string Out;
  std::string Err;
};

// Runs tessaline-convert in dir with stdin from /dev/null (no terminal).
Result RunCli(const test::TempDir& dir, const std::string& args) {
  // The folder and the program are quoted, but args goes in bare so that the shell splits it: "-m
  // '5 ' a.dat" arrives as three arguments, the second with its trailing blank. Both streams are
  // caught in files inside dir, and a second run in the same folder overwrites them.
  const std::string command = "cd '" + dir.Root().string() + "' && '" + test::ConvertProgram() + "' " + args +
                              " </dev/null >'" + dir.Path(".out") + "' 2>'" + dir.Path(".err") + "'";
  // std::system returns a wait status, in which an exit code of 2 stands as 512 on Linux, so it
  // has to go through WEXITSTATUS before it is compared.
  const int status = std::system(command.c_str());
  return {WEXITSTATUS(status), test::ReadFile(dir.Path(".out")), test::ReadFile(dir.Path(".err"))};
}

// The report for the points "1 2" and "3 4". An input line gives longitude first and the report
// gives latitude first, so the lower corner 1, 2 reads 2.00000N + 1.00000E.
const char* const kReport =
    "Procedure completed.\n"
    "Co-ordinates have been written as LATITUDE+LONGITUDE.\n"
    "SW corner=  2.00000N + 1.00000E\n"
    "NE corner=  4.00000N + 3.00000E\n";

TEST(Cli, ConvertsBesideTheInputAndPrintsTheReport) {
  test::TempDir dir;
  dir.Write("ROADS.DAT", "1 2\r\n3 4\r\n");
  const Result r = RunCli(dir, "ROADS.DAT");
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, kReport);
  EXPECT_EQ(r.Err, "");
  // The two numbers of a pair change places on the way out, and -1 closes the segment.
  EXPECT_EQ(test::Body(dir.Path("ROADS.bdy")), (Lines{"2.00000+1.00000", "4.00000+3.00000", "-1"}));
  // The header names the input by its full path.
  EXPECT_EQ(test::Header(dir.Path("ROADS.bdy"))[2], "{ Input filename for conversion: " + dir.Path("ROADS.DAT") + " }");
  // Nothing is left behind in the working folder.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("TEMP.$$$")));
}

// What -o means depends on the number of inputs and on what exists: for one input "named.txt" is
// the output file, while the existing folder "out" receives a.bdy. Several inputs need a folder,
// so "missing" is refused with status 2.
TEST(Cli, OutputOptionForOneAndForSeveralInputs) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\r\n");
  dir.Write("b.dat", "3 4\r\n");
  std::filesystem::create_directory(dir.Path("out"));
  EXPECT_EQ(RunCli(dir, "-o named.txt a.dat").Exit, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("named.txt")));
  EXPECT_EQ(RunCli(dir, "-o out a.dat").Exit, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("out/a.bdy")));
  // -f is needed because the run before already made out/a.bdy; without it that file would be kept
  // and the status would not be 0.
  EXPECT_EQ(RunCli(dir, "-f -o out a.dat b.dat").Exit, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("out/b.bdy")));
  EXPECT_EQ(RunCli(dir, "-o missing a.dat b.dat").Exit, 2);
}

// Fault: "-o newdir/" for a missing folder was taken for a file and said
// "File access denied: .../newdir/newdir/".
TEST(Cli, OutputEndingWithASeparatorNamesAFolder) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\r\n");
  dir.Write("b.dat", "3 4\r\n");
  std::filesystem::create_directory(dir.Path("out"));
  // The separator decides before the number of inputs does: one input or two, a name ending in "/"
  // must be an existing folder. "a.dat/" exists as a file, and is refused as well.
  const struct {
    const char* Args;
    int Exit;
    std::string Err;
  } cases[] = {
      {"-o newdir/ a.dat", 2, "tessaline-convert: No such folder: newdir/\n"},
      {"-o newdir/ a.dat b.dat", 2, "tessaline-convert: No such folder: newdir/\n"},
      {"-o a.dat/ b.dat", 2, "tessaline-convert: No such folder: a.dat/\n"},
      {"-o out/ a.dat", 0, ""},
  };
  for (const auto& k : cases) {
    const Result r = RunCli(dir, k.Args);
    EXPECT_EQ(r.Exit, k.Exit) << k.Args << "\n" << r.Err;
    // Compares just the first line, since more text may follow it. On an empty stream find gives
    // npos, npos + 1 wraps to 0, and substr(0, 0) is the empty string that the last case expects.
    EXPECT_EQ(r.Err.substr(0, r.Err.find('\n') + 1), k.Err) << k.Args;
  }
  // The refused runs must not have made the folder they were asked for.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("newdir")));
  EXPECT_TRUE(std::filesystem::exists(dir.Path("out/a.bdy")));
}

TEST(Cli, ExitStatusAndMessages) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\r\n3 4\r\n");
  // An empty Err means that the message is not compared, not that there is none. /dev/full is the
  // Linux device on which writing fails with ENOSPC, number 28 there; it exists already, hence the
  // -f in that case.
  const struct {
    const char* Args;
    int Exit;
    std::string Err;
  } cases[] = {
      {"-m '5 ' a.dat", 2, "tessaline-convert: Illegal value for Minimum distance between points\n"},
      {"-m '' a.dat", 2, "tessaline-convert: Illegal value for Minimum distance between points\n"},
      {"-m -1 a.dat", 2, "tessaline-convert: Illegal value for Minimum distance between points\n"},
      {"-u furlongs a.dat", 2, ""},
      {"--bogus a.dat", 2, ""},
      {"", 2, ""},
      {"gone.dat", 1, ""},
      {"-o /dev/full -f a.dat", 3, "tessaline-convert: I/O error 28 (No space left on device): /dev/full.\n"},
      {"-o no/such/dir/x.bdy a.dat", 3, "tessaline-convert: Invalid filename: " + dir.Path("no/such/dir/x.bdy") + ".\n"},
  };
  for (const auto& k : cases) {
    const Result r = RunCli(dir, k.Args);
    EXPECT_EQ(r.Exit, k.Exit) << k.Args << "\n" << r.Err;
    if (!k.Err.empty()) {
      EXPECT_EQ(r.Err, k.Err) << k.Args;
    }
    // A run refused for its arguments (2) or stopped by its output (3) prints no report. Status 1
    // is left out, as a run with a failed input may still report.
    if (k.Exit != 0 && k.Exit != 1) {
      EXPECT_EQ(r.Out, "") << k.Args;
    }
  }
  // The argument is a bare name, yet the message must give the full path.
  EXPECT_NE(RunCli(dir, "gone.dat").Err.find("File not found: " + dir.Path("gone.dat")), std::string::npos);
}

TEST(Cli, ExistingOutputIsKeptWithoutATerminalUnlessForced) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\r\n");
  dir.Write("a.bdy", "precious");
  // With stdin at /dev/null there is nobody to answer: the question still goes to the error
  // stream, the old file stays and the run ends with 1.
  Result r = RunCli(dir, "a.dat");
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(test::ReadFile(dir.Path("a.bdy")), "precious");
  EXPECT_NE(r.Err.find("Replace existing file " + dir.Path("a.bdy") + "?"), std::string::npos);
  r = RunCli(dir, "-f a.dat");
  EXPECT_EQ(r.Exit, 0);
  EXPECT_EQ(test::Body(dir.Path("a.bdy")), (Lines{"2.00000+1.00000", "-1"}));
}

// On a terminal the question is asked; "y" replaces, anything else keeps.
TEST(Cli, ExistingOutputIsReplacedWhenTheAnswerIsYes) {
  // The folder is made anew for each answer because "y" replaces a.bdy. The bare newline stands
  // for the default, which is to keep the file.
  for (const std::string answer : {"y\n", "\n", "no\n"}) {
    test::TempDir dir;
    dir.Write("a.dat", "1 2\r\n");
    dir.Write("a.bdy", "precious");
    // The callback can be called again while the prompt is still in the text, so this flag lets
    // the answer be typed once. It is set before the write, because a failed ASSERT leaves the
    // callback and not the test.
    bool typed = false;
    const test::TerminalRun run =
        test::RunOnTerminal(dir, {"a.dat"}, 80, [&](int terminal, pid_t, const std::string& screen) {
          if (!typed && screen.find("[y/N] ") != std::string::npos) {
            typed = true;
            ASSERT_EQ(write(terminal, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
          }
        });
    EXPECT_TRUE(run.Exited && run.Exit == (answer == "y\n" ? 0 : 1)) << run.Screen;
    // Compares two truths: the old content must be there exactly when the answer was not "y".
    EXPECT_EQ(test::ReadFile(dir.Path("a.bdy")) == "precious", answer != "y\n") << answer;
  }
}

TEST(Cli, SameFileAsInputAndOutputIsRefused) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\r\n");
  // "./a.dat" and "a.dat" differ as text but name one file, so comparing the arguments as typed
  // would miss it. -f rules out that the replace question is what stops the run.
  const Result r = RunCli(dir, "-f -o ./a.dat a.dat");
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("Input and output are the same file : " + dir.Path("a.dat")), std::string::npos);
  EXPECT_EQ(test::ReadFile(dir.Path("a.dat")), "1 2\r\n");
}

// Both inputs are empty, so the form named in the report can come from -u alone: degrees gives
// LATITUDE+LONGITUDE, metres gives EASTING,NORTHING. The spelling "b.Dxf" also requires that the
// extension is known whatever its case.
TEST(Cli, UnitsAnswerAppliesWhenADxfOrShapeInputIsGiven) {
  test::TempDir dir;
  dir.Write("a.csv", "");
  dir.Write("b.Dxf", "");
  // Fault: a run that converted nothing reported a form and corners of no file.
  EXPECT_EQ(RunCli(dir, "-u degrees a.csv").Out, "No file was converted.\n");
  EXPECT_NE(RunCli(dir, "-f -u degrees a.csv b.Dxf").Out.find("LATITUDE+LONGITUDE."), std::string::npos);
  EXPECT_NE(RunCli(dir, "-f -u metres a.csv b.Dxf").Out.find("EASTING,NORTHING."), std::string::npos);
}

TEST(Cli, LfAndCrLfCoastlinesGiveTheSameBody) {
  // "# -b" parts the segments. The first one has no points before it and must not write a -1; the
  // second closes the three points above it, and the end of the file closes the last two.
  const std::string lines[] = {"# -b", "-4.10722\t50.34889", "-4.10500\t50.35111", "-4.10194\t50.35417",
                               "# -b", "-4.20028\t50.36583", "-4.19806\t50.36806"};
  std::string lf, crlf;
  for (const auto& l : lines) {
    lf += l + "\n";
    crlf += l + "\r\n";
  }
  test::TempDir dir;
  dir.Write("lf.dat", lf);
  dir.Write("crlf.dat", crlf);
  EXPECT_EQ(RunCli(dir, "lf.dat crlf.dat").Exit, 0);
  const Lines body = test::Body(dir.Path("lf.bdy"));
  EXPECT_EQ(body, test::Body(dir.Path("crlf.bdy")));
  // The "+" is the separator between the numbers, not a sign, so a western longitude shows as
  // "+-4.10722".
  EXPECT_EQ(body, (Lines{"50.34889+-4.10722", "50.35111+-4.10500", "50.35417+-4.10194", "-1", "50.36583+-4.20028",
                         "50.36806+-4.19806", "-1"}));
}

// Fault: with -f, a Ctrl-C while a file was being replaced left a cut file
// where the good one had been. The earlier file stays as it was.
TEST(Cli, InterruptLeavesTheEarlierOutputAsItWas) {
  test::TempDir dir;
  {
    // The block around the stream closes it, so the whole input is written out before the
    // converter starts. At 24 bytes a segment this makes 9.6 MB, enough work for the signal to
    // arrive during the conversion.
    std::ofstream big(dir.Path("big.dat"), std::ios::binary);
    for (int s = 0; s < 400000; ++s) big << "# -b\r\n1.5 2.5\r\n3.5 4.5\r\n";
  }
  dir.Write("big.bdy", "the earlier conversion\r\n");
  // fork and execl rather than RunCli, because the signal needs the converter's own process number
  // and not that of a shell around it.
  const pid_t child = fork();
  if (child == 0) {
    // The child leaves by _exit, which skips the exit handlers and stream buffers it copied from
    // the test program. 99 and 98 tell a failed chdir or execl from the 130 expected below.
    if (chdir(dir.Root().c_str()) != 0) _exit(99);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    const std::string program = test::ConvertProgram();
    execl(program.c_str(), "tessaline-convert", "-q", "-f", "big.dat", static_cast<char*>(nullptr));
    _exit(98);
  }
  // Wait until the new output has begun, then press Ctrl-C.
  for (int n = 0; n < 400 && test::BeingWritten(dir.Path("big.bdy")) == dir.Path("big.bdy"); ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // BeingWritten gives back the path itself while no new output stands beside it, which is what
  // the loop above waits on. After 400 waits of 5 ms, about 2 seconds, the signal is sent
  // regardless.
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  // The converter must take the signal and exit by itself; a process killed by SIGINT would fail
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  const int exit = WEXITSTATUS(status);
  if (exit == 0) GTEST_SKIP() << "the conversion finished before the interrupt";
  // 130 is the shell convention of 128 plus the signal number, SIGINT being 2.
  EXPECT_EQ(exit, 130);
  EXPECT_EQ(test::ReadFile(dir.Path("big.bdy")), "the earlier conversion\r\n");
  EXPECT_EQ(test::BeingWritten(dir.Path("big.bdy")), dir.Path("big.bdy"));  // nothing left beside it
}

TEST(Cli, TwoRunsAtOnceInOneFolder) {
  test::TempDir dir;
  std::string a, b;
  for (int i = 0; i < 20000; ++i) {
    a += "1 2\n# -b\n";
    b += "3 4\n# -b\n";
  }
  dir.Write("a.dat", a);
  dir.Write("b.dat", b);
  // The folder change is part of the common text because the first command runs in a background
  // subshell, whose cd does not reach the second.
  const std::string common = "cd '" + dir.Root().string() + "' && '" + test::ConvertProgram() + "' -q ";
  // "&" starts the first run without waiting for it, and "wait" holds the shell until it has
  // ended, so both outputs are finished before they are read.
  const int status = std::system((common + "a.dat >/dev/null & " + common + "b.dat >/dev/null; wait").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const Lines bodyA = test::Body(dir.Path("a.bdy"));
  const Lines bodyB = test::Body(dir.Path("b.bdy"));
  // 20000 inputs of one point and one break give 20000 pairs of a point and -1, and one more line
  // ends the file: 40001. The last point is therefore at 2 * 19999 = 39998.
  ASSERT_EQ(bodyA.size(), 40001u);
  ASSERT_EQ(bodyB.size(), 40001u);
  EXPECT_EQ(bodyA[0], "2.00000+1.00000");
  EXPECT_EQ(bodyB[39998], "4.00000+3.00000");
}

TEST(Cli, HelpAndVersion) {
  test::TempDir dir;
  const Result help = RunCli(dir, "--help");
  EXPECT_EQ(help.Exit, 0);
  EXPECT_NE(help.Out.find("Usage: tessaline-convert"), std::string::npos);
  const Result version = RunCli(dir, "--version");
  EXPECT_EQ(version.Exit, 0);
  // rfind with position 0 looks at the start of the text and nowhere else, so this is a test for a
  // prefix; the version after it is left open.
  EXPECT_EQ(version.Out.rfind("tessaline-convert ", 0), 0u);
}

TEST(ProgressLine, PercentageRateAndStatusFittedToTheTerminal) {
  const std::string none[3];
  const std::string segment[3] = {"", "Segment 73648", ""};
  const std::string control[3] = {"", "a\nb", ""};
  const std::string title = "Creating coast.bdy from coast.dat";
  // 360000000 of 857142857 bytes is 42%, and over 2 seconds 180 MB/s. At 50 columns the other
  // parts take 36 characters, which leaves the title 14: 5 from its front, three dots and 6 from
  // its end. At 20 columns there is no room for that and the line is simply cut.
  const struct {
    std::size_t Number, Count;
    std::string Title;
    uint64_t Done, Total;
    double Seconds;
    const std::string (&Lines)[3];
    std::size_t Columns;
    std::string Line;
  } cases[] = {
      {1, 3, title, 420, 1000, 2.0, segment, 80, "[1/3] Creating coast.bdy from coast.dat  42%  0.0 MB/s  Segment 73648"},
      {1, 3, title, 360000000, 857142857, 2.0, segment, 80,
       "[1/3] Creating coast.bdy from coast.dat  42%  180 MB/s  Segment 73648"},
      {2, 2, title, 0, 0, 0, none, 80, "[2/2] Creating coast.bdy from coast.dat"},
      {2, 2, title, 5000000, 0, 1.0, none, 80, "[2/2] Creating coast.bdy from coast.dat  5.0 MB/s"},  // size unknown
      {1, 1, title, 10, 10, 0.1, none, 80, "[1/1] Creating coast.bdy from coast.dat  100%"},  // too soon for a rate
      {1, 3, title, 360000000, 857142857, 2.0, segment, 50, "[1/3] Creat...st.dat  42%  180 MB/s  Segment 73648"},
      {1, 3, title, 360000000, 857142857, 2.0, segment, 20, "[1/3] Creating coast"},
      {1, 1, "Creating \xC3\xA9t\xC3\xA9.bdy from \xC3\xA9t\xC3\xA9.dat", 0, 0, 0, none, 30,
       "[1/1] Creating \xC3\xA9...rom \xC3\xA9t\xC3\xA9.dat"},  // characters, not bytes
      {1, 1, "Creating a\nb.bdy", 0, 0, 0, control, 80, "[1/1] Creating a?b.bdy  a?b"},
  };
  for (const auto& k : cases) {
    const std::string line = cli::ProgressLine(k.Number, k.Count, k.Title, k.Done, k.Total, k.Seconds, k.Lines, k.Columns);
    EXPECT_EQ(line, k.Line) << k.Columns;
  }
}

// Only the engine's CR LF ends a line of a message; any other control
// character, as a file name may hold, shows as '?'.
TEST(PrintableMessage, KeepsLineEndsAndShowsOtherControlCharactersAsQuestionMarks) {
  // In "\r\r\n\n\r\n" the first CR has no LF after it and becomes '?', CR LF becomes a line end,
  // the bare LF becomes '?', and the last CR LF ends the line. Bytes above 0x7F, as in UTF-8
  // names, pass unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"Segment 3\r\nRead beyond end of file", "Segment 3\nRead beyond end of file"},
      {"File not found: /m/a\nb.dat", "File not found: /m/a?b.dat"},
      {"a\rb\tc\033[2J\x7f\r", "a?b?c?[2J??"},
      {"\r\r\n\n\r\n", "?\n?\n"},
      {"\xC3\xA9t\xC3\xA9.dat", "\xC3\xA9t\xC3\xA9.dat"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(cli::PrintableMessage(text), shown) << text;
}

// On a terminal: the percentage and the rate, on one line of its width.
TEST(Cli, ProgressOnATerminalStaysWithinItsWidth) {
  test::TempDir dir;
  std::string input;
  for (int i = 0; i < 200000; ++i) input += "1.5 2.5\n3.5 4.5\n# -b\n";  // 4 MB
  dir.Write("coast.dat", input);
  // The shim is preloaded and so comes ahead of the AddressSanitizer runtime, which by default
  // refuses to start when it is not first. Options already set are kept, and getenv is tested
  // because a string cannot be built from null.
  const std::string asan = std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                           ":verify_asan_link_order=0";
  const test::TerminalRun run =
      test::RunOnTerminal(dir, {"coast.dat"}, 50, {},
                          {{"LD_PRELOAD", TESSALINE_READ_SHIM},
                           {"TESSALINE_SHIM_FILE", "/coast.dat"},
                           {"TESSALINE_SHIM_DELAY_MS", "60"},
                           {"ASAN_OPTIONS", asan}});
  ASSERT_TRUE(run.Exited && run.Exit == 0) << run.Screen;
  // Each showing of the line starts with a carriage return and a clearing of the line.
  bool percentage = false, rate = false;
  std::size_t start = 0;
  while ((start = run.Screen.find("\r\033[K", start)) != std::string::npos) {
    // Four bytes: the carriage return, the escape, '[' and 'K'.
    start += 4;
    const std::size_t end = run.Screen.find_first_of("\r\n", start);
    const std::string line = run.Screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // 49, not 50: the last column stays free, as a character there could make the terminal wrap.
    // The names are ASCII, so bytes equal columns.
    EXPECT_LE(line.size(), 49u) << line;
    percentage = percentage || line.find("%") != std::string::npos;
    rate = rate || line.find(" MB/s") != std::string::npos;
  }
  EXPECT_TRUE(percentage) << run.Screen;
  EXPECT_TRUE(rate) << run.Screen;
  EXPECT_NE(run.Screen.find("Procedure completed."), std::string::npos);
}

// On a console that takes no escape sequences (Windows before 10) "\033[K"
// showed as text: there the line is filled out with spaces and blanked so.
TEST(Cli, ProgressWithoutEscapesIsBlankedWithSpaces) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 40;
  int terminal = -1;
  // forkpty makes the new terminal the child's standard streams, so the host in the child finds a
  // terminal 40 columns wide.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    cli::Options options;
    options.EraseByEscape = false;
    cli::ConvertHost host(options);
    host.FileStarted(FileFacts{0, 1, "/m/a.dat", "/m/a.bdy"});
    host.ClearProgress();
    // _exit does not flush stdio buffers, so text reaches the parent only if the host has already
    // pushed it out.
    _exit(0);
  }
  std::string screen;
  char buf[512];
  // Reading comes before waitpid so that the child cannot block on a full terminal. When the
  // child's side closes, Linux reports an error (EIO) rather than an end of file, so both 0 and an
  // error other than EINTR end the loop.
  for (ssize_t n; (n = read(terminal, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) screen.append(buf, static_cast<std::size_t>(n));
  waitpid(child, nullptr, 0);
  close(terminal);
  const std::string line = "[1/1] Creating a.bdy from a.dat";
  // The line has 31 characters, so 8 spaces fill it to 39, one short of the width. Clearing it is
  // a return, 39 spaces and another return.
  EXPECT_EQ(screen, "\r" + line + std::string(39 - line.size(), ' ') + "\r" + std::string(39, ' ') + "\r");
}

}  // namespace
}  // namespace tessaline
