// One reader fed arbitrary bytes through the whole run, as a user would feed it
// a damaged file. The reader is chosen by the extension given at build time.
// Output goes to /dev/null: only crashes, hangs, undefined behaviour and
// runaway memory are of interest here.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/conversation.h"
#include "run/run.h"

#ifndef TESSALINE_FUZZ_EXTENSION
#error "TESSALINE_FUZZ_EXTENSION must name the input extension, e.g. \".DAT\""
#endif

namespace {

// A folder of this process's own under /dev/shm (or the temporary folder),
// removed when the process ends.
class WorkFolder {
 public:
  WorkFolder() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/tessaline-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
    input_ = path_ + "/input" TESSALINE_FUZZ_EXTENSION;
  }
  ~WorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  const std::string& Input() const { return input_; }

 private:
  std::string path_;
  std::string input_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WorkFolder folder;
  {
    std::FILE* f = std::fopen(folder.Input().c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  // Odd lengths thin the line work, so that path is fuzzed too while every
  // input still converts the same way each time it is replayed.
  tessaline::RunRequest request;
  request.Files = {{folder.Input(), "/dev/null"}};
  request.MinDistance = size % 2 == 1 ? "30" : "0";
  request.TempFolder = folder.Path();
  tessaline::QuietConversation nobody;
  try {
    tessaline::RunConversion(request, nobody);
  } catch (const std::exception&) {
    // A run that ends with an error is a normal outcome for a damaged file.
  }
  return 0;
}
