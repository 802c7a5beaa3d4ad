// The Windows side of the platform layer. Names are UTF-8 inside the program
// and wide at every call into the system, so that names outside the ANSI
// code page open.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/platform.h"

namespace tessaline::platform {

namespace {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

struct HandleCloser {
  void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle OwnHandle(HANDLE h) { return Handle(h == INVALID_HANDLE_VALUE ? nullptr : h); }

struct LocalFreer {
  void operator()(void* p) const { ::LocalFree(p); }
};

HANDLE StdHandle(Stream stream) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(stream == Stream::Input ? 0 : 2));
}

// The errno that a failed call into the system stands for, as the C library
// maps it, so that the message table reads as on Linux.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// A name that differs on every try, for files and folders made beside others.
std::wstring UniqueSuffix(unsigned attempt) {
  wchar_t text[48];
  ::swprintf(text, sizeof text / sizeof text[0], L"%lx-%llx-%x", ::GetCurrentProcessId(),
             static_cast<unsigned long long>(::GetTickCount64()), attempt);
  return text;
}

// A descriptor that gives the folder, and all made in it, to this user alone.
std::unique_ptr<void, LocalFreer> OwnerOnlyDescriptor() {
  HANDLE rawToken = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return nullptr;
  const Handle token = OwnHandle(rawToken);
  // TOKEN_USER holds a pointer into the bytes after it: keep them aligned.
  alignas(TOKEN_USER) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), TokenUser, user, sizeof user, &size)) return nullptr;
  wchar_t* sidText = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &sidText)) return nullptr;
  const std::unique_ptr<void, LocalFreer> sidOwner(sidText);
  // Protected, so that the temporary folder's own permissions are not inherited.
  const std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sidText) + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr))
    return nullptr;
  return std::unique_ptr<void, LocalFreer>(descriptor);
}

}  // namespace

std::filesystem::path NativePath(std::string_view utf8) { return std::filesystem::path(Wide(utf8)); }

std::string Utf8Path(const std::filesystem::path& path) { return Utf8(path.native()); }

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
  std::FILE* file = ::_wfopen(Wide(utf8Path).c_str(), Wide(mode).c_str());
  if (file == nullptr && (errno == ENOENT || errno == EINVAL)) {
    // The C library files these under "not found" or "invalid argument".
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_DIRECTORY) errno = ErrnoOf(error);
  }
  return file;
}

bool SeekFile(std::FILE* file, uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX)) return false;
  return ::_fseeki64(file, static_cast<__int64>(position), SEEK_SET) == 0;
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  ::localtime_s(&local, &t);
  return local;
}

char DateSeparator() {
  wchar_t format[80];
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTDATE, format, 80) == 0) return '/';
  // The first character between two fields of the short date, e.g. "dd.MM.yyyy";
  // quotes mark literal text, as in "d'.'M'.'yyyy".
  for (const wchar_t* p = format; *p; ++p) {
    if (*p == L'd' || *p == L'M' || *p == L'y' || *p == L'g' || *p == L' ' || *p == L'\'') continue;
    return *p < 0x80 ? static_cast<char>(*p) : '/';
  }
  return '/';
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalFreer> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide.get()[i]));
  return arguments;
}

namespace {

// The console outlives the program: what PrepareConsole changed is put back.
UINT consoleOutputCp = 0;
HANDLE errorConsole = nullptr;
DWORD errorConsoleMode = 0;

void RestoreConsole() {
  std::fflush(nullptr);  // what is still buffered was written for UTF-8
  if (consoleOutputCp != 0) ::SetConsoleOutputCP(consoleOutputCp);
  if (errorConsole != nullptr) ::SetConsoleMode(errorConsole, errorConsoleMode);
}

}  // namespace

bool PrepareConsole() {
  const UINT outputCp = ::GetConsoleOutputCP();  // 0 without a console
  if (outputCp != 0 && outputCp != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) consoleOutputCp = outputCp;
  // In text mode a C library may pass console output through its locale,
  // which reads UTF-8 bytes as Latin-1 (Wine's msvcrt does): binary mode
  // hands the console the bytes, and a buffer keeps a character's bytes in
  // one write. The console itself starts a new line at a bare line feed.
  for (std::FILE* stream : {stdout, stderr}) {
    DWORD streamMode = 0;
    if (!::GetConsoleMode(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))), &streamMode)) continue;
    ::_setmode(::_fileno(stream), _O_BINARY);
    std::setvbuf(stream, nullptr, _IOFBF, 1 << 12);
  }
  const HANDLE error = StdHandle(Stream::Error);
  DWORD mode = 0;
  bool escapes = true;  // no console: whatever is there takes the progress line as it comes
  if (::GetConsoleMode(error, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
    // Consoles before Windows 10 refuse the mode.
    escapes = ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    if (escapes) {
      errorConsole = error;
      errorConsoleMode = mode;
    }
  }
  if (consoleOutputCp != 0 || errorConsole != nullptr) std::atexit(RestoreConsole);
  return escapes;
}

