#include "run/naming.h"

#include "engine/util.h"
#include "platform/platform.h"

namespace tessaline {

std::string DerivedOutputName(std::string_view fileName) {
  const std::size_t keep = fileName.size() > 3 ? fileName.size() - 3 : 0;
  return std::string(fileName.substr(0, keep)) + "bdy";
}

std::string OutputPath(std::string_view input, std::string_view folder) {
  const std::string name = DerivedOutputName(FileNamePart(input));
  if (folder.empty()) return FolderPart(input) + name;
  // Both parts as the system takes names, so that a name outside the ANSI
  // code page survives on Windows.
  return platform::Utf8Path(platform::NativePath(std::string(folder)) / platform::NativePath(name));
}

}  // namespace tessaline
