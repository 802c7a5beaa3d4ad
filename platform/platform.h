#pragma once
// What the engine, the run and the command-line tool need of the operating
// system, in one place: posix.cpp and windows.cpp each give all of it. Paths
// are UTF-8 everywhere inside the program.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::platform {

// The characters that end a folder's part of a path text.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\:";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// A path object for a UTF-8 path text (on Windows the ANSI code page would
// otherwise be assumed), and back.
std::filesystem::path NativePath(std::string_view utf8);
std::string Utf8Path(const std::filesystem::path& path);

// fopen for a UTF-8 path; errno is set on failure as fopen sets it.
std::FILE* OpenFile(const std::string& utf8Path, const char* mode);
// A 64-bit absolute seek; false on failure.
bool SeekFile(std::FILE* file, uint64_t position);

// The local calendar time of t.
std::tm LocalTime(std::time_t t);
// The separator between day, month and year in the user's regional date
// format: a single ASCII character, '/' when none can be had.
char DateSeparator();

// The program's arguments in UTF-8, argv[0] first: on Windows taken again
// from the wide command line, since argv holds them in the ANSI code page.
std::vector<std::string> Arguments(int argc, char** argv);

// Readies the console for UTF-8 messages and the progress line, undoing its
// changes at exit; call it before any output. Standard output and error may
// then be buffered: what must show at once is flushed. True when a terminal
// on the error stream erases the rest of a line on "\033[K"; false when a
// progress line must be blanked by other means.
bool PrepareConsole();

enum class Stream { Input, Error };
bool IsTerminal(Stream stream);
// Columns of the terminal on the error stream; 0 when unknown.
int TerminalWidth();
// A line typed on the input, without its line end; nothing when the input
// ends first, or a stop is requested (InstallStopHandlers) before the line is
// complete, however shortly before the reading began.
std::optional<std::string> ReadLineUnlessStopped();

// A new folder that only this user can use, for one run's scratch files;
// empty when none could be made. The caller removes it; should a stop signal
// end the program at once, the folder is removed then if it is empty.
std::string MakePrivateFolder(std::string_view prefix);

// The request to stop that a signal (or console control event) has made.
enum class StopRequest {
  None,
  Interrupt,  // Ctrl-C: stop at the end of the segment
  Terminate,  // SIGTERM, SIGHUP, Ctrl-Break, console close, a second Ctrl-C: stop now
};
// Installs the handlers that record stop requests. A signal that comes when
// Terminate is already pending ends the program at once, as it would have
// without the handlers. A file-size limit or a closed pipe then fails the
// write (EFBIG, EPIPE) instead of ending the program.
void InstallStopHandlers();
StopRequest PendingStop();
// The exit status that the received stop asks for (130 after Ctrl-C,
// 128 + signal after a termination signal); 0 when none was received.
int StopExitStatus();

// Writes contents to a new file beside path, puts it on disk, then gives it
// path's name in one step, so that path holds either the old or the new
// contents whatever happens. False on failure, path untouched.
bool WriteFileAtomically(const std::string& path, std::string_view contents);

// A new empty file beside path, made for this process alone and named so
// that nobody else's file is taken ("coast.bdy.Ab12Cd"); empty, with errno
// set, when none could be made. The caller removes it or renames it.
std::string CreateFileBeside(const std::string& path);
// Gives from the name to in one step, replacing what to names; errno set
// on failure.
bool MoveIntoPlace(const std::string& from, const std::string& to);

// What tells one file from another however it is named (by links too):
// its device and its number there. Nothing when the file cannot be looked at.
struct FileId {
  uint64_t Device = 0;
  uint64_t Number = 0;
  auto operator<=>(const FileId&) const = default;
};
std::optional<FileId> IdentifyFile(const std::string& path);

}  // namespace tessaline::platform
