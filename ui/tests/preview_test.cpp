/*
 * Drives a real Preview window through the Qt event system and checks what it then reports: view
 * geometry, facts text, status line, window title and painted pixels. The tests write small
 * boundary files into a temporary folder, show the window at a known canvas size and open or drop
 * a file, in that order, because the expected pixels depend on the size. Mouse, wheel and drag
 * input is built by hand and sent synchronously, so results can be checked on the next line. The
 * view's ToPixel and FromPixel convert between file coordinates and canvas pixels, with longitude
 * or easting first.
 */
#include "ui/preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

using namespace tessaline::ui;
using tessaline::picture::PixelPoint;

namespace {

// A degree square at 50N and a lone point off its corner.
const char* const kSquare =
    "{ square }\r\n50.00000+-6.00000\r\n51.00000+-6.00000\r\n51.00000+-5.00000\r\n50.00000+-5.00000\r\n"
    "50.00000+-6.00000\r\n-1\r\n50.50000+-5.50000\r\n-1\r\n";

// Googletest builds a new fixture for each test, so files written by one test are not seen by
// another.
class PreviewTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    // A non-fatal check, since the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The QFile is closed and flushed as it goes out of scope, so the bytes are on disk before a
    // caller opens the path.
    return path;
  }
  // The window shown, its canvas 600 by 400.
  void Show(Preview& preview) {
    preview.show();
    preview.Canvas()->setFixedSize(600, 400);
    // Lets pending layout and resize events run before a file is opened and fitted.
    QApplication::processEvents();
  }

  QTemporaryDir dir_;
};

// Qt keeps the button that caused the event apart from those held after it: a press has the button
// in both, a move only in held, a release only in button.
void Send(QWidget* to, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(to, &event);
}

