#include "picture/svg.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace tessaline::picture {
namespace {

namespace fs = std::filesystem;

using Polyline = std::vector<PixelPoint>;

// The points of every polyline in an SVG text.
std::vector<Polyline> Polylines(const std::string& svg) {
  std::vector<Polyline> lines;
  const std::string tag = "<polyline points=\"";
  for (std::size_t at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1)) {
    const std::size_t start = at + tag.size();
    std::istringstream pairs(svg.substr(start, svg.find('"', start) - start));
    lines.emplace_back();
    for (std::string pair; pairs >> pair;) {
      const std::size_t comma = pair.find(',');
      lines.back().push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    }
  }
  return lines;
}

struct Picture {
  bool Ok = false;
  std::string Error;
  std::string Svg;
  SvgFacts Facts;
};

Picture Draw(const test::TempDir& dir, const std::string& name, const std::string& bdy) {
  Picture p;
  const std::string svg = dir.Path(name + ".svg");
  p.Ok = WriteSvgPicture(dir.Write(name, bdy), svg, p.Facts, p.Error);
  if (fs::exists(svg)) p.Svg = test::ReadFile(svg);
  return p;
}

bool Inside(const PixelPoint& p, const ClipBox& box) {
  return p.X >= box.Left && p.X <= box.Right && p.Y >= box.Top && p.Y <= box.Bottom;
}

TEST(SvgPicture, LatLongIsEquirectangularAtTheMiddleLatitude) {
  test::TempDir dir;
  // A degree square at 60N: half as wide as it is tall; and a lone point.
  const Picture p = Draw(dir, "square.bdy",
                         "{ header }\r\n60.00000+10.00000\r\n61.00000+10.00000\r\n61.00000+11.00000\r\n"
                         "60.00000+11.00000\r\n60.00000+10.00000\r\n-1\r\n60.50000+10.50000\r\n-1\r\n");
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_NE(p.Svg.find("width=\"1600\""), std::string::npos);
  const auto lines = Polylines(p.Svg);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 5u);
  const double width = lines[0][2].X - lines[0][0].X;
  const double height = lines[0][0].Y - lines[0][1].Y;  // north is up
  EXPECT_NEAR(width / height, std::cos(60.5 * std::numbers::pi / 180), 0.002);
  // No taller than the view is wide, and the line work inside the frame.
  EXPECT_NEAR(height, 1600 - 2 * 32, 0.1);
  for (const auto& line : lines)
    for (const PixelPoint& q : line) EXPECT_TRUE(Inside(q, p.Facts.Frame)) << q.X << "," << q.Y;
  // The lone point is a dot: one point twice over.
  ASSERT_EQ(lines[1].size(), 2u);
  EXPECT_EQ(lines[1][0].X, lines[1][1].X);
  EXPECT_NEAR(lines[1][0].X, (lines[0][0].X + lines[0][2].X) / 2, 0.05);
  // Lines stay thin at any zoom.
  EXPECT_NE(p.Svg.find("vector-effect:non-scaling-stroke"), std::string::npos);
}

TEST(SvgPicture, EastingNorthingIsToScaleAndFillsTheWidth) {
  test::TempDir dir;
  const Picture p = Draw(dir, "box.bdy", "500.0,6000.0\r\n510.0,6000.0\r\n510.0,6005.0\r\n-1\r\n");
  ASSERT_TRUE(p.Ok) << p.Error;
  const auto lines = Polylines(p.Svg);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 3u);
  EXPECT_NEAR(lines[0][1].X - lines[0][0].X, 1536, 0.1);
  EXPECT_NEAR(lines[0][1].Y - lines[0][2].Y, 768, 0.1);
  EXPECT_NEAR(p.Facts.Height, 24 + 8 + 768 + 8 + 8 + 60 + 12, 1);
}

