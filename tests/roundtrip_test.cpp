// Every reader's output read back with the boundary-file reader: real files
// converted, and the points read back compared with the points an independent
// program reads from the same input (the committed .body files hold what
// GDAL and ezdxf read back; ogrinfo is also asked where it is installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bdyfile.h"
#include "run/run.h"
#include "support/case_file.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

const fs::path kData = TESSALINE_TEST_DATA;
const fs::path kSamples = kData / ".." / ".." / "samples";

struct Point {
  double X, Y;
};
using Segments = std::vector<std::vector<Point>>;

class Collect final : public BdyVisitor {
 public:
  void Point(double x, double y) override { current_.push_back({x, y}); }
  void SegmentEnd() override {
    segments.push_back(current_);
    current_.clear();
  }
  Segments segments;

 private:
  std::vector<tessaline::Point> current_;
};

double Number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = NAN;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A body read without the reader: comments passed over, "-1" ends a segment,
// a point split at its ',' or at the '+' after its first character.
Segments PlainBody(const std::vector<std::string>& lines) {
  Segments segments(1);
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '{') continue;
    if (line == "-1") {
      segments.emplace_back();
      continue;
    }
    const std::size_t comma = line.find(',');
    if (comma != std::string::npos) {
      segments.back().push_back({Number(line.substr(0, comma)), Number(line.substr(comma + 1))});
    } else {
      const std::size_t plus = line.find('+', 1);
      segments.back().push_back({Number(line.substr(plus + 1)), Number(line.substr(0, plus))});
    }
  }
  if (segments.back().empty()) segments.pop_back();
  return segments;
}

