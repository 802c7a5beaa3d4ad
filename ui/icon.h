#pragma once
#include <QIcon>

namespace tessaline::ui {
// The program's icon, painted from the same shapes as tessaline.svg: Qt needs
// its SVG module to read that file, and the desktop program does without it.
QIcon ProgramIcon();
}  // namespace tessaline::ui
