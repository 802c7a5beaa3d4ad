// Loaded with LD_PRELOAD into tessaline-convert, makes the reading of one
// input misbehave as a failing disk or a slow network share would:
//   TESSALINE_SHIM_FILE        end of the path of the file to affect
//   TESSALINE_SHIM_FAIL_AFTER  bytes read from it after which reads fail (EIO)
//   TESSALINE_SHIM_DELAY_MS    milliseconds that each read of it takes
// Only fread is taken over: the engine reads its inputs with fread alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using Fread = std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*);

bool IsAffected(std::FILE* stream) {
  const char* suffix = std::getenv("TESSALINE_SHIM_FILE");
  if (suffix == nullptr || *suffix == '\0') return false;
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const std::size_t length = std::strlen(suffix);
  return static_cast<std::size_t>(n) >= length && std::strcmp(path + n - length, suffix) == 0;
}

long long Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0' ? -1 : std::atoll(value);
}

// Leaves stream in the error state that a failed read leaves it in: its
// descriptor now names a folder, which cannot be read.
std::size_t Fail(Fread real, void* ptr, std::size_t size, std::size_t n, std::FILE* stream) {
  const int folder = open("/", O_RDONLY | O_DIRECTORY);
  dup2(folder, fileno(stream));
  close(folder);
  const std::size_t got = real(ptr, size, n, stream);
  errno = EIO;
  return got;
}

}  // namespace

extern "C" std::size_t fread(void* ptr, std::size_t size, std::size_t n, std::FILE* stream) {
  static const Fread real = reinterpret_cast<Fread>(dlsym(RTLD_NEXT, "fread"));
  static long long given = 0;  // bytes of the affected file read so far
  if (!IsAffected(stream)) return real(ptr, size, n, stream);
  const long long failAfter = Setting("TESSALINE_SHIM_FAIL_AFTER");
  if (failAfter >= 0 && given >= failAfter) return Fail(real, ptr, size, n, stream);
  if (const long long delay = Setting("TESSALINE_SHIM_DELAY_MS"); delay > 0) {
    const timespec pause{static_cast<time_t>(delay / 1000), static_cast<long>(delay % 1000) * 1000000};
    nanosleep(&pause, nullptr);
  }
  const std::size_t got = real(ptr, size, n, stream);
  given += static_cast<long long>(got * size);
  return got;
}
