// On a real X server under a window manager, as ui/tests/under_window_manager.sh
// runs them: which window the window manager stacks above which, and pictures
// of the windows in their frames for the README (into $TESSALINE_SHOTS when
// set). Skipped on any other platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <fstream>
#include <initializer_list>

#include "ui/coordunitsu.h"
#include "ui/mainwindow.h"
#include "ui/status.h"
#include "ui/tests/modal_script.h"

using namespace tessaline::ui;
using namespace tessaline::ui::test;

namespace {

// The windows of the program that the window manager shows, bottom first.
QList<WId> Stacking() {
  QProcess xprop;
  xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
  xprop.waitForFinished(5000);
  QList<WId> ids;
  static const QRegularExpression id("0x[0-9a-fA-F]+");
  for (auto it = id.globalMatch(QString::fromLatin1(xprop.readAllStandardOutput())); it.hasNext();)
    ids << static_cast<WId>(it.next().captured().toULongLong(nullptr, 16));
  return ids;
}

// True when the window manager shows w above every other shown window of the
// program.
bool OnTop(QWidget& w) {
  const QList<WId> stacking = Stacking();
  const qsizetype mine = stacking.indexOf(w.winId());
  if (mine < 0) return false;
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != &w && other->isVisible() && stacking.indexOf(other->winId()) > mine) return false;
  return true;
}

// The window manager may take its time on a busy machine. On failure, the
// stacking it shows says why.
::testing::AssertionResult ComesOnTop(QWidget& w) {
  if (QTest::qWaitFor([&] { return OnTop(w); }, 5000)) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << w.windowTitle().toStdString() << " is not on top; bottom first:";
  for (const WId id : Stacking()) {
    failure << " 0x" << QString::number(id, 16).toStdString();
    for (QWidget* other : QApplication::topLevelWidgets())
      if (other->isVisible() && other->winId() == id) failure << " \"" << other->windowTitle().toStdString() << "\"";
  }
  return failure;
}

// Lets the window manager catch up: mapping, frames, stacking.
void Settle() { QTest::qWait(500); }

// The windows as the screen shows them, frames and all, each copied from a
// grab of the whole screen onto a plain background. At 2x the picture has
// the screen's own pixels and "@2x" in its name.
void Shoot(const char* name, std::initializer_list<QWidget*> windows) {
  const QString folder = qEnvironmentVariable("TESSALINE_SHOTS");
  if (folder.isEmpty()) return;
  // Qt learns a frame from the window manager some time after a change.
  const auto framed = [&] {
    for (QWidget* w : windows)
      if (w->frameGeometry() == w->geometry()) return false;
    return true;
  };
  // Without one after a while, the picture shows what there is; it is
  // looked at before it is used.
  (void)QTest::qWaitFor(framed, 3000);
  QScreen* screen = QGuiApplication::primaryScreen();
  QImage whole = screen->grabWindow(0).toImage();
  whole.setDevicePixelRatio(1);  // copied pixel for pixel
  const qreal ratio = screen->devicePixelRatio();
  const auto device = [ratio](const QRect& r) {
    return QRect(QPoint(qRound(r.x() * ratio), qRound(r.y() * ratio)), r.size() * ratio);
  };
  QRect bounds;
  for (QWidget* w : windows) bounds |= device(w->frameGeometry());
  bounds &= whole.rect();
  QImage shot(bounds.size(), QImage::Format_RGB32);
  shot.fill(QColor(0x8a, 0x9a, 0xa8));
  QPainter painter(&shot);
  for (QWidget* w : windows) {
    const QRect frame = device(w->frameGeometry()) & whole.rect();
    painter.drawImage(frame.topLeft() - bounds.topLeft(), whole.copy(frame));
  }
  painter.end();
  const QString file = QDir(folder).filePath(QString(name) + (ratio > 1 ? "@2x.png" : ".png"));
  EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

void WriteFile(const QString& path, const std::string& bytes) {
  std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << bytes;
}

// The main window's choices come from lists; every message, the units
// dialog and, once the lists are used up, the file dialogs are real.
class ListedDialogs : public Dialogs {
 public:
  std::deque<OpenChoice> OpenAnswers;
  std::deque<QString> SaveAnswers, FolderAnswers;

  std::optional<OpenChoice> OpenFiles(QWidget* parent, const QString& folder, const QString& fileName,
                                      int filterIndex) override {
    if (OpenAnswers.empty()) return Dialogs::OpenFiles(parent, folder, fileName, filterIndex);
    OpenChoice answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    return answer;
  }
  std::optional<QString> SaveFile(QWidget* parent, const QString& folder, const QString& fileName) override {
    if (SaveAnswers.empty()) return Dialogs::SaveFile(parent, folder, fileName);
    const QString answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    return answer;
  }
  std::optional<QString> SaveFolder(QWidget* parent, const QString& folder) override {
    if (FolderAnswers.empty()) return Dialogs::SaveFolder(parent, folder);
    const QString answer = FolderAnswers.front();
    FolderAnswers.pop_front();
    return answer;
  }
};

class UnderWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server with a window manager";
    QFile::remove(SettingsPath());
    main.UseWindows(status, units);
    main.show();
    Settle();
  }
  void TearDown() override { QFile::remove(SettingsPath()); }

  QString Dat(const char* name) {
    const QString path = dir.filePath(name);
    WriteFile(path, "# -b\r\n151.1 -33.9\r\n151.3 -33.5\r\n");
    return path;
  }
  // Presses a button of the message box w after the window manager has shown it.
  static void Press(QWidget* w, QMessageBox::StandardButton button) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box == nullptr) return Refuse(w);
    box->button(button)->click();
  }

  QTemporaryDir dir;
  ListedDialogs dialogs;
  Tiomain main{&dialogs};
  TStatusForm status;
  TCoOrdUnitstDlg units;
};

}  // namespace

