#include "engine/context.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace tessaline {

namespace {
constexpr std::size_t kTextBufferSize = 1 << 18;
constexpr std::size_t kBinaryBufferSize = 1 << 18;
constexpr std::size_t kLineScanRoom = 1 + 8;
}  // namespace

void RaiseFailure(ConversionContext& c) {
  Failure failure = std::move(c.PendingInputError);
  c.PendingInputError = Failure{};
  if (failure.File.empty()) failure.File = c.InFileName;
  throw InputError(failure);
}

// ---------------------------------------------------------------- TextFile

TextFile::TextFile(Failure& pending) : pending_(pending) {}

TextFile::~TextFile() { Close(); }

bool TextFile::OpenFor(const std::string& name, Mode mode) {
  Close();
  source_.reset();
  errno = 0;
  std::FILE* f = platform::OpenFile(name, mode == Mode::Read ? "rb" : "wb");
  if (f == nullptr) {
    pending_ = SystemFailure(errno, name);
    return false;
  }
  size_ = 0;
  if (mode == Mode::Read) {
    // A folder opens fine for reading on some systems and then fails to read.
    std::error_code ec;
    const std::filesystem::path path = platform::NativePath(name);
    if (std::filesystem::is_directory(path, ec)) {
      std::fclose(f);
      pending_ = Failure{kFileAccessDenied, 0, name};
      return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) size_ = size;
  }
  std::setvbuf(f, nullptr, _IONBF, 0);  // we buffer ourselves
  file_ = f;
  mode_ = mode;
  name_ = name;
  if (!buf_) {
    cap_ = kTextBufferSize;
    // And the CR after the data that TakeLine stops at, with a word's room
    // after it.
    buf_.reset(new char[cap_ + kLineScanRoom]);
  }
  pos_ = end_ = 0;
  EndData();
  bufferStart_ = 0;
  ended_ = failed_ = false;
  SetLineFeedEnds(false);
  if (mode == Mode::Write && OutputPipe::Enabled()) {
    try {
      pipe_ = std::make_unique<OutputPipe>(file_, name_);
    } catch (const std::system_error&) {
      // No thread to be had: this file is written on the reading thread.
    }
  }
  return true;
}

bool TextFile::Close() {
  if (mode_ == Mode::Closed) return false;
  bool ok = true;
  if (pipe_) {
    ok = pipe_->Finish(pending_);
    pipe_.reset();
  } else if (mode_ == Mode::Write) {
    ok = Flush();
  }
  if (std::fclose(file_) != 0 && ok && mode_ == Mode::Write) {
    pending_ = SystemFailure(errno, name_);
    ok = false;
  }
  file_ = nullptr;
  mode_ = Mode::Closed;
  return ok;
}

void TextFile::EndData() {
  // What TakeLine's word-wide scan reads past the CR is set, so that no
  // read is of undefined bytes.
  buf_[end_] = '\r';
  std::memset(buf_.get() + end_ + 1, 0, kLineScanRoom - 1);
}

bool TextFile::Fill() {
  if (mode_ != Mode::Read || ended_) return false;
  bufferStart_ += end_;
  pos_ = end_ = 0;
  EndData();
  if (watch_) watch_->Filled(source_ ? source_->FileBytesRead() : bufferStart_, size_);
  errno = 0;
  const std::size_t got =
      source_ ? source_->Read(file_, buf_.get(), cap_, pending_) : std::fread(buf_.get(), 1, cap_, file_);
  if (got == 0) {
    if (std::ferror(file_)) pending_ = SystemFailure(errno, name_);
    ended_ = true;
    return false;
  }
  end_ = got;
  if (const void* sub = std::memchr(buf_.get(), kSubChar, got)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(sub) - buf_.get());
    ended_ = true;
  }
  EndData();
  return end_ > 0;
}

bool TextFile::Flush() {
  if (mode_ != Mode::Write) return false;
  if (failed_) {
    end_ = 0;
    pending_ = writeFailure_;
    return false;
  }
  std::size_t done = 0;
  while (done < end_) {
    errno = 0;
    const std::size_t n = std::fwrite(buf_.get() + done, 1, end_ - done, file_);
    if (n == 0) {
      failed_ = true;
      writeFailure_ = SystemFailure(errno, name_);
      // A write never fails for want of the file: that errno is unrelated.
      if (writeFailure_.Code == kFileNotFound) writeFailure_ = Failure{kSystemFailure, errno, name_};
      pending_ = writeFailure_;
      end_ = 0;
      return false;
    }
    done += n;
  }
  end_ = 0;
  return true;
}

