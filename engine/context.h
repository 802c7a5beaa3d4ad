#pragma once
// The state of one conversion run, and the file, text and number operations
// that every reader builds on. A failing operation records its code in the
// context and carries on; CheckInput raises it.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/failure.h"
#include "engine/host.h"
#include "engine/numbers.h"
#include "engine/outputpipe.h"
#include "engine/progress.h"
#include "engine/shorttext.h"

namespace tessaline {

constexpr int kEndOfFile = -1;
constexpr char kSubChar = 0x1A;  // ends a text file

// Text that a TextFile reads in place of its file's own bytes, made from the
// file as it is needed (a compressed E00 file is expanded so).
class TextSource {
 public:
  virtual ~TextSource() = default;
  // The file is at its first byte again.
  virtual void Restart() = 0;
  // Up to n (at least 256) bytes of text into out, reading file as needed;
  // 0 at the end. A fault in the file's bytes is recorded in pending.
  virtual std::size_t Read(std::FILE* file, char* out, std::size_t n, Failure& pending) = 0;
  // Bytes of the file read so far: where the reading stands, for progress.
  virtual uint64_t FileBytesRead() const = 0;
};

// A buffered text file, open for reading or for writing. Lines end at a
// carriage return (CR LF counts as one); a byte 1A hex ends the input.
class TextFile {
 public:
  explicit TextFile(Failure& pending);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsReading() const { return mode_ == Mode::Read; }
  bool IsWriting() const { return mode_ == Mode::Write; }
  bool IsOpen() const { return mode_ != Mode::Closed; }
  const std::string& Name() const { return name_; }
  // Reading: each refill of the buffer is shown to watch.
  void Watch(InputWatch* watch) { watch_ = watch; }

