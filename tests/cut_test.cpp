// Files cut at every byte of their last lines that hold points. Where the
// format tells that the end of the file cut a point (a MIF object short of
// the points it declares, a DXF without EOF), that point is not written and
// the file ends with a warning; elsewhere the cut line is read as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/case_file.h"
#include "support/fixture.h"

namespace tessaline::test {
namespace {

using Lines = std::vector<std::string>;

const std::string kData = TESSALINE_TEST_DATA;
const std::string kSamples = kData + "/../../samples/";
const std::string kPointCut = "The file ends inside a point: the last point was not written";

// What a cut inside a line may give.
enum class Cut {
  Nothing,     // no point is cut: every point is one of the whole file's
  Point,       // the point is not written, with the warning
  AsItStands,  // the format cannot tell: the line's point may differ, no warning
};

struct Line {
  std::size_t Start, End;  // End is where its line end starts
  std::string Text;
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back({start, end, text.substr(start, end - start)});
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string FirstWord(const std::string& text) {
  const auto w = Words(text);
  return w.empty() ? std::string() : w.front();
}

bool IsNumber(const std::string& word) {
  return !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '+' ||
                           word[0] == '.');
}

// A MIF point line is two numbers; a number starting the next line is a
// point or a section count of the same object, which has more to come.
struct MifRules {
  const std::vector<Line>& lines;
  bool HoldsPoint(std::size_t i) const {
    const auto w = Words(lines[i].Text);
    return w.size() == 2 && IsNumber(w[0]);
  }
  Cut CutInside(std::size_t i, const std::string& kept) const {
    if (!HoldsPoint(i)) return Cut::Nothing;
    const bool toCome = i + 1 < lines.size() && IsNumber(FirstWord(lines[i + 1].Text));
    return toCome || Words(kept).size() < 2 ? Cut::Point : Cut::AsItStands;
  }
};

// A DXF point is made of the values of these groups, in these entities.
struct DxfRules {
  const std::vector<Line>& lines;
  bool HoldsPoint(std::size_t i) const { return Cuts(i) == Cut::Point; }
  Cut CutInside(std::size_t i, const std::string&) const { return Cuts(i); }
  // Lines pair as group code and value; the entity is the last group 0's.
  Cut Cuts(std::size_t i) const {
    if (i % 2 == 0) return Cut::Nothing;
    std::string entity;
    for (std::size_t code = 0; code < i; code += 2)
      if (std::stoi(lines[code].Text) == 0) entity = FirstWord(lines[code + 1].Text);
    const int code = std::stoi(lines[i - 1].Text);
    const bool point = (entity == "LINE" && (code == 10 || code == 20 || code == 11 || code == 21)) ||
                       (entity == "VERTEX" && (code == 10 || code == 20 || code == 70)) ||
                       (entity == "LWPOLYLINE" && (code == 10 || code == 20));
    return point ? Cut::Point : Cut::Nothing;
  }
};

struct Outcome {
  std::multiset<std::string> Points;
  std::string LastPoint;
  std::vector<std::string> Warnings;  // the reader's
  std::string Error;
};

Outcome ConvertCopy(const std::string& name, const std::string& text, const std::string& mid) {
  TempDir dir;
  dir.Write(name, text);
  if (!mid.empty()) dir.Write("in.mid", mid);
  BatchResult result;
  Outcome o;
  try {
    RunBatch(dir, {name}, result);
  } catch (const InputError& e) {
    o.Error = e.Reason();
  }
  for (const std::string& line : Body(dir.Path("out.bdy"))) {
    if (line == "-1" || line.front() == '{') continue;
    o.Points.insert(line);
    o.LastPoint = line;
  }
  for (const Message& m : result.Host.Messages)
    if (m.Kind == "warning" && !IsRunWarning(m)) o.Warnings.push_back(m.Text);
  return o;
}

struct Fixture {
  const char* Name;
  std::size_t LinesWithPoints;  // the last ones, where the cuts fall
  std::string Text;
  std::string Mid = {};
};

// Cuts text at every byte from the start of the last lines holding points
// on, and holds each copy's conversion to what the cut allows.
template <typename Rules>
void ExpectCutsAllowed(const char* file, const Fixture& f) {
  const std::vector<Line> lines = SplitLines(f.Text);
  const Rules rules{lines};
  std::size_t first = lines.size();
  for (std::size_t held = 0; first > 0 && held < f.LinesWithPoints;)
    if (rules.HoldsPoint(--first)) ++held;
  const Outcome whole = ConvertCopy(file, f.Text, f.Mid);
  ASSERT_EQ(whole.Error, "") << f.Name;
  ASSERT_EQ(whole.Warnings, Lines()) << f.Name;
  ASSERT_GT(whole.Points.size(), 2u) << f.Name;
  for (std::size_t cut = lines[first].Start; cut < f.Text.size(); ++cut) {
    const std::string kept = f.Text.substr(0, cut);
    const std::string where = std::string(f.Name) + " cut after " + std::to_string(cut) + " bytes: ..." +
                              kept.substr(kept.size() > 30 ? kept.size() - 30 : 0);
    // The line the cut falls in, unless it falls at a line end.
    Cut expected = Cut::Nothing;
    const auto in = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return cut > l.Start && cut <= l.End; });
    if (in != lines.end()) expected = rules.CutInside(in - lines.begin(), kept.substr(in->Start));
    const Outcome o = ConvertCopy(file, kept, f.Mid);
    std::multiset<std::string> points = o.Points;
    if (expected == Cut::AsItStands) {
      if (o.Error == "Invalid numeric input") continue;  // as it stands: a "-" is no number
      if (!o.LastPoint.empty()) points.erase(points.find(o.LastPoint));
    }
    EXPECT_EQ(o.Error, "") << where;
    for (const std::string& p : points) EXPECT_TRUE(whole.Points.count(p)) << where << ": wrote " << p;
    EXPECT_EQ(o.Warnings, expected == Cut::Point ? Lines{kPointCut} : Lines()) << where;
  }
}

