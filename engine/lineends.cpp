#include "engine/lineends.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/context.h"
#include "engine/writer.h"
#include "platform/platform.h"

namespace tessaline {

std::string TempFilePath(const ConversionContext& c) {
  if (c.TempFolder.empty()) return kTempFileName;
  return platform::Utf8Path(platform::NativePath(c.TempFolder) / kTempFileName);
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
  // "TEMP.$$$" is still made at every call, so an unwritable folder fails
  // here as it always has; but instead of copying the whole input into it
  // with CR LF ends, the input is read with line-feed ends, which gives the
  // readers exactly the lines and tokens the copy would, at half the I/O.
  // Being empty, it is removed again at once, so that nothing is left behind
  // however the run ends.
  const std::string tempPath = TempFilePath(c);
  CreateText(c, c.TempText, tempPath);
  CheckInput(c);
  CloseFile(c, c.TempText);
  std::error_code ec;
  std::filesystem::remove(platform::NativePath(tempPath), ec);
  CheckInput(c);
  const bool bareLineFeeds = FirstLineEndIsBareLineFeed(c, c.InText);
  if (bareLineFeeds) {
    c.Ui.Working("Creating temporary file... Please wait");
    c.InText.SetLineFeedEnds(true);
  }
}

}  // namespace tessaline
