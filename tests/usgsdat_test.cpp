/*
 * Feeds short in.dat texts through a whole conversion and checks what comes out: body lines,
 * status line, messages and, after a cancel, the disk. Input pairs hold longitude first, so "1 2"
 * is expected as "2.00000+1.00000", and -1 ends a segment. Most tests go through Convert and look
 * at its result; the cancel test sets up its own host and folder, because it needs the run's
 * outcome and the folder afterwards.
 */
#include <gtest/gtest.h>

#include "run/run.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

using Lines = std::vector<std::string>;
using test::Convert;

struct DatCase {
  const char* Name;
  std::string Input;
  Lines Body;
  // Text in seconds, last so that rows may omit it. With "30" the points at 0.001 and 0.002 both
  // lie within 0.00833 of the one kept at 0, yet 0.002 is written as the segment's last.
  std::string MinDistance = "0";
};

TEST(ReadUsgsDat, Bodies) {
  // A pair that does not read as two numbers acts as a separator: "3 x" ends the segment just as
  // "# -b" does.
  const DatCase cases[] = {
      {"segments divided by a two-word separator",
       "1 2\r\n3 4\r\n5 6\r\n# -b\r\n7 8\r\n9 10\r\n",
       {"2.00000+1.00000", "4.00000+3.00000", "6.00000+5.00000", "-1", "8.00000+7.00000", "10.00000+9.00000",
        "-1"}},
      {"a one-word separator costs the next segment its first point",
       "1 2\r\n3 4\r\n5 6\r\nEND\r\n7 8\r\n9 10\r\n",
       {"2.00000+1.00000", "4.00000+3.00000", "6.00000+5.00000", "-1", "10.00000+9.00000", "-1"}},
      {"leading separators write nothing; a trailing one doubles the end",
       "# -b\r\n# -b\r\n1 2\r\n3 4\r\n# -b\r\n",
       {"2.00000+1.00000", "4.00000+3.00000", "-1", "-1"}},
      {"two separators in a row give one end",
       "1 2\r\n# -b\r\n# -b\r\n3 4\r\n",
       {"2.00000+1.00000", "-1", "4.00000+3.00000", "-1"}},
      {"pairs ignore line boundaries",
       "1 2 3 4\r\n5\r\n6\r\n",
       {"2.00000+1.00000", "4.00000+3.00000", "6.00000+5.00000", "-1"}},
      {"comma-joined pairs write nothing", "1,2\r\n3,4\r\n", {"-1"}},
      {"bare line feeds read like CR LF", "1 2\n3 4\n# -b\n5 6\n",
       {"2.00000+1.00000", "4.00000+3.00000", "-1", "6.00000+5.00000", "-1"}},
      {"thinning closes each segment with its last point read",
       "0 0\r\n0.001 0.001\r\n0.002 0.002\r\n# -b\r\n5 5\r\n",
       {"0.00000+0.00000", "0.00200+0.00200", "-1", "5.00000+5.00000", "-1"},
       "30"},  // 30 seconds = 0.00833 degrees
      {"a wrong second number drops the whole pair", "1 2\r\n3 x\r\n5 6\r\n",
       {"2.00000+1.00000", "-1", "6.00000+5.00000", "-1"}},
  };
  for (const DatCase& k : cases) {
    const auto result = Convert("in.dat", k.Input, k.MinDistance);
    EXPECT_EQ(result.Body, k.Body) << k.Name;
  }
}

// A lone number at the end of the input once became a point on the equator.
TEST(ReadUsgsDat, NoMadeUpPointFromAnOddNumberAtTheEnd) {
  EXPECT_EQ(Convert("in.dat", "1 2\r\n3 4\r\n5\r\n").Body, (Lines{"2.00000+1.00000", "4.00000+3.00000", "-1"}));
  // The separator has already written one -1 and the end of input writes the second; the 7 adds
  // nothing.
  EXPECT_EQ(Convert("in.dat", "1 2\r\n# -b\r\n7").Body, (Lines{"2.00000+1.00000", "-1", "-1"}));
}

TEST(ReadUsgsDat, StatusAndLatLong) {
  const auto result = Convert("in.dat", "1 2\r\n# -b\r\n3 4\r\n# -b\r\n5 6\r\n", "0", 6);
  // Three segments but two separators: the last segment, ended by the end of input, does not move
  // the count.
  EXPECT_EQ(result.Host.StatusLine[1], "Segment 2");
  ASSERT_FALSE(result.Host.Messages.empty());
  EXPECT_NE(result.Host.Messages.back().Text.find("LATITUDE+LONGITUDE."), std::string::npos);
}

TEST(ReadUsgsDat, CancelTakenAfterTheFirstSegmentStopsAfterTheSecond) {
  test::TempDir dir;
  test::ScriptedHost host;
  host.Files = {dir.Write("in.dat", "1 2\r\n# -b\r\n3 4\r\n# -b\r\n5 6\r\n# -b\r\n7 8\r\n")};
  host.SaveName = dir.Path("out.bdy");
  host.Temp = dir.Root().string();
  host.CancelAtSetLine = 1;
  uint8_t type = 0;
  EXPECT_EQ(test::Run(host, type), RunOutcome::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.bdy")));  // a stopped conversion leaves no part of a file
  // Still the first segment's text, so no later status replaced it before the stop.
  EXPECT_EQ(host.StatusLine[1], "Segment 1");
  EXPECT_EQ(host.Messages, (std::vector<test::Message>{{"warning", "Stopped: out.bdy was not written"}}));
}

}  // namespace
}  // namespace tessaline