  // Character access, without the open-mode check; kEndOfFile at the end.
  int Peek() {
    if (pos_ < end_) return static_cast<unsigned char>(buf_[pos_]);
    return Fill() ? static_cast<unsigned char>(buf_[pos_]) : kEndOfFile;
  }
  int Take() {
    if (pos_ < end_) return static_cast<unsigned char>(buf_[pos_++]);
    return Fill() ? static_cast<unsigned char>(buf_[pos_++]) : kEndOfFile;
  }
  // Passes over characters of code 32 or below; false at the end of the file.
  bool SkipBlanks() { return SkipBlanksInBuffer() || SkipBlanksAcrossFill(); }
  // A plain decimal token wholly in the buffer, read in place.
  bool TakeSimpleReal(double& value) {
    const char* p = buf_.get() + pos_;
    if (!ParseSimpleDecimal(p, buf_.get() + end_, value)) return false;
    pos_ = static_cast<std::size_t>(p - buf_.get());
    return true;
  }
  // Takes up to max characters of code above 32. The token is returned in
  // place when it lies whole in the buffer, else copied into scratch.
  std::string_view TakeToken(char* scratch, std::size_t max) {
    const char* start = buf_.get() + pos_;
    const std::size_t limit = std::min(max, end_ - pos_);
    std::size_t n = 0;
    while (n < limit && static_cast<unsigned char>(start[n]) > 32) ++n;
    if (n < limit || n == max) {
      pos_ += n;
      return {start, n};
    }
    return TakeTokenAcrossFill(scratch, max);
  }
  // The next line with its line end taken, as a view valid until the next
  // read: at most keep characters of it. The view lies in the read buffer
  // when the whole line does, else in scratch, which must hold keep + 1.
  // Unless the line was cut, the character after the view is a line end.
  std::string_view TakeLine(char* scratch, std::size_t keep) {
    const char* const start = buf_.get() + pos_;
    const char* const p = ScanToLineEnd(start);
    const std::size_t len = static_cast<std::size_t>(p - start);
    if (len + 1 >= end_ - pos_) return TakeLineAcrossFill(scratch, keep);
    TakeLineEndAt(p);
    return {start, std::min(len, keep)};
  }
  const char* TakeLineOfLength(std::size_t n) {
    if (n + 1 >= end_ - pos_) return nullptr;
    const char* const p = buf_.get() + pos_;
    if (p[n] != '\r' && p[n] != lineEnd_) return nullptr;
    // Any control character, line end or not, is left to TakeLine. A short
    // line is tested in one word; the room after the data allows the read.
    if (std::endian::native == std::endian::little && n < 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (ControlBytes(word) & ((uint64_t{1} << (8 * n)) - 1)) return nullptr;
    } else {
      for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) <= '\r') return nullptr;
    }
    TakeLineEndAt(p + n);
    return p;
  }
  // The next line when it is a plain decimal alone, blanks before it
  // allowed, shorter than limit, and lies in the buffer with its line end:
  // taken, with its value. Otherwise nothing is taken, and false returned.
  bool TakeSimpleRealLine(double& value, std::size_t limit) {
    const char* const start = buf_.get() + pos_;
    const char* const end = buf_.get() + end_;
    const char* p = start;
    while (*p == ' ') ++p;  // the CR after the data stops it
    if (!ParseSimpleDecimal(p, end, value) || p + 1 >= end || (*p != '\r' && *p != lineEnd_) ||
        static_cast<std::size_t>(p - start) >= limit)
      return false;
    TakeLineEndAt(p);
    return true;
  }
  // Takes the characters up to (not including) the next CR or the end; keeps
  // the first keep of them in out and returns how many it kept.
  std::size_t TakeLineBody(char* out, std::size_t keep);
  void TakeLineBody(std::string& out);
  // Passes over a CR and then one LF, if they come next.
  void TakeLineEnd();
  // Reads a file whose lines end with a bare LF as if each LF were CR LF,
  // without a converted copy: a line ends at CR or LF, and only that one
  // character is taken as the line end.
  void SetLineFeedEnds(bool on) {
    lineFeedEnds_ = on;
    lineEnd_ = on ? '\n' : '\r';
  }
  // Reads through source from the next fill on, also when OpenText(c, f)
  // opens the file again from its start; opening another file drops it.
  void SetSource(std::unique_ptr<TextSource> source) { source_ = std::move(source); }

  void Put(std::string_view text) {
    if (pipe_) {
      pipe_->Text(text, pending_);
    } else if (text.size() <= cap_ - end_) {
      std::memcpy(buf_.get() + end_, text.data(), text.size());
      end_ += text.size();
    } else {
      PutSlow(text);
    }
  }
  // A point line: both numbers, their separator and the line end.
  void PutPoint(double y, double x, bool latLong) {
    if (pipe_) {
      pipe_->Point(y, x, latLong, pending_);
    } else if (PointLineCapacity <= cap_ - end_ || Flush()) {
      end_ += FormatPointLine(y, x, latLong, buf_.get() + end_);
    }
  }

 private:
  friend void OpenText(class ConversionContext&, TextFile&, const std::string&);
  friend void OpenText(ConversionContext&, TextFile&);
  friend void CreateText(ConversionContext&, TextFile&, const std::string&);
  friend void CloseFile(ConversionContext&, TextFile&);
  enum class Mode { Closed, Read, Write };
  bool Fill();
  // Passes over blanks in the buffer; true at a character above 32.
  bool SkipBlanksInBuffer() {
    while (pos_ < end_) {
      if (static_cast<unsigned char>(buf_[pos_]) > 32) return true;
      ++pos_;
    }
    return false;
  }
  bool SkipBlanksAcrossFill();
  // The bytes of code 13 or below in a little-endian word, each as its high
  // bit: the first one exactly, as a borrow can only mark bytes above it.
  static uint64_t ControlBytes(uint64_t word) { return (word - 0x0E0E0E0E0E0E0E0E) & ~word & 0x8080808080808080; }
  // The first line end from p on, eight characters at a time to the first
  // of code 13 or below. The buffer's data is followed by a CR and room for
  // a whole word after it, so there is no bounds test: the CR itself is
  // found when the data holds no line end.
  const char* ScanToLineEnd(const char* p) const {
    if constexpr (std::endian::native == std::endian::little) {
      for (;;) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (const uint64_t low = ControlBytes(word)) {
          p += std::countr_zero(low) / 8;
          if (*p == '\r' || *p == lineEnd_) return p;
          ++p;
        } else {
          p += sizeof word;
        }
      }
    } else {
      while (static_cast<unsigned char>(*p) > '\r' || (*p != '\r' && *p != lineEnd_)) ++p;
      return p;
    }
  }
  // Takes the line end at p, in the buffer with the character after it: a CR
  // LF counts as one unless every CR and LF ends a line of its own.
  void TakeLineEndAt(const char* p) {
    pos_ = static_cast<std::size_t>(p + 1 - buf_.get());
    if (!lineFeedEnds_ && p[1] == '\n') ++pos_;
  }
  void EndData();
  bool Flush();
  std::string_view TakeTokenAcrossFill(char* scratch, std::size_t max);
  std::string_view TakeLineAcrossFill(char* scratch, std::size_t keep);
  void PutSlow(std::string_view text);
  bool OpenFor(const std::string& name, Mode mode);
  bool Close();

  Failure& pending_;
  Mode mode_ = Mode::Closed;
  std::FILE* file_ = nullptr;
  std::string name_;
  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0;
  std::size_t pos_ = 0;  // reading: next character
  std::size_t end_ = 0;  // reading: end of valid data; writing: bytes buffered
  bool ended_ = false;   // reading: no more data to fill (physical end or 1A)
  bool lineFeedEnds_ = false;
  char lineEnd_ = '\r';  // ends a line beside CR
  std::unique_ptr<TextSource> source_;
  bool failed_ = false;  // writing: a write failed; later output is dropped
  Failure writeFailure_;
  std::unique_ptr<OutputPipe> pipe_;  // writing: formats and writes on its own thread
  InputWatch* watch_ = nullptr;
  uint64_t bufferStart_ = 0;  // reading: file offset of buf_[0]
  uint64_t size_ = 0;         // reading: the file's size, 0 when unknown
};

