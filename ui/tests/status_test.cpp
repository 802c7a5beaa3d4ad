#include "ui/status.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using tessaline::ui::TStatusForm;

namespace {

int Scaled(int pixels) {
  return static_cast<int>(std::lround(pixels * QGuiApplication::primaryScreen()->logicalDotsPerInch() / 120.0));
}

// Lets the window catch up with the lines it was given.
void Settle() {
  QTest::qWait(40);
  QApplication::processEvents();
}

class StatusFormTest : public ::testing::Test {
 protected:
  TStatusForm form;
};

}  // namespace

TEST_F(StatusFormTest, LooksAsDesigned) {
  EXPECT_EQ(form.objectName(), "StatusForm");
  EXPECT_EQ(form.windowTitle(), "Status");
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.size(), QSize(Scaled(427), Scaled(156)));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(form.Label1->text(), "  ");
  EXPECT_TRUE(form.Label1->font().bold());
  EXPECT_EQ(form.Label1->pos(), QPoint(Scaled(16), Scaled(16)));
  EXPECT_EQ(form.Label2->text(), "");
  EXPECT_EQ(form.Label2->pos(), QPoint(Scaled(16), Scaled(48)));
  EXPECT_EQ(form.Label3->text(), " ");
  EXPECT_EQ(form.Label3->pos(), QPoint(Scaled(16), Scaled(80)));
  EXPECT_EQ(form.CancelButton->text(), "Cancel");
  EXPECT_FALSE(form.CancelButton->icon().isNull());
  EXPECT_EQ(form.CancelButton->geometry(), QRect(Scaled(312), Scaled(112), Scaled(97), Scaled(33)));
  // Lines as high as designed, as near as the font allows.
  const int height = QFontMetrics(form.font()).height();
  EXPECT_LE(height, Scaled(17));
  EXPECT_GE(height, Scaled(17) - 2);
}

TEST_F(StatusFormTest, StartCutsTheTitleAndClearsTheLines) {
  form.Start("first");
  form.SetLine(2, "Segment 1");
  form.CancelButton->click();
  ASSERT_TRUE(form.Cancelled());
  const std::string title(81, 't');
  form.Start(title + "u");
  EXPECT_EQ(form.windowTitle(), QString(80, 't'));
  EXPECT_FALSE(form.Cancelled());
  EXPECT_TRUE(form.isVisible());
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(form.Line(n), "") << n;
  EXPECT_EQ(form.Label2->text(), "");
}

TEST_F(StatusFormTest, SetLineChangesOnlyLinesOneToThree) {
  form.Start("Creating a.bdy from a.dat");
  form.SetLine(1, "one");
  form.SetLine(2, std::string(80, 'x') + "cut");
  form.SetLine(3, "three");
  for (int n : {0, 4, 255}) form.SetLine(n, "ignored");
  EXPECT_EQ(form.Line(1), "one");
  EXPECT_EQ(form.Line(2), QString(80, 'x'));
  EXPECT_EQ(form.Line(3), "three");
  Settle();
  EXPECT_EQ(form.Label1->text(), "one");
  EXPECT_EQ(form.Label2->text(), QString(80, 'x'));
  EXPECT_EQ(form.Label3->text(), "three");
}

// Every call handles what is waiting, also with a line number that changes
// nothing, and returns without waiting for more.
TEST_F(StatusFormTest, SetLineHandlesEveryWaitingEvent) {
  form.Start("title");
  for (int n : {0, 2, 4}) {
    int handled = 0;
    for (int i = 0; i < 3; ++i) QMetaObject::invokeMethod(&form, [&] { ++handled; }, Qt::QueuedConnection);
    form.SetLine(n, "x");
    EXPECT_EQ(handled, 3) << n;
  }
}

TEST_F(StatusFormTest, APressOnCancelTakesEffectInTheNextSetLine) {
  form.Start("title");
  QMetaObject::invokeMethod(form.CancelButton, "click", Qt::QueuedConnection);
  EXPECT_FALSE(form.Cancelled());
  form.SetLine(2, "Segment 1");
  EXPECT_TRUE(form.Cancelled());
  EXPECT_FALSE(form.isVisible());
  // A later line still changes, and does not bring the window back.
  form.SetLine(2, "Segment 2");
  EXPECT_EQ(form.Line(2), "Segment 2");
  EXPECT_FALSE(form.isVisible());
}

TEST_F(StatusFormTest, EscapeAndTheCloseBoxCancelToo) {
  form.Start("title");
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.Cancelled());
  EXPECT_FALSE(form.isVisible());
  form.Start("title");
  form.close();
  EXPECT_TRUE(form.Cancelled());
  EXPECT_FALSE(form.isVisible());
}

TEST_F(StatusFormTest, HideKeepsLinesAndCancelled) {
  form.Start("title");
  form.SetLine(3, "kept");
  form.Hide();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Cancelled());
  EXPECT_EQ(form.Line(3), "kept");
}
