/*
 * Checks how the engine's file operations read, write and fail on a ConversionContext. A failing
 * operation does not throw: it leaves its failure in PendingInputError, and a later CheckInput
 * raises it as an InputError. The tests therefore do one or more operations, call CheckInput and
 * look at the code and the message. Reading tests get their text through TextInput, whose context
 * has InText ready; tests that open files themselves build a context on a ScriptedHost.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <random>
#include <system_error>

#include "engine/context.h"
#include "engine/files.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

using test::TextInput;

// Leading blanks are passed over and the number stops at the CR without taking it, so a following
// line operation still finds the line end.
TEST(ReadReal, LeavesTheEndingCharacterForTheNextOperation) {
  TextInput in("  12.5\r\nnext");
  ConversionContext& c = in.Context();
  EXPECT_EQ(ReadReal(c, c.InText), 12.5);
  EXPECT_EQ(c.PendingInputError.Code, 0);
  EXPECT_EQ(NextChar(c, c.InText), '\r');
}

TEST(ReadReal, SecondReadOfAPairTakesTheNextTokenAfterAFailure) {
  TextInput in("END\r\n1.5 2.5\r\n7\r\n");
  ConversionContext& c = in.Context();
  // The result is dropped on purpose: "END" is no number, and the failure is merely recorded. The
  // next read passes the line end and takes 1.5, so a pair is read in full before CheckInput
  // raises anything.
  ReadReal(c, c.InText);  // END
  EXPECT_EQ(ReadReal(c, c.InText), 1.5);
  try {
    CheckInput(c);
    FAIL() << "no error raised";
  } catch (const InputError& e) {
    EXPECT_EQ(e.Code, kInvalidNumeric);
    EXPECT_STREQ(e.what(), "Invalid numeric input");
  }
  // Drops the " 2.5" left on the line; without it the next read would give 2.5 and not 7.
  SkipLine(c, c.InText);
  EXPECT_EQ(ReadReal(c, c.InText), 7);
}

// Zero without a failure is also what a real "0" gives, so a caller has to ask AtEnd to tell the
// two apart.
TEST(ReadReal, AtTheEndGivesZeroAndNoFailure) {
  TextInput in("4.5 \r\n  ");
  ConversionContext& c = in.Context();
  EXPECT_EQ(ReadReal(c, c.InText), 4.5);
  EXPECT_EQ(ReadReal(c, c.InText), 0);
  EXPECT_EQ(ReadInt(c, c.InText), 0);
  EXPECT_EQ(c.PendingInputError.Code, 0);
}

// Of the 70 digits the first read takes 64 and the second the remaining 6. The cut is no failure,
// so a number that long turns silently into two.
TEST(ReadReal, LongTokenIsCutAt64AndTheRestIsTheNextToken) {
  TextInput in(std::string(64, '1') + "222222");
  ConversionContext& c = in.Context();
  EXPECT_EQ(ReadReal(c, c.InText), std::stod(std::string(64, '1')));
  EXPECT_EQ(ReadReal(c, c.InText), 222222);
  EXPECT_EQ(c.PendingInputError.Code, 0);
}

TEST(ReadReal, AgreesWithStrtodOnGeneratedTokens) {
  // Tokens of every length, so that some straddle the read buffer's end.
  std::mt19937_64 random(3);
  std::vector<std::string> tokens;
  std::string text;
  // The fixed seed gives the same tokens on every run. A token has at most a sign, 7 digits, a
  // point and 23 digits, 32 characters in all, so the cut at 64 does not come into play.
  while (text.size() < 3'000'000) {
    std::string t = random() % 3 == 0 ? "-" : "";
    const int whole = static_cast<int>(random() % 8);
    for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + random() % 10);
    if (random() % 8 != 0) t += '.';
    const int fraction = static_cast<int>(random() % 24);
    for (int k = 0; k < fraction; ++k) t += static_cast<char>('0' + random() % 10);
    // Without this a token could be empty, "-" or "-.", none of which is a number.
    if (whole + fraction == 0) t += '7';
    tokens.push_back(t);
    text += t;
    text += random() % 2 ? "\t" : "\r\n";
  }
  TextInput in(text);
  ConversionContext& c = in.Context();
  for (const std::string& t : tokens) {
    // Exact equality: a difference in the last bit from strtod fails. ASSERT stops at the first
    // mismatch, since one token misread could put the later ones out of step.
    ASSERT_EQ(ReadReal(c, c.InText), std::strtod(t.c_str(), nullptr)) << t;
    ASSERT_EQ(c.PendingInputError.Code, 0) << t;
  }
}

// The 30 zeros and "12" fill the 32 characters, so the first read gives 12 and the second starts
// at "345".
TEST(ReadInt, TokenLimitIs32) {
  TextInput in(std::string(30, '0') + "12345");
  ConversionContext& c = in.Context();
  EXPECT_EQ(ReadInt(c, c.InText), 12);
  EXPECT_EQ(ReadInt(c, c.InText), 345);
}

// Unlike a number cut at its limit, the 20 characters over the limit are lost: the next read
// starts on the next line.
TEST(ReadLine, KeepsEightyCharactersAndPassesOverTheRest) {
  TextInput in(std::string(100, 'a') + "\r\nsecond\r\n");
  ConversionContext& c = in.Context();
  ReadLine(c, c.InText);
  EXPECT_EQ(c.Line.View(), std::string(80, 'a'));
  ReadLine(c, c.InText);
  EXPECT_EQ(c.Line.View(), "second");
}

TEST(ReadLine, LineEndRules) {
  // A bare LF is an ordinary character; CR alone and CR LF each end a line.
  TextInput in("a\nb\r\nc\rd");
  ConversionContext& c = in.Context();
  ReadLine(c, c.InText);
  EXPECT_EQ(c.Line.View(), "a\nb");
  ReadLine(c, c.InText);
  EXPECT_EQ(c.Line.View(), "c");
  ReadLine(c, c.InText);
  EXPECT_EQ(c.Line.View(), "d");
  EXPECT_TRUE(AtEof(c, c.InText));
  // Reading at the end empties Line rather than leaving "d" there, so AtEof is what tells the end
  // from an empty line.
  ReadLine(c, c.InText);
  EXPECT_EQ(c.Line.View(), "");
}

// The text comes back as the return value, free of the 80 characters that ReadLine keeps. A last
// line needs no line end.
TEST(ReadWholeLine, HasNoLengthLimit) {
  TextInput in(std::string(300, 'x') + "\r\ny");
  ConversionContext& c = in.Context();
  EXPECT_EQ(ReadWholeLine(c, c.InText).size(), 300u);
  EXPECT_EQ(ReadWholeLine(c, c.InText), "y");
}

TEST(TextInput, Byte1AEndsTheFile) {
  // The literal is split because "\x1A3" would take the 3 as another hex digit. The byte counts as
  // the end although more text follows, so 3 and 4 are not read.
  TextInput in("1 2\r\n\x1A" "3 4\r\n");
  ConversionContext& c = in.Context();
  EXPECT_EQ(ReadReal(c, c.InText), 1);
  EXPECT_EQ(ReadReal(c, c.InText), 2);
  EXPECT_TRUE(AtEnd(c, c.InText));
  EXPECT_EQ(ReadReal(c, c.InText), 0);
  EXPECT_TRUE(AtEof(c, c.InText));
}

TEST(TextInput, AtEndPassesOverControlCharactersOnly) {
  TextInput in(" \t\r\n\x01 x");
  ConversionContext& c = in.Context();
  // AtEnd moves the position: it passes the blanks, the line end and the 0x01 and stops before
  // 'x', which the next call then reads.
  EXPECT_FALSE(AtEnd(c, c.InText));
  EXPECT_EQ(NextChar(c, c.InText), 'x');
  EXPECT_TRUE(AtEnd(c, c.InText));
}

TEST(TextInput, OpenTextAgainRereadsFromTheStart) {
  TextInput in("first\r\nsecond\r\n");
  ConversionContext& c = in.Context();
  ReadLine(c, c.InText);
  ReadLine(c, c.InText);
  // Without a path, OpenText opens the file already tied to InText again.
  OpenText(c, c.InText);
  ReadLine(c, c.InText);
  EXPECT_EQ(c.Line.View(), "first");
}

TEST(LineFeedEnds, ReadsAsIfEveryLineFeedWereCrLf) {
  TextInput in("a\nbb\r\ncc\n\nd");
  ConversionContext& c = in.Context();
  // With this on, "bb\r\n" reads as CR CR LF: the lone CR ends "bb" and the CR LF after it ends an
  // empty line.
  c.InText.SetLineFeedEnds(true);
  std::vector<std::string> lines;
  while (!AtEof(c, c.InText)) lines.push_back(ReadWholeLine(c, c.InText));
  // The CR before a LF reads as an extra empty line, as in a converted copy.
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "bb", "", "cc", "", "d"}));
}

// The message table's text, then the file the failure concerns.
// The line an error names: the one holding the last byte read that is not
// a line end, whichever line ends the file has.
TEST(FileOperations, LineBeforeAnOffset) {
  test::TempDir dir;
  const struct {
    const char* Bytes;
    uint64_t Offset;
    uint64_t Line;
  } cases[] = {
      {"a\r\nbb\r\nc", 5, 2},  // after "bb": its line end not yet read
      {"a\r\nbb\r\nc", 7, 2},  // after the line end of "bb"
      {"a\nbb\nc", 5, 2},      {"a\rbb\rc", 5, 2},  {"a\r\n\r\nc", 5, 1},
      {"a\r\n\r\nc", 6, 3},  {"abc", 0, 1},         {"\n\nx", 3, 3},
  };
  for (const auto& k : cases) {
    // Each case overwrites the same file, so after the loop it holds the 3 bytes of the last one,
    // well short of offset 100.
    const std::string path = dir.Write("lines.txt", k.Bytes);
    EXPECT_EQ(LineBefore(path, k.Offset), std::optional<uint64_t>(k.Line)) << k.Bytes << " at " << k.Offset;
  }
  EXPECT_EQ(LineBefore(dir.Path("lines.txt"), 100), std::nullopt);  // past the end
}

TEST(FileOperations, FailuresAndTheirMessages) {
  test::TempDir dir;
  test::ScriptedHost host;
  ConversionContext c(host);
  // A missing file gives 2, a missing folder on the way to it 3, and a folder opened as a file 5.
  // The last four cases work on files that are not open, which holds because the opens before them
  // failed: 103 for closing or a binary read, 104 for reading text, 105 for writing it.
  const struct {
    std::function<void()> Operation;
    int32_t Code;
    std::string Message;
  } cases[] = {
      {[&] { OpenText(c, c.InText, dir.Path("missing.dat")); }, 2, "File not found: " + dir.Path("missing.dat")},
      {[&] { OpenText(c, c.InText, dir.Path("no/such/folder.dat")); }, 3,
       "Invalid filename: " + dir.Path("no/such/folder.dat")},
      {[&] { CreateText(c, c.Out.File, dir.Path("nofolder/out.bdy")); }, 3,
       "Invalid filename: " + dir.Path("nofolder/out.bdy")},
      {[&] { OpenBinary(c, c.InShape, dir.Path("missing.shp")); }, 2, "File not found: " + dir.Path("missing.shp")},
      {[&] { OpenText(c, c.InText, dir.Root().string()); }, 5, "File access denied: " + dir.Root().string()},
      {[&] { CloseFile(c, c.InText); }, 103, "I/O error 103"},
      {[&] { ReadLine(c, c.InText); }, 104, "I/O error 104"},
      {[&] { WriteLine(c, c.Out.File, "x"); }, 105, "I/O error 105"},
      {[&] { char b[4]; ReadBytes(c, c.InShape, b, 4); }, 103, "I/O error 103"},
  };
  for (const auto& k : cases) {
    k.Operation();
    try {
      CheckInput(c);
      // ADD_FAILURE notes the miss and goes on, where FAIL would leave the test with the remaining
      // cases untried.
      ADD_FAILURE() << "no error for " << k.Message;
    } catch (const InputError& e) {
      EXPECT_EQ(e.Code, k.Code);
      EXPECT_EQ(e.what(), k.Message);
    }
  }
}

// A failure that names no file concerns the input being converted.
TEST(FileOperations, AFailureWithoutAFileNamesTheInput) {
  TextInput in("1 x");
  ConversionContext& c = in.Context();
  // The name is set by hand here. Where a context has none, the same failure reads just "Invalid
  // numeric input".
  c.InFileName = "/data/roads.dat";
  ReadReal(c, c.InText);
  ReadReal(c, c.InText);
  try {
    CheckInput(c);
    FAIL();
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric input: /data/roads.dat");
    EXPECT_EQ(e.Reason(), "Invalid numeric input");
  }
}

// Fault: a system failure was shown as "I/O error 1005", a number nobody
// could look up (1000 + errno); now the system's number and its own words.
TEST(FileOperations, SystemFailureGivesTheSystemsNumberAndWords) {
  const struct {
    int Errno;
    std::string Message;
  } cases[] = {
      {EIO, "I/O error " + std::to_string(EIO) + " (" + std::generic_category().message(EIO) + "): /x.dat"},
      {ENOSPC, "I/O error " + std::to_string(ENOSPC) + " (" + std::generic_category().message(ENOSPC) + "): /x.dat"},
      {ENOENT, "File not found: /x.dat"},  // a code of the table keeps its own message
      {EACCES, "File access denied: /x.dat"},
  };
  for (const auto& k : cases) EXPECT_STREQ(InputError(SystemFailure(k.Errno, "/x.dat")).what(), k.Message.c_str());
  // Spells out the number and words that Linux gives for EIO, while the table above builds its
  // text from the running system.
  EXPECT_EQ(InputErrorMessage(kSystemFailure, EIO), "I/O error 5 (Input/output error)");
}

TEST(FileOperations, CloseTwiceRecords103) {
  TextInput in("x");
  ConversionContext& c = in.Context();
  CloseFile(c, c.InText);
  // Shows that the first close left no failure; a throw here, outside a try, would fail the test.
  CheckInput(c);
  CloseFile(c, c.InText);
  EXPECT_THROW(CheckInput(c), InputError);
}

TEST(FileOperations, ReadOnlyOutputIsAccessDenied) {
  // Permission bits do not hold root back, so the create would succeed and there would be nothing
  // to check.
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  test::TempDir dir;
  const std::string path = dir.Write("locked.bdy", "");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  test::ScriptedHost host;
  ConversionContext c(host);
  CreateText(c, c.Out.File, path);
  EXPECT_EQ(c.PendingInputError.Code, kFileAccessDenied);
}

TEST(FileOperations, FullDeviceFailsOnClose) {
  test::ScriptedHost host;
  ConversionContext c(host);
  CreateText(c, c.Out.File, "/dev/full");
  CheckInput(c);
  WriteLine(c, c.Out.File, "a line");
  CheckInput(c);  // still buffered
  // The short line sat in the buffer, so the device's refusal first shows when closing flushes it.
  // A caller that skips CheckInput after CloseFile would take a lost output for a written one.
  CloseFile(c, c.Out.File);
  try {
    CheckInput(c);
    FAIL() << "a full device must not pass as written";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), "I/O error " + std::to_string(ENOSPC) + " (No space left on device): /dev/full");
  }
}

TEST(BinaryInput, ReadBytesBeyondTheEnd) {
  test::TempDir dir;
  test::ScriptedHost host;
  ConversionContext c(host);
  const std::string path = dir.Write("five.shp", "12345");
  OpenBinary(c, c.InShape, path);
  CheckInput(c);
  char buf[8];
  EXPECT_FALSE(AtEof(c, c.InShape));
  // Asks for 8 bytes of a file of 5. A short read is a failure and not a smaller result, and it
  // leaves the file at its end.
  ReadBytes(c, c.InShape, buf, 8);
  try {
    CheckInput(c);
    FAIL();
  } catch (const InputError& e) {
    EXPECT_EQ(e.what(), "Read beyond end of file: " + path);
  }
  EXPECT_TRUE(AtEof(c, c.InShape));
}

}  // namespace
}  // namespace tessaline
