// Every dialog of the program fits the screen it opens on, frame and all, and
// the file dialogs' columns show what they hold whole. CTest runs these at 1x
// and at 2x on a 1280x800 screen.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>

#include "ui/coordunitsu.h"
#include "ui/mainwindow.h"
#include "ui/status.h"
#include "ui/tests/layout_support.h"

using namespace tessaline::ui;
using tessaline::ui::test::Scaled;

namespace {

std::string Describe(const QRect& r) {
  return QString("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

// The window is on the screen once the window system has shown it.
void ExpectOnScreen(QWidget& window) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect area = window.screen()->availableGeometry();
  const auto inside = [&] { return area.contains(window.frameGeometry()); };
  EXPECT_TRUE(QTest::qWaitFor(inside, 2000))
      << window.objectName().toStdString() << " " << Describe(window.frameGeometry()) << " on "
      << Describe(area);
}

class FitsTheScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    main.UseWindows(status, units);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // What made the columns cut: a size in MiB, a long type, a long name.
    QFile big(folder.filePath("coastline-and-islands-of-the-south.dat"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(Q_INT64_C(105) * 1024 * 1024));  // sparse: costs no disk
    big.close();
    QFile(folder.filePath("roads.dat")).open(QIODevice::WriteOnly);
    QDir(folder.path()).mkdir("surveys");
  }

  QTemporaryDir folder;
  Dialogs dialogs;
  Tiomain main{&dialogs};
  TStatusForm status;
  TCoOrdUnitstDlg units;
};

}  // namespace

// Fault: the file dialog's columns were cut ("100…MiB", "pla…ent"), and at 2x
// on a 1280x800 screen it ran off the bottom of the screen.
TEST_F(FitsTheScreen, TheFileDialogsShowTheirColumnsWhole) {
  const std::pair<const char*, std::function<std::unique_ptr<QFileDialog>(QWidget*)>> makers[] = {
      {"open", MakeOpenFileDialog}, {"save", MakeSaveFileDialog}, {"folder", MakeSaveFolderDialog}};
  for (const auto& [name, make] : makers) {
    SCOPED_TRACE(name);
    const std::unique_ptr<QFileDialog> dialog = make(&main);
    dialog->setDirectory(folder.path());
    dialog->show();
    auto* tree = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 0; }, 5000));
    QTest::qWait(100);  // the columns, then the dialog, follow what was loaded
    ExpectOnScreen(*dialog);
    const QHeaderView* header = tree->header();
    const QAbstractItemView* view = tree;
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      EXPECT_GE(header->sectionSize(column), view->sizeHintForColumn(column)) << "column " << column;
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "column " << column;
    }
    // Wide enough for the columns of this folder where the screen allows.
    const QRect area = dialog->screen()->availableGeometry();
    if (dialog->frameGeometry().width() < area.width() - Scaled(20)) {
      EXPECT_LE(header->length(), tree->viewport()->width())
          << Describe(dialog->frameGeometry()) << " on " << Describe(area);
    }
    dialog->reject();
  }
}

TEST_F(FitsTheScreen, TheMessagesTheUnitsDialogAndTheStatusWindowFit) {
  const QString message = "File access denied: /home/someone/maps/surveys/2019/coastline-and-islands-of-the-south/" +
                          QString(40, 'x') + "/coastline-and-islands-of-the-south.bdy";
  const auto box = MakeDefaultErrorBox(&main, message);
  box->show();
  ExpectOnScreen(*box);
  EXPECT_EQ(box->text(), message + ".");
  box->accept();

  units.show();
  ExpectOnScreen(units);
  units.reject();

  status.Start("coastline-south.bdy",
               "/home/someone/maps/surveys/2019/coastline-and-islands-of-the-south/coastline-south.dat");
  ExpectOnScreen(status);
  const QString shown = status.windowTitle();
  EXPECT_TRUE(shown.startsWith("Creating coastline-south.bdy from ")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("/coastline-south.dat")) << shown.toStdString();
  status.Hide();
}
