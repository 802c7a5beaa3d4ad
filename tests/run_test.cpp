#include <gtest/gtest.h>

#include "engine/context.h"
#include "engine/writer.h"
#include "engine/util.h"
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
  RunOutcome Run() { return test::Run(host, fileType); }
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
    b.host.Files = {b.dir.Write("a.dxf", "0\r\nEOF\r\n"), b.dir.Write("b.dxf", "0\r\nEOF\r\n")};
    EXPECT_EQ(b.Run(), RunOutcome::Completed);
    EXPECT_EQ(b.host.UnitsAsked, k.Asked);
    EXPECT_NE(b.host.Messages.back().Text.find(k.Form), std::string::npos) << k.Filter;
  }
}

TEST(Run, SeveralFilesTakeTheirNamesFromTheInputs) {
  Batch b;
  std::filesystem::create_directory(b.dir.Path("out"));
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n"), b.dir.Write("b.DAT", "3 4\r\n")};
  b.host.SaveName = b.dir.Path("out/x.bdy");
  EXPECT_EQ(b.Run(), RunOutcome::Completed);
  EXPECT_TRUE(std::filesystem::exists(b.dir.Path("out/a.bdy")));
  EXPECT_TRUE(std::filesystem::exists(b.dir.Path("out/b.bdy")));
  EXPECT_FALSE(std::filesystem::exists(b.dir.Path("out/x.bdy")));
  EXPECT_EQ(b.host.Titles, (Lines{"Creating a.bdy from a.dat", "Creating b.bdy from b.DAT"}));
  EXPECT_EQ(b.host.InputNumbers, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {1, 2}}));
  EXPECT_EQ(b.fileType, kUsgsDat);
}

TEST(Run, OneFileIsWrittenToTheChosenPathWhateverItsExtension) {
  Batch b;
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n")};
  b.host.SaveName = b.dir.Path("chosen.txt");
  b.Run();
  EXPECT_EQ(test::Body(b.dir.Path("chosen.txt")), (Lines{"2.00000+1.00000", "-1"}));
  EXPECT_EQ(b.fileType, kUsgsDat);
}

// An unknown extension gave a header-only output with no message. Refused,
// nothing written; the format kept for the next open dialog is "none".
TEST(Run, UnknownExtensionIsRefusedAndNothingWritten) {
  Batch b;
  b.host.Files = {b.dir.Write("a.csv", "1 2\r\n")};
  EXPECT_EQ(b.Run(), RunOutcome::Completed);
  EXPECT_FALSE(std::filesystem::exists(b.dir.Path("out.bdy")));
  ASSERT_EQ(b.host.Messages.size(), 2u);
  EXPECT_EQ(b.host.Messages[0],
            (Message{"warning", "Not a file type that is read (.DAT, .E00, .TXT, .MIF, .DXF or .SHP) : " +
                                    b.dir.Path("a.csv")}));
  EXPECT_EQ(b.host.Messages[1].Kind, "information");
  EXPECT_TRUE(b.host.Titles.empty());
  EXPECT_EQ(b.fileType, kNoFormat);
}

TEST(Run, MissingFileIsWarnedAndTheReportShowsTheLastFile) {
  Batch b;
  // MAPGEN gives longitude first.
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n"), b.dir.Path("gone.dat"),
                  b.dir.Write("c.dat", "151.1 -33.9\r\n151.3 -33.5\r\n")};
  EXPECT_EQ(b.Run(), RunOutcome::Completed);
  ASSERT_EQ(b.host.Messages.size(), 2u);
  EXPECT_EQ(b.host.Messages[0], (Message{"warning", "File not found: " + b.dir.Path("gone.dat")}));
  EXPECT_EQ(b.host.Messages[1],
            (Message{"information",
                     "Procedure completed.\r\nCo-ordinates have been written as LATITUDE+LONGITUDE.\r\n"
                     "SW corner=  33.90000S + 151.10000E\r\nNE corner=  33.50000S + 151.30000E"}));
  EXPECT_EQ(b.host.Hides, 1);
}

