#pragma once
// The settings file: a plain INI file read and written one value at a time,
// like the profile-file functions it stands in for. Nothing is cached: every
// read looks at the file and every write replaces it at once, so a value is
// on disk before the next step of a command runs.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaline::ui {

class IniFile {
 public:
  // "Unable to write to " and the path.
  class WriteError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  explicit IniFile(std::string path) : path_(std::move(path)) {}

  const std::string& FileName() const { return path_; }

  // The value of Section/Key, or def when the file, section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal, or hexadecimal after 0x; anything else counts as missing.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;

  // Writes a new copy of the file beside it and puts it in the old one's place,
  // so a crash or a full disk never leaves half a file. Throws WriteError
  // when that fails.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);

 private:
  std::string path_;
};

}  // namespace tessaline::ui
