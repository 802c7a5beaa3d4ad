// The platform layer, on whichever system the tests run: what the engine and
// the command-line tool take from it must read the same on Linux and Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/context.h"
#include "platform/platform.h"
#include "run/run.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

// Greek and Japanese: no ANSI code page holds both.
const std::string kFarName = "\xCE\xA9mega-\xE6\x97\xA5\xE6\x9C\xAC.dat";

// Joins in native path form and hands back UTF-8, the form the platform calls here take. On
// Windows, building a path straight from the narrow string would read its bytes in the ANSI code
// page and lose the name.
std::string Under(const test::TempDir& dir, const std::string& utf8Name) {
  return platform::Utf8Path(dir.Root() / platform::NativePath(utf8Name));
}

// Sorted because directory_iterator gives no fixed order. Tests compare the whole list, so a stray
// leftover file fails them too.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(platform::Utf8Path(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps "\r\n" as two bytes on Windows. A failed open returns a text that no test
// expects, so it shows up as a mismatch, distinct from an empty file.
std::string Contents(const std::string& utf8Path) {
  std::string text;
  std::FILE* f = platform::OpenFile(utf8Path, "rb");
  if (f == nullptr) return "(cannot open)";
  // An int keeps the byte 0xFF apart from EOF.
  for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
  std::fclose(f);
  return text;
}

