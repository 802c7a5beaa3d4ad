#pragma once
// Tables of conversion cases kept in a text file, so that inputs whose columns
// and blanks matter stay readable:
//
//   === name of the case :: min=30 lf noeol
//   input line
//   input line with trailing blanks   |
//   --- body
//   expected body line
//   --- status
//   expected text of status line 2
//
// Input lines are joined with CR LF (with a bare LF for "lf"; "noeol" drops
// the last line end). One '|' at the end of an input line is removed: it shows
// where trailing blanks end. Lines before the first "===" are comments.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/run.h"
#include "engine/util.h"
#include "support/fixture.h"

namespace tessaline::test {

struct FileCase {
  std::string Name;
  std::string MinDistance = "0";
  std::string Input;
  std::vector<std::string> Body;
  bool HasStatus = false;
  std::string Status;
};

inline std::vector<FileCase> ReadCaseFile(const std::string& path) {
  std::vector<FileCase> cases;
  std::istringstream in(ReadFile(path));
  std::string line;
  enum { None, Input, Body, Status } section = None;
  std::vector<std::string> input;
  bool lineFeeds = false, noFinalEnd = false;
  auto finish = [&] {
    if (cases.empty()) return;
    const std::string end = lineFeeds ? "\n" : "\r\n";
    std::string& bytes = cases.back().Input;
    for (std::size_t i = 0; i < input.size(); ++i) {
      bytes += input[i];
      if (i + 1 < input.size() || !noFinalEnd) bytes += end;
    }
    input.clear();
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("=== ", 0) == 0) {
      finish();
      FileCase k;
      std::string header = line.substr(4);
      lineFeeds = noFinalEnd = false;
      if (const auto options = header.find(" :: "); options != std::string::npos) {
        std::istringstream words(header.substr(options + 4));
        header.resize(options);
        for (std::string w; words >> w;) {
          if (w.rfind("min=", 0) == 0) k.MinDistance = w.substr(4);
          if (w == "lf") lineFeeds = true;
          if (w == "noeol") noFinalEnd = true;
        }
      }
      k.Name = header;
      cases.push_back(k);
      section = Input;
    } else if (section != None && line == "--- body") {
      section = Body;
    } else if (section != None && line == "--- status") {
      section = Status;
      cases.back().HasStatus = true;
    } else if (section == Input) {
      if (!line.empty() && line.back() == '|') line.pop_back();
      input.push_back(line);
    } else if (section == Body) {
      cases.back().Body.push_back(line);
    } else if (section == Status) {
      cases.back().Status = line;
    }
  }
  finish();
  return cases;
}

// Converts the files of dir named in inputs as one batch, into the same
// folder; returns the body of each output ("x.e00" gives "x.bdy").
struct BatchResult {
  std::vector<std::vector<std::string>> Bodies;
  ScriptedHost Host;
};
inline void RunBatch(const TempDir& dir, const std::vector<std::string>& inputs, BatchResult& result,
                     const std::string& minDistance = "0") {
  for (const std::string& name : inputs) result.Host.Files.push_back(dir.Path(name));
  result.Host.SaveName = inputs.size() == 1 ? dir.Path("out.bdy") : dir.Path("any.bdy");
  result.Host.Temp = dir.Root().string();
  result.Host.MinDistance = minDistance;
  uint8_t fileType = 0;
  test::Run(result.Host, fileType);
  for (const std::string& name : inputs)
    result.Bodies.push_back(Body(inputs.size() == 1 ? dir.Path("out.bdy") : dir.Path(DerivedOutputName(name))));
}

inline const FileCase& FindCase(const std::vector<FileCase>& cases, const std::string& name) {
  for (const FileCase& k : cases)
    if (k.Name == name) return k;
  throw std::runtime_error("no case named " + name);
}

}  // namespace tessaline::test
