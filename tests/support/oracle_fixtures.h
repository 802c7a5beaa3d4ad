#pragma once
// Files written by other programs (ogr2ogr, ezdxf) beside the body that the
// program which wrote them reads back: tests/data/<format>/NAME.<ext> and
// NAME.body, one line per body line. Names with "utm" hold metres.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/guarded_run.h"

namespace tessaline::test {

inline void ExpectOracleBodies(const std::string& format, const std::string& extension, int filter) {
  const std::filesystem::path folder = std::filesystem::path(TESSALINE_TEST_DATA) / format;
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path input = entry.path();
    if (input.extension() != extension) continue;
    std::filesystem::path bodyFile = input;
    bodyFile.replace_extension(".body");
    std::vector<std::string> expected;
    std::istringstream lines(ReadFile(bodyFile.string()));
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    const bool metres = input.filename().string().find("utm") != std::string::npos;
    const GuardedConversion r = ConvertGuarded("in" + extension, ReadFile(input.string()), [&](ScriptedHost& h) {
      h.Filter = filter;
      h.UnitsAnswer = !metres;
    });
    EXPECT_EQ(r.Error, "") << input;
    EXPECT_EQ(r.Body, expected) << input;
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no " << extension << " files in " << folder;
}

}  // namespace tessaline::test
