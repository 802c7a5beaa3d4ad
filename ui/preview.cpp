/*
 * Draws a boundary file's line work and lets the mouse and keys move the view over it. The window
 * owns the line work and the canvas only refers to it, so a reload in OpenFile needs no handing
 * over; the Fit that follows sets the view to the new extent and asks for a repaint. Zooming and
 * panning change just the view and end the fitted state, after which a resize no longer refits.
 * The canvas reports the pointer by signals, which the window turns into status text.
 */
#include "ui/preview.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <string>

#include "picture/caption.h"

namespace tessaline::ui {

namespace {

constexpr int kMargin = 12;  // between the canvas's edge and the fitted line work
// How far from the fitted view the wheel may go: out to a twentieth, in
// until a pixel is a ten-millionth of the file's extent.
constexpr double kFarthest = 20, kNearest = 1e-7;

const QColor kLineColour(0x1d, 0x4f, 0x91);

// HalfPixelLines' sink: each polyline gathered, then drawn in one call.
class PainterSink {
 public:
  PainterSink(QPainter& painter, std::vector<QPointF>& points) : painter_(painter), points_(points) {}
  void Begin() { points_.clear(); }
  void Add(const picture::PixelPoint& p) { points_.emplace_back(p.X, p.Y); }
  void End() {
    // A polyline needs two points to show anything, so a lone point is drawn as a dot.
    if (points_.size() == 1)
      painter_.drawPoint(points_[0]);
    else
      painter_.drawPolyline(points_.data(), static_cast<int>(points_.size()));
  }

 private:
  QPainter& painter_;
  std::vector<QPointF>& points_;
};

// Override cursors stack, so each one set must be restored exactly once: the destructor does it
// however the scope ends, and copying is barred because a copy would restore twice.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

bool IsBoundaryFile(const QString& path) { return path.endsWith(".bdy", Qt::CaseInsensitive); }

}  // namespace

PreviewCanvas::PreviewCanvas(const picture::LineWork& work, QWidget* parent) : QWidget(parent), work_(work) {
  setObjectName("PreviewCanvas");
  // Without tracking, moves arrive only while a button is held, and PointerAt would fall silent
  // between drags.
  setMouseTracking(true);
  setMinimumSize(200, 150);
  // Qt then leaves the background alone, so paintEvent must fill the whole canvas itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::Fit() {
  // A canvas 960 wide leaves 936 between the margins; the floor of 1 keeps the size positive on a
  // tiny canvas.
  view_ = picture::View::Fit(work_.Summary(), kMargin, kMargin, std::max(1, width() - 2 * kMargin),
                             std::max(1, height() - 2 * kMargin));
  fitUnitsPerPixel_ = view_.UnitsPerPixel();
  fitted_ = true;
  update();
}

void PreviewCanvas::ZoomAt(const QPointF& pos, double factor) {
  // Zoom relative to the last fit, as it would be after this step. The factor is then cut so that
  // the result lands on the limit: at 0.06 a factor of 0.8 asks for 0.048, below 0.05, so it
  // becomes 0.8 * 0.05 / 0.048, about 0.833, which gives 0.05.
  const double zoom = fitUnitsPerPixel_ / view_.UnitsPerPixel() * factor;
  factor *= std::clamp(zoom, 1 / kFarthest, 1 / kNearest) / zoom;
  view_.ZoomAt(pos.x(), pos.y(), factor);
  fitted_ = false;
  update();
}

void PreviewCanvas::Pan(const QPointF& by) {
  view_.Pan(by.x(), by.y());
  fitted_ = false;
  update();
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  QElapsedTimer timer;
  timer.start();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kLineColour, 0));  // cosmetic: one pixel wide at any zoom
  PainterSink sink(painter, polyline_);
  // One pixel to spare on each side, so that ends made by clipping fall outside the canvas.
  const picture::ClipBox clip{-1, -1, width() + 1.0, height() + 1.0};
  lastDrawn_ = work_.Draw(view_, clip, sink);
  lastPaintSeconds_ = static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void PreviewCanvas::resizeEvent(QResizeEvent* event) {
  if (fitted_) {
    Fit();
  } else {
    // Keep the middle of the view in the middle.
    const QSize grown = event->size() - event->oldSize();
    // The first resize has no valid old size and moves nothing. Growing by 100 pixels shifts the
    // drawing by 50; view_ is panned directly, as fitted_ is already false and a resize repaints
    // anyway.
    if (event->oldSize().isValid()) view_.Pan(grown.width() / 2.0, grown.height() / 2.0);
  }
}

// The exponent is the number of notches, so two give 1.5625, one backwards gives 0.8, and the part
// steps of a fine wheel multiply up to a whole one.
void PreviewCanvas::wheelEvent(QWheelEvent* event) {
  // One notch of 120 eighths of a degree zooms by a quarter.
  ZoomAt(event->position(), std::pow(1.25, event->angleDelta().y() / 120.0));
  event->accept();
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragFrom_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (dragFrom_) {
    // Each move pans by the step since the last one, so the start must follow the pointer; left at
    // the press, earlier steps would be counted again.
    Pan(event->position() - *dragFrom_);
    dragFrom_ = event->position();
  }
  // Read after the pan, so that the co-ordinates match the view as moved.
  const picture::PixelPoint at = view_.FromPixel(event->position().x(), event->position().y());
  emit PointerAt(at.X, at.Y);
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragFrom_.reset();
  unsetCursor();
}

