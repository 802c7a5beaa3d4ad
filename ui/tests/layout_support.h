#pragma once
// Helpers for the tests of windows laid out at 96 pixels per inch.
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace tessaline::ui::test {

// The next control that Tab moves to.
inline QWidget* NextTabStop(QWidget* w) {
  do w = w->nextInFocusChain();
  while (!(w->focusPolicy() & Qt::TabFocus));
  return w;
}

// Design pixels at 96 pixels per inch, as this screen shows them.
inline int Scaled(int pixels) {
  return static_cast<int>(std::lround(pixels * QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0));
}

inline QRect ScaledRect(int left, int top, int width, int height) {
  return {Scaled(left), Scaled(top), Scaled(width), Scaled(height)};
}

}  // namespace tessaline::ui::test
