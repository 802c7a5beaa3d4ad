#include "picture/linework.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/numbers.h"
#include "support/fixture.h"

namespace tessaline::picture {
namespace {

using Polylines = std::vector<std::vector<PixelPoint>>;

struct Collect {
  Polylines lines;
  void Begin() { lines.emplace_back(); }
  void Add(const PixelPoint& p) { lines.back().push_back(p); }
  void End() {}
};

// The file drawn straight through the half-pixel rule, as the SVG draws it.
class Direct final : public BdyVisitor {
 public:
  Direct(const View& view, const ClipBox& clip) : view_(view), lines_(collect, clip) {}
  void Point(double x, double y) override { lines_.Point(view_.ToPixel(x, y)); }
  void SegmentEnd() override { lines_.SegmentEnd(); }
  Collect collect;

 private:
  View view_;
  HalfPixelLines<Collect> lines_;
};

Polylines DrawDirect(const std::string& path, const View& view, const ClipBox& clip) {
  Direct direct(view, clip);
  BdySummary summary;
  std::string error;
  EXPECT_TRUE(ReadBdyFile(path, direct, summary, error)) << error;
  return direct.collect.lines;
}

void ExpectSame(const Polylines& got, const Polylines& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << what << ": polyline " << i;
    for (std::size_t k = 0; k < got[i].size(); ++k) {
      EXPECT_NEAR(got[i][k].X, want[i][k].X, 1e-3) << what << ": polyline " << i << " point " << k;
      EXPECT_NEAR(got[i][k].Y, want[i][k].Y, 1e-3) << what << ": polyline " << i << " point " << k;
    }
  }
}

// Wandering coastline: a few long segments of 20000 points in all, drifting
// north-east a degree or two, with empty segments and a lone point among them.
struct Walks {
  std::string Text = "{ walks }\r\n-1\r\n";
  double MiddleLat = 0, MiddleLon = 0;  // a point of the file

