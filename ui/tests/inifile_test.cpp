/*
 * Checks the settings store against files on disk: what it reads from texts written by hand, and
 * the exact bytes it leaves after a write. The two helpers go around the class with plain binary
 * streams, so line endings are compared as they are: texts put in with CRLF come back with LF.
 */
#include "ui/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

using tessaline::ui::IniFile;

namespace {

std::string Slurp(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const QString& path, const std::string& text) {
  // The unnamed stream closes at the end of the statement, so the text is on disk before a test
  // opens it.
  std::ofstream(path.toStdString(), std::ios::binary) << text;
}

}  // namespace

TEST(IniFile, MissingFileGivesDefaults) {
  QTemporaryDir dir;
  const IniFile ini(dir.filePath("none/tessaline.ini").toStdString());
  EXPECT_EQ(ini.ReadString("Files", "InFile", "*.dat"), "*.dat");
  EXPECT_EQ(ini.ReadInteger("Files", "FileType", 1), 1);
}

TEST(IniFile, ReadsIntegersAsTheProfileFunctionsDo) {
  struct Case {
    const char* Text;
    int32_t Expected;
  };
  // Blanks around a number and a 0x prefix in either case are accepted. Text that is not wholly a
  // number, or does not fit 32 bits, gives the default 9.
  const Case cases[] = {{"6", 6},    {" 6 ", 6},  {"0x1F", 31}, {"0X10", 16}, {"-1", -1},
                        {"abc", 9},  {"", 9},     {"12x", 9},   {"0x", 9},    {"99999999999", 9}};
  QTemporaryDir dir;
  const QString path = dir.filePath("tessaline.ini");
  for (const Case& c : cases) {
    Spit(path, std::string("[Files]\r\nFileType=") + c.Text + "\r\n");
    EXPECT_EQ(IniFile(path.toStdString()).ReadInteger("Files", "FileType", 9), c.Expected) << c.Text;
  }
}

TEST(IniFile, WritesEachValueAtOnceAndKeepsTheRest) {
  QTemporaryDir dir;
  const QString path = dir.filePath("config/tessaline/tessaline.ini");
  IniFile ini(path.toStdString());
  ini.WriteString("Directories", "InFile", "/maps/");
  EXPECT_EQ(Slurp(path), "[Directories]\nInFile=/maps/\n");
  ini.WriteString("Files", "InFile", "roads.dat");
  ini.WriteInteger("Files", "FileType", 6);
  ini.WriteString("Directories", "OutFile", "/out/");
  ini.WriteString("directories", "infile", "/other/");  // names match in either case
  // The second InFile write replaces the line in place and brings its own spelling of the key,
  // while the section keeps its first spelling. OutFile goes to the end of its own section, not of
  // the file.
  EXPECT_EQ(Slurp(path),
            "[Directories]\ninfile=/other/\nOutFile=/out/\n\n[Files]\nInFile=roads.dat\nFileType=6\n");
  EXPECT_EQ(ini.ReadString("DIRECTORIES", "INFILE", ""), "/other/");
  EXPECT_EQ(ini.ReadInteger("Files", "FileType", 1), 6);
  // A key that is there with an empty value is not missing.
  ini.WriteString("Files", "InFile", "");
  EXPECT_EQ(ini.ReadString("Files", "InFile", "*.dat"), "");
}

TEST(IniFile, KeepsLinesItDoesNotKnow) {
  QTemporaryDir dir;
  const QString path = dir.filePath("tessaline.ini");
  Spit(path, "; comment\r\n[Files]\r\nOther = x\r\n\r\n[Window]\r\nLeft=3\r\n");
  IniFile ini(path.toStdString());
  EXPECT_EQ(ini.ReadString("Files", "Other", ""), "x");
  ini.WriteInteger("Files", "FileType", 2);
  // The new key goes after the last key of its section, before the blank line.
  EXPECT_EQ(Slurp(path), "; comment\n[Files]\nOther = x\nFileType=2\n\n[Window]\nLeft=3\n");
}

TEST(IniFile, ReplacesTheFileWholeAndLeavesNoCopyBehind) {
  QTemporaryDir dir;
  const QString path = dir.filePath("tessaline.ini");
  IniFile ini(path.toStdString());
  for (int i = 0; i < 5; ++i) ini.WriteInteger("Files", "FileType", i);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tessaline.ini"});
}

TEST(IniFile, AFailedWriteNamesTheFile) {
  QTemporaryDir dir;
  // A plain file in the folder's place makes the write fail for any user, root included.
  Spit(dir.filePath("blocked"), "a file where the folder should be");
  const std::string path = dir.filePath("blocked/tessaline.ini").toStdString();
  IniFile ini(path);
  try {
    ini.WriteString("Files", "InFile", "x");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
}
