/*
 * Drives a status form through its calls and checks what it stores and what it shows. The fixture
 * builds a new form for each test that uses it, and a test calls Start before it sets lines, sets
 * progress or cancels. Stored values (Line, Progress, Cancelled) are read right after a call,
 * while label and bar contents set by SetLine and SetProgress are read after Settle, because the
 * widgets may lag behind. Title shortening is tested apart, on FitTitle with font metrics and no
 * form. Widgets, fonts and the screen need a running QApplication.
 */
#include "ui/status.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using tessaline::ui::TStatusForm;

namespace {

// Turns a length designed at 120 dpi into pixels of the primary screen, rounded to the nearest. At
// 96 dpi 427 gives 341.6, so 342, and 156 gives 124.8, so 125.
int Scaled(int pixels) {
  return static_cast<int>(std::lround(pixels * QGuiApplication::primaryScreen()->logicalDotsPerInch() / 120.0));
}

// Lets the window catch up with the lines it was given.
void Settle() {
  // Runs the event loop for 40 ms, so that timers falling due in that time fire too; processEvents
  // alone would not wait for them.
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
  // Position and size are rounded separately. At 96 dpi x is 250 and the width 78, which sum to
  // 328, while scaling the right edge 409 in one go would give 327.
  EXPECT_EQ(form.CancelButton->geometry(), QRect(Scaled(312), Scaled(112), Scaled(97), Scaled(33)));
  // Lines as high as designed, as near as the font allows.
  const int height = QFontMetrics(form.font()).height();
  EXPECT_LE(height, Scaled(17));
  EXPECT_GE(height, Scaled(17) - 2);
}

// Fault: the title was cut at 80 characters and lost the input's name.
TEST_F(StatusFormTest, StartShowsTheTitleWholeAndClearsTheLines) {
  // This first run leaves a filled line and a set cancel flag, so that the second Start has
  // something to clear.
  form.Start("first.bdy", "first.dat");
  form.SetLine(2, "Segment 1");
  form.CancelButton->click();
  ASSERT_TRUE(form.Cancelled());
  const QString output = "coastline-of-the-southern-islands.bdy", input = "coastline-of-the-southern-islands.dat";
  const QString title = "Creating " + output + " from " + input;
  // 9 + 37 + 6 + 37 makes 89 characters, so a cut at 80 would show.
  ASSERT_GT(title.size(), 80);
  form.Start(output, input);
  EXPECT_EQ(form.windowTitle(), title);
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  EXPECT_GT(form.width(), QFontMetrics(titleFont).horizontalAdvance(title));
  // The Cancel button keeps to the right edge, the bar beside it.
  EXPECT_EQ(form.width() - form.CancelButton->x(), Scaled(427) - Scaled(312));
  // right() is the bar's last pixel column, so the two may touch but not overlap.
  EXPECT_LT(form.ProgressBar->geometry().right(), form.CancelButton->x());
  EXPECT_FALSE(form.Cancelled());
  EXPECT_TRUE(form.isVisible());
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(form.Line(n), "") << n;
  EXPECT_EQ(form.Label2->text(), "");
  // A short title leaves the window as designed.
  form.Start("a.bdy", "a.dat");
  // The width gained for the long title must be given back.
  EXPECT_EQ(form.size(), QSize(Scaled(427), Scaled(156)));
}

TEST(StatusTitle, ShortensTheNamesInTheMiddleOnlyAsFarAsNeeded) {
  const QFontMetrics metrics(QApplication::font());
  const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text); };
  struct Case {
    QString Output, Input;
    // Pixels available, inclusive. The cases with an expected title take the measured width of
    // that very text, so they hold in any font: the first has just enough room for the whole title
    // and must come back unchanged.
    int Width;
    QString Expected;  // empty: only checked to fit and to keep its ends
    QString Title() const { return "Creating " + Output + " from " + Input; }
  };
  const QString longName = QString(60, 'a') + "-" + QString(60, 'b');
  const Case cases[] = {
      {"big.bdy", "big.dat", width("Creating big.bdy from big.dat"), "Creating big.bdy from big.dat"},
      {"big.bdy", "/home/someone/maps/big.dat", width("Creating big.bdy from \u2026/maps/big.dat"),
       "Creating big.bdy from \u2026/maps/big.dat"},
      {"/out/year/coast.bdy", "/in/surveys/2019/coast.dat", width("Creating \u2026/coast.bdy from \u2026/coast.dat"),
       "Creating \u2026/coast.bdy from \u2026/coast.dat"},
      {longName + ".bdy", "/maps/" + longName + ".dat", 300, ""},
  };
  for (const Case& c : cases) {
    const QString shown = tessaline::ui::FitTitle(c.Output, c.Input, metrics, c.Width);
    EXPECT_LE(width(shown), c.Width) << shown.toStdString();
    if (!c.Expected.isEmpty()) {
      EXPECT_EQ(shown, c.Expected);
      // The checks below demand an ellipsis, which the unshortened first case does not have.
      continue;
    }
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(shown.left(9), c.Title().left(9));
    EXPECT_EQ(shown.right(4), c.Title().right(4));
  }
}

