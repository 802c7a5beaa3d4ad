#pragma once
// What the run and the readers ask about a file before they open it. Paths
// are UTF-8.
#include <string>

namespace tessaline {

bool Exists(const std::string& path);

// Why a file cannot be read as one, or "" when it can: a named pipe would
// hold the run up on its open and lose its data to the first of two, and a
// device may never end. "Not a regular file but a named pipe : /data/x.dat".
std::string UnreadableInput(const std::string& path);

}  // namespace tessaline