bool IsTerminal(Stream stream) {
  // _isatty alone also says yes for the NUL device: only a console has a mode.
  DWORD mode = 0;
  return ::_isatty(stream == Stream::Input ? 0 : 2) != 0 && ::GetConsoleMode(StdHandle(stream), &mode) != 0;
}

int TerminalWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(StdHandle(Stream::Error), &info)) return 0;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? width : 0;
}

std::string MakePrivateFolder(std::string_view prefix) {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return {};
  const auto descriptor = OwnerOnlyDescriptor();
  if (!descriptor) return {};
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
  const std::wstring stem = std::wstring(base, length) + Wide(prefix) + L"-";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring folder = stem + UniqueSuffix(attempt);
    if (::CreateDirectoryW(folder.c_str(), &attributes)) return Utf8(folder);
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

namespace {

std::atomic<int> stopRequest{0};  // a StopRequest
std::atomic<int> stopSignal{0};   // the C library's number for the event

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT && stopRequest == 0) {
    stopSignal = SIGINT;
    stopRequest = static_cast<int>(StopRequest::Interrupt);
    return TRUE;
  }
  // Asked while a stop without waiting is pending: the system's own handler
  // ends the process at once.
  if (stopRequest == static_cast<int>(StopRequest::Terminate)) return FALSE;
  if (event == CTRL_C_EVENT) {
    // A second Ctrl-C: stop now, keeping what was written.
    stopRequest = static_cast<int>(StopRequest::Terminate);
    return TRUE;
  }
  stopSignal = event == CTRL_BREAK_EVENT ? SIGBREAK : SIGTERM;
  stopRequest = static_cast<int>(StopRequest::Terminate);
  if (event == CTRL_BREAK_EVENT) return TRUE;
  // Console closed, log-off or shut-down: the process ends as soon as this
  // returns, so wait for the run to stop and leave; the system ends the wait
  // after its own time limit.
  ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void InstallStopHandlers() { ::SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

std::optional<std::string> ReadLineUnlessStopped() {
  // The console handler runs on a thread of its own, so the request is
  // looked at around each character read.
  std::string line;
  for (int ch; stopRequest == 0 && (ch = std::getchar()) != EOF;) {
    if (ch == '\n') break;
    line += static_cast<char>(ch);
  }
  if (stopRequest != 0 || (std::feof(stdin) && line.empty())) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

StopRequest PendingStop() { return static_cast<StopRequest>(stopRequest.load()); }

int StopExitStatus() { return stopRequest == 0 ? 0 : 128 + stopSignal; }

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
  const std::wstring target = Wide(path);
  std::wstring temp;
  Handle file;
  for (unsigned attempt = 0; attempt < 100 && !file; ++attempt) {
    temp = target + L"." + UniqueSuffix(attempt);
    file = OwnHandle(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
    if (!file && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!file) {
    errno = ErrnoOf(::GetLastError());
    return false;
  }
  DWORD error = ERROR_SUCCESS;
  while (error == ERROR_SUCCESS && !contents.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
    DWORD done = 0;
    if (!::WriteFile(file.get(), contents.data(), chunk, &done, nullptr))
      error = ::GetLastError();
    else if (done == 0)
      error = ERROR_WRITE_FAULT;
    contents.remove_prefix(done);
  }
  if (error == ERROR_SUCCESS && !::FlushFileBuffers(file.get())) error = ::GetLastError();
  if (!::CloseHandle(file.release()) && error == ERROR_SUCCESS) error = ::GetLastError();
  if (error == ERROR_SUCCESS &&
      !::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = ::GetLastError();
  if (error != ERROR_SUCCESS) {
    ::DeleteFileW(temp.c_str());
    errno = ErrnoOf(error);
    return false;
  }
  return true;
}

std::string CreateFileBeside(const std::string& path) {
  const std::wstring target = Wide(path);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = target + L"." + UniqueSuffix(attempt);
    Handle file = OwnHandle(
        ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return Utf8Path(std::filesystem::path(name));
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  errno = ErrnoOf(::GetLastError());
  return {};
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  if (::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  errno = ErrnoOf(::GetLastError());
  return false;
}

std::optional<FileId> IdentifyFile(const std::string& path) {
  // Opened for no access at all, so that a file open elsewhere can still be told.
  Handle file = OwnHandle(::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace tessaline::platform
