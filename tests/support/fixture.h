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
// The file an output is written to while its input is read: output itself
// when it is written in place, or the one beside it ("coast.bdy.Ab12Cd")
// that will take its name; output when neither is there.
std::string BeingWritten(const std::string& output);

// The tessaline-convert under test: the one built with the tests, or the one
// that TESSALINE_CONVERT_UNDER_TEST names (to try the tests on another build).
std::string ConvertProgram();
// The lines of a boundary file after its five header lines (CR LF removed).
std::vector<std::string> Body(const std::string& path);
std::vector<std::string> Header(const std::string& path);

// Converts one input with the run and returns the output's body.
struct Conversion {
  std::vector<std::string> Body;
  ScriptedHost Host;
};
// Whether m is one of the warnings the run gives after a file on its line
// work: points not finite, points outside latitude and longitude, none at all.
bool IsRunWarning(const Message& m);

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
