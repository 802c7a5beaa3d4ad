// Times the SVG picture of a boundary file: picture-bench FILE.bdy PICTURE.svg [RUNS]
// Prints the counts, the picture's size and the median time of RUNS pictures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/svg.h"

// Runs the same drawing several times over one output path, timing each call whole, reading and
// writing included. The first failure ends the program without any figures.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: picture-bench FILE.bdy PICTURE.svg [RUNS]\n");
    return 2;
  }
  // At least one run is made, even for zero or text that is not a number, so the median and the
  // fastest time below always exist.
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::vector<double> seconds;
  tessaline::picture::SvgFacts facts;
  for (int i = 0; i < runs; ++i) {
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!tessaline::picture::WriteSvgPicture(argv[1], argv[2], facts, error)) {
      std::fprintf(stderr, "picture-bench: %s\n", error.c_str());
      return 1;
    }
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  // The counts and file size are those of the last run. With an even number of runs the median is
  // the upper middle one: of 4 times, the third fastest.
  std::printf("%llu points in %llu segments, %llu drawn; picture %.2f MB; median %.3f s of %d (fastest %.3f s)\n",
              static_cast<unsigned long long>(facts.Summary.Points),
              static_cast<unsigned long long>(facts.Summary.Segments), static_cast<unsigned long long>(facts.Drawn),
              static_cast<double>(std::filesystem::file_size(argv[2])) / 1e6, seconds[seconds.size() / 2], runs,
              seconds.front());
  return 0;
}
