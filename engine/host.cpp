/*
 * Gives a single input, or an index past the list, the save name unchanged; otherwise only its
 * folder is used.
 */
#include "engine/host.h"

#include "engine/util.h"

namespace tessaline {

std::string Host::OutputFileName(std::size_t index) const {
  const std::vector<std::string> files = FileList();
  const std::string saveName = SaveFileName();
  if (files.size() <= 1 || index >= files.size()) return saveName;
  return FolderPart(saveName) + DerivedOutputName(FileNamePart(files[index]));
}

}  // namespace tessaline
