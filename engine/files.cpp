#include "engine/files.h"

#include <filesystem>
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

}  // namespace tessaline
