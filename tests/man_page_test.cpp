// The manual page and --help say the same: the same options and the same exit
// statuses. The page's tags are read from its source, so no formatter is needed.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "readers/formats.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

using Words = std::set<std::string>;

std::string HelpText() {
  std::string text;
  if (std::FILE* p = popen("'" TESSALINE_CONVERT "' --help", "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
  }
  return text;
}

Words Matches(const std::string& text, const std::regex& pattern) {
  Words words;
  for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m) words.insert((*m)[1]);
  return words;
}

// Options as the help shows them: a dash or two and a word, after a blank or '['.
Words HelpOptions(const std::string& help) {
  return Matches(help, std::regex(R"((?:^|[\s\[])(--?[A-Za-z][A-Za-z-]*))"));
}

// Exit statuses as the help lists them: "Exit status: 0 all converted; 1 ...".
Words HelpExitStatuses(const std::string& help) {
  const std::size_t start = help.find("Exit status:");
  return start == std::string::npos ? Words{}
                                    : Matches(help.substr(start), std::regex(R"((?:^|[\s:;])(\d+) [a-z])"));
}

// The first word of each tag (the line after .TP) in one section of the page.
Words PageTags(const std::string& page, const std::string& section) {
  Words tags;
  std::istringstream lines(page);
  bool inSection = false, tagNext = false;
  const std::regex tag(R"(^\.(?:BI|BR|IR|B|I)\s+"?((?:\\-|[0-9A-Za-z])+))");
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) == 0) {
      inSection = line.find(section) != std::string::npos;
      continue;
    }
    if (!inSection) continue;
    if (line.rfind(".TP", 0) == 0) {
      tagNext = true;
      continue;
    }
    std::smatch m;
    if (tagNext && std::regex_search(line, m, tag))
      tags.insert(std::regex_replace(m[1].str(), std::regex(R"(\\-)"), "-"));
    tagNext = false;
  }
  return tags;
}

TEST(ManPage, SaysWhatHelpSays) {
  const std::string help = HelpText();
  ASSERT_NE(help.find("Usage: tessaline-convert"), std::string::npos) << help;
  const std::string page = test::ReadFile(std::string(TESSALINE_TEST_DATA) + "/../../cli/tessaline-convert.1");
  ASSERT_NE(page.find(".SH OPTIONS"), std::string::npos);

  const Words options = HelpOptions(help);
  EXPECT_TRUE(options.count("-o") && options.count("--help")) << help;  // the reading of the help works
  EXPECT_EQ(PageTags(page, "OPTIONS"), options);

  const Words statuses = HelpExitStatuses(help);
  EXPECT_TRUE(statuses.count("0")) << help;
  EXPECT_EQ(PageTags(page, "EXIT STATUS"), statuses);
}

// Every format read has its entry in the page and a line in --help.
TEST(ManPage, NamesEveryFormat) {
  const std::string help = HelpText();
  const std::string page = test::ReadFile(std::string(TESSALINE_TEST_DATA) + "/../../cli/tessaline-convert.1");
  for (const Format& f : Formats()) {
    EXPECT_NE(page.find(".B " + std::string(f.Extension) + "\n"), std::string::npos) << f.Extension;
    EXPECT_NE(help.find(std::string(f.Extension) + "  " + std::string(f.HelpName)), std::string::npos)
        << f.Extension;
  }
}

}  // namespace
}  // namespace tessaline
