#pragma once
// The state of one conversion run, and the file, text and number operations
// that every reader builds on. A failing operation records its code in the
// context and carries on; CheckInput raises it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/binaryfile.h"
#include "engine/failure.h"
#include "engine/conversation.h"
#include "engine/writer.h"
#include "engine/numbers.h"
#include "engine/outputfile.h"
#include "engine/progress.h"
#include "engine/shorttext.h"
#include "engine/textfile.h"

namespace tessaline {

class ConversionContext {
 public:
  ConversionContext(Conversation& ui, std::string tempFolder = {})
      : InText(PendingInputError),
        InShape(PendingInputError),
        Out(PendingInputError),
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
  BoundaryWriter Out;  // the boundary file
  OutputFile TempText;

  double X = 0, Y = 0;
  int32_t SegmentNo = 0;
  int32_t PointCount = 0;

  int32_t ValCode = 0;
  ShortText Line, Word1, Word2;

  Conversation& Ui;        // progress, messages and questions
  std::string TempFolder;  // where "TEMP.$$$" lies; empty: the current folder
  std::string InFileName;   // full path of the file being converted
  std::string OutFileName;  // full path of the boundary file being written
  InputWatch Watch;

  // The reader refused the input, or ended its conversion, with a message
  // of its own: the run adds no warnings of what the file gave.
  bool Refused = false;

  // Records a failure; a later one replaces an earlier one. Without a file,
  // the failure concerns the input.
  void Fail(int32_t code, const std::string& file = {}) { PendingInputError = Failure{code, 0, file}; }
  // Says why the reader refuses the input, or stops converting it.
  void Refuse(std::string_view why) {
    Refused = true;
    Ui.ShowError(why);
  }
};

// The guard of each operation on a file: false, with code recorded, when
// the file is not open.
template <class File>
inline bool OpenOrFail(ConversionContext& c, const File& f, int32_t code) {
  if (f.IsOpen()) [[likely]] return true;
  c.Fail(code);
  return false;
}
inline bool Readable(ConversionContext& c, const TextFile& f) { return OpenOrFail(c, f, kNotOpenForInput); }
inline bool Readable(ConversionContext& c, const BinaryFile& f) { return OpenOrFail(c, f, kNotOpen); }
inline bool Writable(ConversionContext& c, const OutputFile& f) { return OpenOrFail(c, f, kNotOpenForOutput); }

// File operations.
void OpenText(ConversionContext& c, TextFile& f, const std::string& name);
void OpenText(ConversionContext& c, TextFile& f);  // again from the start
void CreateText(ConversionContext& c, OutputFile& f, const std::string& name, const std::string& shownName = {});
void OpenBinary(ConversionContext& c, BinaryFile& f, const std::string& name);
// Inputs over bytes in memory, which the caller keeps alive while f may read
// them (opened again from the start included); name is what messages say.
void OpenTextBytes(ConversionContext& c, TextFile& f, const std::string& name, std::string_view bytes);
void OpenBinaryBytes(ConversionContext& c, BinaryFile& f, const std::string& name, std::string_view bytes);
void CloseFile(ConversionContext& c, TextFile& f);
void CloseFile(ConversionContext& c, BinaryFile& f);
void CloseFile(ConversionContext& c, OutputFile& f);
// Raises the recorded failure, if any, as an InputError.
[[noreturn]] void RaiseFailure(ConversionContext& c);
inline void CheckInput(ConversionContext& c) {
  if (c.PendingInputError.Code != 0) RaiseFailure(c);
}

// Text input.
inline int NextChar(ConversionContext& c, TextFile& f) {
  if (!Readable(c, f)) return kEndOfFile;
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
  if (!Readable(c, f)) return true;
  return !f.SkipBlanks();
}
// Whether the input has ended, after raising any failure met on the way
// there: a read error is never taken for the end.
inline bool InputEnded(ConversionContext& c, TextFile& f) {
  const bool ended = AtEnd(c, f);
  CheckInput(c);
  return ended;
}
bool AtEof(ConversionContext& c, TextFile& f);
// The plain decimal in the buffer is read inline; anything else, and every
// failure, by ReadRealSlow.
double ReadRealSlow(ConversionContext& c, TextFile& f);
inline double ReadReal(ConversionContext& c, TextFile& f) {
  double value;
  if (f.IsOpen() && f.SkipBlanks() && f.TakeSimpleReal(value)) return value;
  return ReadRealSlow(c, f);
}
int32_t ReadInt(ConversionContext& c, TextFile& f);

// Binary input.
// Inline: a Shape point is two 8-byte reads, and a known size lets memcpy go.
inline void ReadBytes(ConversionContext& c, BinaryFile& f, void* out, std::size_t n) {
  if (!Readable(c, f)) return;
  f.Read(out, n);
}
bool AtEof(ConversionContext& c, BinaryFile& f);

// Text output.
inline void WriteText(ConversionContext& c, OutputFile& f, std::string_view text) {
  if (!Writable(c, f)) return;
  f.Put(text);
}
inline void WriteLine(ConversionContext& c, OutputFile& f, std::string_view text) {
  if (!Writable(c, f)) return;
  f.Put(text);
  f.Put("\r\n");
}

}  // namespace tessaline
