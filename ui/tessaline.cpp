// tessaline: the desktop program. Names the application (each window keeps
// its own title), creates the main window, the status window and the units
// dialog in that order, and runs until the main window closes.
// "tessaline FILE.bdy" also shows that file's Preview.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <exception>
#include <memory>

#include "ui/coordunitsu.h"
#include "ui/icon.h"
#include "ui/mainwindow.h"
#include "ui/preview.h"
#include "ui/status.h"

using namespace tessaline::ui;

namespace {

// No exception may reach Qt's event loop: one that leaves any handler is
// shown as an error that leaves a command is.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      MakeDefaultErrorBox(activeWindow(), QString::fromUtf8(e.what()))->exec();
    } catch (...) {
      MakeDefaultErrorBox(activeWindow(), "Unknown error")->exec();
    }
    return false;
  }
};

// The line-end converter writes "TEMP.$$$" into the working folder. A
// per-user cache folder keeps it out of the user's documents and out of
// read-only folders; a second copy of the program running at the same time
// gets a folder of its own so that the two never share the file.
struct WorkingFolder {
  std::unique_ptr<QLockFile> Lock;
  std::unique_ptr<QTemporaryDir> Private;

  void Enter() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) return;
    Lock = std::make_unique<QLockFile>(QDir(cache).filePath("working-folder.lock"));
    if (Lock->tryLock(0)) {
      QDir::setCurrent(cache);
      return;
    }
    Private = std::make_unique<QTemporaryDir>(QDir(cache).filePath("instance-XXXXXX"));
    QDir::setCurrent(Private->isValid() ? Private->path() : cache);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Application app(argc, argv);
  QApplication::setApplicationName("tessaline");
  QGuiApplication::setDesktopFileName("tessaline");
  QApplication::setWindowIcon(ProgramIcon());

  // A file named on the command line is found from where the program started.
  const QStringList arguments = QApplication::arguments();
  const QString previewFile = arguments.size() > 1 ? QFileInfo(arguments.at(1)).absoluteFilePath() : QString();
  WorkingFolder folder;
  folder.Enter();

  Tiomain iomain;
  TStatusForm StatusForm;
  TCoOrdUnitstDlg CoOrdUnitstDlg;
  iomain.UseWindows(StatusForm, CoOrdUnitstDlg);
  iomain.show();
  // tessaline FILE.bdy: the Preview of that file, in front of the main window.
  std::unique_ptr<Preview> preview;
  if (!previewFile.isEmpty()) {
    preview = std::make_unique<Preview>();
    preview->OpenFile(previewFile);
    preview->show();
  }
  const int status = QApplication::exec();
  // Leave the private folder before it is removed.
  QDir::setCurrent(QDir::tempPath());
  return status;
}
