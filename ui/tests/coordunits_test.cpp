/*
 * Checks the units dialog for its layout, its default unit and the ways it is answered. The tests
 * that answer it run it modally through one helper, which queues the user's actions before the
 * dialog's own event loop starts. The last test shows the same dialog object twice, so that the
 * choice can be seen to outlive both an OK and a Cancel.
 */
#include "ui/coordunitsu.h"
#include "ui/tests/layout_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

using tessaline::ui::TCoOrdUnitstDlg;

using namespace tessaline::ui::test;

namespace {

// Shows the dialog modally and acts on it once it is up.
int ExecWith(TCoOrdUnitstDlg& dialog, const std::function<void()>& act) {
  // Queued before exec(), which blocks: the zero timer fires only once the dialog's own event loop
  // runs. act has to close the dialog, or exec() does not return.
  QTimer::singleShot(0, &dialog, act);
  return dialog.exec();
}

}  // namespace

TEST(CoOrdUnitstDlg, LooksAsDesigned) {
  TCoOrdUnitstDlg d;
  EXPECT_EQ(d.windowTitle(), "Co-Ordinate Units");
  EXPECT_EQ(d.size(), QSize(Scaled(384), Scaled(162)));
  // Equal limits keep the user from resizing the dialog.
  EXPECT_EQ(d.minimumSize(), d.maximumSize());
  EXPECT_EQ(d.Bevel1->geometry(), ScaledRect(8, 8, 281, 137));
  EXPECT_EQ(d.OKBtn->text(), "OK");
  EXPECT_TRUE(d.OKBtn->isDefault());
  EXPECT_EQ(d.OKBtn->geometry(), ScaledRect(300, 8, 75, 25));
  EXPECT_EQ(d.CancelBtn->text(), "Cancel");
  EXPECT_EQ(d.CancelBtn->geometry(), ScaledRect(300, 38, 75, 25));
  EXPECT_EQ(d.GroupBox1->title(), "Co-Ordinate units");
  EXPECT_EQ(d.GroupBox1->geometry(), ScaledRect(56, 32, 185, 81));
  EXPECT_EQ(d.RadioButton1->text(), "Lat/Long Degrees");
  EXPECT_EQ(d.RadioButton1->geometry(), ScaledRect(8, 24, 113, 17));
  EXPECT_EQ(d.RadioButton2->text(), "Easting/Northing Metres");
  EXPECT_EQ(d.RadioButton2->geometry(), ScaledRect(8, 48, 153, 17));
  EXPECT_TRUE(d.RadioButton1->isChecked());
  EXPECT_FALSE(d.RadioButton2->isChecked());
  EXPECT_EQ(NextTabStop(d.OKBtn), d.CancelBtn);
  EXPECT_EQ(NextTabStop(d.CancelBtn), d.RadioButton1);
}

TEST(CoOrdUnitstDlg, EnterAtTheFirstShowingAcceptsLatitudeLongitude) {
  TCoOrdUnitstDlg d;
  const int result = ExecWith(d, [&] {
    EXPECT_EQ(d.focusWidget(), d.OKBtn);
    // Sent to the dialog and not to the button, so it is the default button that answers Return.
    QTest::keyClick(&d, Qt::Key_Return);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(d.RadioButton1->isChecked());
}

TEST(CoOrdUnitstDlg, TheChoiceLastsAndCancelKeepsIt) {
  TCoOrdUnitstDlg d;
  EXPECT_EQ(ExecWith(d, [&] {
              d.RadioButton2->click();
              d.OKBtn->click();
            }),
            QDialog::Accepted);
  EXPECT_TRUE(d.RadioButton2->isChecked());
  EXPECT_EQ(ExecWith(d, [&] {
              EXPECT_TRUE(d.RadioButton2->isChecked());
              QTest::keyClick(&d, Qt::Key_Escape);
            }),
            QDialog::Rejected);
  EXPECT_TRUE(d.RadioButton2->isChecked());
  EXPECT_FALSE(d.RadioButton1->isChecked());
}
