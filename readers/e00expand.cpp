// The compression of ARC/INFO export files. The first line is kept as it is,
// with "EXP  1" for "EXP  0". The rest is one stream, cut into lines of 80
// characters whose line ends carry no meaning, in which "~" escapes:
//
//   ~}          a line end
//   ~~ and ~-   a "~" and a "-"
//   ~ c         c - 32 blanks
//   ~h pairs    a number (full compression only). h - 33 = 15 * form + point:
//               point digits come before the decimal point (0: no point);
//               form 1 or 2 puts "E+" or "E-" before the last two digits, 0
//               nothing; forms 3 to 5 are 0 to 2 for an odd count of digits,
//               whose last pair is padded with a 0. A pair of digits is one
//               character, value + 33, or for a value of 92 to 99 two, "}"
//               and value - 92 + 33. The number ends at a blank, which stays,
//               or at a "~", which after a number escapes any character: a
//               number and "~-" are the number and a "-".
//
// A file cut short inside a number gives the digits it holds, as the
// expanded file cut at the same place would: no exponent is made up from them.
//
// e00conv (Debian's e00compr) writes and expands both levels and is the
// oracle for the tests.
#include "readers/e00expand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/context.h"

namespace tessaline {

namespace {

constexpr std::size_t kCompressedBufferSize = 1 << 16;
constexpr std::size_t kLongestStep = 256;  // the most one step writes: 223 blanks and a number's end
constexpr int kFirstPairChar = '!';
constexpr int kLastPairChar = '|';    // value 91
constexpr int kHighPairsChar = '}';   // the values 92 to 99 follow
constexpr int kLastHeaderChar = 'z';  // 15 * 5 + 14 + 33
constexpr int kHeldDigits = 3;        // a padding digit and a two-digit exponent

class E00Expansion final : public TextSource {
 public:
  E00Expansion() : compressed_(new char[kCompressedBufferSize]) {}
  void Restart() override {
    pos_ = end_ = 0;
    fileEnded_ = false;
    failure_ = Failure{};
    readError_ = 0;
    fileBytes_ = 0;
    stage_ = Stage::FirstLine;
    firstLineLength_ = 0;
  }
  std::size_t Read(ByteSource& file, char* out, std::size_t n, Failure& pending) override;
  uint64_t FileBytesRead() const override { return fileBytes_; }

 private:
  enum class Stage { FirstLine, Stream, Number, Ended };

  int RawByte();
  int NextByte();  // passes over line ends, which carry no meaning in the stream
  void Step();
  void CopyFirstLine();
  void ExpandEscape();
  void CopyPlainBytes();
  void ExpandNumber();
  void PutPairs(int first);
  void ExpandAfterNumber(int escaped);
  void ExpandBlanks();
  void StartNumber(int header);
  void PutPair(int value) {
    Hold(static_cast<char>('0' + value / 10));
    Hold(static_cast<char>('0' + value % 10));
  }
  void Hold(char digit) {
    if (heldCount_ < kHeldDigits) {
      held_[heldCount_++] = digit;
      return;
    }
    PutMantissaDigit(held_[0]);
    held_[0] = held_[1];
    held_[1] = held_[2];
    held_[2] = digit;
  }
  void PutMantissaDigit(char digit) {
    Put(digit);
    if (++mantissaDigits_ == point_) Put('.');
  }
  void EndNumber();
  void EndCutNumber();
  void Fail() {
    failure_ = Failure{kInvalidNumeric, 0, {}};
    stage_ = Stage::Ended;
  }
  void Put(char ch) { *out_++ = ch; }
  void PutLineEnd() {
    Put('\r');
    Put('\n');
  }

