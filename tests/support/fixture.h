#pragma once
// A private folder per test, with helpers to write inputs and read outputs.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/context.h"
#include "support/scripted_host.h"

namespace tessaline::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const;
  const std::filesystem::path& Root() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::string& path);
// The lines of a boundary file after its five header lines (CR LF removed).
std::vector<std::string> Body(const std::string& path);
std::vector<std::string> Header(const std::string& path);

// Converts one input with the run and returns the output's body.
struct Conversion {
  std::vector<std::string> Body;
  ScriptedHost Host;
};
// bytes are written to a file called name in a fresh folder, then converted.
Conversion Convert(const std::string& name, const std::string& bytes, const std::string& minDistance = "0",
                   int filter = 1);

// A context over a text input holding bytes, for testing the operations.
class TextInput {
 public:
  explicit TextInput(const std::string& bytes);
  ConversionContext& Context() { return *context_; }

 private:
  TempDir dir_;
  ScriptedHost host_;
  std::unique_ptr<ConversionContext> context_;
};

}  // namespace tessaline::test
