#include <gtest/gtest.h>

#include "engine/context.h"
#include "run/run.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

using Lines = std::vector<std::string>;
using test::Message;

// A folder with a host whose run writes into it.
struct Batch {
  Batch() {
    host.Temp = dir.Root().string();
    host.SaveName = dir.Path("out.bdy");
  }
  RunOutcome Run() { return ConvertButtonClick(host, fileType); }
  test::TempDir dir;
  test::ScriptedHost host;
  uint8_t fileType = 9;
};

TEST(Run, MinimumDistanceIsCheckedBeforeAnyFile) {
  const struct {
    const char* Text;
    bool Accepted;
  } cases[] = {{"30", true}, {"0", true}, {" 5", true}, {"1e1", true}, {"-1", false},
               {"", false},  {"5 ", false}, {"1,5", false}, {"abc", false}};
  for (const auto& k : cases) {
    Batch b;
    b.host.MinDistance = k.Text;
    b.host.Files = {b.dir.Write("a.dat", "1 2\r\n")};
    const RunOutcome outcome = b.Run();
    EXPECT_EQ(outcome == RunOutcome::Refused, !k.Accepted) << k.Text;
    if (!k.Accepted) {
      EXPECT_EQ(b.host.Messages,
                (std::vector<Message>{{"error", "Illegal value for Minimum distance between points"}}));
      EXPECT_TRUE(b.host.Titles.empty());
      EXPECT_FALSE(std::filesystem::exists(b.dir.Path("out.bdy")));
    }
  }
}

TEST(Run, UnitsQuestionIsAskedOnceForFilters5And6) {
  const struct {
    int Filter;
    std::optional<bool> Answer;
    int Asked;
    const char* Form;
  } cases[] = {
      {6, true, 1, "LATITUDE+LONGITUDE."}, {5, false, 1, "EASTING,NORTHING."},
      {6, std::nullopt, 1, "LATITUDE+LONGITUDE."}, {4, false, 0, "EASTING,NORTHING."},
  };
  for (const auto& k : cases) {
    Batch b;
    b.host.Filter = k.Filter;
    b.host.UnitsAnswer = k.Answer;
    b.host.Files = {b.dir.Write("a.csv", "x"), b.dir.Write("b.csv", "y")};
    EXPECT_EQ(b.Run(), RunOutcome::Completed);
    EXPECT_EQ(b.host.UnitsAsked, k.Asked);
    EXPECT_NE(b.host.Messages.back().Text.find(k.Form), std::string::npos) << k.Filter;
  }
}

TEST(Run, SeveralFilesTakeTheirNamesFromTheInputs) {
  Batch b;
  std::filesystem::create_directory(b.dir.Path("out"));
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n"), b.dir.Write("b.DAT", "3 4\r\n"), b.dir.Write("abc", "")};
  b.host.SaveName = b.dir.Path("out/x.bdy");
  EXPECT_EQ(b.Run(), RunOutcome::Completed);
  EXPECT_TRUE(std::filesystem::exists(b.dir.Path("out/a.bdy")));
  EXPECT_TRUE(std::filesystem::exists(b.dir.Path("out/b.bdy")));
  EXPECT_TRUE(std::filesystem::exists(b.dir.Path("out/bdy")));
  EXPECT_FALSE(std::filesystem::exists(b.dir.Path("out/x.bdy")));
  EXPECT_EQ(b.host.Titles, (Lines{"Creating a.bdy from a.dat", "Creating b.bdy from b.DAT", "Creating bdy from abc"}));
  EXPECT_EQ(b.fileType, 0);  // the last file has no known extension
}

TEST(Run, OneFileIsWrittenToTheChosenPathWhateverItsExtension) {
  Batch b;
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n")};
  b.host.SaveName = b.dir.Path("chosen.txt");
  b.Run();
  EXPECT_EQ(test::Body(b.dir.Path("chosen.txt")), (Lines{"2.00000+1.00000", "-1"}));
  EXPECT_EQ(b.fileType, kUsgsDat);
}

TEST(Run, UnknownExtensionGivesTheHeaderOnlyAndNoMessage) {
  Batch b;
  b.host.Files = {b.dir.Write("a.csv", "1 2\r\n")};
  b.Run();
  EXPECT_EQ(test::Header(b.dir.Path("out.bdy")).size(), 5u);
  EXPECT_TRUE(test::Body(b.dir.Path("out.bdy")).empty());
  ASSERT_EQ(b.host.Messages.size(), 1u);
  EXPECT_EQ(b.host.Messages[0].Kind, "information");
}

TEST(Run, MissingFileIsWarnedAndTheReportShowsTheLastFile) {
  Batch b;
  // MAPGEN gives longitude first.
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n"), b.dir.Path("gone.dat"),
                  b.dir.Write("c.dat", "151.1 -33.9\r\n151.3 -33.5\r\n")};
  EXPECT_EQ(b.Run(), RunOutcome::Completed);
  ASSERT_EQ(b.host.Messages.size(), 2u);
  EXPECT_EQ(b.host.Messages[0], (Message{"warning", "File not found : " + b.dir.Path("gone.dat")}));
  EXPECT_EQ(b.host.Messages[1],
            (Message{"information",
                     "Procedure completed.\r\nCo-ordinates have been written as LATITUDE+LONGITUDE.\r\n"
                     "SW corner=  33.90000S + 151.10000E\r\nNE corner=  33.50000S + 151.30000E"}));
  EXPECT_EQ(b.host.Hides, 1);
}