  std::unique_ptr<char[]> compressed_;
  std::size_t pos_ = 0, end_ = 0;
  bool fileEnded_ = false;
  ByteSource* file_ = nullptr;
  char* out_ = nullptr;
  char* outEnd_ = nullptr;
  Stage stage_ = Stage::FirstLine;
  std::size_t firstLineLength_ = 0;
  Failure failure_;
  int readError_ = 0;  // errno of a failed read
  // The number being expanded: its last digits are held back until its end
  // shows whether they are padding or exponent.
  int point_ = 0;
  int exponent_ = 0;  // 0: none, 1: "E+", 2: "E-"
  bool oddCount_ = false;
  int mantissaDigits_ = 0;
  char held_[kHeldDigits] = {};
  int heldCount_ = 0;
  uint64_t fileBytes_ = 0;
};

int E00Expansion::RawByte() {
  if (pos_ == end_) {
    if (fileEnded_) return kEndOfFile;
    pos_ = 0;
    end_ = file_->Read(compressed_.get(), kCompressedBufferSize);
    fileBytes_ += end_;
    if (end_ == 0) {
      if (file_->Failed()) {
        readError_ = errno;
        failure_ = SystemFailure(readError_, file_->Name());
      }
      fileEnded_ = true;
      return kEndOfFile;
    }
  }
  const unsigned char b = static_cast<unsigned char>(compressed_[pos_++]);
  if (b == static_cast<unsigned char>(kSubChar)) {
    fileEnded_ = true;
    pos_ = end_;
    return kEndOfFile;
  }
  return b;
}

int E00Expansion::NextByte() {
  for (;;) {
    const int b = RawByte();
    if (b != '\r' && b != '\n') return b;
  }
}

std::size_t E00Expansion::Read(ByteSource& file, char* out, std::size_t n, Failure& pending) {
  file_ = &file;
  out_ = out;
  outEnd_ = out + n;
  while (stage_ != Stage::Ended && static_cast<std::size_t>(outEnd_ - out_) >= kLongestStep) Step();
  // The text before a fault is read first; the fault ends it.
  if (out_ == out && failure_.Code != 0) {
    pending = failure_;
    // TextFile takes a failed file's error from errno again when nothing
    // is read, so it must still say what the read said.
    if (readError_ != 0) errno = readError_;
  }
  return static_cast<std::size_t>(out_ - out);
}

void E00Expansion::Step() {
  switch (stage_) {
    case Stage::FirstLine:
      CopyFirstLine();
      break;
    case Stage::Stream:
      ExpandEscape();
      break;
    case Stage::Number:
      ExpandNumber();
      break;
    case Stage::Ended:
      break;
  }
}

void E00Expansion::CopyFirstLine() {
  const int b = RawByte();
  if (b == kEndOfFile) {
    stage_ = Stage::Ended;
  } else if (b == '\r' || b == '\n') {
    PutLineEnd();
    stage_ = Stage::Stream;
  } else {
    // "EXP  1": the expanded file is not compressed.
    Put(++firstLineLength_ == 6 && b == '1' ? '0' : static_cast<char>(b));
  }
}

void E00Expansion::ExpandEscape() {
  const int b = NextByte();
  if (b == kEndOfFile) {
    stage_ = Stage::Ended;
    return;
  }
  if (b != '~') {
    Put(static_cast<char>(b));
    CopyPlainBytes();
    return;
  }
  const int escaped = NextByte();
  if (escaped == kEndOfFile) {
    stage_ = Stage::Ended;
  } else if (escaped == '}') {
    PutLineEnd();
  } else if (escaped == '~' || escaped == '-') {
    Put(static_cast<char>(escaped));
  } else if (escaped == ' ') {
    ExpandBlanks();
  } else if (escaped >= kFirstPairChar && escaped <= kLastHeaderChar) {
    StartNumber(escaped - kFirstPairChar);
  } else {
    Fail();
  }
}

// The plain bytes after a plain byte, as many as the buffers hold, at once.
void E00Expansion::CopyPlainBytes() {
  const char* in = compressed_.get() + pos_;
  const std::size_t n = std::min(end_ - pos_, static_cast<std::size_t>(outEnd_ - out_));
  std::size_t i = 0;
  while (i < n && in[i] != '~' && in[i] != '\r' && in[i] != '\n' && in[i] != kSubChar) {
    out_[i] = in[i];
    ++i;
  }
  pos_ += i;
  out_ += i;
}

void E00Expansion::ExpandBlanks() {
  const int count = NextByte();
  if (count == kEndOfFile) {
    stage_ = Stage::Ended;
    return;
  }
  if (count < ' ') {
    Fail();
    return;
  }
  std::memset(out_, ' ', static_cast<std::size_t>(count - ' '));
  out_ += count - ' ';
}

void E00Expansion::StartNumber(int header) {
  point_ = header % 15;
  const int form = header / 15;
  exponent_ = form % 3;
  oddCount_ = form >= 3;
  mantissaDigits_ = 0;
  heldCount_ = 0;
  stage_ = Stage::Number;
}

void E00Expansion::ExpandNumber() {
  const int b = NextByte();
  if (b >= kFirstPairChar && b <= kLastPairChar) {
    PutPairs(b);
    return;
  }
  if (b == kHighPairsChar) {
    const int high = NextByte();
    if (high == kEndOfFile) {
      EndCutNumber();
    } else if (high >= kFirstPairChar && high <= kFirstPairChar + 7) {
      PutPair(92 + high - kFirstPairChar);
    } else {
      Fail();
    }
    return;
  }
  if (b == kEndOfFile) {
    EndCutNumber();
    return;
  }
  if (b != ' ' && b != '~') {
    Fail();
    return;
  }
  EndNumber();
  if (stage_ == Stage::Ended) return;
  if (b == ' ') {
    Put(' ');
    stage_ = Stage::Stream;
  } else {
    ExpandAfterNumber(NextByte());
  }
}

void E00Expansion::ExpandAfterNumber(int escaped) {
  stage_ = Stage::Stream;
  if (escaped == kEndOfFile) {
    stage_ = Stage::Ended;
  } else if (escaped == '}') {
    PutLineEnd();
  } else if (escaped == ' ') {
    ExpandBlanks();
  } else {
    Put(static_cast<char>(escaped));
  }
}

// A pair and the pairs right after it in the buffer, while there is room.
void E00Expansion::PutPairs(int first) {
  int b = first;
  for (;;) {
    PutPair(b - kFirstPairChar);
    if (pos_ == end_ || static_cast<std::size_t>(outEnd_ - out_) < kLongestStep) return;
    b = static_cast<unsigned char>(compressed_[pos_]);
    if (b < kFirstPairChar || b > kLastPairChar) return;
    ++pos_;
  }
}

void E00Expansion::EndNumber() {
  const int digits = heldCount_ - (oddCount_ ? 1 : 0);
  const int exponentDigits = exponent_ != 0 ? 2 : 0;
  if (digits < exponentDigits || mantissaDigits_ + digits - exponentDigits < 1) {
    Fail();
    return;
  }
  for (int i = 0; i < digits - exponentDigits; ++i) PutMantissaDigit(held_[i]);
  if (exponent_ != 0) {
    Put('E');
    Put(exponent_ == 1 ? '+' : '-');
    Put(held_[digits - 2]);
    Put(held_[digits - 1]);
  }
  heldCount_ = 0;
}

void E00Expansion::EndCutNumber() {
  for (int i = 0; i < heldCount_; ++i) PutMantissaDigit(held_[i]);
  stage_ = Stage::Ended;
}

int Next(ConversionContext& c, TextFile& f) {
  const int ch = NextChar(c, f);
  CheckInput(c);
  return ch;
}

bool BeginsWithMark(ConversionContext& c, TextFile& f) {
  static constexpr std::string_view kMark = "EXP  1";
  for (const char expected : kMark)
    if (Next(c, f) != static_cast<unsigned char>(expected)) return false;
  return true;
}

// The mark alone is not trusted: e00conv and GDAL take a file for compressed
// only when its second line is 79 or 80 characters holding a "~", as the
// stream's first line is, and read any other as it stands.
bool SecondLineIsCompressed(ConversionContext& c, TextFile& f) {
  int ch;
  do {
    ch = Next(c, f);
  } while (ch != kEndOfFile && ch != '\r' && ch != '\n');
  if (ch == kEndOfFile) return false;
  const int lineEnd = ch;
  ch = Next(c, f);
  if (lineEnd == '\r' && ch == '\n') ch = Next(c, f);
  std::size_t length = 0;
  bool tilde = false;
  for (; ch != kEndOfFile && ch != '\r' && ch != '\n'; ch = Next(c, f)) {
    if (++length > 80) return false;
    tilde = tilde || ch == '~';
  }
  return tilde && length >= 79;
}

}  // namespace

bool IsCompressedE00(ConversionContext& c, TextFile& f) {
  const bool compressed = BeginsWithMark(c, f) && SecondLineIsCompressed(c, f);
  OpenText(c, f);
  CheckInput(c);
  return compressed;
}

void ReadExpanded(TextFile& f) { f.SetSource(std::make_unique<E00Expansion>()); }

}  // namespace tessaline