// Qt counts 120 units to a wheel notch; positive notches zoom in here and negative ones zoom out.
void Wheel(QWidget* to, QPointF at, int notches) {
  QWheelEvent event(at, to->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(to, &event);
}

// The tolerance is in the units of the points passed, which may be pixels or file coordinates.
void ExpectNear(const PixelPoint& a, const PixelPoint& b, double tolerance) {
  EXPECT_NEAR(a.X, b.X, tolerance);
  EXPECT_NEAR(a.Y, b.Y, tolerance);
}

TEST_F(PreviewTest, OpenFitsTheFileToTheCanvasWithTheMiddleLatitudesAspect) {
  Preview preview;
  Show(preview);
  ASSERT_TRUE(preview.OpenFile(Write("square.bdy", kSquare)));
  const auto& view = preview.Canvas()->View();
  // The square is 376 pixels high, from y 388 up to y 12. Its width is 376 times cos 50.5 degrees,
  // about 239, so it runs from about x 180 to x 420.
  const PixelPoint sw = view.ToPixel(-6, 50), ne = view.ToPixel(-5, 51);
  // Height-bound: the degree of latitude fills the height inside the margins.
  EXPECT_NEAR(sw.Y - ne.Y, 400 - 2 * 12, 1e-6);
  EXPECT_NEAR((ne.X - sw.X) / (sw.Y - ne.Y), std::cos(50.5 * std::numbers::pi / 180), 1e-9);
  EXPECT_NEAR((sw.X + ne.X) / 2, 300, 1e-6);
  // The square counts five points because its first corner is repeated to close it; the lone point
  // makes six and is a segment of its own.
  EXPECT_EQ(preview.FactsText(),
            "square.bdy: latitude+longitude, degrees; 2 segments, 6 points\n"
            "SW corner 50.00000N + 6.00000W     NE corner 51.00000N + 5.00000W");
  EXPECT_EQ(preview.windowTitle(), "square.bdy - Preview");
  // The line work is drawn where its points are.
  const QImage image = preview.Canvas()->grab().toImage();
  // Samples two corners, the lone point in the middle of the square and the middle of the top
  // edge.
  for (const PixelPoint& p : {sw, ne, view.ToPixel(-5.5, 50.5), view.ToPixel(-5.5, 51)}) {
    const QColor c = image.pixelColor(static_cast<int>(p.X), static_cast<int>(std::min(p.Y, 399.0)));
    EXPECT_LT(c.red(), 200) << p.X << "," << p.Y;
  }
  EXPECT_EQ(image.pixelColor(300, 100), QColor(Qt::white));  // inside the square
  EXPECT_GT(preview.Canvas()->LastDrawn(), 5u);
}

TEST_F(PreviewTest, WheelZoomsAboutTheCursor) {
  Preview preview;
  Show(preview);
  ASSERT_TRUE(preview.OpenFile(Write("square.bdy", kSquare)));
  PreviewCanvas* canvas = preview.Canvas();
  const QPointF at(170, 95);
  const PixelPoint under = canvas->View().FromPixel(at.x(), at.y());
  const double before = canvas->View().UnitsPerPixel();
  Wheel(canvas, at, 3);
  EXPECT_NEAR(before / canvas->View().UnitsPerPixel(), std::pow(1.25, 3), 1e-9);
  ExpectNear(canvas->View().FromPixel(at.x(), at.y()), under, 1e-12);
  // Three notches in and five out leave two out, whatever the cursor position: the scale ends at
  // 1.25 to the power -2, or 0.64 of the fitted one.
  Wheel(canvas, QPointF(20, 300), -5);
  EXPECT_NEAR(before / canvas->View().UnitsPerPixel(), std::pow(1.25, -2), 1e-9);
}

TEST_F(PreviewTest, DraggingPansAndHomeFitsAgain) {
  Preview preview;
  Show(preview);
  ASSERT_TRUE(preview.OpenFile(Write("square.bdy", kSquare)));
  PreviewCanvas* canvas = preview.Canvas();
  const PixelPoint fitted = canvas->View().ToPixel(-5.5, 50.5);
  Send(canvas, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
  Send(canvas, QEvent::MouseMove, {70, 60}, Qt::NoButton, Qt::LeftButton);
  // The two moves add up: 20 and 10 to the right make 30, 10 down and 15 up make 5 up.
  Send(canvas, QEvent::MouseMove, {80, 45}, Qt::NoButton, Qt::LeftButton);
  Send(canvas, QEvent::MouseButtonRelease, {80, 45}, Qt::LeftButton, Qt::NoButton);
  ExpectNear(canvas->View().ToPixel(-5.5, 50.5), {fitted.X + 30, fitted.Y - 5}, 1e-9);
  // Moving without the button held pans no more.
  Send(canvas, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
  ExpectNear(canvas->View().ToPixel(-5.5, 50.5), {fitted.X + 30, fitted.Y - 5}, 1e-9);

  // Zooms away from the fitted view so that Home has both scale and position to restore.
  Wheel(canvas, {100, 100}, 4);
  preview.activateWindow();
  QApplication::setActiveWindow(&preview);
  QTest::keyClick(&preview, Qt::Key_Home);
  ExpectNear(canvas->View().ToPixel(-5.5, 50.5), fitted, 1e-9);
  // The button does the same.
  Wheel(canvas, {100, 100}, 2);
  preview.FitButton()->click();
  ExpectNear(canvas->View().ToPixel(-5.5, 50.5), fitted, 1e-9);
}

// Fault: the Preview took no keys but Home: + and - zoom about the middle,
// the arrows pan by a tenth of the canvas, Esc closes.
TEST_F(PreviewTest, KeysZoomPanAndClose) {
  Preview preview;
  Show(preview);
  ASSERT_TRUE(preview.OpenFile(Write("square.bdy", kSquare)));
  preview.activateWindow();
  QApplication::setActiveWindow(&preview);
  PreviewCanvas* canvas = preview.Canvas();
  const double before = canvas->View().UnitsPerPixel();
  QTest::keyClick(&preview, Qt::Key_Plus);
  EXPECT_NEAR(before / canvas->View().UnitsPerPixel(), 1.25, 1e-9);
  QTest::keyClick(&preview, Qt::Key_Minus);
  EXPECT_NEAR(before / canvas->View().UnitsPerPixel(), 1.0, 1e-9);
  const PixelPoint at = canvas->View().ToPixel(-5.5, 50.5);
  QTest::keyClick(&preview, Qt::Key_Left);
  // Left shifts the drawing 60 pixels to the right, as the view itself moves left; Down likewise
  // lifts the drawing by 40.
  ExpectNear(canvas->View().ToPixel(-5.5, 50.5), {at.X + canvas->width() / 10.0, at.Y}, 1e-9);
  QTest::keyClick(&preview, Qt::Key_Down);
  ExpectNear(canvas->View().ToPixel(-5.5, 50.5), {at.X + canvas->width() / 10.0, at.Y - canvas->height() / 10.0},
             1e-9);
  QTest::keyClick(&preview, Qt::Key_Escape);
  EXPECT_FALSE(preview.isVisible());
}

TEST_F(PreviewTest, StatusLineGivesTheCoordinatesUnderTheCursorInTheFilesForm) {
  Preview preview;
  Show(preview);
  ASSERT_TRUE(preview.OpenFile(Write("square.bdy", kSquare)));
  PreviewCanvas* canvas = preview.Canvas();
  const PixelPoint p = canvas->View().ToPixel(-5.25, 50.75);
  // Qt drops a move with no button held unless the widget has mouse tracking on, so this also
  // depends on the canvas tracking the mouse.
  Send(canvas, QEvent::MouseMove, {p.X, p.Y}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(preview.StatusText(), "50.75000N + 5.25000W");

  ASSERT_TRUE(preview.OpenFile(Write("grid.bdy", "530.0,180.0\r\n540.0,190.0\r\n-1\r\n")));
  // Opening the second file refits the view, so the pixel must be worked out afresh.
  const PixelPoint q = canvas->View().ToPixel(532.5, 181.25);
  Send(canvas, QEvent::MouseMove, {q.X, q.Y}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(preview.StatusText(), "532.50000 , 181.25000 km");
  EXPECT_EQ(preview.FactsText(),
            "grid.bdy: easting,northing, kilometres; 1 segment, 2 points\n"
            "SW corner 530.00000 , 180.00000     NE corner 540.00000 , 190.00000");
}

TEST_F(PreviewTest, MalformedFileShowsTheLineNumberedMessageAndDrawsNothing) {
  Preview preview;
  Show(preview);
  ASSERT_TRUE(preview.OpenFile(Write("square.bdy", kSquare)));
  EXPECT_FALSE(preview.OpenFile(Write("bad.bdy", "{ header }\r\n1+2\r\n1+2+3\r\n")));
  EXPECT_EQ(preview.FactsText(), "bad.bdy: Line 3: not a point: 1+2+3");
  EXPECT_EQ(preview.windowTitle(), "Preview");
  // LastDrawn tells of the latest paint, and repaint paints at once instead of queueing.
  preview.Canvas()->repaint();
  EXPECT_EQ(preview.Canvas()->LastDrawn(), 0u);
  const QString gone = dir_.filePath("gone.bdy");
  EXPECT_FALSE(preview.OpenFile(gone));
  EXPECT_EQ(preview.FactsText(), "File not found: " + gone);
}

TEST_F(PreviewTest, DroppedBoundaryFileOpens) {
  Preview preview;
  Show(preview);
  const QString path = Write("dropped.BDY", kSquare);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  // The events go to the window, not the canvas, so the point is mapped into window coordinates.
  const QPoint at = preview.Canvas()->mapTo(&preview, QPoint(100, 100));
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&preview, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&preview, &drop);
  EXPECT_TRUE(preview.FactsText().startsWith("dropped.BDY: latitude+longitude")) << preview.FactsText().toStdString();
  // Anything else is refused at the door.
  QMimeData other;
  other.setUrls({QUrl::fromLocalFile(dir_.filePath("coast.dat"))});
  QDragEnterEvent refused(at, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&preview, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

// The Preview said nothing when even the segments' ends passed its limit and some segments went undrawn.
TEST_F(PreviewTest, FileThinnedPastItsSegmentsEndsSaysSo) {
  Preview preview;
  Show(preview);
  QByteArray ticks;
  for (int i = 0; i < 2000; ++i)
    ticks += QByteArray::number(i) + ".0,0.0\r\n" + QByteArray::number(i) + ".0,1.0\r\n-1\r\n";
  // Two ends for each of 2000 segments make 4000 points, over the limit of 3000 even with nothing
  // between them to drop. The facts still count the whole file.
  ASSERT_TRUE(preview.OpenFile(Write("ticks.bdy", ticks), 3000));
  EXPECT_EQ(preview.FactsText().toStdString(),
            "ticks.bdy: easting,northing, kilometres; 2000 segments, 4000 points, drawn thinned\n"
            "SW corner 0.00000 , 0.00000     NE corner 1999.00000 , 1.00000");
}

}  // namespace
