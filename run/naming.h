#pragma once
// How the run names its outputs after its inputs.
#include <string>
#include <string_view>

namespace tessaline {

// ROADS.DAT -> ROADS.bdy; a name of three characters or fewer gives "bdy".
std::string DerivedOutputName(std::string_view fileName);

// Where an input is written: into folder, or beside the input when folder
// is empty, named after it.
std::string OutputPath(std::string_view input, std::string_view folder);

}  // namespace tessaline
