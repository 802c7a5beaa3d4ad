#pragma once
// Windows are laid out in the pixels of the resolution they were designed at
// and scaled to the screen's, fonts included.
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <string_view>

class QWidget;

namespace tessaline::ui {

class Scale {
 public:
  explicit Scale(double designDpi);
  int operator()(int designPixels) const;
  void Place(QWidget& w, int left, int top, int width, int height) const;
  void Move(QWidget& w, int left, int top) const;
  // The application's default font whose lines are a design number of pixels
  // high, as a font's height counts on the platform the windows come from.
  QFont SystemFont(int pixels, bool bold = false) const;
  QFont NamedFont(const QString& family, int pixels, bool bold = false) const;

 private:
  double factor_;
};

// The first 80 bytes of an engine text as the window shows it; a character cut
// in two at the end is dropped.
QString ShortQText(std::string_view text);

// Texts laid out for the narrower fonts of the designer's platform would be
// cut off in most fonts of this one: the widget's font is condensed, and made
// smaller only when that is not enough, until every text fits the width.
void FitWidth(QWidget& w, const QStringList& texts, int width);

// Puts a window in the middle of the screen it is on.
void CentreOnScreen(QWidget& w);

// How much the window system's frame adds to a window: its own frame once it
// has one, else the largest of Qt's guess and the frames of the windows shown.
QSize FrameAllowance(const QWidget& window);

// Makes a window, frame and all, no larger than the screen it opens on, and
// once it shows, moves it inside.
void FitOnScreen(QWidget& window);
// Fits the window again whenever it shows or changes size: a message box, for
// one, takes its size only as it shows.
void KeepOnScreen(QWidget& window);

}  // namespace tessaline::ui
