/*
 * Carries out the file, text and number operations of a conversion run on the inputs and outputs
 * it is given. Each read first checks that its file is open; if not, it records a code in
 * PendingInputError and returns a harmless value, so a reader can go on until CheckInput turns the
 * record into an exception through RaiseFailure.
 */
#include "engine/context.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace tessaline {

void RaiseFailure(ConversionContext& c) {
  // The record is emptied before the throw, so a later CheckInput does not raise the same failure
  // again. A failure without a file name is given that of the input.
  Failure failure = std::move(c.PendingInputError);
  c.PendingInputError = Failure{};
  if (failure.File.empty()) failure.File = c.InFileName;
  throw InputError(failure);
}

void OpenText(ConversionContext&, TextFile& f, const std::string& name) { f.Open(name); }

void OpenTextBytes(ConversionContext&, TextFile& f, const std::string& name, std::string_view bytes) {
  f.Open(MemoryBytes(bytes, name));
}

void OpenText(ConversionContext& c, TextFile& f) {
  if (!f.bytes_) {
    c.Fail(kFileNotFound);
    return;
  }
  // Read again the same way: a file read with line-feed ends, or through a
  // source, stays so.
  const bool lineFeedEnds = f.lineFeedEnds_;
  // The source is taken out before Rewind and put back, restarted, only if that succeeds.
  std::unique_ptr<TextSource> source = std::move(f.source_);
  if (f.Rewind()) {
    f.SetLineFeedEnds(lineFeedEnds);
    if (source) source->Restart();
    f.source_ = std::move(source);
  }
}

void CreateText(ConversionContext& c, OutputFile& f, const std::string& name, const std::string& shownName) {
  // Opening a named pipe waits for its reader; a stop that comes meanwhile
  // is a stop, not a failure of the open.
  if (!f.Create(name, shownName) && c.PendingInputError.SystemError == EINTR &&
      (c.Ui.MustStopNow() || c.Ui.Cancelled())) {
    // Without this the interrupted open would still be on record and could be raised later as a
    // failure.
    c.PendingInputError = Failure{};
    throw RunStopped{};
  }
}

void OpenBinary(ConversionContext&, BinaryFile& f, const std::string& name) { f.Open(name); }

void OpenBinaryBytes(ConversionContext&, BinaryFile& f, const std::string& name, std::string_view bytes) {
  f.Open(MemoryBytes(bytes, name));
}

void CloseFile(ConversionContext& c, TextFile& f) {
  if (OpenOrFail(c, f, kNotOpen)) f.Close();
}

void CloseFile(ConversionContext& c, BinaryFile& f) {
  if (OpenOrFail(c, f, kNotOpen)) f.Close();
}

void CloseFile(ConversionContext& c, OutputFile& f) {
  if (OpenOrFail(c, f, kNotOpen)) f.Close();
}

std::string_view ReadLineInPlace(ConversionContext& c, TextFile& f, LineScratch& scratch) {
  if (!Readable(c, f)) return {};
  return f.TakeLine(scratch, ShortText::Capacity);
}

void ReadLine(ConversionContext& c, TextFile& f) {
  // The returned view may point into scratch, which therefore has to live until c.Line has been
  // assigned.
  LineScratch scratch;
  c.Line = ReadLineInPlace(c, f, scratch);
}

std::string ReadWholeLine(ConversionContext& c, TextFile& f) {
  std::string text;
  if (!Readable(c, f)) return text;
  f.TakeLineBody(text);
  f.TakeLineEnd();
  return text;
}

void SkipLine(ConversionContext& c, TextFile& f) {
  if (!Readable(c, f)) return;
  char none[1];
  // With no room given, the line's text is passed over and none of it kept; its end is then taken
  // separately.
  f.TakeLineBody(none, 0);
  f.TakeLineEnd();
}

bool AtEof(ConversionContext& c, TextFile& f) {
  // A file that is not open counts as ended, so a loop on AtEof stops and the recorded code can
  // surface.
  if (!Readable(c, f)) return true;
  return f.Peek() == kEndOfFile;
}

double ReadRealSlow(ConversionContext& c, TextFile& f) {
  if (!Readable(c, f)) return 0;
  // With nothing left but blanks the result is 0, the same as for a written 0; callers tell them
  // apart by asking AtEnd first.
  if (!f.SkipBlanks()) return 0;
  double value;
  if (f.TakeSimpleReal(value)) return value;
  char scratch[64];
  const RealResult r = ParseReal(f.TakeToken(scratch, sizeof scratch));
  if (r.Code != 0) c.Fail(kInvalidNumeric);
  return r.Value;
}

int32_t ReadInt(ConversionContext& c, TextFile& f) {
  if (!Readable(c, f)) return 0;
  if (!f.SkipBlanks()) return 0;
  char scratch[32];
  const IntResult r = ParseInt(f.TakeToken(scratch, sizeof scratch));
  if (r.Code != 0) c.Fail(kInvalidNumeric);
  return r.Value;
}

bool AtEof(ConversionContext& c, BinaryFile& f) {
  if (!Readable(c, f)) return true;
  // Compares with the size taken at opening and reads nothing, so a seek past the end also counts
  // as the end.
  return f.Position() >= f.Size();
}

}  // namespace tessaline