void TextFile::PutSlow(std::string_view text) {
  while (!text.empty()) {
    if (end_ == cap_ && !Flush()) return;
    const std::size_t n = std::min(text.size(), cap_ - end_);
    std::memcpy(buf_.get() + end_, text.data(), n);
    end_ += n;
    text.remove_prefix(n);
  }
}

bool TextFile::SkipBlanksAcrossFill() {
  while (Fill()) {
    if (SkipBlanksInBuffer()) return true;
  }
  return false;
}

std::string_view TextFile::TakeTokenAcrossFill(char* out, std::size_t max) {
  std::size_t n = 0;
  while (n < max) {
    if (pos_ == end_ && !Fill()) break;
    const char ch = buf_[pos_];
    if (static_cast<unsigned char>(ch) <= 32) break;
    out[n++] = ch;
    ++pos_;
  }
  return {out, n};
}

std::size_t TextFile::TakeLineBody(char* out, std::size_t keep) {
  std::size_t kept = 0;
  for (;;) {
    if (pos_ == end_ && !Fill()) return kept;
    const char* start = buf_.get() + pos_;
    const std::size_t avail = end_ - pos_;
    const std::size_t len = static_cast<std::size_t>(ScanToLineEnd(start) - start);
    const bool lineEnds = len < avail;  // not at the CR after the data
    const std::size_t take = std::min(len, keep - kept);
    std::memcpy(out + kept, start, take);
    kept += take;
    pos_ += len;
    if (lineEnds) return kept;
  }
}

std::string_view TextFile::TakeLineAcrossFill(char* scratch, std::size_t keep) {
  const std::size_t n = TakeLineBody(scratch, keep);
  TakeLineEnd();
  scratch[n] = '\r';
  return {scratch, n};
}

void TextFile::TakeLineBody(std::string& out) {
  out.clear();
  for (;;) {
    if (pos_ == end_ && !Fill()) return;
    const char* start = buf_.get() + pos_;
    const std::size_t avail = end_ - pos_;
    const std::size_t len = static_cast<std::size_t>(ScanToLineEnd(start) - start);
    const bool lineEnds = len < avail;  // not at the CR after the data
    out.append(start, len);
    pos_ += len;
    if (lineEnds) return;
  }
}

void TextFile::TakeLineEnd() {
  if (lineFeedEnds_) {
    const int ch = Peek();
    if (ch == '\r' || ch == '\n') ++pos_;
    return;
  }
  if (Peek() == '\r') {
    ++pos_;
    if (Peek() == '\n') ++pos_;
  }
}

// -------------------------------------------------------------- BinaryFile

BinaryFile::BinaryFile(Failure& pending) : pending_(pending) {}

BinaryFile::~BinaryFile() { Close(); }

void BinaryFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool BinaryFile::Fill() {
  bufferStart_ += end_;
  pos_ = end_ = 0;
  if (watch_) watch_->Filled(bufferStart_, size_);
  errno = 0;
  const std::size_t got = std::fread(buf_.get(), 1, cap_, file_);
  if (got == 0 && std::ferror(file_)) {
    pending_ = SystemFailure(errno, name_);
    readFailed_ = true;
  }
  end_ = got;
  return got > 0;
}

bool BinaryFile::ReadSlow(char* out, std::size_t n) {
  while (n > 0) {
    if (pos_ == end_ && !Fill()) {
      // A read error stays the failure; it is not the end of the file.
      if (!readFailed_) pending_ = Failure{kReadBeyondEnd, 0, name_};
      return false;
    }
    const std::size_t take = std::min(n, end_ - pos_);
    std::memcpy(out, buf_.get() + pos_, take);
    pos_ += take;
    out += take;
    n -= take;
  }
  return true;
}

bool BinaryFile::Seek(uint64_t position) {
  if (!file_) return false;
  if (position >= bufferStart_ && position <= bufferStart_ + end_) {
    pos_ = static_cast<std::size_t>(position - bufferStart_);
    return position <= size_;
  }
  if (position > size_) {
    // Past the end: nothing more can be read.
    bufferStart_ = size_;
    pos_ = end_ = 0;
    std::fseek(file_, 0, SEEK_END);
    return false;
  }
  if (!platform::SeekFile(file_, position)) {
    pending_ = SystemFailure(errno, name_);
    return false;
  }
  bufferStart_ = position;
  pos_ = end_ = 0;
  return true;
}

// ------------------------------------------------------------- operations