// A buffered binary input.
class BinaryFile {
 public:
  explicit BinaryFile(Failure& pending);
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  uint64_t Position() const { return bufferStart_ + pos_; }
  uint64_t Size() const { return size_; }
  void Watch(InputWatch* watch) { watch_ = watch; }
  // The bytes in the buffer from the read position, to be read in place;
  // Skip(n) of them after.
  std::string_view Buffered() const { return {buf_.get() + pos_, end_ - pos_}; }
  void Skip(std::size_t n) { pos_ += n; }
  // Moves the read position; returns false when it lies beyond the end.
  bool Seek(uint64_t position);
  // Copies n bytes or returns false, taking what was there; the failure
  // (a read error, or the end of the file) is recorded.
  bool Read(void* out, std::size_t n) {
    if (n <= end_ - pos_) {
      std::memcpy(out, buf_.get() + pos_, n);
      pos_ += n;
      return true;
    }
    return ReadSlow(static_cast<char*>(out), n);
  }

 private:
  friend void OpenBinary(ConversionContext&, BinaryFile&, const std::string&);
  friend void CloseFile(ConversionContext&, BinaryFile&);
  bool ReadSlow(char* out, std::size_t n);
  bool Fill();
  void Close();

  Failure& pending_;
  std::FILE* file_ = nullptr;
  std::string name_;
  InputWatch* watch_ = nullptr;
  bool readFailed_ = false;
  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  uint64_t bufferStart_ = 0;  // file offset of buf_[0]
  uint64_t size_ = 0;
};

class ConversionContext {
 public:
  ConversionContext(Host& ui, std::string tempFolder = {})
      : InText(PendingInputError),
        InShape(PendingInputError),
        OutBdy(PendingInputError),
        TempText(PendingInputError),
        Ui(ui),
        TempFolder(std::move(tempFolder)),
        Watch(ui) {
    InText.Watch(&Watch);
    InShape.Watch(&Watch);
  }
  ConversionContext(const ConversionContext&) = delete;
  ConversionContext& operator=(const ConversionContext&) = delete;

  Failure PendingInputError;
  TextFile InText;
  BinaryFile InShape;
  TextFile OutBdy;
  TextFile TempText;

  bool LatLong = false;
  bool Thinning = false;
  double MinDistance = 0;