// Fault: after an error the status window stayed on top with a live Cancel,
// and at the next "Select files and Convert..." it covered the open dialog.
TEST_F(UnderWindowManager, AnErrorEndsTheRunAndNoWindowCoversTheNextDialog) {
  dialogs.OpenAnswers.push_back({{Dat("coast.dat")}, 1});
  dialogs.SaveAnswers.push_back(dir.filePath("no such folder/coast.bdy"));
  ModalScript afterError({[&](QWidget* w) {
    Settle();
    EXPECT_FALSE(status.isVisible());
    EXPECT_TRUE(ComesOnTop(*w));
    Shoot("tessaline-error", {&main, w});
    Press(w, QMessageBox::Ok);
  }});
  main.InFileBrowse->click();
  EXPECT_EQ(afterError.Done(), 1u);

  // A folder of maps whose sizes and names once had their columns cut.
  QFile big(dir.filePath("coastline-and-islands-of-the-south.dat"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(Q_INT64_C(105) * 1024 * 1024));  // sparse
  big.close();
  Dat("roads.dat");
  ModalScript nextCommand({[&](QWidget* w) {
    auto* open = qobject_cast<QFileDialog*>(w);
    if (open == nullptr) return Refuse(w);
    open->setDirectory(dir.path());
    Settle();
    EXPECT_TRUE(ComesOnTop(*open));
    EXPECT_FALSE(Stacking().contains(status.winId()));
    Shoot("tessaline-open", {&main, open});
    QMetaObject::invokeMethod(open, "reject");
  }});
  main.InFileBrowse->click();
  EXPECT_EQ(nextCommand.Done(), 1u);
}

// A question during a run shows above the status window, which stays on top
// of everything else.
TEST_F(UnderWindowManager, AQuestionDuringARunShowsAboveTheStatusWindow) {
  dialogs.OpenAnswers.push_back({{Dat("a.dat"), Dat("b.dat")}, 1});
  dialogs.FolderAnswers.push_back(dir.path());
  WriteFile(dir.filePath("b.bdy"), "old");
  ModalScript script({
      [&](QWidget* w) { Press(w, QMessageBox::Ok); },  // "You have selected 2 files ..."
      [&](QWidget* w) {
        Settle();
        EXPECT_TRUE(status.isVisible());
        EXPECT_TRUE(ComesOnTop(*w));
        Shoot("tessaline-confirm", {&main, &status, w});
        Press(w, QMessageBox::No);
      },
      [&](QWidget* w) { Press(w, QMessageBox::Ok); },  // "Procedure completed. ..."
  });
  main.InFileBrowse->click();
  EXPECT_EQ(script.Done(), 3u);
  EXPECT_FALSE(status.isVisible());
}

TEST_F(UnderWindowManager, TheMainWindowTheUnitsDialogAndTheStatusWindow) {
  Shoot("tessaline-main", {&main});

  // The units question of a real run of a DXF file.
  dialogs.OpenAnswers.push_back({{QString(TESSALINE_SAMPLES) + "/coast.dxf"}, 5});
  dialogs.SaveAnswers.push_back(dir.filePath("coast.bdy"));
  ModalScript script({
      [&](QWidget* w) {
        if (w != &units) return Refuse(w);
        Settle();
        EXPECT_TRUE(ComesOnTop(units));
        Shoot("tessaline-units", {&main, &units});
        units.OKBtn->click();
      },
      [&](QWidget* w) { Press(w, QMessageBox::Ok); },
  });
  main.InFileBrowse->click();
  EXPECT_EQ(script.Done(), 2u);

  // The status window as a run of a large MAPGEN file shows it, its
  // commands off meanwhile.
  main.InFileBrowse->setEnabled(false);
  main.ExitButton->setEnabled(false);
  status.Start("big.bdy", "big.dat");
  status.SetLine(2, "Segment 73648");
  status.SetProgress(96'100'000, 228'705'520);
  Settle();
  status.SetLine(0, "");  // the lines reach the window in a SetLine
  EXPECT_TRUE(ComesOnTop(status));
  Shoot("tessaline-status", {&main, &status});
  status.Hide();
  main.InFileBrowse->setEnabled(true);
  main.ExitButton->setEnabled(true);
}