std::vector<std::string> FileLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(test::ReadFile(path.string()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Segments WithoutEmpty(Segments segments) {
  std::erase_if(segments, [](const auto& s) { return s.empty(); });
  return segments;
}

// got and want point for point; tolerance in the file's units (0: exactly).
void ExpectSamePoints(const Segments& got, const Segments& want, double tolerance, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what << ": segments";
  for (std::size_t s = 0; s < got.size(); ++s) {
    ASSERT_EQ(got[s].size(), want[s].size()) << what << ": points in segment " << s;
    for (std::size_t p = 0; p < got[s].size(); ++p) {
      EXPECT_LE(std::abs(got[s][p].X - want[s][p].X), tolerance) << what << ": segment " << s << " point " << p;
      EXPECT_LE(std::abs(got[s][p].Y - want[s][p].Y), tolerance) << what << ": segment " << s << " point " << p;
    }
  }
}

struct ReadBack {
  Segments Read;     // by the boundary-file reader
  Segments Written;  // the output's lines read plainly
  BdySummary Summary;
  std::string Error;
  std::string Report;  // the completion report
};

// Converts input (with its companion files) in a fresh folder and reads the
// output back.
ReadBack ConvertAndReadBack(const fs::path& input, int filter, bool degrees,
                            const std::vector<std::string>& companions = {}) {
  test::TempDir dir;
  const std::string name = "in" + input.extension().string();
  dir.Write(name, test::ReadFile(input.string()));
  for (const std::string& extension : companions) {
    fs::path companion = input;
    dir.Write("in" + extension, test::ReadFile(companion.replace_extension(extension).string()));
  }
  test::ScriptedHost host;
  host.Files = {dir.Path(name)};
  host.SaveName = dir.Path("out.bdy");
  host.Temp = dir.Root().string();
  host.Filter = filter;
  host.UnitsAnswer = degrees;
  uint8_t fileType = 0;
  test::Run(host, fileType);
  ReadBack r;
  Collect collect;
  if (!ReadBdyFile(dir.Path("out.bdy"), collect, r.Summary, r.Error)) return r;
  r.Read = collect.segments;
  r.Written = PlainBody(test::Body(dir.Path("out.bdy")));
  if (!host.Messages.empty()) r.Report = host.Messages.back().Text;
  return r;
}

// What the reader's summary must say of the points it handed out.
void ExpectSummaryOf(const ReadBack& r, const std::string& what) {
  uint64_t points = 0;
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
  for (const auto& segment : r.Read) {
    for (const Point& p : segment) {
      ++points;
      xMin = std::min(xMin, p.X);
      xMax = std::max(xMax, p.X);
      yMin = std::min(yMin, p.Y);
      yMax = std::max(yMax, p.Y);
    }
  }
  EXPECT_EQ(r.Summary.Segments, r.Read.size()) << what;
  EXPECT_EQ(r.Summary.Points, points) << what;
  EXPECT_EQ(r.Summary.XMin, xMin) << what;
  EXPECT_EQ(r.Summary.XMax, xMax) << what;
  EXPECT_EQ(r.Summary.YMin, yMin) << what;
  EXPECT_EQ(r.Summary.YMax, yMax) << what;
  // The form read back is the form the completion report announced.
  const bool latLong = r.Report.find("LATITUDE+LONGITUDE") != std::string::npos;
  EXPECT_EQ(r.Summary.Form, latLong ? BdyForm::LatLong : BdyForm::EastNorth) << what << "\n" << r.Report;
}

struct PeerCase {
  const char* Input;  // under tests/data or samples
  const char* Body;   // the peer's points as a boundary body
  int Filter;
  bool Degrees;
  std::vector<std::string> Companions;
};

// Files written by ogr2ogr and ezdxf, with the points GDAL and ezdxf read
// back from them: the output read back must hold exactly those points.
TEST(RoundTrip, EveryReaderGivesBackThePointsThePeerReads) {
  const PeerCase cases[] = {
      {"dxf/coast.dxf", "dxf/coast.body", 5, true, {}},
      {"dxf/coast_utm.dxf", "dxf/coast_utm.body", 5, false, {}},
      {"../../samples/coast.e00", "e00/coast_gdal.body", 2, true, {}},
      {"mif/scilly.mif", "mif/scilly.body", 4, true, {".mid"}},
      {"mif/scilly_utm.mif", "mif/scilly_utm.body", 4, true, {".mid"}},
      {"shape/coast_lines.shp", "shape/coast_lines.body", 6, true, {}},
      {"shape/islands.shp", "shape/islands.body", 6, true, {}},
      {"shape/islands_utm.shp", "shape/islands_utm.body", 6, false, {}},
  };
  for (const PeerCase& k : cases) {
    const ReadBack r = ConvertAndReadBack(kData / k.Input, k.Filter, k.Degrees, k.Companions);
    ASSERT_EQ(r.Error, "") << k.Input;
    ExpectSamePoints(r.Read, PlainBody(FileLines(kData / k.Body)), 0, k.Input);
    ExpectSamePoints(r.Read, r.Written, 0, k.Input);
    ExpectSummaryOf(r, k.Input);
  }
}

// Pairs of numbers read plainly from a text: every line of exactly two
// numbers (longitude, latitude) is a point, any other line ends a segment.
// first skips heading lines; the line after a PSU "POLYGON" line is the
// polygon's label point, not one of its vertices.
Segments PlainPairs(const fs::path& path, std::size_t first) {
  const std::vector<std::string> lines = FileLines(path);
  Segments segments(1);
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (lines[i].rfind("POLYGON", 0) == 0) {
      if (!segments.back().empty()) segments.emplace_back();
      ++i;
      continue;
    }
    std::istringstream words(lines[i]);
    double lon, lat;
    std::string more;
    if (words >> lon >> lat && !(words >> more))
      segments.back().push_back({lon, lat});
    else if (!segments.back().empty())
      segments.emplace_back();
  }
  return WithoutEmpty(segments);
}

// MAPGEN and PSU texts have no peer library; their pairs read plainly stand
// in for one, within the five decimals the boundary file keeps (a decimal
// half rounds away, so the difference may reach the half exactly).
TEST(RoundTrip, TextReadersGiveBackTheirPairs) {
  const struct {
    const char* Input;
    int Filter;
    std::size_t Headings;
  } cases[] = {{"cornwall.dat", 1, 0}, {"polygons.txt", 3, 3}};
  for (const auto& k : cases) {
    const ReadBack r = ConvertAndReadBack(kSamples / k.Input, k.Filter, true);
    ASSERT_EQ(r.Error, "") << k.Input;
    ExpectSamePoints(WithoutEmpty(r.Read), PlainPairs(kSamples / k.Input, k.Headings), 0.50001e-5, k.Input);
    ExpectSamePoints(r.Read, r.Written, 0, k.Input);
    ExpectSummaryOf(r, k.Input);
  }
}

// Every case of the readers' case tables, faults included: what was written
// is what reads back.
TEST(RoundTrip, CaseTableOutputsReadBackAsWritten) {
  const struct {
    const char* Folder;
    const char* Extension;
    int Filter;  // as each reader's own case test converts them
  } tables[] = {{"e00", ".e00", 1}, {"mif", ".mif", 1}, {"psu", ".txt", 6}};
  int outputs = 0;
  for (const auto& table : tables) {
    for (const char* file : {"cases.txt", "mended.txt"}) {
      for (const test::FileCase& k : test::ReadCaseFile((kData / table.Folder / file).string())) {
        test::TempDir dir;
        test::ScriptedHost host;
        host.Files = {dir.Write(std::string("in") + table.Extension, k.Input)};
        host.SaveName = dir.Path("out.bdy");
        host.Temp = dir.Root().string();
        host.MinDistance = k.MinDistance;
        host.Filter = table.Filter;
        uint8_t fileType = 0;
        try {
          test::Run(host, fileType);
        } catch (const std::exception&) {
          // A run that ends with an error leaves what it wrote; that must read back too.
        }
        if (!fs::exists(dir.Path("out.bdy"))) continue;
        Collect collect;
        BdySummary summary;
        std::string error;
        EXPECT_TRUE(ReadBdyFile(dir.Path("out.bdy"), collect, summary, error)) << k.Name << ": " << error;
        ExpectSamePoints(WithoutEmpty(collect.segments), WithoutEmpty(PlainBody(test::Body(dir.Path("out.bdy")))),
                         0, k.Name);
        ++outputs;
      }
    }
  }
  EXPECT_GT(outputs, 50);
}

// ogrinfo's geometries as segments: each innermost bracketed list of "x y"
// (or "x y z") pairs is one; x/1000 and y/1000 for metre files.
Segments OgrSegments(const std::string& text, bool metres) {
  Segments segments;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || (line.compare(start, 10, "LINESTRING") != 0 &&
                                       line.compare(start, 7, "POLYGON") != 0 && line.compare(start, 5, "MULTI") != 0))
      continue;
    for (std::size_t open = line.find('('); open != std::string::npos; open = line.find('(', open + 1)) {
      const std::size_t close = line.find_first_of("()", open + 1);
      if (close == std::string::npos || line[close] != ')') continue;
      segments.emplace_back();
      std::istringstream pairs(line.substr(open + 1, close - open - 1));
      for (std::string pair; std::getline(pairs, pair, ',');) {
        std::istringstream xy(pair);
        double x = 0, y = 0;
        xy >> x >> y;
        segments.back().push_back(metres ? Point{x / 1000, y / 1000} : Point{x, y});
      }
    }
  }
  return segments;
}