TEST(SvgPicture, CaptionGivesNameFormCountsAndCorners) {
  test::TempDir dir;
  const Picture ll = Draw(dir, "a&b<c>.bdy", "-33.9+151.1\r\n-33.5+151.3\r\n-1\r\n-1\r\n");
  ASSERT_TRUE(ll.Ok) << ll.Error;
  EXPECT_NE(ll.Svg.find(">a&amp;b&lt;c&gt;.bdy: latitude+longitude, degrees</text>"), std::string::npos) << ll.Svg;
  EXPECT_NE(ll.Svg.find(">2 segments, 2 points, 2 drawn</text>"), std::string::npos);
  EXPECT_NE(ll.Svg.find(">SW corner 33.90000S + 151.10000E     NE corner 33.50000S + 151.30000E</text>"),
            std::string::npos);
  const Picture en = Draw(dir, "en.bdy", "530,180\r\n540,190\r\n-1\r\n");
  ASSERT_TRUE(en.Ok) << en.Error;
  EXPECT_NE(en.Svg.find(">en.bdy: easting,northing, kilometres</text>"), std::string::npos);
  EXPECT_NE(en.Svg.find(">1 segment, 2 points, 2 drawn</text>"), std::string::npos);
  EXPECT_NE(en.Svg.find(">SW corner 530.00000 , 180.00000     NE corner 540.00000 , 190.00000</text>"),
            std::string::npos);
  const Picture none = Draw(dir, "none.bdy", "{ header only }\r\n");
  ASSERT_TRUE(none.Ok) << none.Error;
  EXPECT_NE(none.Svg.find(">none.bdy: no points</text>"), std::string::npos);
  EXPECT_EQ(Polylines(none.Svg).size(), 0u);
}

// Points closer than half a pixel to the last one drawn stay out of the
// picture; the boundary file is only read.
TEST(SvgPicture, HalfPixelRuleThinsThePictureOnly) {
  test::TempDir dir;
  std::string bdy;
  // 1 degree of longitude over 1536 pixels; 20001 points 1/20000 degree apart:
  // 13 to the pixel, so every seventh is drawn.
  for (int i = 0; i <= 20000; ++i) bdy += "0.00000+" + std::to_string(i / 20000.0) + "\r\n";
  bdy += "0.00000+1.00002\r\n-1\r\n";
  const Picture p = Draw(dir, "dense.bdy", bdy);
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Facts.Summary.Points, 20002u);
  const auto lines = Polylines(p.Svg);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), p.Facts.Drawn);
  EXPECT_GT(p.Facts.Drawn, 20000u / 7);
  EXPECT_LT(p.Facts.Drawn, 20000u / 7 + 5);
  for (std::size_t i = 1; i + 1 < lines[0].size(); ++i) {
    const double dx = lines[0][i].X - lines[0][i - 1].X, dy = lines[0][i].Y - lines[0][i - 1].Y;
    EXPECT_GE(dx * dx + dy * dy, 0.25 - 0.1) << i;  // coordinates are written to a tenth
  }
  // The last point is drawn even though it lies close to the one before.
  const PixelPoint last = p.Facts.Where.ToPixel(1.00002, 0);
  EXPECT_NEAR(lines[0].back().X, last.X, 0.05);
  EXPECT_NEAR(lines[0].back().Y, last.Y, 0.05);
  EXPECT_EQ(test::ReadFile(dir.Path("dense.bdy")), bdy);
}

// Dots and a segment within a pixel, none in a pixel drawn before: their picture as it always was.
const char* const kOrdinary =
    "{ ordinary }\r\n50.00000+-6.00000\r\n51.00000+-6.00000\r\n51.00000+-5.00000\r\n50.00000+-5.00000\r\n"
    "50.00000+-6.00000\r\n-1\r\n50.50000+-5.50000\r\n-1\r\n50.50100+-5.50000\r\n50.50101+-5.50000\r\n-1\r\n"
    "50.51000+-5.49000\r\n-1\r\n-1\r\n";
const char* const kOrdinarySvg =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1600\" height=\"1656\" viewBox=\"0 0 1600 1656\">\n"
    "<style>polyline{fill:none;stroke:#1d4f91;stroke-width:1;stroke-linejoin:round;stroke-linecap:round;"
    "vector-effect:non-scaling-stroke}text{font:14px sans-serif;fill:#222;white-space:pre}</style>\n"
    "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n"
    "<rect x=\"24\" y=\"24\" width=\"1552\" height=\"1552\" fill=\"none\" stroke=\"#bbb\" "
    "vector-effect=\"non-scaling-stroke\"/>\n"
    "<polyline points=\"311.5,1568 311.5,32 1288.5,32 1288.5,1568 311.5,1568\"/>\n"
    "<polyline points=\"800,800 800,800\"/>\n"
    "<polyline points=\"800,798.5 800,798.4\"/>\n"
    "<polyline points=\"809.8,784.6 809.8,784.6\"/>\n"
    "<text x=\"24\" y=\"1599\">ordinary.bdy: latitude+longitude, degrees</text>\n"
    "<text x=\"24\" y=\"1619\">5 segments, 9 points, 9 drawn</text>\n"
    "<text x=\"24\" y=\"1639\">SW corner 50.00000N + 6.00000W     NE corner 51.00000N + 5.00000W</text>\n"
    "</svg>\n";

