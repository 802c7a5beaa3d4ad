#pragma once
// What the run and the readers ask about a file before they open it. Paths
// are UTF-8.
#include <cstdint>
#include <optional>
#include <string>

namespace tessaline {

bool Exists(const std::string& path);

// The line of a text file that holds the last byte before offset that is
// not a line end (CR, LF, or CR LF as one): the line a reader that stopped
// at offset was reading. Nothing when the file cannot be read that far.
std::optional<uint64_t> LineBefore(const std::string& path, uint64_t offset);

// Why a file cannot be read as one, or "" when it can: a named pipe would
// hold the run up on its open and lose its data to the first of two, and a
// device may never end. "Not a regular file but a named pipe : /data/x.dat".
std::string UnreadableInput(const std::string& path);

}  // namespace tessaline
