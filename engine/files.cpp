/*
 * Answers questions about a file without changing it. Exists and UnreadableInput ask the file
 * system alone and do not open the file, while LineBefore reads its bytes up to the offset. The
 * file-system queries report errors through ec, so a failed one becomes a return value, not an
 * exception.
 */
#include "engine/files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/platform.h"

namespace tessaline {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(platform::NativePath(path), ec);
}

std::string UnreadableInput(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(platform::NativePath(path), ec);
  if (ec || !fs::exists(status)) return "File not found: " + path;
  switch (status.type()) {
    case fs::file_type::regular: return {};
    case fs::file_type::directory: return "Not a regular file but a folder : " + path;
    case fs::file_type::fifo: return "Not a regular file but a named pipe : " + path;
    case fs::file_type::character:
    case fs::file_type::block: return "Not a regular file but a device : " + path;
    case fs::file_type::socket: return "Not a regular file but a socket : " + path;
    default: return "Not a regular file : " + path;
  }
}

std::optional<uint64_t> LineBefore(const std::string& path, uint64_t offset) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenFile(path, "rb"), std::fclose);
  if (!file) return std::nullopt;
  uint64_t lineEnds = 0, lineOfLastContent = 1, read = 0;
  char previous = 0;
  char buffer[1 << 16];
  while (read < offset) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(sizeof buffer, offset - read));
    const std::size_t got = std::fread(buffer, 1, want, file.get());
    if (got == 0) return std::nullopt;
    for (std::size_t i = 0; i < got; ++i) {
      const char ch = buffer[i];
      // A line ends at each CR and at an LF not preceded by one, so CR LF counts once, even when
      // split over two buffers, as previous outlives the buffer. For "a\r\nb\n" and offset 5, b
      // sets lineOfLastContent to 2 and the final LF leaves it there.
      if (ch == '\r' || (ch == '\n' && previous != '\r'))
        ++lineEnds;
      else if (ch != '\n')
        lineOfLastContent = lineEnds + 1;
      previous = ch;
    }
    read += got;
  }
  return lineOfLastContent;
}

}  // namespace tessaline