// Fault: a MIF cut inside a number wrote a point the file does not hold ("12.123" gave 1.00000).
TEST(CutFiles, MifCutInsideAPointWritesNoPointItDoesNotHold) {
  const Fixture fixtures[] = {
      {"regions.mif", 6, ReadFile(kSamples + "regions.mif"), ReadFile(kSamples + "regions.mid")},
      {"sections and plines, CR LF", 10,
       "Version 300\r\nCoordSys Earth Projection 1, 104\r\nColumns 1\r\n  Name Char(8)\r\nData\r\n"
       "Region 2\r\n  3\r\n-1.25 51.5\r\n-1.5 -51.75\r\n-2 52\r\n  2\r\n12.123 -3.5\r\n12.5 -3.25\r\n"
       "    Pen (1,2,0)\r\n"
       "Pline Multiple 2\r\n  2\r\n7719.61 4.5e1\r\n7719.5 45.25\r\n  2\r\n-0.5 0.25\r\n-0.75 0.5\r\n"
       "Pline 3\r\n101.5 -12.25\r\n102.75 -12.5\r\n103.125 -12.875\r\n"},
  };
  for (const Fixture& f : fixtures) ExpectCutsAllowed<MifRules>("in.mif", f);
}

// Fault: a DXF cut inside a co-ordinate wrote a point the file does not hold ("7719.61" gave 771).
TEST(CutFiles, DxfCutInsideAPointWritesNoPointItDoesNotHold) {
  auto groups = [](std::initializer_list<std::pair<int, const char*>> list) {
    std::string text;
    for (const auto& [code, value] : list) text += std::to_string(code) + "\r\n" + value + "\r\n";
    return text;
  };
  const Fixture fixtures[] = {
      {"coast.dxf", 6, ReadFile(kSamples + "coast.dxf")},
      {"every entity, CR LF", 13,
       groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {70, "8"}, {0, "VERTEX"}, {10, "-1.25"},
               {20, "51.5"}, {70, "32"}, {0, "VERTEX"}, {10, "-1.5"}, {20, "51.75"}, {70, "32"}, {0, "VERTEX"},
               {10, "-2"}, {20, "52"}, {70, "32"}, {0, "SEQEND"}, {0, "LWPOLYLINE"}, {90, "3"}, {10, "7719.61"},
               {20, "4.5e1"}, {42, "0.5"}, {10, "7719.5"}, {20, "45.25"}, {10, "7718"}, {20, "45"},
               {0, "LINE"}, {8, "0"}, {11, "12.123"}, {21, "-3.5"}, {31, "0"}, {10, "12.5"}, {20, "-3.25"},
               {30, "0"}, {0, "ENDSEC"}, {0, "EOF"}})},
  };
  for (const Fixture& f : fixtures) ExpectCutsAllowed<DxfRules>("in.dxf", f);
}

}  // namespace
}  // namespace tessaline::test