TEST(Run, ReportCorners) {
  EXPECT_NE(CompletionReport(true, 151.25, -33.5, 152, 0).find("\r\nSW corner=  33.50000S + 151.25000E\r\n"),
            std::string::npos);
  const std::string en = CompletionReport(false, 530000, 180000, 540000, 190000);
  EXPECT_NE(en.find("SW corner=  530.00000 , 180.00000\r\nNE corner=  540.00000 , 190.00000"), std::string::npos);
  EXPECT_NE(CompletionReport(true, 0, 0, 0, -0.000001).find("NE corner=  0.00000S + 0.00000E"), std::string::npos);
  // Fault: a file that wrote nothing reported its extents' start values,
  // 31 digits that read like a place.
  EXPECT_EQ(CompletionReport(true, 1e30, 1e30, -1e30, -1e30),
            "Procedure completed.\r\nCo-ordinates have been written as LATITUDE+LONGITUDE.\r\n"
            "No line work was written.");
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
    EXPECT_EQ(e.what(), "Invalid filename: " + b.dir.Path("no/such/folder/a.bdy"));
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
  EXPECT_EQ(test::Body(b.dir.Path("out/a.bdy")), (Lines{"2.00000+1.00000", "-1", "-1"}));
  EXPECT_FALSE(std::filesystem::exists(b.dir.Path("out/b.bdy")));  // stopped: no part of a file
  EXPECT_FALSE(std::filesystem::exists(b.dir.Path("out/c.bdy")));
  EXPECT_EQ(b.host.Messages, (std::vector<Message>{{"warning", "Stopped: b.bdy was not written"}}));
  EXPECT_EQ(b.host.Hides, 0);
}

// The report gives the form of the last file written, here the MAPGEN one.
TEST(Run, ReportKeepsTheFormOfTheLastFileConverted) {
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
}

TEST(Formats, FoundByExtensionInAnyCaseAndByStoredCode) {
  ASSERT_NE(FormatOfPath("/a/roads.ShP"), nullptr);
  EXPECT_EQ(FormatOfPath("/a/roads.ShP")->Code, kShape);
  EXPECT_EQ(FormatOfExtension(".shp"), nullptr);  // the path's extension is taken upper-cased
  EXPECT_EQ(FormatOfPath("/a/roads.dat.gz"), nullptr);
  EXPECT_EQ(FormatOfPath("/a.dat/roads"), nullptr);
  // The settings file stores these values.
  const std::pair<int, std::string_view> stored[] = {{1, ".DAT"}, {2, ".E00"}, {3, ".TXT"},
                                                     {4, ".MIF"}, {5, ".DXF"}, {6, ".SHP"}};
  for (const auto& [code, ext] : stored) {
    ASSERT_NE(FormatOfCode(code), nullptr) << code;
    EXPECT_EQ(FormatOfCode(code)->Extension, ext);
  }
  EXPECT_EQ(FormatOfCode(0), nullptr);
  EXPECT_EQ(FilterPattern(*FormatOfCode(kE00)), "*.[eE]00");
  EXPECT_EQ(ExtensionList(), ".DAT, .E00, .TXT, .MIF, .DXF or .SHP");
}

// Fault: a Cancel at the replace question (Ctrl-C there) went on to the next
// file. Nothing more is opened, created or asked, and no report is shown.
TEST(Run, CancelAtTheReplaceQuestionOpensNothingMore) {
  Batch b;
  std::filesystem::create_directory(b.dir.Path("out"));
  b.host.SaveName = b.dir.Path("out/x.bdy");
  b.host.Files = {b.dir.Write("a.dat", "1 2\r\n"), b.dir.Write("b.dat", "3 4\r\n")};
  b.dir.Write("out/a.bdy", "keep me");
  b.host.CancelAtConfirm = true;
  EXPECT_EQ(b.Run(), RunOutcome::Cancelled);
  EXPECT_EQ(test::ReadFile(b.dir.Path("out/a.bdy")), "keep me");
  EXPECT_FALSE(std::filesystem::exists(b.dir.Path("out/b.bdy")));
  EXPECT_TRUE(b.host.Titles.empty());
  EXPECT_EQ(b.host.Messages, (std::vector<Message>{{"confirm", "Replace existing file " + b.dir.Path("out/a.bdy") + "?"}}));
}

