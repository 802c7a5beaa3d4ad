#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytesource.h"
#include "engine/failure.h"
#include "engine/numbers.h"
#include "engine/progress.h"

namespace tessaline {

class ConversionContext;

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
  virtual std::size_t Read(ByteSource& file, char* out, std::size_t n, Failure& pending) = 0;
  // Bytes of the file read so far: where the reading stands, for progress.
  virtual uint64_t FileBytesRead() const = 0;
};

// A buffered text input. Lines end at a carriage return (CR LF counts as
// one); a byte 1A hex ends it.
class TextFile {
 public:
  explicit TextFile(Failure& pending);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsOpen() const { return open_; }
  const std::string& Name() const { return name_; }
  // Each refill of the buffer is shown to watch.
  void Watch(InputWatch* watch) { watch_ = watch; }

  // Character access, without the open check; kEndOfFile at the end.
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
  // Once the text is read to its end: whether its last line has its line
  // end, which a file cut inside a line lacks.
  bool LastLineEnded() const {
    const char last = end_ > 0 ? buf_[end_ - 1] : lastBeforeBuffer_;
    return last == '\r' || last == '\n';
  }
  // Where the reading stands in the file's own bytes; nothing when it reads
  // through a source, whose text is not the file's.
  std::optional<uint64_t> FileOffset() const {
    if (source_) return std::nullopt;
    return bufferStart_ + pos_;
  }

 private:
  friend void OpenText(ConversionContext&, TextFile&, const std::string&);
  friend void OpenText(ConversionContext&, TextFile&);
  friend void OpenTextBytes(ConversionContext&, TextFile&, const std::string&, std::string_view);
  friend void CloseFile(ConversionContext&, TextFile&);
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
  std::string_view TakeTokenAcrossFill(char* scratch, std::size_t max);
  std::string_view TakeLineAcrossFill(char* scratch, std::size_t keep);
  bool Open(const std::string& name);
  bool Open(std::unique_ptr<ByteSource> bytes);
  bool Rewind();
  void Start();
  void Close();

  Failure& pending_;
  // Kept when closed, so that the input can be opened again from its start.
  std::unique_ptr<ByteSource> bytes_;
  bool open_ = false;
  std::string name_;
  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0;
  std::size_t pos_ = 0;  // next character
  std::size_t end_ = 0;  // end of valid data
  bool ended_ = false;   // no more data to fill (physical end or 1A)
  bool lineFeedEnds_ = false;
  char lineEnd_ = '\r';  // ends a line beside CR
  std::unique_ptr<TextSource> source_;
  InputWatch* watch_ = nullptr;
  uint64_t bufferStart_ = 0;  // file offset of buf_[0]
  uint64_t size_ = 0;         // the file's size, 0 when unknown
  // The text's character before buf_[0]: an empty text cuts no line.
  char lastBeforeBuffer_ = '\n';
};

}  // namespace tessaline