TEST(Platform, NamesOutsideTheAnsiCodePageOpen) {
  EXPECT_EQ(platform::Utf8Path(platform::NativePath(kFarName)), kFarName);
  test::TempDir dir;
  const std::string path = Under(dir, kFarName);
  std::FILE* f = platform::OpenFile(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fputs("1 2\r\n", f);
  std::fclose(f);
  // The listing comes from the file system itself, so a name garbled the same way on writing and
  // reading would still be caught here.
  EXPECT_EQ(Names(dir.Root()), std::vector<std::string>{kFarName});
  EXPECT_EQ(Contents(path), "1 2\r\n");
}

// "TEMP.$$$" was made in the temporary folder's name read in the ANSI code page.
TEST(Platform, RunWithATemporaryFolderOutsideTheAnsiCodePage) {
  test::TempDir dir;
  const std::string temp = Under(dir, "\xCE\xA9mega-\xE6\x97\xA5\xE6\x9C\xAC");
  fs::create_directory(platform::NativePath(temp));
  test::ScriptedHost host;
  host.Files = {dir.Write("a.dat", "1 2\r\n")};
  host.SaveName = dir.Path("a.bdy");
  host.Temp = temp;
  uint8_t fileType = 0;
  EXPECT_EQ(test::Run(host, fileType), RunOutcome::Completed);
  EXPECT_EQ(test::Body(dir.Path("a.bdy")), (std::vector<std::string>{"2.00000+1.00000", "-1"}));
  // The run must clear whatever it put in the temporary folder, though the folder itself stays.
  EXPECT_TRUE(fs::is_empty(platform::NativePath(temp)));
}

// Each failure reads as the message table has it, whatever the system calls it.
TEST(Platform, OpenFailuresMapOntoTheMessageTable) {
  test::TempDir dir;
  fs::create_directory(dir.Root() / "folder");
  const struct {
    std::string Path;
    const char* Mode;
    int32_t Code;
  } cases[] = {
      {dir.Path("missing.dat"), "rb", kFileNotFound},
      {dir.Path("no/such/folder.dat"), "rb", kInvalidFilename},
      {dir.Path("no/such/folder.bdy"), "wb", kInvalidFilename},
      {dir.Path("folder"), "wb", kFileAccessDenied},
  };
  for (const auto& k : cases) {
    // Cleared so that a value left by the previous case cannot pass for this one's failure.
    errno = 0;
    std::FILE* f = platform::OpenFile(k.Path, k.Mode);
    EXPECT_EQ(f, nullptr) << k.Path;
    if (f != nullptr) std::fclose(f);
    // On Linux a missing file and a missing folder both give ENOENT, so the path is passed along
    // with errno to tell the first two cases apart.
    EXPECT_EQ(SystemFailure(errno, k.Path).Code, k.Code) << k.Path << " errno " << errno;
  }
}

// Shape files may pass 4 GiB, where a 32-bit seek wraps round.
TEST(Platform, SeekFileTakesPositionsPast4GiB) {
  test::TempDir dir;
  std::FILE* f = platform::OpenFile(dir.Write("five.shp", "12345"), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(platform::SeekFile(f, 3));
  EXPECT_EQ(std::fgetc(f), '4');
  // 4294967298: cut to 32 bits it becomes 2, where the file holds '3', so a wrapped seek would
  // read a digit instead of EOF.
  constexpr uint64_t kFar = (uint64_t{1} << 32) + 2;
  ASSERT_TRUE(platform::SeekFile(f, kFar));
#ifdef _WIN32
  EXPECT_EQ(static_cast<uint64_t>(_ftelli64(f)), kFar);
#else
  EXPECT_EQ(static_cast<uint64_t>(ftello(f)), kFar);
#endif
  EXPECT_EQ(std::fgetc(f), EOF);
  // The read before this one hit the end of the file; seeking back must make the stream readable
  // again.
  ASSERT_TRUE(platform::SeekFile(f, 1));
  EXPECT_EQ(std::fgetc(f), '2');
  std::fclose(f);
}

TEST(Platform, PrivateFoldersAreNewEmptyAndApart) {
  const std::string a = platform::MakePrivateFolder("tessaline-platform");
  const std::string b = platform::MakePrivateFolder("tessaline-platform");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  for (const std::string& folder : {a, b}) {
    const fs::path path = platform::NativePath(folder);
    EXPECT_TRUE(fs::is_directory(path)) << folder;
    EXPECT_TRUE(fs::is_empty(path)) << folder;
    EXPECT_EQ(platform::Utf8Path(path.filename()).rfind("tessaline-platform-", 0), 0u) << folder;
#ifndef _WIN32
    // The mask leaves only the nine read, write and execute bits, which must be exactly 0700:
    // nothing for group or others.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
#endif
    std::error_code ec;
    // The error_code overload does not throw, so a failed clean-up does not fail the test.
    fs::remove_all(path, ec);
  }
}

TEST(Platform, WriteFileAtomicallyReplacesAndLeavesNothingElse) {
  test::TempDir dir;
  const std::string path = Under(dir, kFarName + ".ini");
  ASSERT_TRUE(platform::WriteFileAtomically(path, "a longer first text\r\n"));
  // Shorter than the first text (8 bytes against 21), so overwriting without truncating would
  // leave a tail behind.
  ASSERT_TRUE(platform::WriteFileAtomically(path, "second\r\n"));
  EXPECT_EQ(Contents(path), "second\r\n");
  ASSERT_TRUE(platform::WriteFileAtomically(path, ""));
  // An empty text must leave an empty file; a missing one would read "(cannot open)".
  EXPECT_EQ(Contents(path), "");
  EXPECT_EQ(Names(dir.Root()), std::vector<std::string>{kFarName + ".ini"});
}

// A replace that cannot finish keeps what was there and takes its own file away.
TEST(Platform, WriteFileAtomicallyFailureKeepsTheOldState) {
  test::TempDir dir;
  fs::create_directory(dir.Root() / "folder");
  EXPECT_FALSE(platform::WriteFileAtomically(dir.Path("folder"), "a file over a folder"));
  EXPECT_TRUE(fs::is_directory(dir.Root() / "folder"));
  EXPECT_FALSE(platform::WriteFileAtomically(dir.Path("no/such/settings.ini"), "x"));
  EXPECT_EQ(Names(dir.Root()), std::vector<std::string>{"folder"});
}

TEST(Platform, DateSeparatorIsOneAsciiMark) {
  // Plain char may be signed, and std::ispunct is undefined for negative values other than EOF.
  const unsigned char separator = static_cast<unsigned char>(platform::DateSeparator());
  EXPECT_TRUE(separator < 0x80 && std::ispunct(separator)) << static_cast<int>(separator);
}

}  // namespace
}  // namespace tessaline