void OpenText(ConversionContext&, TextFile& f, const std::string& name) {
  f.OpenFor(name, TextFile::Mode::Read);
}

void OpenText(ConversionContext& c, TextFile& f) {
  if (f.name_.empty()) {
    c.Fail(kFileNotFound);
    return;
  }
  // Read again the same way: a file read with line-feed ends, or through a
  // source, stays so.
  const std::string name = f.name_;
  const bool lineFeedEnds = f.lineFeedEnds_;
  std::unique_ptr<TextSource> source = std::move(f.source_);
  if (f.OpenFor(name, TextFile::Mode::Read)) {
    f.SetLineFeedEnds(lineFeedEnds);
    if (source) source->Restart();
    f.source_ = std::move(source);
  }
}

void CreateText(ConversionContext&, TextFile& f, const std::string& name) {
  f.OpenFor(name, TextFile::Mode::Write);
}

void OpenBinary(ConversionContext& c, BinaryFile& f, const std::string& name) {
  f.Close();
  errno = 0;
  std::FILE* file = platform::OpenFile(name, "rb");
  if (file == nullptr) {
    c.PendingInputError = SystemFailure(errno, name);
    return;
  }
  std::error_code ec;
  const std::filesystem::path path = platform::NativePath(name);
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    std::fclose(file);
    c.PendingInputError = std::filesystem::is_directory(path, ec) ? Failure{kFileAccessDenied, 0, name}
                                                                  : Failure{kSystemFailure, 0, name};
    return;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  f.file_ = file;
  f.size_ = size;
  if (!f.buf_) {
    f.cap_ = kBinaryBufferSize;
    f.buf_.reset(new char[f.cap_]);
  }
  f.name_ = name;
  f.pos_ = f.end_ = 0;
  f.bufferStart_ = 0;
  f.readFailed_ = false;
}

void CloseFile(ConversionContext& c, TextFile& f) {
  if (!f.IsOpen()) {
    c.Fail(kNotOpen);
    return;
  }
  f.Close();
}

void CloseFile(ConversionContext& c, BinaryFile& f) {
  if (!f.IsOpen()) {
    c.Fail(kNotOpen);
    return;
  }
  f.Close();
}

std::string_view ReadLineInPlace(ConversionContext& c, TextFile& f, LineScratch& scratch) {
  if (!f.IsReading()) {
    c.Fail(kNotOpenForInput);
    return {};
  }
  return f.TakeLine(scratch, ShortText::Capacity);
}

void ReadLine(ConversionContext& c, TextFile& f) {
  LineScratch scratch;
  c.Line = ReadLineInPlace(c, f, scratch);
}

std::string ReadWholeLine(ConversionContext& c, TextFile& f) {
  std::string text;
  if (!f.IsReading()) {
    c.Fail(kNotOpenForInput);
    return text;
  }
  f.TakeLineBody(text);
  f.TakeLineEnd();
  return text;
}

void SkipLine(ConversionContext& c, TextFile& f) {
  if (!f.IsReading()) {
    c.Fail(kNotOpenForInput);
    return;
  }
  char none[1];
  f.TakeLineBody(none, 0);
  f.TakeLineEnd();
}

bool AtEof(ConversionContext& c, TextFile& f) {
  if (!f.IsReading()) {
    c.Fail(kNotOpenForInput);
    return true;
  }
  return f.Peek() == kEndOfFile;
}

double ReadRealSlow(ConversionContext& c, TextFile& f) {
  if (!f.IsReading()) {
    c.Fail(kNotOpenForInput);
    return 0;
  }
  if (!f.SkipBlanks()) return 0;
  double value;
  if (f.TakeSimpleReal(value)) return value;
  char scratch[64];
  const RealResult r = ParseReal(f.TakeToken(scratch, sizeof scratch));
  if (r.Code != 0) c.Fail(kInvalidNumeric);
  return r.Value;
}

int32_t ReadInt(ConversionContext& c, TextFile& f) {
  if (!f.IsReading()) {
    c.Fail(kNotOpenForInput);
    return 0;
  }
  if (!f.SkipBlanks()) return 0;
  char scratch[32];
  const IntResult r = ParseInt(f.TakeToken(scratch, sizeof scratch));
  if (r.Code != 0) c.Fail(kInvalidNumeric);
  return r.Value;
}

bool AtEof(ConversionContext& c, BinaryFile& f) {
  if (!f.IsOpen()) {
    c.Fail(kNotOpen);
    return true;
  }
  return f.Position() >= f.Size();
}

}  // namespace tessaline