const char* const kDxfLine =
    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n530000\n 20\n180000\n 11\n531000\n 21\n181000\n  0\nENDSEC\n";

// Fault: a DXF or Shape file took latitude+longitude from the MAPGEN file
// before it in the run (metres read as degrees). The units answer, or
// easting,northing when none was asked, reaches every one.
TEST(Run, DxfAfterAnotherReaderTakesTheUnitsAnswer) {
  for (const int filter : {5, 1}) {
    Batch b;
    std::filesystem::create_directory(b.dir.Path("out"));
    b.host.SaveName = b.dir.Path("out/x.bdy");
    b.host.Filter = filter;
    b.host.UnitsAnswer = false;
    b.host.Files = {b.dir.Write("a.dat", "1 2\r\n"), b.dir.Write("b.dxf", kDxfLine)};
    EXPECT_EQ(b.Run(), RunOutcome::Completed);
    EXPECT_EQ(test::Body(b.dir.Path("out/b.bdy")), (Lines{"-1", "530.00000,180.00000", "531.00000,181.00000"}))
        << filter;
    EXPECT_NE(b.host.Messages.back().Text.find("EASTING,NORTHING."), std::string::npos) << filter;
  }
}

// Fault: two inputs of one run with the same output; the first was lost.
TEST(Run, SecondInputWithTheSameOutputIsSkippedWithoutAQuestion) {
  Batch b;
  std::filesystem::create_directory(b.dir.Path("out"));
  b.host.SaveName = b.dir.Path("out/x.bdy");
  b.host.Files = {b.dir.Write("coast.dat", "1 2\r\n"), b.dir.Write("coast.dxf", kDxfLine)};
  EXPECT_EQ(b.Run(), RunOutcome::Completed);
  EXPECT_EQ(test::Body(b.dir.Path("out/coast.bdy")), (Lines{"2.00000+1.00000", "-1"}));
  ASSERT_EQ(b.host.Messages.size(), 2u);
  EXPECT_EQ(b.host.Messages[0],
            (Message{"warning", "Output " + b.dir.Path("out/coast.bdy") + " was written from " +
                                    b.dir.Path("coast.dat") + " in this run, not converted : " +
                                    b.dir.Path("coast.dxf")}));
}

// The warnings on a file's line work come after it, before the next file, in
// a fixed order; the report's corners are the last file's.
TEST(Run, WarningsAfterEachFileInTheirOrder) {
  Batch b;
  std::filesystem::create_directory(b.dir.Path("out"));
  b.host.SaveName = b.dir.Path("out/x.bdy");
  b.host.Files = {b.dir.Write("metres.dat", "530000 180000\r\n1e999 1\r\n531000 181000\r\n"),
                  b.dir.Write("empty.dat", "# -b\r\n"), b.dir.Write("last.dat", "1 2\r\n")};
  EXPECT_EQ(b.Run(), RunOutcome::Completed);
  // Points outside the range are written as read.
  EXPECT_EQ(test::Body(b.dir.Path("out/metres.bdy")),
            (Lines{"180000.00000+530000.00000", "181000.00000+531000.00000", "-1"}));
  EXPECT_EQ(b.host.Messages,
            (std::vector<Message>{
                {"warning", "1 points without finite co-ordinates were passed over"},
                {"warning",
                 "2 points lie outside the range of latitude and longitude: is the file in easting,northing metres?"},
                {"warning", "No line segments found"},
                {"information", CompletionReport(true, 1, 2, 1, 2)}}));
}

