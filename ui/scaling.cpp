#include "ui/scaling.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace tessaline::ui {

Scale::Scale(double designDpi) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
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
      const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (text.size() - (start - 1) < need) text = text.substr(0, start - 1);
    }
  }
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void CentreOnScreen(QWidget& w) {
  const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize frame = w.frameGeometry().size();
  w.move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

}  // namespace tessaline::ui
