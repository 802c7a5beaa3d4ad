// ESRI Shape main files of polylines or polygons, plain (3, 5) or with Z (13,
// 15) or M (23, 25) values: every part of every record becomes one segment of
// its x and y. Each record is read within its own content length, so a record
// that holds more than we use (Z and M values) costs nothing and one whose
// counts do not fit it is never trusted. Records end where the header's file
// length says, when that can be believed, or where only zeros follow; what is
// skipped is said at the end.
#include "readers/shape.h"

#include <algorithm>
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

constexpr int32_t kFileCode = 9994;
constexpr int32_t kNullShape = 0;
constexpr int32_t kMaxParts = 100000;
constexpr int64_t kFileHeaderBytes = 100;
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

double LittleDouble(const char* bytes) {
  uint64_t bits;
  std::memcpy(&bits, bytes, sizeof bits);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double ReadLittleDouble(ConversionContext& c) {
  char bytes[sizeof(double)] = {};
  ReadBytes(c, c.InShape, bytes, sizeof bytes);
  CheckInput(c);
  return LittleDouble(bytes);
}

void ShowAborted(ConversionContext& c, const std::string& why) { c.Refuse("Conversion aborted! " + why); }

// The types of line work: their records share one layout up to the points.
bool HoldsLineWork(int32_t shapeType) {
  switch (shapeType) {
    case 3: case 5:    // PolyLine, Polygon
    case 13: case 15:  // PolyLineZ, PolygonZ
    case 23: case 25:  // PolyLineM, PolygonM
      return true;
    default:
      return false;
  }
}

// Why a file of another type is refused, by the type's name.
std::string WhyNotSupported(int32_t shapeType) {
  const char* name = nullptr;
  switch (shapeType) {
    case 0: name = "Null Shape"; break;
    case 1: name = "Point"; break;
    case 8: name = "MultiPoint"; break;
    case 11: name = "PointZ"; break;
    case 18: name = "MultiPointZ"; break;
    case 21: name = "PointM"; break;
    case 28: name = "MultiPointM"; break;
    case 31: name = "MultiPatch"; break;
    default:
      return "unknown: the Shape format has no such type, so the file may be damaged or not a Shape file";
  }
  return std::string(name) + ": only line and polygon files hold line work";
}

// The end of the records: the file length from the header (in 16-bit words),
// unless it is shorter than the header, longer than the file, or the header
// alone in a file that holds more (as a writer leaves it that never came back
// to fill it in); then the end of the file.
uint64_t RecordsEnd(int32_t fileLengthWords, uint64_t fileSize) {
  const int64_t declared = 2 * static_cast<int64_t>(fileLengthWords);
  if (declared < kFileHeaderBytes || static_cast<uint64_t>(declared) > fileSize) return fileSize;
  if (declared == kFileHeaderBytes && fileSize > static_cast<uint64_t>(kFileHeaderBytes)) return fileSize;
  return static_cast<uint64_t>(declared);
}

// Records passed over for what they hold, counted by reason and said at the
// end of the file. Null shapes hold nothing and are not counted.
enum SkipReason { kOtherType, kTooShort, kCountsBeyondLength, kPartTable, kSkipReasons };
constexpr const char* kSkipReasonTexts[kSkipReasons] = {
    "of another shape type",
    "too short for a shape",
    "whose counts do not fit the record length",
    "whose part table does not add up",
};

void SaySkippedRecords(ConversionContext& c, const int64_t (&skipped)[kSkipReasons]) {
  int64_t total = 0;
  std::string reasons;
  for (int reason = 0; reason < kSkipReasons; ++reason) {
    if (skipped[reason] == 0) continue;
    total += skipped[reason];
    reasons += (reasons.empty() ? "" : ", ") + std::to_string(skipped[reason]) + " " + kSkipReasonTexts[reason];
  }
  if (total == 0) return;
  c.Ui.ShowWarning(std::to_string(total) + (total == 1 ? " record was skipped: " : " records were skipped: ") +
                   reasons);
}

struct Record {
  uint64_t Start = 0;
  int64_t ContentBytes = 0;  // from the content length in 16-bit words
  uint64_t End() const { return Start + kRecordHeaderBytes + static_cast<uint64_t>(ContentBytes); }
};

// Goes on at the record's end; or, when its content length cannot be trusted
// to lead there, aborts the file: tells the user and returns false.
bool SkipRecordOrAbort(ConversionContext& c, const Record& r) {
  if (r.ContentBytes < 0 || r.End() > c.InShape.Size()) {
    ShowAborted(c, "Invalid record in Shape file");
    return false;
  }
  c.InShape.Seek(r.End());
  return true;
}

// Where the first byte that is not zero lies, from the read position up to
// end; end when there is none. The read position is left past the bytes seen.
uint64_t FirstNonZero(ConversionContext& c, uint64_t end) {
  for (;;) {
    const uint64_t position = c.InShape.Position();
    if (position >= end) return end;
    std::string_view bytes = c.InShape.Buffered();
    if (bytes.empty()) {
      char byte = 0;
      ReadBytes(c, c.InShape, &byte, 1);  // refills the buffer
      CheckInput(c);
      if (byte != 0) return position;
      continue;
    }
    bytes = bytes.substr(0, static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), end - position)));
    const std::size_t zeros = std::min(bytes.find_first_not_of('\0'), bytes.size());
    c.InShape.Skip(zeros);
    if (zeros < bytes.size()) return position + zeros;
  }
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
  // File header: the shape type steers the reading, the file length bounds it.
  if (ReadBigInt32(c) != kFileCode) {
    c.Refuse("Not a Shape file: " + c.InFileName);
    return;
  }
  for (int i = 0; i < 5; ++i) ReadBigInt32(c);
  const int32_t fileLengthWords = ReadBigInt32(c);
  ReadLittleInt32(c);  // version
  const int32_t fileShapeType = ReadLittleInt32(c);
  if (!HoldsLineWork(fileShapeType)) {
    ShowAborted(c, "Shape Type NOT SUPPORTED: ShapeType = " + std::to_string(fileShapeType) + " (" +
                       WhyNotSupported(fileShapeType) + ")");
    return;
  }
  for (int i = 0; i < 8; ++i) ReadLittleDouble(c);  // bounding box, Z and M ranges
  const uint64_t recordsEnd = RecordsEnd(fileLengthWords, c.InShape.Size());

  // Filled before use; zeroing 400 KB for every file is wasted.
  const auto partTable = std::make_unique_for_overwrite<int32_t[]>(kMaxParts + 1);
  int64_t partNumber = 0;  // runs on across records
  int64_t partPoints = 0;
  int64_t skipped[kSkipReasons] = {};
  // Known once looked for, so that a run of zero records is scanned once.
  uint64_t nonZeroAt = 0;
  const auto skip = [&](const Record& record, SkipReason reason) {
    ++skipped[reason];
    return SkipRecordOrAbort(c, record);
  };

  for (;;) {
    // Fewer bytes than a record header before the end are padding.
    const uint64_t position = c.InShape.Position();
    if (position >= recordsEnd || recordsEnd - position < kRecordHeaderBytes) break;

    Record record;
    record.Start = position;
    const int32_t recordNumber = ReadBigInt32(c);
    record.ContentBytes = 2 * static_cast<int64_t>(ReadBigInt32(c));
    if (recordNumber == 0 && record.ContentBytes == 0) {
      // Zeros to the end of the records are padding, not empty records.
      const uint64_t after = c.InShape.Position();
      if (nonZeroAt < after) {
        nonZeroAt = FirstNonZero(c, recordsEnd);
        c.InShape.Seek(after);
      }
      if (nonZeroAt >= recordsEnd) break;
    }

    if (record.ContentBytes < kShapeTypeBytes) {
      if (!skip(record, kTooShort)) return;
      continue;
    }
    const int32_t shapeType = ReadLittleInt32(c);
    if (shapeType == kNullShape) {
      if (!SkipRecordOrAbort(c, record)) return;
      continue;
    }
    if (shapeType != fileShapeType) {
      if (!skip(record, kOtherType)) return;
      continue;
    }
    if (record.ContentBytes < kPolyHeadBytes) {
      if (!skip(record, kTooShort)) return;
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
      if (!skip(record, kCountsBeyondLength)) return;
      continue;
    }
    for (int32_t i = 0; i < numParts; ++i) partTable[i] = ReadLittleInt32(c);
    if (!ValidPartTable(partTable.get(), numParts, numPoints)) {
      if (!skip(record, kPartTable)) return;
      continue;
    }
    partTable[numParts] = numPoints;

    for (int32_t part = 0; part < numParts; ++part) {
      for (int32_t left = partTable[part + 1] - partTable[part]; left > 0;) {
        // The points that lie whole in the read buffer are read in place;
        // one across a refill, or cut by the end of the file, the slow way.
        const std::string_view bytes = c.InShape.Buffered();
        const int32_t inPlace = static_cast<int32_t>(std::min<std::size_t>(left, bytes.size() / kPointBytes));
        if (inPlace == 0) {
          const double x = ReadLittleDouble(c);
          const double y = ReadLittleDouble(c);
          WritePoint(c, y, x);
          --left;
          ++partPoints;
          continue;
        }
        const char* p = bytes.data();
        for (int32_t i = 0; i < inPlace; ++i, p += kPointBytes) WritePoint(c, LittleDouble(p + 8), LittleDouble(p));
        c.InShape.Skip(static_cast<std::size_t>(inPlace) * kPointBytes);
        left -= inPlace;
        partPoints += inPlace;
      }
      WriteSegmentEnd(c);
      ShowSegmentDone(c, partNumber, partPoints);
      if (c.Ui.Cancelled()) return;
      partPoints = 0;
      ++partNumber;
    }
    // A tail the reader does not use (Z and M values, padding) is passed over;
    // a length beyond the file is no more trusted than a skipped record's.
    if (!SkipRecordOrAbort(c, record)) return;
  }
  SaySkippedRecords(c, skipped);
}

}  // namespace tessaline
