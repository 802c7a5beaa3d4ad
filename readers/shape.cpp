// ESRI Shape main files of polylines (type 3) or polygons (type 5): every part
// of every record becomes one segment. Each record is read within its own
// content length, so a record that holds more than we use costs nothing and
// one whose counts do not fit it is never trusted.
#include "readers/shape.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "readers/readers.h"
#include "engine/writer.h"

namespace tessaline {

int32_t SwapInt32(int32_t value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits = __builtin_bswap32(bits);
  int32_t swapped;
  std::memcpy(&swapped, &bits, sizeof swapped);
  return swapped;
}

namespace {

constexpr int32_t kPolyLine = 3;
constexpr int32_t kPolygon = 5;
constexpr int32_t kNullShape = 0;
constexpr int32_t kMaxParts = 100000;
constexpr int64_t kRecordHeaderBytes = 8;    // record number, content length
constexpr int64_t kShapeTypeBytes = 4;
constexpr int64_t kPolyHeadBytes = 44;       // type, box, NumParts, NumPoints
constexpr int64_t kPartIndexBytes = 4;
constexpr int64_t kPointBytes = 16;

// All byte order is decided here: the file's integers and doubles are
// little-endian unless SwapInt32 is applied to a big-endian field.
int32_t ReadLittleInt32(ConversionContext& c) {
  uint32_t bits = 0;
  ReadBytes(c, c.InShape, &bits, sizeof bits);
  CheckInput(c);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
  int32_t value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

int32_t ReadBigInt32(ConversionContext& c) { return SwapInt32(ReadLittleInt32(c)); }

double ReadLittleDouble(ConversionContext& c) {
  uint64_t bits = 0;
  ReadBytes(c, c.InShape, &bits, sizeof bits);
  CheckInput(c);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void ShowAborted(ConversionContext& c, const std::string& why) { c.Ui.ShowError("Conversion aborted! " + why); }

struct Record {
  uint64_t Start = 0;
  int64_t ContentBytes = 0;  // from the content length in 16-bit words
  uint64_t End() const { return Start + kRecordHeaderBytes + static_cast<uint64_t>(ContentBytes); }
};

// Goes on at the record's end. False (after telling the user) when the
// content length cannot be trusted to lead there.
bool SkipRecord(ConversionContext& c, const Record& r) {
  if (r.ContentBytes < 0 || r.End() > c.InShape.Size()) {
    ShowAborted(c, "Invalid record in Shape file");
    return false;
  }
  c.InShape.Seek(r.End());
  return true;
}

// Part starts must begin at 0, never fall and stay within the points.
bool ValidPartTable(const int32_t* table, int32_t numParts, int32_t numPoints) {
  if (numParts > 0 && table[0] != 0) return false;
  for (int32_t i = 0; i < numParts; ++i) {
    if (table[i] > numPoints) return false;
    if (i > 0 && table[i] < table[i - 1]) return false;
  }
  return true;
}

}  // namespace

void ReadShape(ConversionContext& c) {
  // File header: only the shape type steers the reading.
  ReadBigInt32(c);  // file code
  for (int i = 0; i < 5; ++i) ReadBigInt32(c);
  ReadBigInt32(c);     // file length
  ReadLittleInt32(c);  // version
  const int32_t fileShapeType = ReadLittleInt32(c);
  if (fileShapeType != kPolyLine && fileShapeType != kPolygon) {
    ShowAborted(c, "Shape Type NOT SUPPORTED: ShapeType = " + std::to_string(fileShapeType));
    return;
  }
  for (int i = 0; i < 8; ++i) ReadLittleDouble(c);  // bounding box, Z and M ranges

  // Filled before use; zeroing 400 KB for every file is wasted.
  const auto partTable = std::make_unique_for_overwrite<int32_t[]>(kMaxParts + 1);
  int64_t partNumber = 0;  // runs on across records
  int64_t partPoints = 0;

  for (;;) {
    const bool atEnd = AtEof(c, c.InShape);
    CheckInput(c);
    if (atEnd) break;

    Record record;
    record.Start = c.InShape.Position();
    ReadBigInt32(c);  // record number
    record.ContentBytes = 2 * static_cast<int64_t>(ReadBigInt32(c));

    if (record.ContentBytes < kShapeTypeBytes) {
      if (!SkipRecord(c, record)) return;
      continue;
    }
    const int32_t shapeType = ReadLittleInt32(c);
    if (shapeType == kNullShape || shapeType != fileShapeType || record.ContentBytes < kPolyHeadBytes) {
      if (!SkipRecord(c, record)) return;
      continue;
    }

    for (int i = 0; i < 4; ++i) ReadLittleDouble(c);  // record bounding box
    const int32_t numParts = ReadLittleInt32(c);
    if (numParts > kMaxParts) {
      ShowAborted(c, "Maximum Number of Parts exceeded");
      return;
    }
    const int32_t numPoints = ReadLittleInt32(c);
    if (numParts < 0 || numPoints < 0 ||
        kPolyHeadBytes + kPartIndexBytes * numParts + kPointBytes * static_cast<int64_t>(numPoints) >
            record.ContentBytes) {
      if (!SkipRecord(c, record)) return;
      continue;
    }
    for (int32_t i = 0; i < numParts; ++i) partTable[i] = ReadLittleInt32(c);
    if (!ValidPartTable(partTable.get(), numParts, numPoints)) {
      if (!SkipRecord(c, record)) return;
      continue;
    }
    partTable[numParts] = numPoints;

    for (int32_t part = 0; part < numParts; ++part) {
      for (int32_t n = partTable[part + 1] - partTable[part]; n > 0; --n) {
        const double x = ReadLittleDouble(c);
        const double y = ReadLittleDouble(c);
        WritePoint(c, y, x);
        ++partPoints;
      }
      WriteLine(c, c.OutBdy, "-1");
      CheckInput(c);
      c.Word1 = std::to_string(partNumber);
      c.Word2 = std::to_string(partPoints);
      c.Ui.SetLine(3, "Segment " + c.Word1.Str() + ".. " + c.Word2.Str() + " Co-ordinates converted");
      if (c.Ui.Cancelled()) return;
      partPoints = 0;
      ++partNumber;
    }
    // A tail the reader does not use (Z and M values, padding) is passed over.
    // A record end past the end of the file leaves nothing more to read.
    c.InShape.Seek(record.End());
  }
}

}  // namespace tessaline