// Two million one-point segments drew a 70 MB picture, larger than its boundary file.
TEST(SvgPicture, PictureOfShortSegmentsStaysSmallerThanItsFile) {
  test::TempDir dir;
  // A degree square at the equator, 1536 pixels wide, and within a tenth of it
  // 200,000 segments of one point or of two a hundredth of a pixel apart.
  std::string bdy = "0.00000+0.00000\r\n1.00000+1.00000\r\n-1\r\n";
  std::vector<std::pair<int, int>> points;  // hundred-thousandths of a degree: latitude, longitude
  std::mt19937 random(11);
  std::uniform_int_distribution<int> at(40000, 50000);
  for (int i = 0; i < 200000; ++i) {
    const int lat = at(random), lon = at(random);
    for (int k = 0; k <= i % 2; ++k) {
      points.emplace_back(lat, lon + k);
      bdy += "0." + std::to_string(lat) + "+0." + std::to_string(lon + k) + "\r\n";
    }
    bdy += "-1\r\n";
  }
  const Picture p = Draw(dir, "short.bdy", bdy);
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_LT(p.Svg.size(), bdy.size());
  EXPECT_LT(p.Svg.size(), 10u << 20);
  EXPECT_EQ(test::ReadFile(dir.Path("short.bdy")), bdy);
  // Only what lies in a pixel already drawn is left out, and the caption
  // counts what is drawn (a dot is one point written twice).
  std::vector<bool> drawn(1600 * 1600);
  const auto lines = Polylines(p.Svg);
  uint64_t written = 0;
  for (const Polyline& line : lines) {
    written += line.size();
    for (const PixelPoint& q : line) drawn[static_cast<int>(q.Y) * 1600 + static_cast<int>(q.X)] = true;
  }
  EXPECT_GE(p.Facts.Drawn, lines.size());
  EXPECT_LE(p.Facts.Drawn, written);
  int missed = 0;
  for (const auto& [lat, lon] : points) {
    const PixelPoint q = p.Facts.Where.ToPixel(lon / 1e5, lat / 1e5);
    bool near = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        near = near || drawn[(static_cast<int>(q.Y) + dy) * 1600 + static_cast<int>(q.X) + dx];
    missed += !near;
  }
  EXPECT_EQ(missed, 0);

  // A picture with nothing in a pixel drawn before is as it always was.
  const Picture ordinary = Draw(dir, "ordinary.bdy", kOrdinary);
  ASSERT_TRUE(ordinary.Ok) << ordinary.Error;
  EXPECT_EQ(ordinary.Svg, kOrdinarySvg);
}

TEST(SvgPicture, FaultsLeaveNoPicture) {
  test::TempDir dir;
  const Picture bad = Draw(dir, "bad.bdy", "{ header }\r\n1+2\r\n1+2+3\r\n");
  EXPECT_FALSE(bad.Ok);
  EXPECT_EQ(bad.Error, "Line 3: not a point: 1+2+3");
  EXPECT_FALSE(fs::exists(dir.Path("bad.bdy.svg")));
  SvgFacts facts;
  std::string error;
  EXPECT_FALSE(WriteSvgPicture(dir.Path("gone.bdy"), dir.Path("gone.svg"), facts, error));
  EXPECT_EQ(error, "File not found: " + dir.Path("gone.bdy"));
  const std::string good = dir.Write("good.bdy", "1+2\r\n-1\r\n");
  EXPECT_FALSE(WriteSvgPicture(good, dir.Path("missing/good.svg"), facts, error));
  EXPECT_EQ(error, "Invalid filename: " + dir.Path("missing/good.svg"));
  // A picture written over its own boundary file would lose the file.
  fs::create_symlink(good, dir.Path("link.svg"));
  EXPECT_FALSE(WriteSvgPicture(good, dir.Path("link.svg"), facts, error));
  EXPECT_EQ(error, "Picture and boundary file are the same file : " + dir.Path("link.svg"));
  EXPECT_EQ(test::ReadFile(good), "1+2\r\n-1\r\n");
}

// ---- The picture as a browser draws it.

bool Have(const char* command) { return std::system((std::string(command) + " > /dev/null 2>&1").c_str()) == 0; }

struct Pixels {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgb;
  const unsigned char* At(int x, int y) const { return &Rgb[(static_cast<std::size_t>(y) * Width + x) * 3]; }
  // Line work is blue; the frame grey, the caption dark grey, the rest white.
  bool Blue(int x, int y) const {
    const unsigned char* p = At(x, y);
    return p[2] > p[0] + 40 && p[2] > p[1] + 20;
  }
  bool White(int x, int y) const {
    const unsigned char* p = At(x, y);
    return p[0] > 245 && p[1] > 245 && p[2] > 245;
  }
};

