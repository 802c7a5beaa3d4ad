// Writes a MAPGEN line file of about the size asked for: wandering coastline
// segments of longitude/latitude pairs divided by "# -b" lines.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

// Output depends only on the arguments because the generator starts from a fixed seed. The size is
// tested before every line, so the file ends with the line that reaches the target; a size of zero
// or one that is not a number gives an empty file.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make-mapgen OUTPUT MEGABYTES [crlf]\n");
    return 2;
  }
  const double megabytes = std::atof(argv[2]);
  const bool crlf = argc > 3 && std::string(argv[3]) == "crlf";
  const long long target = static_cast<long long>(megabytes * 1e6);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  std::setvbuf(out, nullptr, _IOFBF, 1 << 20);
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> step(-0.01, 0.01);
  std::uniform_int_distribution<int> length(20, 400);
  const char* end = crlf ? "\r\n" : "\n";
  long long written = 0;
  char line[96];
  while (written < target) {
    written += std::fprintf(out, "# -b%s", end);
    // The start is one of 100000 steps of 0.0036 degrees: a draw of 25000 gives -180 + 90 = -90.
    double lon = -180 + 360 * (random() % 100000) / 100000.0;
    double lat = -80 + 160 * (random() % 100000) / 100000.0;
    for (int n = length(random); n > 0 && written < target; --n) {
      lon += step(random);
      lat += step(random);
      // A segment has at most 400 steps of 0.01, so it drifts under 4 degrees and its lines fit
      // the buffer easily.
      const int len = std::snprintf(line, sizeof line, "%.6f\t%.6f%s", lon, lat, end);
      std::fwrite(line, 1, static_cast<std::size_t>(len), out);
      written += len;
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
