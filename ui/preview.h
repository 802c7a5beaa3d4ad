#pragma once
// The Preview window: a boundary file drawn to fit the window. The wheel zooms
// about the cursor, dragging pans, Home fits again; the status line gives the
// co-ordinates under the cursor in the file's form. Files come from the Open
// button, from drag and drop, or from OpenFile. Not modal.
#include <QMainWindow>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "picture/linework.h"
#include "picture/view.h"

class QLabel;
class QPushButton;

namespace tessaline::ui {

// The drawing itself.
class PreviewCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewCanvas(const picture::LineWork& work, QWidget* parent = nullptr);

  // Fits the line work to the canvas, as Home does.
  void Fit();
  // Zooms by factor (above 1 nearer) keeping the point under pos there.
  void ZoomAt(const QPointF& pos, double factor);
  void Pan(const QPointF& by);
  const picture::View& View() const { return view_; }
  // What the last paint drew: points, and how long it took.
  uint64_t LastDrawn() const { return lastDrawn_; }
  double LastPaintSeconds() const { return lastPaintSeconds_; }

 signals:
  // The file's co-ordinates under the cursor.
  void PointerAt(double x, double y);
  void PointerLeft();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  const picture::LineWork& work_;
  picture::View view_;
  double fitUnitsPerPixel_ = 1;
  bool fitted_ = true;  // follows the window's size until zoomed or panned
  std::optional<QPointF> dragFrom_;
  uint64_t lastDrawn_ = 0;
  double lastPaintSeconds_ = 0;
  std::vector<QPointF> polyline_;  // reused from paint to paint
};

class Preview : public QMainWindow {
  Q_OBJECT

 public:
  explicit Preview(QWidget* parent = nullptr);

  // Reads and draws the file, keeping at most most points (see LineWork::Load).
  // False when it cannot be read or is malformed: the window then says why,
  // with the line's number, and draws nothing.
  bool OpenFile(const QString& path, std::size_t most = picture::LineWork::kMostKept);

  QString FactsText() const;   // name, form, counts and corners, or the fault
  QString StatusText() const;  // the status line
  PreviewCanvas* Canvas() const { return canvas_; }
  QPushButton* OpenButton() const { return openButton_; }
  QPushButton* FitButton() const { return fitButton_; }
  // Memory held by the line work, in bytes.
  std::size_t MemoryBytes() const { return work_.Bytes(); }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ChooseFile();
  void ShowPointer(double x, double y);
  void ShowHint();

  picture::LineWork work_;
  PreviewCanvas* canvas_;
  QLabel* facts_;
  QPushButton* openButton_;
  QPushButton* fitButton_;
  QString folder_;
};

}  // namespace tessaline::ui
