/*
 * Turns error numbers into failure codes, codes into messages, and both into the exception that
 * ends a run. SystemFailure sorts an errno into a Failure, and the InputError constructors build
 * their text from that through FailureText and InputErrorMessage. The exception keeps the
 * Failure's fields beside the text, so that Reason can give the message again without the file.
 */
#include "engine/failure.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace tessaline {

std::string InputErrorMessage(int32_t code, int systemError) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kInvalidFilename:
      return "Invalid filename";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kFileAccessDenied:
      return "File access denied";
    case kReadBeyondEnd:
      return "Read beyond end of file";
    case kInvalidNumeric:
      return "Invalid numeric input";
    case kSystemFailure:
      if (systemError == 0) return "I/O error";
      return "I/O error " + std::to_string(systemError) + " (" + std::generic_category().message(systemError) + ")";
    // Codes without a text of their own, such as kNotOpen, show as a number: "I/O error 103".
    default:
      return "I/O error " + std::to_string(code);
  }
}

namespace {
std::string FailureText(const Failure& f) {
  std::string text = InputErrorMessage(f.Code, f.SystemError);
  if (!f.File.empty()) text += ": " + f.File;
  return text;
}
}  // namespace

InputError::InputError(const Failure& failure)
    : std::runtime_error(FailureText(failure)),
      Code(failure.Code),
      SystemError(failure.SystemError),
      File(failure.File) {}

InputError::InputError(const Failure& failure, std::string_view place, std::string_view note)
    : std::runtime_error(FailureText(failure) + (place.empty() ? "" : ", ") + std::string(place) + "; " +
                         std::string(note)),
      Code(failure.Code),
      SystemError(failure.SystemError),
      File(failure.File) {}

Failure SystemFailure(int err, const std::string& path) {
  switch (err) {
    case ENOENT: {
      // A missing folder reads differently from a missing file.
      std::error_code ec;
      const auto parent = platform::NativePath(path).parent_path();
      // A bare name has no parent and goes on to "File not found". A parent that cannot be
      // examined counts as missing, since is_directory then returns false, and ec keeps it from
      // throwing.
      if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return {kInvalidFilename, 0, path};
      return {kFileNotFound, 0, path};
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:  // a name the system cannot take, such as "a?b" on Windows
      return {kInvalidFilename, 0, path};
    case EMFILE:
    case ENFILE:
      return {kTooManyOpenFiles, 0, path};
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return {kFileAccessDenied, 0, path};
    default:
      // Only here is err kept, as the message has to quote it; for the cases above the code says
      // enough.
      return {kSystemFailure, err, path};
  }
}

std::string SystemFailureText(int err, const std::string& path) { return InputError(SystemFailure(err, path)).what(); }

}  // namespace tessaline
