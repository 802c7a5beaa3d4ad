#pragma once
// Runs tessaline-convert on a terminal of its own (a pseudo-terminal), as a
// person at a shell would, and keeps all it wrote there.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace tessaline::test {

struct TerminalRun {
  bool Exited = false;
  int Exit = -1;
  int Signal = 0;
  bool TimedOut = false;
  std::string Screen;  // everything written to the terminal
};

// watch is called with the terminal and the screen so far after each output;
// it may type on the terminal (write to it) or signal the program. The
// program is killed after timeoutSeconds.
inline TerminalRun RunOnTerminal(const TempDir& dir, const std::vector<std::string>& args, int columns,
                                 const std::function<void(int terminal, pid_t child, const std::string& screen)>& watch,
                                 const std::vector<std::pair<std::string, std::string>>& env = {},
                                 int timeoutSeconds = 30) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(dir.Root().c_str()) != 0) _exit(99);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const std::string program = ConvertProgram();
    std::vector<char*> argv{const_cast<char*>("tessaline-convert")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(98);
  }
  TerminalRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    pollfd p{terminal, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      const ssize_t n = read(terminal, buf, sizeof buf);
      if (n <= 0 && errno != EINTR) break;  // the program has ended: the terminal is closed
      if (n > 0) {
        run.Screen.append(buf, static_cast<std::size_t>(n));
        if (watch) watch(terminal, child, run.Screen);
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      run.TimedOut = true;
      kill(child, SIGKILL);
      break;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  run.Exited = WIFEXITED(status);
  run.Exit = run.Exited ? WEXITSTATUS(status) : -1;
  run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

}  // namespace tessaline::test
