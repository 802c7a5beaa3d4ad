// Converts one file through the desktop program's main window, with the
// dialogs answered by the program, and through the engine's run with a host
// that shows nothing, as the command-line tool's quiet mode does; prints the
// best time of a few runs of each in seconds. Run it under
// QT_QPA_PLATFORM=offscreen or on an X server.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "run/run.h"
#include "ui/coordunitsu.h"
#include "ui/mainwindow.h"
#include "ui/status.h"

using namespace tessaline::ui;

namespace {

class ScriptedDialogs : public Dialogs {
 public:
  QString Input, Output;
  int Errors = 0;
  std::optional<OpenChoice> OpenFiles(QWidget*, const QString&, const QString&, int) override {
    return OpenChoice{{Input}, 1};
  }
  std::optional<QString> SaveFile(QWidget*, const QString&, const QString&) override { return Output; }
  bool Message(QWidget*, MessageKind kind, const QString& text) override {
    if (kind == MessageKind::Error || kind == MessageKind::Warning) {
      std::fprintf(stderr, "%s\n", qPrintable(text));
      ++Errors;
    }
    return true;
  }
  bool Completion(QWidget*, const QString&, const QString&, bool) override { return false; }
  void DefaultError(QWidget*, const QString& message) override {
    std::fprintf(stderr, "%s.\n", qPrintable(message));
    ++Errors;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tessaline-desktop-bench INPUT OUTPUT [RUNS]\n");
    return 2;
  }
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
  QApplication app(argc, argv);
  QApplication::setApplicationName("tessaline-bench");
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

  ScriptedDialogs dialogs;
  dialogs.Input = QString::fromLocal8Bit(argv[1]);
  dialogs.Output = QString::fromLocal8Bit(argv[2]);
  Tiomain iomain(&dialogs);
  TStatusForm statusForm;
  TCoOrdUnitstDlg unitsDialog;
  iomain.UseWindows(statusForm, unitsDialog);
  iomain.show();
  QApplication::processEvents();

  // Alternate the two so that both see the same machine.
  double bestDesktop = 1e300, bestQuiet = 1e300;
  // The run without a face, as the command-line tool makes it.
  tessaline::RunRequest quiet;
  quiet.Files = {{argv[1], std::string(argv[2]) + ".quiet"}};
  tessaline::QuietConversation nobody;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    iomain.InFileBrowse->click();
    bestDesktop = std::min(bestDesktop, timer.nsecsElapsed() / 1e9);
    QApplication::processEvents();
    timer.restart();
    tessaline::RunConversion(quiet, nobody);
    bestQuiet = std::min(bestQuiet, timer.nsecsElapsed() / 1e9);
  }
  if (dialogs.Errors != 0) return 1;
  std::printf("%.4f %.4f\n", bestDesktop, bestQuiet);
  return 0;
}
