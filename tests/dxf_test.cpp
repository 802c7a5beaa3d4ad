#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "support/guarded_run.h"
#include "support/oracle_fixtures.h"

namespace tessaline::test {
namespace {

using Lines = std::vector<std::string>;

// The lines of a DXF text, each ended with CR LF.
std::string Dxf(std::initializer_list<const char*> lines, const char* end = "\r\n") {
  std::string text;
  for (const char* line : lines) text += std::string(line) + end;
  return text;
}

GuardedConversion ConvertDxf(const std::string& text, const std::function<void(ScriptedHost&)>& setup = {}) {
  return ConvertGuarded("in.dxf", text, [&](ScriptedHost& h) {
    h.Filter = 5;
    if (setup) setup(h);
  });
}

Lines Status3(const GuardedConversion& r) {
  Lines status;
  for (const auto& [line, text] : r.Host.Lines)
    if (line == 3) status.push_back(text);
  return status;
}

std::string Segment(int entity, int points) {
  return "Segment " + std::to_string(entity) + ".. " + std::to_string(points) + " Co-ordinates converted";
}

const std::initializer_list<const char*> kLine12to34 = {"  0", "LINE", "  8", "0", " 10", "1", " 20", "2",
                                                        " 30", "0", " 11", "3", " 21", "4", " 31", "0"};

struct DxfCase {
  const char* Name;
  std::string Text;
  Lines Body;
  Lines Status;
};

void PrintTo(const DxfCase& k, std::ostream* os) { *os << k.Name; }

std::vector<DxfCase> Cases() {
  return {
      {"SingleLine", Dxf({"  0", "SECTION", "  2", "ENTITIES"}) + Dxf(kLine12to34) + Dxf({"  0", "ENDSEC", "  0", "EOF"}),
       {"-1", "2.00000+1.00000", "4.00000+3.00000"},
       {Segment(0, 0)}},
      {"LineThenPolylineWithSeqendThenLine",
       Dxf({"  0", "SECTION", "  2", "ENTITIES"}) + Dxf(kLine12to34) +
           Dxf({"  0", "POLYLINE", "  8", "0", " 66", "1", " 10", "0.0", " 20", "0.0", " 30", "0.0",
                "  0", "VERTEX", "  8", "0", " 10", "-1.5", " 20", "51.25", "  0", "VERTEX", "  8", "0", " 10",
                "-1.75", " 20", "51.5", "  0", "VERTEX", "  8", "0", " 10", "-2", " 20", "52", "  0", "SEQEND",
                "  8", "0"}) +
           Dxf({"  0", "LINE", " 10", "5", " 20", "6", " 11", "7", " 21", "8", "  0", "ENDSEC", "  0", "EOF"}),
       {"-1", "2.00000+1.00000", "4.00000+3.00000", "-1", "51.25000+-1.50000", "51.50000+-1.75000",
        "52.00000+-2.00000", "-1", "6.00000+5.00000", "8.00000+7.00000"},
       {Segment(0, 0), Segment(1, 2), Segment(2, 3)}},
      {"BlocksBeforeEntities",
       Dxf({"  0", "SECTION", "  2", "BLOCKS", "  0", "BLOCK", "  2", "B", "  0", "LINE", " 10", "9", " 20", "9",
            " 11", "9", " 21", "10", "  0", "ENDBLK", "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"}) +
           Dxf(kLine12to34),
       {"-1", "9.00000+9.00000", "10.00000+9.00000", "-1", "2.00000+1.00000", "4.00000+3.00000"},
       {Segment(0, 0), Segment(1, 2)}},
      // "10 " is not a group code; the search goes on to the next " 10".
      {"GroupCodeWithTrailingBlankIsPassedOver",
       Dxf({"ENTITIES", "  0", "VERTEX", "10 ", "99", "    10", "1", "  20  ", "98", "20", "2"}), {"2.00000+1.00000"},
       {}},
      {"ValueLineReadingLineStartsALine",
       Dxf({"ENTITIES", "  0", "CIRCLE", "  8", "LINE", " 10", "1", " 20", "2", " 40", "5", "  0", "ARC", " 11",
            "3", " 21", "4"}),
       {"-1", "2.00000+1.00000", "4.00000+3.00000"}, {Segment(0, 0)}},
      {"ValueLineReadingTenIsTakenForTheGroupCode",
       Dxf({"ENTITIES", "  0", "VERTEX", "  8", "10", " 10", "5", " 20", "6"}), {"6.00000+10.00000"}, {}},
      {"LowerCaseSectionNameIsNotRecognised", Dxf({"  0", "SECTION", "  2", "entities"}) + Dxf(kLine12to34), {}, {}},
      {"SectionNameWithLeadingBlankIsNotRecognised", Dxf({"  0", "SECTION", "  2", " ENTITIES"}) + Dxf(kLine12to34),
       {}, {}},
      {"VertexBeforeAnyEntityComesFirst",
       Dxf({"ENTITIES", "  0", "VERTEX", " 10", "1", " 20", "2"}) + Dxf(kLine12to34),
       {"2.00000+1.00000", "-1", "2.00000+1.00000", "4.00000+3.00000"}, {Segment(0, 1)}},
      {"InputEndingInsideALineKeepsItsFirstEnd", Dxf({"ENTITIES", "  0", "LINE", " 10", "1", " 20", "2", " 11", "3"}),
       {"-1", "2.00000+1.00000"}, {Segment(0, 0)}},
      // A group code with no value after it gave a point with 0 for that value.
      {"GroupCodeWithoutValueAtTheEndWritesNoPoint", Dxf({"ENTITIES", "  0", "VERTEX", " 10", "1", " 20"}), {}, {}},
      {"LastLineWithoutLineEnd", "ENTITIES\r\n  0\r\nVERTEX\r\n 10\r\n1\r\n 20\r\n2", {"2.00000+1.00000"}, {}},
  };
}

class DxfCases : public ::testing::TestWithParam<DxfCase> {};

TEST_P(DxfCases, Converts) {
  const DxfCase& k = GetParam();
  const GuardedConversion r = ConvertDxf(k.Text);
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Body, k.Body);
  EXPECT_EQ(Status3(r), k.Status);
}

INSTANTIATE_TEST_SUITE_P(Dxf, DxfCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DxfReader, BareLineFeedEndsReadTheSame) {
  const GuardedConversion r = ConvertDxf(Dxf({"ENTITIES"}, "\n") + Dxf(kLine12to34, "\n"));
  EXPECT_EQ(r.Body, Lines({"-1", "2.00000+1.00000", "4.00000+3.00000"}));
  ASSERT_FALSE(r.Host.Lines.empty());
  EXPECT_EQ(r.Host.Lines.front(), std::make_pair(2, std::string("Creating temporary file... Please wait")));
}

TEST(DxfReader, MinimumDistanceNeverDropsAVertex) {
  const GuardedConversion r =
      ConvertDxf(Dxf({"ENTITIES", "POLYLINE", "VERTEX", "10", "1", "20", "2", "VERTEX", "10", "1", "20", "2"}),
                 [](ScriptedHost& h) { h.MinDistance = "3600"; });
  EXPECT_EQ(r.Body, Lines({"-1", "2.00000+1.00000", "2.00000+1.00000"}));
}

TEST(DxfReader, EastingNorthingTakesGroupTenAsEasting) {
  const GuardedConversion r = ConvertDxf(Dxf({"ENTITIES", "VERTEX", "10", "530000", "20", "180000"}),
                                         [](ScriptedHost& h) { h.UnitsAnswer = false; });
  EXPECT_EQ(r.Body, Lines({"530.00000,180.00000"}));
}

TEST(DxfReader, ValueThatIsNotANumberEndsTheRun) {
  const GuardedConversion r = ConvertDxf(Dxf({"ENTITIES", "LINE", "10", "1", "20", "2,5", "11", "3", "21", "4"}));
  EXPECT_EQ(r.Error, "Invalid numeric input");
  EXPECT_EQ(r.Body, Lines({"-1"}));
}

TEST(DxfReader, CancelTakesEffectAtTheNextEntity) {
  const std::string text = Dxf({"ENTITIES", "POLYLINE", "VERTEX", "10", "1", "20", "1", "VERTEX", "10", "2", "20",
                                "2", "SEQEND", "POLYLINE", "VERTEX", "10", "3", "20", "3"});
  const GuardedConversion r = ConvertDxf(text, [](ScriptedHost& h) { h.CancelAtSetLine = 2; });
  EXPECT_EQ(r.Body, Lines({"-1", "1.00000+1.00000", "2.00000+2.00000", "-1"}));
  EXPECT_EQ(Status3(r), Lines({Segment(0, 0), Segment(1, 2)}));
  EXPECT_TRUE(r.Host.Messages.empty());
}

// R12 files of LINE and 2D POLYLINE entities written by ezdxf, with its
// BLOCKS section and LF line ends; the bodies are what ezdxf reads back.
TEST(DxfReader, FilesWrittenByEzdxfMatchWhatEzdxfReadsBack) { ExpectOracleBodies("dxf", ".dxf", 5); }

// Any bytes, cut anywhere: a message or a short output, never a crash or a hang.
TEST(DxfReader, RandomAndTruncatedInputsEndCleanly) {
  const std::string good = Cases()[1].Text;
  std::vector<std::string> inputs;
  for (std::size_t n = 0; n < good.size(); n += 5) inputs.push_back(good.substr(0, n));
  const char* words[] = {"ENTITIES", "LINE", "POLYLINE", "VERTEX", " 10", "20", "11", "21", "1.5", "\x1A", ""};
  std::mt19937 random(11);
  for (int i = 0; i < 100; ++i) {
    std::string text;
    for (int j = static_cast<int>(random() % 60); j > 0; --j) {
      if (random() % 3 == 0) {
        for (int k = static_cast<int>(random() % 90); k > 0; --k) text += static_cast<char>(random() & 0xFF);
      } else {
        text += words[random() % std::size(words)];
      }
      text += random() % 4 == 0 ? "\n" : "\r\n";
    }
    inputs.push_back(text);
  }
  for (const std::string& text : inputs) {
    const GuardedConversion r = ConvertDxf(text);
    EXPECT_TRUE(r.Error.empty() || r.Error == "Invalid numeric input") << r.Error;
    EXPECT_LE(r.Body.size(), text.size() / 2 + 1);
  }
}

}  // namespace
}  // namespace tessaline::test
