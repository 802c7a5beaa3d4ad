#pragma once
// What goes wrong in a run: the failure codes, their messages, and the
// exception that carries one out of the run.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessaline {

// A failure recorded and not yet raised: its code, the system's error number
// for kSystemFailure, and the file it concerns when that is known.
struct Failure {
  int32_t Code = 0;  // 0: none
  int SystemError = 0;
  std::string File;
};

// Failure codes with a fixed meaning; kSystemFailure carries the system's own
// error number.
enum : int32_t {
  kFileNotFound = 2,
  kInvalidFilename = 3,
  kTooManyOpenFiles = 4,
  kFileAccessDenied = 5,
  kReadBeyondEnd = 100,
  kNotOpen = 103,
  kNotOpenForInput = 104,
  kNotOpenForOutput = 105,
  kInvalidNumeric = 106,
  kSystemFailure = 1000,
};

// The message table's text for code; a system failure adds the system's own
// words: "I/O error 5 (Input/output error)".
std::string InputErrorMessage(int32_t code, int systemError = 0);

// The failure that ends a run. Its text names the file it concerns after the
// message table's text: "File access denied: /data/x.bdy".
class InputError : public std::runtime_error {
 public:
  explicit InputError(int32_t code) : InputError(Failure{code, 0, {}}) {}
  explicit InputError(const Failure& failure);
  // The text, the place in the file when known (", line 1234"), then "; "
  // and a note on what the failure left.
  InputError(const Failure& failure, std::string_view place, std::string_view note);
  // The text without the file.
  std::string Reason() const { return InputErrorMessage(Code, SystemError); }
  int32_t Code;
  int SystemError;
  std::string File;
};

// The failure of a system call on path that set errno to err, on the codes above.
Failure SystemFailure(int err, const std::string& path);
// Its text, as the run would show it: "File not found: /data/x.bdy".
std::string SystemFailureText(int err, const std::string& path);

// Unwinds a run that must stop before the end of its segment. Not a
// std::exception, so that nothing that handles failures takes it for one.
struct RunStopped {};

}  // namespace tessaline
