/*
 * Reads and changes single values of an INI file, working from its lines afresh on each call.
 * ReadLines loads the file, Find locates the key or the place for a new one, and KeyLine splits
 * the line found. WriteString edits that list of lines and hands the joined text to ReplaceFile,
 * so comments and other sections survive a write. The integer methods go through the string ones.
 */
#include "ui/inifile.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/platform.h"

namespace tessaline::ui {

namespace {

// The result points into the caller's text, which must outlive it.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Section and key names match in either case, as the profile functions do.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A file that cannot be opened gives no lines, so reads fall back to their default.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// "[name]" gives name; anything else is no section header.
bool SectionHeader(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

// Splits at the first equals sign: "a=b=c" gives key "a" and value "b=c". The outputs are set only
// when it returns true.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

// Where Section/Key lies: the line of the key, or where a new key would go.
struct Place {
  bool SectionFound = false;
  bool KeyFound = false;
  std::size_t Line = 0;
};

// The first matching key in the first matching section wins. Line is meaningful only if
// SectionFound is set.
Place Find(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
  Place place;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name, k, v;
    if (SectionHeader(lines[i], name)) {
      if (inSection) break;  // a later section of the same name is not looked at
      inSection = SameName(name, section);
      if (inSection) {
        place.SectionFound = true;
        place.Line = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    if (KeyLine(lines[i], k, v) && SameName(k, key)) {
      place.KeyFound = true;
      place.Line = i;
      return place;
    }
    if (!Trim(lines[i]).empty()) place.Line = i + 1;
  }
  return place;
}

[[noreturn]] void CannotWrite(const std::string& path) { throw IniFile::WriteError("Unable to write to " + path); }

// The new contents go to a file of their own in the same folder, which then
// takes the old file's name in one step.
void ReplaceFile(const std::string& path, const std::string& text) {
  // Taking ec keeps create_directories from throwing; a folder that cannot be made shows up as a
  // failed write, so callers meet WriteError.
  std::error_code ec;
  const std::filesystem::path folder = platform::NativePath(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (!platform::WriteFileAtomically(path, text)) CannotWrite(path);
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const std::vector<std::string> lines = ReadLines(path_);
  const Place place = Find(lines, section, key);
  if (!place.KeyFound) return std::string(def);
  std::string_view k, value;
  KeyLine(lines[place.Line], k, value);
  // Strips one matching pair of quotes; the size check leaves a lone quote as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  const std::string text = ReadString(section, key, "");
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  // from_chars accepts a minus itself, so without this check "--5" would be read as 5.
  if (digits.empty() || digits.front() == '-' || digits.front() == '+') return def;
  // 64 bits hold 2147483648 before the sign is applied, so the lowest int32_t can be read.
  // 0xFFFFFFFF becomes 4294967295 and gives def rather than -1.
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // Trailing text counts as failure: "12px" stops at the p and gives def.
  if (ec != std::errc() || end != digits.data() + digits.size()) return def;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return def;
  return static_cast<int32_t>(value);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::vector<std::string> lines = ReadLines(path_);
  const Place place = Find(lines, section, key);
  const std::string entry = std::string(key) + "=" + std::string(value);
  if (place.KeyFound) {
    // The whole line is replaced, including the key's old spelling and spacing.
    lines[place.Line] = entry;
  } else if (place.SectionFound) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.Line), entry);
  } else {
    // Sets a new section off with one blank line, unless the file is empty or already ends in one.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    std::string header(1, '[');
    header.append(section).push_back(']');
    lines.push_back(std::move(header));
    lines.push_back(entry);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  ReplaceFile(path_, text);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

}  // namespace tessaline::ui
