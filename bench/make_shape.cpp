// Writes a polyline shapefile (.shp only) holding the number of points asked
// for: wandering coastline records of one to four parts.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Appends the highest byte first, so 9994 becomes 00 00 27 0A. Record numbers and lengths need
// this order, while the shape data goes through Little and Double.
void Big(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((u >> shift) & 0xFF);
}

void Little(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 0; shift <= 24; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
}

// Takes the bits of the value as they are and appends them lowest byte first, whatever the byte
// order of the machine.
void Double(std::string& out, double v) {
  const auto u = std::bit_cast<uint64_t>(v);
  for (int shift = 0; shift <= 56; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make-shape OUTPUT.shp POINTS\n");
    return 2;
  }
  const long long target = std::atoll(argv[2]);
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> step(-0.01, 0.01);
  std::uniform_int_distribution<int> partCount(1, 4);
  std::uniform_int_distribution<int> partLength(20, 2000);

  std::string records;
  long long written = 0;
  int32_t recordNumber = 0;
  // Records gather in memory because the header, written first, holds the length of the whole
  // file. A target of zero leaves a file of the header alone.
  while (written < target) {
    std::vector<int32_t> starts;
    std::string points;
    int32_t numPoints = 0;
    // The target is tested before a part is opened, so every part gets at least one point. Parts
    // of 20 and 30 points give starts 0 and 20 and numPoints 50.
    for (int p = partCount(random); p > 0 && written < target; --p) {
      starts.push_back(numPoints);
      double lon = -180 + 360 * (random() % 100000) / 100000.0;
      double lat = -80 + 160 * (random() % 100000) / 100000.0;
      for (int n = partLength(random); n > 0 && written < target; --n, ++numPoints, ++written) {
        lon += step(random);
        lat += step(random);
        Double(points, lon);
        Double(points, lat);
      }
    }
    std::string content;
    Little(content, 3);
    for (int i = 0; i < 4; ++i) Double(content, 0);
    Little(content, static_cast<int32_t>(starts.size()));
    Little(content, numPoints);
    for (int32_t s : starts) Little(content, s);
    content += points;
    Big(records, ++recordNumber);
    // Lengths count 16-bit words and leave out this 8-byte record header. One part of 20 points
    // takes 44 + 4 + 320 = 368 bytes, written as 184.
    Big(records, static_cast<int32_t>(content.size() / 2));
    records += content;
  }

  std::string header;
  Big(header, 9994);
  for (int i = 0; i < 5; ++i) Big(header, 0);
  // The 100 is the size of the finished header, which is still being built here.
  Big(header, static_cast<int32_t>((100 + records.size()) / 2));
  Little(header, 1000);
  Little(header, 3);
  for (double v : {-180.0, -90.0, 180.0, 90.0, 0.0, 0.0, 0.0, 0.0}) Double(header, v);

  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  std::fwrite(header.data(), 1, header.size(), out);
  std::fwrite(records.data(), 1, records.size(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
