/*
 * Turns design pixels into screen pixels, picks fonts by measuring them, and keeps windows on the
 * screen with their frames counted. A frame can be measured only once the window system has added
 * it, so sizing and centring go by an allowance until then. KeepOnScreen runs FitOnScreen after a
 * show or resize; a resize made there leads to another check, which changes nothing once the
 * window fits.
 */
#include "ui/scaling.h"

#include <QApplication>
#include <QFontMetrics>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tessaline::ui {

Scale::Scale(double designDpi) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  // A screen at 96 dpi and a design at 120 give 0.8, so 17 design pixels become 13.6 and round to
  // 14. The screen is read once: a later change does not alter the scale.
  factor_ = (dpi > 0 ? dpi : 96.0) / designDpi;
}

int Scale::operator()(int designPixels) const { return static_cast<int>(std::lround(designPixels * factor_)); }

void Scale::Place(QWidget& w, int left, int top, int width, int height) const {
  w.setGeometry((*this)(left), (*this)(top), (*this)(width), (*this)(height));
}

void Scale::Move(QWidget& w, int left, int top) const { w.move((*this)(left), (*this)(top)); }

namespace {

QFont OfHeight(QFont font, int height, bool bold) {
  font.setBold(bold);
  height = std::max(1, height);
  // Steps down from the wanted height until a whole line, often taller than the pixel size, fits.
  // The font keeps the last size tried, 1 at the least.
  int size = height;
  do {
    font.setPixelSize(size);
  } while (size-- > 1 && QFontMetrics(font).height() > height);
  return font;
}

}  // namespace

QFont Scale::SystemFont(int pixels, bool bold) const { return OfHeight(QApplication::font(), (*this)(pixels), bold); }

QFont Scale::NamedFont(const QString& family, int pixels, bool bold) const {
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  return OfHeight(font, (*this)(pixels), bold);
}

void FitWidth(QWidget& w, const QStringList& texts, int width) {
  QFont font = w.font();
  const auto fits = [&] {
    const QFontMetrics metrics(font);
    for (const QString& text : texts)
      if (metrics.horizontalAdvance(text) > width) return false;
    return true;
  };
  // Measures before each step of 5, down to 75. Shrinking then stops at 6 pixels even if a text is
  // still too wide, and leaves a font set in points alone, as its pixelSize is -1.
  for (int stretch = 100; stretch >= 75 && !fits(); stretch -= 5) font.setStretch(stretch);
  while (!fits() && font.pixelSize() > 6) font.setPixelSize(font.pixelSize() - 1);
  w.setFont(font);
}

QString ShortQText(std::string_view text) {
  if (text.size() > 80) {
    text = text.substr(0, 80);
    // Drop a UTF-8 sequence that the cut left unfinished.
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0 && static_cast<unsigned char>(text[start - 1]) >= 0xC0) {
      const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
      // The lead byte tells the sequence's length. If bytes 78 and 79 are E2 80, the lead asks for
      // 3 and only 2 are there, so the text is cut to 78 bytes.
      const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (text.size() - (start - 1) < need) text = text.substr(0, start - 1);
    }
  }
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

QSize FrameOf(const QWidget* w) {
  return w != nullptr && w->isVisible() ? w->frameGeometry().size() - w->geometry().size() : QSize();
}

const QScreen* ScreenOf(const QWidget& window) {
  const QWidget* parent = window.parentWidget();
  if (parent != nullptr && !window.isVisible() && parent->screen() != nullptr) return parent->screen();
  return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

}  // namespace

QSize FrameAllowance(const QWidget& window) {
  const QSize own = FrameOf(&window);
  if (!own.isEmpty()) return own;
  // Qt places its dialogs by this guess; a frame seen on the window this one
  // belongs to, or on another, may be larger.
  QSize frame(10, 40);
  if (window.parentWidget() != nullptr) frame = frame.expandedTo(FrameOf(window.parentWidget()->window()));
  for (const QWidget* other : QApplication::topLevelWidgets()) frame = frame.expandedTo(FrameOf(other));
  return frame;
}

void FitOnScreen(QWidget& window) {
  const QScreen* screen = ScreenOf(window);
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize frame = FrameAllowance(window);
  // 1366 by 768 less a frame of 10 by 40 leaves 1356 by 728, so a window of 800 by 900 becomes 800
  // by 728. The window's minimum size wins over the screen.
  const QSize room = (area.size() - frame).expandedTo(window.minimumSize());
  if (window.width() > room.width() || window.height() > room.height()) window.resize(window.size().boundedTo(room));
  // Until the window manager has framed it, the window stays where whoever
  // showed it put it: its position means nothing certain before.
  if (!window.isVisible() || FrameOf(&window).isEmpty()) return;
  // A window's position is that of its frame.
  const QSize outer = window.size() + frame;
  // right() is the last pixel inside, hence the + 1. The inner max keeps clamp's bounds in order
  // when the window is wider than the screen, and pins it to the left edge.
  const int x = std::clamp(window.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
  const int y = std::clamp(window.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
  if (QPoint(x, y) != window.pos()) window.move(x, y);
}

namespace {

class ScreenKeeper : public QObject {
 public:
  explicit ScreenKeeper(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == &window_ && (type == QEvent::Show || type == QEvent::Resize) && !pending_) {
      // After the event: the window's own handling may change its size.
      pending_ = true;
      QTimer::singleShot(0, this, [this] {
        // Cleared before the fit, so that a resize made by it is checked again.
        pending_ = false;
        FitOnScreen(window_);
      });
    }
    return false;
  }

 private:
  QWidget& window_;
  bool pending_ = false;
};

}  // namespace

// The window owns its keeper as a QObject child, so nothing here needs deleting.
void KeepOnScreen(QWidget& window) { new ScreenKeeper(window); }

void CentreOnScreen(QWidget& w) {
  const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize outer = w.size() + FrameAllowance(w);
  // A window larger than the screen goes to the area's top left corner, not beyond it.
  w.move(area.x() + std::max(0, area.width() - outer.width()) / 2,
         area.y() + std::max(0, area.height() - outer.height()) / 2);
}

}  // namespace tessaline::ui
