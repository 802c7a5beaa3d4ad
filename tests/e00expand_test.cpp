/*
 * Drives the expansion of compressed .E00 text from strings held in memory and compares the
 * result, character by character or line by line, with the expected plain text. Expand carries
 * most cases: it switches the input to expanded reading, drains it, and only then picks up the
 * error code. The tables give an escape beside its expansion, and later tests cover cut streams,
 * early ends, bad escapes and reopening. The last two tests check how a compressed file is
 * recognised, which must leave the input at its first character.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/context.h"
#include "readers/e00expand.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

const std::string kFirstLine = "EXP  1 /MAPS/A.E00\n";
// Two things change in the first line: the 1 becomes 0, since the text is now plain, and the bare
// line feed becomes CR LF.
const std::string kExpandedFirstLine = "EXP  0 /MAPS/A.E00\r\n";

struct Expansion {
  std::string Text;
  // Stays 0 when the text simply ended. A bad escape also ends the text, so only this code tells
  // the two apart.
  int32_t Failure = 0;
};

// The text a compressed file gives, read to its end.
Expansion Expand(const std::string& compressed) {
  test::TextInput in(compressed);
  ConversionContext& c = in.Context();
  ReadExpanded(c.InText);
  Expansion result;
  for (int ch; (ch = NextChar(c, c.InText)) != kEndOfFile;) result.Text += static_cast<char>(ch);
  // Taken after the loop, because a bad escape is met only when reading gets to it.
  result.Failure = c.PendingInputError.Code;
  return result;
}

struct EscapeCase {
  const char* Name;
  // Holds neither the first line nor the closing "~}"; the loops add both, and expect the "~}"
  // back as a final CR LF.
  std::string Body;
  std::string Expanded;
};

// The compressed forms are e00conv's own, from the expanded forms; each line
// ends with "~}" as e00conv's lines do.
TEST(E00Expansion, EachEscapeGivesWhatE00convExpandsItTo) {
  // Blanks are counted as the code less 32: ")" is 41, so "~ )" gives 9. In a number each
  // character is a pair of digits, the code less 33: in "~1V0cB!" V, 0, c, B are 53, 15, 66, 33
  // and "!" is the exponent 00. Pairs from 92 up take "}" and a second character: "}$" is 92 + 3 =
  // 95. An odd count of digits fills its last pair with a 0 that is dropped, as S (50) gives only
  // the 5 of 1.2345. "\x84" "b" is split because the b would otherwise be read as a hex digit.
  const EscapeCase cases[] = {
      {"line end", "A~}B", "A\r\nB"},
      {"tilde", "~~x~~", "~x~"},
      {"blanks", "ARC  2~}~ )1~ (93", "ARC  2\r\n         1        93"},
      {"blanks beyond code 127", "a~ \x84" "b", "a" + std::string(100, ' ') + "b"},
      {"even digits, E+", "-~1V0cB!", "-5.3156633E+00"},
      {"a pair of 92 to 99 in two characters", "~1S9s}$\"", "5.0248295E+01"},
      {"odd digits, E+", "~^-CS!", "1.2345E+00"},
      {"odd digits, E-", "~m-CSS", "1.2345E-05"},
      {"even digits, E-", "~@5\"", "2.0E-01"},
      {"point after two digits", "~_-S!", "12.5E+00"},
      {"point after fourteen digits", "~\\-CYo{-CS", "12345678901234.5"},
      {"no point", "~!-CY", "123456"},
      {"no point, odd digits", "~N-CYg", "1234567"},
      {"no point, exponent", "~]+!", "1E+00"},
      {"point before the exponent", "~^+!", "1.E+00"},
      {"leading zero", "~\"&", "0.5"},
      {"twenty digits", "~\"-CYo{-CYo{", "1.2345678901234567890"},
      {"a number ended by a blank", "~10! ~1:!", "1.5E+00 2.5E+00"},
      {"a number and an escaped character", "~1+!~-~@5\"", "1.0E+00-2.0E-01"},
      {"a number and its exponent escaped", "~\"-CY~E+123", "1.23456E+123"},
      {"a number and blanks", "~ %~\"0~ %", "     1.5     "},
      {"a number and a line end", "~10!~}x", "1.5E+00\r\nx"},
      {"a number and tildes", "~\"0~~~~", "1.5~~"},
      {"a number not compressed", "1.0E-100", "1.0E-100"},
  };
  for (const EscapeCase& k : cases) {
    const Expansion e = Expand(kFirstLine + k.Body + "~}");
    EXPECT_EQ(e.Text, kExpandedFirstLine + k.Expanded + "\r\n") << k.Name;
    EXPECT_EQ(e.Failure, 0) << k.Name;
  }
}

// "~-" outside a number started a number, making up digits.
TEST(E00Expansion, TildeMinusAndTildeTildeOutsideANumberAreAMinusAndATilde) {
  // As e00conv expands them.
  const EscapeCase cases[] = {
      {"in text", "x~-5", "x-5"},
      {"at a line's start", "~-5~}~-~-", "-5\r\n--"},
      {"a tilde, then a minus", "~~~-", "~-"},
      {"a minus, then a tilde", "~-~~", "-~"},
      {"after blanks", "~ #~-1", "   -1"},
      {"before a number", "~-~1+!", "-1.0E+00"},
  };
  for (const EscapeCase& k : cases) {
    const Expansion e = Expand(kFirstLine + k.Body + "~}");
    EXPECT_EQ(e.Text, kExpandedFirstLine + k.Expanded + "\r\n") << k.Name;
    EXPECT_EQ(e.Failure, 0) << k.Name;
  }
}

// The stream is cut into lines anywhere, inside escapes and numbers too.
TEST(E00Expansion, LineEndsOfTheCompressedStreamCarryNoMeaning) {
  const std::string whole = "~ )1~}-~1V0cB! ~1S9s}$\"~}EOS~}";
  const std::string expanded = kExpandedFirstLine + "         1\r\n-5.3156633E+00 5.0248295E+01\r\nEOS\r\n";
  for (const char* end : {"\n", "\r\n", "\r"}) {
    for (std::size_t width : {1, 2, 3, 7, 80}) {
      // The first line stays outside the cutting: its line end is a real one and comes out as CR
      // LF, while those after it vanish.
      std::string cut = kFirstLine;
      // Width 1 puts a line end between every two characters, so each "~" is parted from the
      // character it escapes.
      for (std::size_t i = 0; i < whole.size(); i += width) cut += whole.substr(i, width) + end;
      EXPECT_EQ(Expand(cut).Text, expanded) << width;
    }
  }
  EXPECT_EQ(Expand("EXP  1 /MAPS/A.E00\r\n" + whole).Text, expanded);
}

TEST(E00Expansion, AByte1AHexEndsTheInput) {
  EXPECT_EQ(Expand(kFirstLine + "abc\x1A~}def").Text, kExpandedFirstLine + "abc");
}

// Cut inside a number, the digits so far stand as they stand in the expanded
// file cut there: no exponent is made of the last of them.
TEST(E00Expansion, InputEndingInsideANumberGivesItsDigitsSoFar) {
  // V, 0, c are 53, 15, 66. In a finished number of this kind the last pair is the exponent, but
  // here 66 stays as digits, not E+66.
  EXPECT_EQ(Expand(kFirstLine + "~1V0c").Text, kExpandedFirstLine + "5.31566");
  // The "}" still lacks its second character and adds nothing to 50, 24, 82.
  EXPECT_EQ(Expand(kFirstLine + "~1S9s}").Text, kExpandedFirstLine + "5.02482");
  EXPECT_EQ(Expand(kFirstLine + "~1").Text, kExpandedFirstLine);
  EXPECT_EQ(Expand(kFirstLine + "~ ").Text, kExpandedFirstLine);
  EXPECT_EQ(Expand(kFirstLine + "~").Text, kExpandedFirstLine);
  // The 1 becomes 0 even without a line end, and none is added.
  EXPECT_EQ(Expand("EXP  1").Text, "EXP  0");
}

// Escapes that no compressor writes end the text with a clear message; the
// text before them is read first.
TEST(E00Expansion, EscapeThatCannotBeExpandedEndsTheTextWithAMessage) {
  const std::string escapes[] = {
      "~{",         "~|",          "~\x01",   std::string("~\x80"), "~ \x1f",  // no such escape
      "~1V}X",      "~1V}~",                                                   // no pair after "}"
      "~1V\x01",    "~1V\xff",                                                 // no pair at all
      "~1 ",        "~1!~}",       "~^\" ",                                    // too few digits
  };
  // "~1V}X" fails because X would make 92 + 55 = 147, more than two digits can hold.
  for (const std::string& bad : escapes) {
    const Expansion e = Expand(kFirstLine + "ok~}" + bad + "~}more~}");
    // None of the bad number shows, though the V of "~1V}X" was a good pair: digits are held back
    // until the number is complete. Only the end of the input lets an unfinished number out.
    EXPECT_EQ(e.Text, kExpandedFirstLine + "ok\r\n") << bad;
    EXPECT_EQ(e.Failure, kInvalidNumeric) << bad;
  }
}

TEST(E00Expansion, OpeningAgainFromTheStartExpandsAgain) {
  test::TextInput in(kFirstLine + "~10!~}" + std::string(300000, 'x') + "~}");
  ConversionContext& c = in.Context();
  // Called once, before the loop: opening the same input again without a name keeps it expanded.
  ReadExpanded(c.InText);
  for (int pass = 0; pass < 2; ++pass) {
    ReadLine(c, c.InText);
    EXPECT_EQ(c.Line, "EXP  0 /MAPS/A.E00");
    ReadLine(c, c.InText);
    EXPECT_EQ(c.Line, "1.5E+00");
    SkipLine(c, c.InText);
    EXPECT_TRUE(AtEof(c, c.InText));
    OpenText(c, c.InText);
  }
  // Another file is read as it is.
  OpenText(c, c.InText, c.InText.Name());
  ReadLine(c, c.InText);
  // Read plainly, a bare line feed does not end a line, so it stays inside the 20 characters
  // compared, with the "~" of the body after it.
  EXPECT_EQ(c.Line.View().substr(0, 20), "EXP  1 /MAPS/A.E00\n~");
}

// The first line of a compressed stream, as e00conv cuts it.
const std::string kStreamLine = "ARC  2~}~ )1~ )1~ )0~ )0~ )0~ )0~ )3~} 1.0000000E+00 2.0000000E+00 3.0000000E+00";

TEST(E00Expansion, OnlyAFirstLineBeginningExp1IsCompressed) {
  for (const auto& [text, compressed] : std::initializer_list<std::pair<std::string, bool>>{
           {"EXP  1 /A.E00\n" + kStreamLine + "\n", true}, {"EXP  1", false}, {"EXP  0 /A.E00\r\n", false},
           {"EXP 1 /A.E00\n", false}, {"exp  1\n", false}, {"", false}}) {
    test::TextInput in(text);
    ConversionContext& c = in.Context();
    EXPECT_EQ(IsCompressedE00(c, c.InText), compressed) << text;
    // The check has to look as far as the second line, yet the next character read must still be
    // the first of the file.
    EXPECT_EQ(NextChar(c, c.InText), text.empty() ? kEndOfFile : text[0]) << text;
  }
}

// A file marked "EXP  1" was expanded whatever its second line.
TEST(E00Expansion, MarkedFileIsCompressedOnlyWhenItsSecondLineIsTheStreams) {
  // The second line must be 79 or 80 characters long and hold a tilde somewhere; its line end, in
  // any of the three forms, is not counted.
  const std::string line79 = kStreamLine.substr(0, 79);
  // Has the right length but no tilde. Cut to 79 with a "~" added, it shows that the search goes
  // on to the last character.
  const std::string plain80 = "A" + std::string(79, ' ');
  struct {
    const char* Name;
    std::string Text;
    bool Compressed;
  } const cases[] = {
      {"80", "EXP  1 /A.E00\n" + kStreamLine + "\n~}EOS~}\n", true},
      {"79", "EXP  1 /A.E00\n" + line79 + "\n~}EOS~}\n", true},
      {"80 at the end", "EXP  1 /A.E00\n" + kStreamLine, true},
      {"CR LF", "EXP  1 /A.E00\r\n" + kStreamLine + "\r\n", true},
      {"CR", "EXP  1 /A.E00\r" + kStreamLine + "\r", true},
      {"the tilde last", "EXP  1 /A.E00\n" + plain80.substr(0, 79) + "~\n", true},
      {"78", "EXP  1 /A.E00\n" + line79.substr(0, 78) + "\n", false},
      {"81", "EXP  1 /A.E00\n" + kStreamLine + "~\n", false},
      {"80 without a tilde", "EXP  1 /A.E00\n" + plain80 + "\n", false},
      {"a blank second line", "EXP  1 /A.E00\n\n" + kStreamLine + "\n", false},
      {"a plain body", "EXP  1 /A.E00\nARC  2\n", false},
      {"no second line", "EXP  1 /A.E00\n", false},
  };
  for (const auto& k : cases) {
    test::TextInput in(k.Text);
    ConversionContext& c = in.Context();
    EXPECT_EQ(IsCompressedE00(c, c.InText), k.Compressed) << k.Name;
    EXPECT_EQ(NextChar(c, c.InText), 'E') << k.Name;
  }
}

}  // namespace
}  // namespace tessaline