// Chromium draws the SVG into a PNG the size of the picture; ImageMagick
// turns that into a binary PPM.
bool Render(const test::TempDir& dir, const std::string& svg, int height, Pixels& pixels, std::string& log) {
  const std::string png = dir.Path("shot.png"), ppm = dir.Path("shot.ppm");
  const std::string command =
      "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking "
      "--disable-component-update --disable-sync --hide-scrollbars --force-device-scale-factor=1 --user-data-dir='" +
      dir.Path("profile") + "' --window-size=1600," + std::to_string(height) + " --screenshot='" + png + "' 'file://" +
      svg + "' > '" + dir.Path("chromium.log") + "' 2>&1 && convert '" + png + "' -depth 8 ppm:'" + ppm + "'";
  if (std::system(command.c_str()) != 0) {
    log = test::ReadFile(dir.Path("chromium.log"));
    return false;
  }
  std::istringstream in(test::ReadFile(ppm));
  std::string magic;
  int maximum = 0;
  in >> magic >> pixels.Width >> pixels.Height >> maximum;
  in.get();
  pixels.Rgb.resize(static_cast<std::size_t>(pixels.Width) * pixels.Height * 3);
  in.read(reinterpret_cast<char*>(pixels.Rgb.data()), static_cast<std::streamsize>(pixels.Rgb.size()));
  return magic == "P6" && maximum == 255 && in.good();
}

TEST(SvgPicture, ChromiumDrawsLineWorkWhereThePointsAreAndNothingOutsideTheFrame) {
  if (!Have("chromium --version")) GTEST_SKIP() << "chromium is not installed: the picture is not checked in a browser";
  if (!Have("convert -version")) GTEST_SKIP() << "ImageMagick's convert is not installed: the PNG cannot be read";
  test::TempDir dir;
  // Real line work: the MapInfo coastline fixture converted, read back.
  const fs::path data = TESSALINE_TEST_DATA;
  std::string bdy = "{ Isles of Scilly }\r\n";
  std::vector<std::pair<double, double>> points;  // longitude, latitude
  {
    std::istringstream body(test::ReadFile((data / "mif" / "scilly.body").string()));
    for (std::string line; std::getline(body, line);) {
      bdy += line + "\r\n";
      const std::size_t plus = line.find('+', 1);
      if (line[0] != '{' && line != "-1") points.emplace_back(std::stod(line.substr(plus + 1)), std::stod(line));
    }
  }
  const std::string bdyPath = dir.Write("scilly.bdy", bdy), svgPath = dir.Path("scilly.svg");
  SvgFacts facts;
  std::string error;
  ASSERT_TRUE(WriteSvgPicture(bdyPath, svgPath, facts, error)) << error;
  Pixels pixels;
  std::string log;
  ASSERT_TRUE(Render(dir, svgPath, static_cast<int>(facts.Height), pixels, log)) << log;
  ASSERT_EQ(pixels.Width, 1600);
  ASSERT_EQ(pixels.Height, static_cast<int>(facts.Height));

  // Line work at every point: a blue pixel within one pixel of it.
  for (const auto& [lon, lat] : points) {
    const PixelPoint p = facts.Where.ToPixel(lon, lat);
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -1; dx <= 1 && !found; ++dx)
        found = pixels.Blue(static_cast<int>(p.X) + dx, static_cast<int>(p.Y) + dy);
    EXPECT_TRUE(found) << lon << " " << lat << " at " << p.X << "," << p.Y;
  }
  // Nothing outside the frame but the caption below it; no line work in the caption.
  const ClipBox& frame = facts.Frame;
  int blueOutside = 0, markedAboveCaption = 0, captionInk = 0;
  for (int y = 0; y < pixels.Height; ++y) {
    for (int x = 0; x < pixels.Width; ++x) {
      const bool outside = x < frame.Left - 1 || x > frame.Right + 1 || y < frame.Top - 1 || y > frame.Bottom + 1;
      if (!outside) continue;
      blueOutside += pixels.Blue(x, y);
      if (y < frame.Bottom + 8) markedAboveCaption += !pixels.White(x, y);
      else captionInk += !pixels.White(x, y);
    }
  }
  EXPECT_EQ(blueOutside, 0);
  EXPECT_EQ(markedAboveCaption, 0);
  EXPECT_GT(captionInk, 500);  // the caption's text is drawn
  // And most of the frame is empty sea.
  int blueInside = 0;
  for (int y = static_cast<int>(frame.Top) + 2; y < frame.Bottom - 1; ++y)
    for (int x = static_cast<int>(frame.Left) + 2; x < frame.Right - 1; ++x) blueInside += pixels.Blue(x, y);
  EXPECT_GT(blueInside, 1000);
  EXPECT_LT(blueInside, (frame.Right - frame.Left) * (frame.Bottom - frame.Top) / 10);
  // For a person to look at: TESSALINE_KEEP_PICTURE=FILE.png.
  if (const char* keep = std::getenv("TESSALINE_KEEP_PICTURE"))
    fs::copy_file(dir.Path("shot.png"), keep, fs::copy_options::overwrite_existing);
}