void PreviewCanvas::leaveEvent(QEvent*) { emit PointerLeft(); }

Preview::Preview(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Preview");
  setWindowTitle("Preview");
  setAcceptDrops(true);
  // The main window is the program: closing it closes the Preview too.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* row = new QHBoxLayout;
  openButton_ = new QPushButton("Open...", central);
  fitButton_ = new QPushButton("Fit (Home)", central);
  facts_ = new QLabel("Open a boundary file, or drop one here.", central);
  facts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(openButton_);
  row->addWidget(fitButton_);
  row->addSpacing(8);
  row->addWidget(facts_, 1);
  layout->addLayout(row);
  canvas_ = new PreviewCanvas(work_, central);
  layout->addWidget(canvas_, 1);
  setCentralWidget(central);

  connect(openButton_, &QPushButton::clicked, this, &Preview::ChooseFile);
  connect(fitButton_, &QPushButton::clicked, canvas_, &PreviewCanvas::Fit);
  connect(new QShortcut(QKeySequence(Qt::Key_Home), this), &QShortcut::activated, canvas_, &PreviewCanvas::Fit);
  // The keys do what the wheel and a drag do, about the middle of the drawing.
  const auto key = [this](QKeySequence keys, auto action) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
  };
  const auto middle = [this] { return QPointF(canvas_->width() / 2.0, canvas_->height() / 2.0); };
  for (const QKeySequence& in : {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)})
    key(in, [this, middle] { canvas_->ZoomAt(middle(), 1.25); });
  // 0.8 is 1 / 1.25, so a minus undoes a plus unless a zoom limit cut either.
  key(QKeySequence(Qt::Key_Minus), [this, middle] { canvas_->ZoomAt(middle(), 0.8); });
  // An arrow looks that way: the drawing moves the other, a tenth of the canvas.
  const struct {
    Qt::Key Key;
    double X, Y;
  } arrows[] = {{Qt::Key_Left, 1, 0}, {Qt::Key_Right, -1, 0}, {Qt::Key_Up, 0, 1}, {Qt::Key_Down, 0, -1}};
  // Each lambda copies its entry, because the table is gone when the constructor returns.
  for (const auto& a : arrows)
    key(QKeySequence(a.Key), [this, a] { canvas_->Pan(QPointF(a.X * canvas_->width() / 10.0, a.Y * canvas_->height() / 10.0)); });
  key(QKeySequence(Qt::Key_Escape), [this] { close(); });
  connect(canvas_, &PreviewCanvas::PointerAt, this, &Preview::ShowPointer);
  connect(canvas_, &PreviewCanvas::PointerLeft, this, &Preview::ShowHint);
  ShowHint();
  resize(960, 720);
}

bool Preview::OpenFile(const QString& path, std::size_t most) {
  const QFileInfo info(path);
  // Kept even if the load fails, so the next file dialog starts there.
  folder_ = info.absolutePath();
  std::string error;
  bool loaded;
  {
    const WaitCursor wait;  // a large file takes a second or two
    loaded = work_.Load(QFile::encodeName(path).toStdString(), error, most);
  }
  const QString name = info.fileName();
  if (loaded) {
    const BdySummary& summary = work_.Summary();
    facts_->setText(QString::fromStdString(picture::FormCaption(name.toStdString(), summary) + "; " +
                                           picture::CountsCaption(summary) +
                                           (work_.SegmentsLeftOut() ? ", drawn thinned" : "") + "\n" +
                                           picture::CornersCaption(summary)));
    facts_->setStyleSheet({});
    setWindowTitle(name + " - Preview");
  } else {
    const QString fault = QString::fromStdString(error);
    facts_->setText(fault.startsWith("Line ") ? name + ": " + fault : fault);
    facts_->setStyleSheet("color: #b00000");
    setWindowTitle("Preview");
  }
  // Needed after a failure too: the old view belongs to the file shown before.
  canvas_->Fit();
  ShowHint();
  return loaded;
}

QString Preview::FactsText() const { return facts_->text(); }

QString Preview::StatusText() const { return statusBar()->currentMessage(); }

void Preview::ChooseFile() {
  const QString path =
      QFileDialog::getOpenFileName(this, "Open boundary file", folder_.isEmpty() ? QDir::homePath() : folder_,
                                   "Quorvel Boundary Files (.BDY) (*.[bB][dD][yY]);;All files (*)", nullptr,
                                   QFileDialog::DontUseNativeDialog);
  if (!path.isEmpty()) OpenFile(path);
}

void Preview::ShowPointer(double x, double y) {
  const BdyForm form = work_.Summary().Form;
  if (form == BdyForm::None) return;
  const std::string text = BdyPointText(form, x, y) + (form == BdyForm::EastNorth ? " km" : "");
  statusBar()->showMessage(QString::fromStdString(text));
}

void Preview::ShowHint() { statusBar()->showMessage("Wheel: zoom about the cursor. Drag: pan. Home: fit."); }

void Preview::dragEnterEvent(QDragEnterEvent* event) {
  // Only the first file of a drag counts; unless the proposal is accepted here, Qt delivers no
  // drop.
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile() && IsBoundaryFile(urls.front().toLocalFile()))
    event->acceptProposedAction();
}

void Preview::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // toLocalFile is empty for a URL that is not local, so this test turns those away as well.
  if (urls.isEmpty() || !IsBoundaryFile(urls.front().toLocalFile())) return;
  event->acceptProposedAction();
  OpenFile(urls.front().toLocalFile());
}

}  // namespace tessaline::ui
