/*
 * Paints the program's icon in code, once for each size offered. Paint draws in a 256-unit square
 * scaled to the pixmap, layering sea, land, grid, coast line and lettering, so later steps cover
 * earlier ones. ProgramIcon gathers the results, and needs the application object to exist because
 * it makes pixmaps.
 */
#include "ui/icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tessaline::ui {

namespace {

// Runs from x = 12 to x = 244, the tile's side edges, which the land outline relies on to close
// straight down.
const QPointF kCoast[] = {{12, 150}, {52, 132}, {78, 146}, {104, 112}, {140, 120}, {162, 86}, {196, 98}, {244, 70}};

QPixmap Paint(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);

  QPainterPath tile;
  tile.addRoundedRect(QRectF(12, 12, 232, 232), 36, 36);
  QLinearGradient sea(0, 12, 0, 244);
  sea.setColorAt(0, QColor("#2f7fb8"));
  sea.setColorAt(1, QColor("#1d5a8a"));
  p.fillPath(tile, sea);

  QPainterPath land;
  land.moveTo(kCoast[0]);
  for (const QPointF& pt : kCoast) land.lineTo(pt);
  land.lineTo(244, 244);
  land.lineTo(12, 244);
  land.closeSubpath();
  // Cutting the land to the tile rounds its lower corners.
  p.fillPath(land.intersected(tile), QColor("#e9d9a6"));

  p.setPen(QPen(QColor(255, 255, 255, 64), 3));
  for (int at : {70, 128, 186}) {
    p.drawLine(QPointF(12, at), QPointF(244, at));
    p.drawLine(QPointF(at, 12), QPointF(at, 244));
  }

  const QColor brown("#7a3b12");
  p.setPen(QPen(brown, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(kCoast, static_cast<int>(std::size(kCoast)));
  p.setPen(QPen(brown, 5));
  p.setBrush(Qt::white);
  // The end points lie on the tile's edge and get no circle: eight points give six.
  for (std::size_t i = 1; i + 1 < std::size(kCoast); ++i) p.drawEllipse(kCoast[i], 9, 9);

  QFont font("DejaVu Sans");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(52);
  font.setBold(true);
  p.setFont(font);
  p.setPen(brown);
  p.drawText(QRectF(12, 170, 232, 70), Qt::AlignHCenter | Qt::AlignBaseline | Qt::AlignVCenter, "BDY");
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(Paint(size));
  return icon;
}

}  // namespace tessaline::ui