TEST(Run, ReportCorners) {
  EXPECT_NE(CompletionReport(true, 151.25, -33.5, 0, 0).find("\r\nSW corner=  33.50000S + 151.25000E\r\n"),
            std::string::npos);
  const std::string en = CompletionReport(false, 530000, 180000, 540000, 190000);
  EXPECT_NE(en.find("SW corner=  530.00000 , 180.00000\r\nNE corner=  540.00000 , 190.00000"), std::string::npos);
  EXPECT_NE(CompletionReport(true, 0, 0, 0, -0.000001).find("NE corner=  0.00000S + 0.00000E"), std::string::npos);
  // Nothing converted: the extents' start values, written out in full.
  EXPECT_NE(CompletionReport(true, 1e30, 1e30, -1e30, -1e30)
                .find("SW corner=  1000000000000000019884624838656.00000N + 1000000000000000019884624838656.00000E"),
            std::string::npos);
}

TEST(Run, ExistingOutputIsReplacedOnlyOnYes) {
  for (const bool yes : {true, false}) {
    Batch b;
    b.host.Files = {b.dir.Write("a.dat", "1 2\r\n")};
    b.dir.Write("out.bdy", "keep me");
    b.host.ConfirmAnswers = {yes};
    b.Run();
    EXPECT_EQ(b.host.Messages[0], (Message{"confirm", "Replace existing file " + b.dir.Path("out.bdy") + "?"}));
    EXPECT_EQ(test::ReadFile(b.dir.Path("out.bdy")) == "keep me", !yes);
    EXPECT_EQ(b.fileType, yes ? kUsgsDat : 9);
  }
}

// Creating the output used to empty the input before it was read.
TEST(Run, InputAndOutputTheSameFileIsSkippedAndTheInputKept) {
  Batch b;
  const std::string input = b.dir.Write("a.dat", "1 2\r\n3 4\r\n");
  std::filesystem::create_symlink(input, b.dir.Path("link.dat"));
  for (const std::string& output : {input, b.dir.Path("./a.dat"), b.dir.Path("link.dat")}) {
    b.host.Messages.clear();
    b.host.Files = {input};
    b.host.SaveName = output;
    b.host.ConfirmAnswers = {true};
    EXPECT_EQ(b.Run(), RunOutcome::Completed);
    EXPECT_EQ(b.host.Messages[0], (Message{"warning", "Input and output are the same file : " + input}));
    EXPECT_EQ(test::ReadFile(input), "1 2\r\n3 4\r\n");
  }
}

TEST(Run, AnErrorEndsTheBatch) {
  Batch b;
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n"), b.dir.Write("b.dat", "3 4\r\n")};
  b.host.SaveName = b.dir.Path("no/such/folder/x.bdy");
  try {
    b.Run();
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
  EXPECT_EQ(b.host.Titles.size(), 1u);  // the second file is not touched
  for (const auto& m : b.host.Messages) EXPECT_NE(m.Kind, "information");
}

TEST(Run, FullDeviceEndsTheRunWithTheFailure) {
  Batch b;
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n")};
  b.host.SaveName = "/dev/full";
  b.host.ConfirmAnswers = {true};
  EXPECT_THROW(b.Run(), InputError);
}

TEST(Run, CancelDuringTheSecondOfThreeFiles) {
  Batch b;
  std::filesystem::create_directory(b.dir.Path("out"));
  b.host.SaveName = b.dir.Path("out/x.bdy");
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n# -b\r\n"), b.dir.Write("b.dat", "3 4\r\n# -b\r\n5 6\r\n# -b\r\n"),
                  b.dir.Write("c.dat", "7 8\r\n")};
  b.host.CancelAtSetLine = 2;  // the SetLine after b's first segment
  EXPECT_EQ(b.Run(), RunOutcome::Cancelled);
  EXPECT_EQ(test::Body(b.dir.Path("out/b.bdy")), (Lines{"4.00000+3.00000", "-1", "6.00000+5.00000", "-1", "-1"}));
  EXPECT_FALSE(std::filesystem::exists(b.dir.Path("out/c.bdy")));
  EXPECT_EQ(b.host.Hides, 0);
}

TEST(Run, LatLongCarriesOverToTheNextFileOfTheBatch) {
  Batch b;
  std::filesystem::create_directory(b.dir.Path("out"));
  b.host.SaveName = b.dir.Path("out/x.bdy");
  b.host.Filter = 1;
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n"), b.dir.Write("b.csv", "")};
  b.Run();
  EXPECT_NE(b.host.Messages.back().Text.find("LATITUDE+LONGITUDE."), std::string::npos);
}

TEST(Run, NamesAndExtensions) {
  EXPECT_EQ(DerivedOutputName("ROADS.DAT"), "ROADS.bdy");
  EXPECT_EQ(DerivedOutputName("abc"), "bdy");
  EXPECT_EQ(DerivedOutputName("ab"), "bdy");
  EXPECT_EQ(UpperExtension("/x.y/roads.e00"), ".E00");
  EXPECT_EQ(UpperExtension("/x.y/roads"), "");
  EXPECT_EQ(UpperExtension("/a/b.tar.dxf"), ".DXF");
  EXPECT_EQ(FileTypeOfExtension(".SHP"), kShape);
  EXPECT_EQ(FileTypeOfExtension(".shp"), kNoFormat);
}

}  // namespace
}  // namespace tessaline