// An input passed over after the last file written emptied the report's
// corners, and the report said no line work was written.
TEST(Run, ReportKeepsTheCornersOfTheLastFileWritten) {
  Batch b;
  std::filesystem::create_directory(b.dir.Path("out"));
  b.host.SaveName = b.dir.Path("out/x.bdy");
  b.host.Files = {b.dir.Write("last.dat", "1 2\r\n3 4\r\n"), b.dir.Write("notes.doc", "text"),
                  b.dir.Path("missing.dat")};
  EXPECT_EQ(b.Run(), RunOutcome::Completed);
  ASSERT_FALSE(b.host.Messages.empty());
  EXPECT_EQ(b.host.Messages.back(), (Message{"information", CompletionReport(true, 1, 2, 3, 4)}));
}

// The range is that of latitude (-90..90) and longitude (-360..360), and only
// for a file written as latitude+longitude.
TEST(Run, RangeOfLatitudeAndLongitude) {
  const struct {
    const char* Input;
    int Filter;
    bool Warned;
  } cases[] = {{"-360 -90\r\n360 90\r\n", 1, false},
               {"-360.001 0\r\n", 1, true},
               {"0 90.001\r\n", 1, true},
               {"0 -90.001\r\n", 1, true}};
  for (const auto& k : cases) {
    const auto result = test::Convert("in.dat", k.Input, "0", k.Filter);
    EXPECT_EQ(result.Host.Messages.size() == 2, k.Warned) << k.Input;
  }
  // A DXF file in metres is not in latitude and longitude.
  test::TempDir dir;
  test::ScriptedHost host;
  host.Files = {dir.Write("a.dxf", kDxfLine)};
  host.SaveName = dir.Path("a.bdy");
  host.Filter = 5;
  host.UnitsAnswer = false;
  uint8_t type = 0;
  test::Run(host, type);
  EXPECT_EQ(host.Messages.size(), 1u);
  // Answered degrees, it is warned about.
  host.Messages.clear();
  host.UnitsAnswer = true;
  host.ConfirmAnswers = {true};
  test::Run(host, type);
  ASSERT_EQ(host.Messages.size(), 3u);
  EXPECT_EQ(host.Messages[1].Text,
            "2 points lie outside the range of latitude and longitude: is the file in easting,northing metres?");
}

// A file the reader refused with its own message gets no second one.
TEST(Run, RefusedFileGetsNoSecondWarning) {
  std::string points(100, '\0');
  points[2] = 0x27;
  points[3] = 0x0A;  // file code 9994
  points[32] = 1;    // a file of points
  const auto result = test::Convert("points.shp", points, "0", 6);
  ASSERT_EQ(result.Host.Messages.size(), 2u);
  EXPECT_EQ(result.Host.Messages[0], (Message{"error", "Conversion aborted! Shape Type NOT SUPPORTED: ShapeType = 1 (Point: only line and polygon files hold line work)"}));
  EXPECT_EQ(result.Host.Messages[1],
            (Message{"information", CompletionReport(true, 1e30, 1e30, -1e30, -1e30)}));
}

// Fault: a stop while a file was being replaced left a cut file where a good
// one had been. A stop that cannot wait (the program is being ended) comes
// inside a segment; the earlier file stays as it was, with nothing beside it.
TEST(Run, StopNowInsideASegmentLeavesTheEarlierOutput) {
  std::string input;
  for (int i = 0; i < 100000; ++i) input += "1.5 2.5\r\n";  // one segment, four buffers
  for (const bool earlier : {true, false}) {
    Batch b;
    b.host.Files = {b.dir.Write("long.dat", input)};
    if (earlier) b.dir.Write("out.bdy", "earlier");
    b.host.ConfirmAnswers = {true};
    b.host.StopNowAtProgress = 3;  // the first look at the line ends, then the first buffer
    EXPECT_EQ(b.Run(), RunOutcome::Cancelled);
    EXPECT_EQ(b.host.Messages.back(),
              (Message{"warning", earlier ? "Stopped: the earlier out.bdy is unchanged" : "Stopped: out.bdy was not written"}));
    EXPECT_EQ(std::filesystem::exists(b.dir.Path("out.bdy")), earlier);
    if (earlier) {
      EXPECT_EQ(test::ReadFile(b.dir.Path("out.bdy")), "earlier");
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(b.dir.Root())) files += entry.is_regular_file();
    EXPECT_EQ(files, earlier ? 2u : 1u);  // the input, and the earlier output
  }
}