  Walks() {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> step(-0.0004, 0.0005);
    double lat = 50, lon = -5;
    for (int segment = 0; segment < 8; ++segment) {
      for (int i = 0; i < 2500; ++i) {
        lat += step(random);
        lon += step(random);
        Text += FormatFixed(lat, 0, 5) + "+" + FormatFixed(lon, 0, 5) + "\r\n";
        if (segment == 4 && i == 1000) MiddleLat = lat, MiddleLon = lon;
      }
      Text += segment == 3 ? "-1\r\n-1\r\n51.00000+-5.00000\r\n-1\r\n" : "-1\r\n";
    }
  }
};

TEST(LineWork, DrawsWhatTheFileDrawsAtEveryZoom) {
  test::TempDir dir;
  const Walks walks;
  const std::string path = dir.Write("walks.bdy", walks.Text);
  LineWork work;
  std::string error;
  ASSERT_TRUE(work.Load(path, error)) << error;
  EXPECT_EQ(work.KeptPoints(), 20001u);
  const ClipBox clip{0, 0, 800, 600};
  View view = View::Fit(work.Summary(), 10, 10, 780, 580);
  // Deep in, past the coarser copies, about a point of the file: lines
  // leaving the view and coming back, and whole chunks outside it.
  const PixelPoint middle = view.ToPixel(walks.MiddleLon, walks.MiddleLat);
  view.Pan(400 - middle.X, 300 - middle.Y);
  for (int zoom = 0; zoom < 5; ++zoom) view.ZoomAt(400, 300, 4);
  Collect deep;
  work.Draw(view, clip, deep);
  ExpectSame(deep.lines, DrawDirect(path, view, clip), "zoomed 1024 times");
  EXPECT_GT(deep.lines.size(), 0u);
  view.Pan(-250, 120);
  Collect panned;
  work.Draw(view, clip, panned);
  ExpectSame(panned.lines, DrawDirect(path, view, clip), "panned");
}

// The memory copy passes over runs of 1024 points that lie outside the view;
// the steps that join such a run to a point inside must still be drawn.
TEST(LineWork, StepsIntoAndOutOfARunPassedOverAreDrawn) {
  test::TempDir dir;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += FormatFixed(i / 1000.0, 0, 5) + ",0.00000\r\n";
  const std::string path = dir.Write("line.bdy", text + "-1\r\n");
  LineWork work;
  std::string error;
  ASSERT_TRUE(work.Load(path, error)) << error;
  const ClipBox clip{0, 0, 100, 100};
  // A view 1/1000 wide ending between points 2047 and 2048, then one starting
  // between 3071 and 3072: the first and the last points of a run outside.
  for (const double left : {2.0465, 3.0715}) {
    const View view(1e5, 1e5, -left * 1e5, 50);
    Collect drawn;
    work.Draw(view, clip, drawn);
    ASSERT_EQ(drawn.lines.size(), 1u) << left;
    EXPECT_EQ(drawn.lines[0].size(), 3u) << left;  // in from outside, one inside, out again
    ExpectSame(drawn.lines, DrawDirect(path, view, clip), "across the edge of the view");
  }
}

// From afar a coarser copy is drawn: fewer points, every one of them a point
// of the file, and none of the file's points more than half a pixel from a
// drawn one... nearly: the copies are thinned in stages.
TEST(LineWork, DistantViewsDrawACoarserCopyOfTheSamePoints) {
  test::TempDir dir;
  const std::string path = dir.Write("walks.bdy", Walks().Text);
  LineWork work;
  std::string error;
  ASSERT_TRUE(work.Load(path, error)) << error;
  EXPECT_GT(work.Levels(), 1u);
  const ClipBox clip{0, 0, 300, 200};
  const View view = View::Fit(work.Summary(), 0, 0, 300, 200);
  Collect far;
  const uint64_t drawn = work.Draw(view, clip, far);
  const Polylines direct = DrawDirect(path, view, clip);
  uint64_t directPoints = 0;
  for (const auto& line : direct) directPoints += line.size();
  EXPECT_LE(drawn, directPoints);
  EXPECT_GT(drawn, directPoints / 2);
  EXPECT_EQ(far.lines.size(), direct.size());
}

TEST(LineWork, MemoryStaysWithinTheLimit) {
  test::TempDir dir;
  const std::string path = dir.Write("walks.bdy", Walks().Text);
  LineWork work;
  std::string error;
  ASSERT_TRUE(work.Load(path, error, 3000)) << error;
  EXPECT_LE(work.KeptPoints(), 3000u);
  EXPECT_GT(work.KeptPoints(), 100u);
  EXPECT_EQ(work.Summary().Points, 20001u);
  EXPECT_LT(work.Bytes(), 3000u * 8 * 2 + 4096);
  // The whole of the line work is still there, only coarser.
  const View view = View::Fit(work.Summary(), 0, 0, 300, 200);
  Collect drawn;
  work.Draw(view, {0, 0, 300, 200}, drawn);
  EXPECT_EQ(drawn.lines.size(), DrawDirect(path, view, {0, 0, 300, 200}).size());
}

// A file no thinning brought under the limit (its segments' ends alone past
// it, or identical points) never opened: the tolerance doubled without end.
TEST(LineWork, FileThatCannotBeThinnedBelowTheLimitStillLoads) {
  std::string ticks, inOne, alone, bends;
  for (int i = 0; i < 2000; ++i) ticks += std::to_string(i) + ".0,0.0\r\n" + std::to_string(i) + ".0,1.0\r\n-1\r\n";
  for (int i = 0; i < 5000; ++i) inOne += "7.0,8.0\r\n";
  for (int i = 0; i < 5000; ++i) alone += "7.0,8.0\r\n-1\r\n";
  for (int i = 0; i < 1400; ++i)
    bends += std::to_string(i) + ".0,0.0\r\n" + std::to_string(i) + ".5,1.0\r\n" + std::to_string(i) +
             ".0,2.0\r\n-1\r\n";
  const struct {
    const char* Name;
    std::string Text;
    std::size_t Kept, Polylines;
    bool SegmentsLeftOut;
  } cases[] = {
      // 4000 ends: those of every other segment.
      {"ticks.bdy", ticks, 2000, 1000, true},
      // Identical points, no extent to thin across: in one segment, and each alone.
      {"in-one.bdy", inOne + "-1\r\n", 1, 1, false},
      {"alone.bdy", alone, 2500, 2500, true},
      // The ends fit: every segment stays, as a single line.
      {"bends.bdy", bends, 2800, 1400, false},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    LineWork work;
    std::string error;
    ASSERT_TRUE(work.Load(dir.Write(c.Name, c.Text), error, 3000)) << c.Name << ": " << error;
    EXPECT_EQ(work.KeptPoints(), c.Kept) << c.Name;
    EXPECT_EQ(work.SegmentsLeftOut(), c.SegmentsLeftOut) << c.Name;
    EXPECT_LT(work.Bytes(), 3000u * 8 * 2 + 4096) << c.Name;
    // Far enough in that no two segments share a pixel.
    const View view = View::Fit(work.Summary(), 10, 10, 59980, 59980);
    Collect drawn;
    work.Draw(view, {0, 0, 60000, 60000}, drawn);
    EXPECT_EQ(drawn.lines.size(), c.Polylines) << c.Name;
  }
}

TEST(LineWork, MalformedFileLeavesItEmpty) {
  test::TempDir dir;
  LineWork work;
  std::string error;
  ASSERT_TRUE(work.Load(dir.Write("good.bdy", "1+2\r\n3+4\r\n-1\r\n"), error));
  EXPECT_FALSE(work.Load(dir.Write("bad.bdy", "1+2\r\n3,4\r\n"), error));
  EXPECT_EQ(error, "Line 2: easting,northing in a latitude+longitude file: 3,4");
  EXPECT_TRUE(work.Empty());
  EXPECT_EQ(work.Summary().Points, 0u);
}

}  // namespace
}  // namespace tessaline::picture
