// Saves a picture of each window into the build folder, for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QRadioButton>

#include "ui/coordunitsu.h"
#include "ui/mainwindow.h"
#include "ui/status.h"

using namespace tessaline::ui;

TEST(Screenshots, EachWindowIsSaved) {
  const QDir folder(TESSALINE_SCREENSHOTS);
  ASSERT_TRUE(QDir().mkpath(folder.path()));
  Dialogs dialogs;
  Tiomain main(&dialogs);
  TStatusForm status;
  TCoOrdUnitstDlg units;
  main.UseWindows(status, units);
  main.show();
  status.Start("ROADS.bdy", "ROADS.DAT");
  status.SetLine(1, "MAPGEN line file");
  status.SetLine(2, "Segment 1234");
  units.show();
  QApplication::processEvents();
  status.SetLine(3, "");  // the lines reach the window in a SetLine
  const std::pair<QWidget*, const char*> shots[] = {
      {&main, "tessaline-main.png"}, {&status, "tessaline-status.png"}, {&units, "tessaline-units.png"}};
  for (const auto& [window, name] : shots) {
    const QString path = folder.filePath(name);
    EXPECT_TRUE(window->grab().save(path)) << name;
    EXPECT_TRUE(QFile::exists(path)) << name;
  }
}