// A reader that ends at a place in its input has finished: what came before
// that place replaces the earlier file, and the error says so.
TEST(Run, AnInputErrorPutsWhatCameBeforeItInPlace) {
  Batch b;
  b.host.Files = {b.dir.Write("a.mif", "Data\r\nPline 2\r\n1 2\r\n3 4\r\nPline 2\r\n5 6\r\n7 x\r\n")};
  b.dir.Write("out.bdy", "earlier");
  b.host.ConfirmAnswers = {true};
  try {
    b.Run();
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Invalid numeric input: " + b.dir.Path("a.mif") + ", line 7; out.bdy holds what was converted before it");
  }
  EXPECT_EQ(test::Body(b.dir.Path("out.bdy")),
            (Lines{"{ 1 }", "2.00000+1.00000", "4.00000+3.00000", "-1", "{ 2 }", "6.00000+5.00000"}));
}

// Every reader tells how far its input is read, with the input's size.
TEST(Run, EveryReaderReportsProgress) {
  const std::string samples = std::string(TESSALINE_TEST_DATA) + "/../../samples/";
  for (const char* name : {"cornwall.dat", "coast.e00", "polygons.txt", "regions.mif", "coast.dxf", "borders.shp"}) {
    Batch b;
    b.host.Filter = 6;
    b.host.Files = {samples + name};
    EXPECT_EQ(b.Run(), RunOutcome::Completed) << name;
    ASSERT_FALSE(b.host.Progress.empty()) << name;
    const uint64_t size = std::filesystem::file_size(samples + name);
    for (const auto& [done, total] : b.host.Progress) {
      EXPECT_EQ(total, size) << name;
      EXPECT_LE(done, total) << name;
    }
  }
}

// Fault: a name holding a line end split header line 3 (and " }" closed it).
TEST(Run, HeaderLineOfTheInputNameStaysOneLine) {
  Batch b;
  b.host.Files = {b.dir.Write("a\r\nb }.dat", "1 2\r\n")};
  EXPECT_EQ(b.Run(), RunOutcome::Completed);
  const Lines header = test::Header(b.dir.Path("out.bdy"));
  ASSERT_EQ(header.size(), 5u);
  EXPECT_EQ(header[2], "{ Input filename for conversion: " + b.dir.Path("a??b ].dat") + " }");
  EXPECT_EQ(HeaderFileName("x\x7f{y}"), "x?[y]");
}

// Fault: an output that was, by a link or by name, another file the run
// reads was written over it: a link b.bdy to a.dat in "b.dat a.dat", and a
// MIF's own .MID given as its output.
TEST(Run, AnOutputNeverReplacesAFileTheRunReads) {
  {
    Batch b;
    const std::string mid = b.dir.Write("regions.MID", "\"north\"\r\n");
    b.host.Files = {b.dir.Write("regions.mif", "Data\r\nLine 1 2 3 4\r\n")};
    b.host.SaveName = mid;
    b.host.ConfirmAnswers = {true};
    b.Run();
    EXPECT_EQ(test::ReadFile(mid), "\"north\"\r\n");
    EXPECT_EQ(b.host.Messages.front(), (Message{"warning", "Output would replace an input of this run: " + mid}));
  }
  Batch b;
  std::filesystem::create_directory(b.dir.Path("out"));
  const std::string a = b.dir.Write("a.dat", "1 2\r\n");
  std::error_code ec;
  std::filesystem::create_hard_link(a, b.dir.Path("out/b.bdy"), ec);
  if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
  b.host.Files = {b.dir.Write("b.dat", "3 4\r\n"), a};
  b.host.SaveName = b.dir.Path("out/x.bdy");
  b.host.ConfirmAnswers = {true, true};
  b.Run();
  EXPECT_EQ(test::ReadFile(a), "1 2\r\n");
  EXPECT_EQ(b.host.Messages.front(),
            (Message{"warning", "Output would replace an input of this run: " + b.dir.Path("out/b.bdy")}));
}

}  // namespace
}  // namespace tessaline
