#include "engine/lineends.h"

#include <filesystem>

namespace tessaline {

std::string TempFilePath(const ConversionContext& c) {
  if (c.TempFolder.empty()) return kTempFileName;
  return (std::filesystem::path(c.TempFolder) / kTempFileName).string();
}

bool FirstLineEndIsBareLineFeed(ConversionContext& c, TextFile& f) {
  int previous = kEndOfFile;
  int ch = kEndOfFile;
  for (;;) {
    previous = ch;
    ch = NextChar(c, f);
    CheckInput(c);
    if (ch == kEndOfFile || ch == '\r' || ch == '\n') break;
  }
  OpenText(c, f);
  CheckInput(c);
  return ch == '\n' && previous != '\r';
}

void NormaliseLineEnds(ConversionContext& c) {
  const std::string tempName = TempFilePath(c);
  CreateText(c, c.TempText, tempName);
  CheckInput(c);

  if (FirstLineEndIsBareLineFeed(c, c.InText)) {
    c.Ui.SetLine(2, "Creating temporary file... Please wait");
    TextFile& in = c.InText;
    TextFile& out = c.TempText;
    while (!AtEof(c, in)) {
      CheckInput(c);
      const int next = NextChar(c, in);
      CheckInput(c);
      const char one = static_cast<char>(next);
      if (next == '\n')
        WriteText(c, out, "\r\n");
      else
        WriteText(c, out, std::string_view(&one, 1));
      CheckInput(c);
    }
    CheckInput(c);
    CloseFile(c, c.InText);
    CheckInput(c);
    CloseFile(c, c.TempText);
    CheckInput(c);
    OpenText(c, c.InText, tempName);
    CheckInput(c);
  } else {
    CloseFile(c, c.TempText);
    CheckInput(c);
  }
}

}  // namespace tessaline