TEST_F(StatusFormTest, SetLineChangesOnlyLinesOneToThree) {
  form.Start("a.bdy", "a.dat");
  form.SetLine(1, "one");
  // 83 characters go in; the line keeps the first 80, so "cut" drops off.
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
  form.Start("a.bdy", "a.dat");
  for (int n : {0, 2, 4}) {
    int handled = 0;
    // A queued call is posted to the form's event queue and runs when events are next processed,
    // here inside SetLine. A count of 3 on return shows that it emptied the queue.
    for (int i = 0; i < 3; ++i) QMetaObject::invokeMethod(&form, [&] { ++handled; }, Qt::QueuedConnection);
    form.SetLine(n, "x");
    EXPECT_EQ(handled, 3) << n;
  }
}

TEST_F(StatusFormTest, APressOnCancelTakesEffectInTheNextSetLine) {
  form.Start("a.bdy", "a.dat");
  // Posted rather than clicked directly, so the flag is still false on the next line and the click
  // arrives while SetLine handles events.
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
  form.Start("a.bdy", "a.dat");
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.Cancelled());
  EXPECT_FALSE(form.isVisible());
  // Clears the flag and shows the window again, so that close() is tested on its own.
  form.Start("a.bdy", "a.dat");
  form.close();
  EXPECT_TRUE(form.Cancelled());
  EXPECT_FALSE(form.isVisible());
}

TEST_F(StatusFormTest, TheBarShowsHowFarTheInputIsRead) {
  form.Start("a.bdy", "a.dat");
  EXPECT_FALSE(form.ProgressBar->isVisible());  // until a reader tells
  struct Step {
    uint64_t Done, Total;
    int Shown;  // tenths of a percent, -1 for no bar
    const char* Text;
  };
  // A total of 0 means no bar. Shares are cut, not rounded: 1048575 of 1048576 is 999.99 tenths
  // and shows as 999 and "99%", so 100% waits for the end. 5 of 4 million million would be 1250
  // and is held at 1000. The last step also makes the bar go back, from 1000 to 750.
  const Step steps[] = {{0, 0, -1, ""},
                        {0, 1'000'000, 0, "0%"},
                        {262'144, 1'048'576, 250, "25%"},
                        {1'048'575, 1'048'576, 999, "99%"},
                        {1'048'576, 1'048'576, 1000, "100%"},
                        {5'000'000'000'000, 4'000'000'000'000, 1000, "100%"},  // a file that grew while read
                        {3'000'000'000'000, 4'000'000'000'000, 750, "75%"}};
  for (const Step& step : steps) {
    form.SetProgress(step.Done, step.Total);
    // Progress holds the new value at once; the bar is compared after Settle.
    EXPECT_EQ(form.Progress(), step.Shown) << step.Done;
    Settle();
    EXPECT_EQ(form.ProgressBar->isVisible(), step.Shown >= 0) << step.Done;
    if (step.Shown >= 0) {
      EXPECT_EQ(form.ProgressBar->value(), step.Shown) << step.Done;
      EXPECT_EQ(form.ProgressBar->text(), step.Text) << step.Done;
    }
  }
  // The next file starts without a bar.
  form.Start("b.bdy", "b.dat");
  // The last step left the bar visible at 750, so Start has to reset both the value and the
  // widget.
  EXPECT_EQ(form.Progress(), -1);
  EXPECT_FALSE(form.ProgressBar->isVisible());
}

TEST_F(StatusFormTest, HideKeepsLinesAndCancelled) {
  form.Start("a.bdy", "a.dat");
  form.SetLine(3, "kept");
  // Unlike close(), Hide takes the window away without counting as a cancel.
  form.Hide();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Cancelled());
  EXPECT_EQ(form.Line(3), "kept");
}