// A file name or comment holding bytes that are no XML characters made a picture no XML parser reads.
TEST(SvgPicture, EveryPictureParses) {
  ASSERT_TRUE(Have("python3 --version")) << "python3 parses the pictures";
  test::TempDir dir;
  const struct {
    std::string Bytes, Shown;
  } cases[] = {
      {"\xEF\xBF\xBE", "?"},                            // U+FFFE
      {"\xEF\xBF\xBF", "?"},                            // U+FFFF
      {"\xED\xA0\x80\xED\xBF\xBF", "??????"},           // surrogates
      {"\xC0\xAF", "??"},                               // overlong
      {"\xE0\x80\xAF", "???"},                          // overlong
      {"\xF0\x80\x80\xAF", "????"},                     // overlong
      {"\xF4\x90\x80\x80", "????"},                     // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", "?????"},                // no UTF-8 lead
      {"\x01\x1B[2J\x7F", "??[2J\x7F"},                 // C0 controls; DEL is a character
      {"\x80\xFF\xE2\x82", "????"},                     // broken, cut short
      {"\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD", "\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD"},  // as they are
      {"\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string bdy = dir.Write("a" + c.Bytes + ".bdy", "{ " + c.Bytes + " }\r\n1+2\r\n-1\r\n");
    const std::string svg = dir.Path("case" + std::to_string(++i) + ".svg");
    std::string error;
    ASSERT_TRUE(WriteSvgPicture(bdy, svg, error)) << i << ": " << error;
    EXPECT_NE(test::ReadFile(svg).find(">a" + c.Shown + ".bdy: latitude+longitude, degrees</text>"),
              std::string::npos)
        << i;
    const std::string parse = "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" + svg +
                              "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(parse.c_str()), 0) << i << ": " << test::ReadFile(svg);
  }
}

}  // namespace
}  // namespace tessaline::picture

namespace tessaline::picture {
namespace {

// The exit status of tessaline-convert run in folder with args.
int RunConvert(const test::TempDir& folder, const std::string& args) {
  const std::string command = "cd '" + folder.Root().string() + "' && '" TESSALINE_CONVERT "' -q -f " + args +
                              " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ConvertSvgOption, DrawsEachOutputBesideItAndBoundaryFilesAlone) {
  test::TempDir dir;
  dir.Write("a.dat", "1 2\n3 4\n");
  dir.Write("b.dat", "5 6\n7 8\n");
  ASSERT_EQ(RunConvert(dir, "--svg a.dat b.dat"), 0) << test::ReadFile(dir.Path("err.txt"));
  for (const char* name : {"a", "b"}) {
    const std::string svg = test::ReadFile(dir.Path(std::string(name) + ".svg"));
    EXPECT_EQ(Polylines(svg).size(), 1u) << name;
  }
  // A boundary file given as input is drawn, under the name given, and nothing is converted.
  fs::remove(dir.Path("a.svg"));
  ASSERT_EQ(RunConvert(dir, "--svg picture.svg a.bdy"), 0) << test::ReadFile(dir.Path("err.txt"));
  EXPECT_EQ(Polylines(test::ReadFile(dir.Path("picture.svg"))).size(), 1u);
  EXPECT_FALSE(fs::exists(dir.Path("a.svg")));
  EXPECT_FALSE(fs::exists(dir.Path("a.bdy.bdy")));
}

TEST(ConvertSvgOption, PictureFaultsAreSaidAndCounted) {
  test::TempDir dir;
  dir.Write("bad.bdy", "{ a }\nnot a point\n-1\n");
  EXPECT_EQ(RunConvert(dir, "--svg bad.bdy"), 1);
  EXPECT_EQ(test::ReadFile(dir.Path("err.txt")), "tessaline-convert: Line 2: not a point: not a point.\n");
  EXPECT_FALSE(fs::exists(dir.Path("bad.svg")));
  dir.Write("c.dat", "1 2\n");
  EXPECT_EQ(RunConvert(dir, "--svg one.svg c.dat bad.bdy"), 2);
}

}  // namespace
}  // namespace tessaline::picture