  double X = 0, Y = 0;
  double LastX = 0, LastY = 0;
  double KeptX = 0, KeptY = 0;
  bool SegmentStart = false;
  int32_t SegmentNo = 0;
  int32_t PointCount = 0;

  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  // Points of the current input that were not written, having a co-ordinate
  // that is not finite; and points written as latitude and longitude that
  // lie outside their range.
  int64_t NonFinitePoints = 0;
  int64_t OutOfRangePoints = 0;

  int32_t ValCode = 0;
  ShortText Line, Word1, Word2;

  Host& Ui;                // progress display and messages
  std::string TempFolder;  // where "TEMP.$$$" lies; empty: the current folder
  std::string InFileName;   // full path of the file being converted
  std::string OutFileName;  // full path of the boundary file being written
  InputWatch Watch;

  // Records a failure; a later one replaces an earlier one. Without a file,
  // the failure concerns the input.
  void Fail(int32_t code, const std::string& file = {}) { PendingInputError = Failure{code, 0, file}; }
};

// File operations.
void OpenText(ConversionContext& c, TextFile& f, const std::string& name);
void OpenText(ConversionContext& c, TextFile& f);  // again from the start
void CreateText(ConversionContext& c, TextFile& f, const std::string& name);
void OpenBinary(ConversionContext& c, BinaryFile& f, const std::string& name);
void CloseFile(ConversionContext& c, TextFile& f);
void CloseFile(ConversionContext& c, BinaryFile& f);
// Raises the recorded failure, if any, as an InputError.
[[noreturn]] void RaiseFailure(ConversionContext& c);
inline void CheckInput(ConversionContext& c) {
  if (c.PendingInputError.Code != 0) RaiseFailure(c);
}

// Text input.
inline int NextChar(ConversionContext& c, TextFile& f) {
  if (!f.IsReading()) {
    c.Fail(kNotOpenForInput);
    return kEndOfFile;
  }
  return f.Take();
}
// A line as ReadLine keeps it, at most ShortText::Capacity characters, read
// in place: valid until the next read. scratch holds one across a refill.
using LineScratch = char[ShortText::Capacity + 1];
std::string_view ReadLineInPlace(ConversionContext& c, TextFile& f, LineScratch& scratch);
void ReadLine(ConversionContext& c, TextFile& f);  // into c.Line
std::string ReadWholeLine(ConversionContext& c, TextFile& f);
void SkipLine(ConversionContext& c, TextFile& f);
// Inline, as the pair readers ask before every number.
inline bool AtEnd(ConversionContext& c, TextFile& f) {
  if (!f.IsReading()) [[unlikely]] {
    c.Fail(kNotOpenForInput);
    return true;
  }
  return !f.SkipBlanks();
}
bool AtEof(ConversionContext& c, TextFile& f);
// The plain decimal in the buffer is read inline; anything else, and every
// failure, by ReadRealSlow.
double ReadRealSlow(ConversionContext& c, TextFile& f);
inline double ReadReal(ConversionContext& c, TextFile& f) {
  double value;
  if (f.IsReading() && f.SkipBlanks() && f.TakeSimpleReal(value)) return value;
  return ReadRealSlow(c, f);
}
int32_t ReadInt(ConversionContext& c, TextFile& f);

// Binary input.
// Inline: a Shape point is two 8-byte reads, and a known size lets memcpy go.
inline void ReadBytes(ConversionContext& c, BinaryFile& f, void* out, std::size_t n) {
  if (!f.IsOpen()) {
    c.Fail(kNotOpen);
    return;
  }
  f.Read(out, n);
}
bool AtEof(ConversionContext& c, BinaryFile& f);

// Text output.
inline void WriteText(ConversionContext& c, TextFile& f, std::string_view text) {
  if (!f.IsWriting()) {
    c.Fail(kNotOpenForOutput);
    return;
  }
  f.Put(text);
}
inline void WriteLine(ConversionContext& c, TextFile& f, std::string_view text) {
  if (!f.IsWriting()) {
    c.Fail(kNotOpenForOutput);
    return;
  }
  f.Put(text);
  f.Put("\r\n");
}

}  // namespace tessaline
