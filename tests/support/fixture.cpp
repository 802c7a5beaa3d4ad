/*
 * Gives a test a scratch folder, fills it, and reads back what a run leaves there. Convert joins
 * the pieces: it writes the input into a TempDir, points a ScriptedHost at it, runs, and takes the
 * output's body before the folder goes. TextInput instead opens a context on the text, without a
 * run.
 */
#include "support/fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "run/run.h"

namespace tessaline::test {

TempDir::TempDir() {
  // Seeded once per process and shared, so each folder draws the next number of one sequence.
  static std::mt19937_64 random{std::random_device{}()};
  path_ = std::filesystem::temp_directory_path() / ("tessaline-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Missing owner rights on the folder would stop its removal. The error_code forms keep the
  // destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string p = Path(name);
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

std::string BeingWritten(const std::string& output) {
  const std::filesystem::path path(output);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    // With the dot, "coast.bdy" itself is too short to match "coast.bdy.", while
    // "coast.bdy.Ab12Cd" does.
    const std::string stem = path.filename().string() + ".";
    if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0) return entry.path().string();
  }
  return output;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ConvertProgram() {
  const char* other = std::getenv("TESSALINE_CONVERT_UNDER_TEST");
  return other != nullptr && *other != '\0' ? other : TESSALINE_CONVERT;
}

namespace {
std::vector<std::string> Lines(const std::string& path) {
  const std::string text = ReadFile(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Steps over CR LF, so "a\r\nb\r\n" gives "a" and "b" and no empty third line. After a last
    // line without an end it passes the size, which ends the loop.
    start = end + 2;
  }
  return lines;
}
}  // namespace

std::vector<std::string> Body(const std::string& path) {
  std::vector<std::string> lines = Lines(path);
  if (lines.size() < 5) return {};
  return {lines.begin() + 5, lines.end()};
}

std::vector<std::string> Header(const std::string& path) {
  std::vector<std::string> lines = Lines(path);
  if (lines.size() > 5) lines.resize(5);
  return lines;
}

bool IsRunWarning(const Message& m) {
  const auto endsWith = [&](std::string_view tail) {
    return m.Text.size() >= tail.size() && m.Text.compare(m.Text.size() - tail.size(), tail.size(), tail) == 0;
  };
  return m.Kind == "warning" &&
         (m.Text == "No line segments found" || endsWith(" points without finite co-ordinates were passed over") ||
          endsWith(" points lie outside the range of latitude and longitude: is the file in easting,northing metres?"));
}

Conversion Convert(const std::string& name, const std::string& bytes, const std::string& minDistance,
                   int filter) {
  TempDir dir;
  Conversion result;
  result.Host.Files = {dir.Write(name, bytes)};
  result.Host.SaveName = dir.Path("out.bdy");
  result.Host.Temp = dir.Root().string();
  result.Host.MinDistance = minDistance;
  result.Host.Filter = filter;
  uint8_t fileType = 0;
  test::Run(result.Host, fileType);
  // Must be read before dir is destroyed with the output in it; the paths kept in result.Host then
  // name deleted files.
  result.Body = Body(dir.Path("out.bdy"));
  return result;
}

TextInput::TextInput(const std::string& bytes) {
  host_.Temp = dir_.Root().string();
  // Temp has to be set by now, because it is passed on here.
  context_ = std::make_unique<ConversionContext>(host_, host_.Temp);
  OpenText(*context_, context_->InText, dir_.Write("input", bytes));
}

}  // namespace tessaline::test
