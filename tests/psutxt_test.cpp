#include <gtest/gtest.h>

#include "engine/context.h"
#include "support/case_file.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

using Lines = std::vector<std::string>;
using test::Convert;

const std::string kData = TESSALINE_TEST_DATA;

void ExpectCase(const test::FileCase& k) {
  const auto result = Convert("in.txt", k.Input, k.MinDistance, 6);
  EXPECT_EQ(result.Body, k.Body) << k.Name;
  if (k.HasStatus) {
    EXPECT_EQ(result.Host.StatusLine[1], k.Status) << k.Name;
  }
  // Latitude+longitude whatever the units answer was.
  ASSERT_FALSE(result.Host.Messages.empty()) << k.Name;
  EXPECT_NE(result.Host.Messages.back().Text.find("LATITUDE+LONGITUDE"), std::string::npos) << k.Name;
}

void ExpectMendedCase(const std::string& name) {
  static const auto cases = test::ReadCaseFile(kData + "/psu/mended.txt");
  ExpectCase(test::FindCase(cases, name));
}

TEST(ReadPsuTxt, CaseTable) {
  const auto cases = test::ReadCaseFile(kData + "/psu/cases.txt");
  ASSERT_FALSE(cases.empty());
  for (const auto& k : cases) ExpectCase(k);
}

// A number left without its partner at the end became a point on the equator.
TEST(ReadPsuTxt, LoneNumberAtTheEndWritesNothing) {
  ExpectMendedCase("lone number at the end");
  ExpectMendedCase("lone number after a closed polygon");
}

TEST(ReadPsuTxt, CancelStopsAfterTheNextPolygon) {
  test::TempDir dir;
  dir.Write("a.txt", "T\r\nh\r\nh\r\n1 2\r\nEND\r\n2\r\nx\r\ny\r\n3 4\r\nEND\r\n3\r\nx\r\ny\r\n5 6\r\nEND\r\nEND\r\n");
  test::BatchResult result;
  result.Host.CancelAtSetLine = 1;
  test::RunBatch(dir, {"a.txt"}, result);
  EXPECT_EQ(result.Bodies[0], Lines());  // a stopped conversion leaves no part of a file
  EXPECT_EQ(result.Host.StatusLine[1], "Segment 1");
}

// Every cut of a real file converts to a short output without a crash.
TEST(ReadPsuTxt, TruncatedInputNeverCrashesOrInventsPoints) {
  const std::string whole = test::ReadFile(kData + "/../../samples/polygons.txt");
  const std::size_t full = Convert("in.txt", whole).Body.size();
  ASSERT_GT(full, 20u);
  for (std::size_t cut = 0; cut < whole.size(); cut += 5)
    EXPECT_LE(Convert("in.txt", whole.substr(0, cut)).Body.size(), full) << cut;
}

}  // namespace
}  // namespace tessaline
