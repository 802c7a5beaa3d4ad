// The POSIX side of the platform layer.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace tessaline::platform {

std::filesystem::path NativePath(std::string_view utf8) { return std::filesystem::path(utf8); }

std::string Utf8Path(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) { return std::fopen(utf8Path.c_str(), mode); }

bool SeekFile(std::FILE* file, uint64_t position) {
  return ::fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  ::localtime_r(&t, &local);
  return local;
}

char DateSeparator() {
  char separator = '/';
  locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return separator;
  // The first character between two conversions of the date format, e.g. "%d.%m.%Y".
  const char* format = ::nl_langinfo_l(D_FMT, loc);
  for (const char* p = format; p && *p; ++p) {
    if (*p == '%') {
      if (p[1] == '\0') break;
      ++p;
      if (*p == 'E' || *p == 'O') ++p;
      continue;
    }
    if (*p != ' ') {
      // A byte of a multibyte character is no character at all.
      if (static_cast<unsigned char>(*p) < 0x80) separator = *p;
      break;
    }
  }
  ::freelocale(loc);
  return separator;
}

std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

bool PrepareConsole() { return true; }

bool IsTerminal(Stream stream) { return ::isatty(stream == Stream::Input ? STDIN_FILENO : STDERR_FILENO) != 0; }

int TerminalWidth() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 0;
}

namespace {

// The private folder, for the handler that ends the program at once: it may
// only call functions that are safe in a signal handler, so the path is kept
// ready in a fixed buffer.
char privateFolder[4096] = "";
volatile std::sig_atomic_t stopRequest = 0;  // a StopRequest
volatile std::sig_atomic_t stopSignal = 0;

}  // namespace

std::optional<std::string> ReadLineUnlessStopped() {
  // A signal that comes just before the read would not interrupt it: the
  // request is looked at between short waits instead.
  std::string line;
  for (;;) {
    if (stopRequest != 0) return std::nullopt;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, 100);
    if (ready < 0 && errno != EINTR) return std::nullopt;
    if (ready <= 0) continue;
    char ch;
    const ssize_t n = ::read(STDIN_FILENO, &ch, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (ch == '\n') return line;
    line += ch;
  }
}

std::string MakePrivateFolder(std::string_view prefix) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  if (pattern.size() < sizeof privateFolder) std::memcpy(privateFolder, pattern.c_str(), pattern.size() + 1);
  return pattern;
}

namespace {

void OnStopSignal(int signal) {
  if (stopRequest == static_cast<int>(StopRequest::Terminate)) {
    // Asked again after a stop that should already have come: end at once,
    // as the signal would have without us.
    if (privateFolder[0] != '\0') ::rmdir(privateFolder);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  stopRequest = static_cast<int>(signal == SIGINT && stopRequest == 0 ? StopRequest::Interrupt : StopRequest::Terminate);
  stopSignal = signal;
}

}  // namespace

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a prompt waiting for an answer gives up
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
  // A file-size limit or a pipe whose reader has gone would end the program
  // without a word and leave the private folder; as failed writes (EFBIG,
  // EPIPE) they end the run with the system's message.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : {SIGXFSZ, SIGPIPE}) ::sigaction(signal, &ignore, nullptr);
}

StopRequest PendingStop() { return static_cast<StopRequest>(static_cast<int>(stopRequest)); }

int StopExitStatus() { return stopRequest == 0 ? 0 : 128 + stopSignal; }

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::size_t done = 0;
  bool written = true;
  while (written && done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) written = false;
    else done += static_cast<std::size_t>(n);
  }
  written = written && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  return true;
}

std::string CreateFileBeside(const std::string& path) {
  std::string name = path + ".XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  // mkstemp gives 0600; the output takes the mode any new file would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return name;
}

bool MoveIntoPlace(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

std::optional<FileId> IdentifyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace tessaline::platform
