// Writes a MAPGEN line file of a given number of short segments, to measure
// what the progress display costs per segment.
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make-short-mapgen OUTPUT SEGMENTS POINTS_PER_SEGMENT\n");
    return 2;
  }
  const long segments = std::atol(argv[2]);
  const int points = std::atoi(argv[3]);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> step(-0.01, 0.01);
  for (long s = 0; s < segments; ++s) {
    std::fputs("# -b\r\n", out);
    double lon = -180 + 360 * (random() % 100000) / 100000.0;
    double lat = -80 + 160 * (random() % 100000) / 100000.0;
    for (int n = 0; n < points; ++n) {
      lon += step(random);
      lat += step(random);
      std::fprintf(out, "%.6f\t%.6f\r\n", lon, lat);
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