std::string Ogrinfo(const fs::path& input, const std::string& layer) {
  std::string command = "ogrinfo -q '";
  command += input.string();
  command += "' " + layer + " 2>/dev/null";
  std::string text;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

// The bundled samples against what GDAL reads from them now, where it is installed.
TEST(RoundTrip, SamplesGiveBackWhatOgrinfoReads) {
  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const struct {
    const char* Input;
    const char* Layer;
    int Filter;
    bool Degrees;
    std::vector<std::string> Companions;
  } cases[] = {
      {"coast.dxf", "entities", 5, true, {}},
      {"coast.e00", "ARC", 2, true, {}},
      {"regions.mif", "-al", 4, true, {".mid"}},
      {"regions_utm.mif", "-al", 4, true, {".mid"}},
      {"borders.shp", "-al", 6, true, {}},
      {"coast_utm.shp", "-al", 6, false, {}},
  };
  for (const auto& k : cases) {
    const ReadBack r = ConvertAndReadBack(kSamples / k.Input, k.Filter, k.Degrees, k.Companions);
    ASSERT_EQ(r.Error, "") << k.Input;
    const bool metres = r.Summary.Form == BdyForm::EastNorth;
    const Segments peer = OgrSegments(Ogrinfo(kSamples / k.Input, k.Layer), metres);
    ASSERT_FALSE(peer.empty()) << k.Input;
    // ogrinfo prints its numbers rounded too: half a unit of the fifth decimal, and a little.
    ExpectSamePoints(WithoutEmpty(r.Read), peer, 0.6e-5, k.Input);
  }
}

}  // namespace
}  // namespace tessaline
