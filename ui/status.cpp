#include "ui/status.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "ui/scaling.h"

namespace tessaline::ui {

namespace {
// A label repaint per segment would cost more than the segment; the screen
// cannot show more than this many frames a second anyway.
constexpr int kRepaintIntervalMs = 16;
// Asking the window system whether input waits costs a system call, several
// microseconds on a virtual machine: more than a short segment takes to
// convert. Events queued inside the program are handled at every call; the
// window system is asked at most this often, which no person can tell from
// every call.
constexpr qint64 kLookIntervalNs = 1'000'000;

// The window as designed, in pixels at 120 dpi; it grows wider for a long
// title, with the Cancel button kept at its right edge.
constexpr int kDesignWidth = 427;
constexpr int kDesignHeight = 156;
constexpr int kCancelFromRight = kDesignWidth - 312;

const QString kEllipsis = QStringLiteral("\u2026");

// "/a/b/c.dat" gives "…/b/c.dat", then "…/c.dat"; false when only the file
// name is left.
bool DropLeadingFolder(QString& name) {
  const QString shortened = kEllipsis + '/';
  qsizetype from = name.startsWith(shortened) ? shortened.size() : 0;
  if (from < name.size() && name[from] == '/') ++from;  // the root belongs to the first folder
  const qsizetype slash = name.indexOf('/', from);
  if (slash < 0) return false;
  name = shortened + name.mid(slash + 1);
  return true;
}

// The window system draws the title; the program's bold font is as near as
// the program can tell, and rather wider than most title fonts.
QFont TitleFont() {
  QFont font = QApplication::font();
  font.setBold(true);
  return font;
}

}  // namespace

QString FitTitle(const QString& output, const QString& input, const QFontMetrics& metrics, int width) {
  const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
  const QString creating = "Creating ", from = " from ";
  QString names[2] = {output, input};
  const auto joined = [&] { return creating + names[0] + from + names[1]; };
  if (fits(joined())) return joined();
  // Leading folders go first, from the longer name, so that both file names
  // stay whole as long as they can.
  for (;;) {
    int longer = -1;
    for (int i = 0; i < 2; ++i) {
      QString trial = names[i];
      if (DropLeadingFolder(trial) &&
          (longer < 0 || metrics.horizontalAdvance(names[i]) > metrics.horizontalAdvance(names[longer])))
        longer = i;
    }
    if (longer < 0) break;
    DropLeadingFolder(names[longer]);
    if (fits(joined())) return joined();
  }
  // Then the names lose their middles: the shorter stays whole when it takes
  // no more than half of the room.
  const int room = std::max(0, width - metrics.horizontalAdvance(creating + from));
  const int widths[2] = {metrics.horizontalAdvance(names[0]), metrics.horizontalAdvance(names[1])};
  const int shorter = widths[0] <= widths[1] ? 0 : 1;
  const int shorterRoom = std::min(widths[shorter], room / 2);
  names[shorter] = metrics.elidedText(names[shorter], Qt::ElideMiddle, shorterRoom);
  names[1 - shorter] = metrics.elidedText(names[1 - shorter], Qt::ElideMiddle,
                                          room - metrics.horizontalAdvance(names[shorter]));
  return joined();
}

TStatusForm::TStatusForm(QWidget* parent) : QDialog(parent) {
  setObjectName("StatusForm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle("Status");
  const Scale s(120);
  setFixedSize(s(kDesignWidth), s(kDesignHeight));
  setFont(s.SystemFont(17));

  Label1 = new QLabel("  ", this);
  Label1->setObjectName("Label1");
  Label1->setFont(s.SystemFont(17, true));
  Label1->setStyleSheet("color: black");
  s.Move(*Label1, 16, 16);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  s.Move(*Label2, 16, 48);
  Label3 = new QLabel(" ", this);
  Label3->setObjectName("Label3");
  s.Move(*Label3, 16, 80);
  for (QLabel* label : {Label1, Label2, Label3}) label->adjustSize();

  CancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
  CancelButton->setObjectName("CancelButton");
  s.Place(*CancelButton, 312, 112, 97, 33);
  CancelButton->setDefault(true);
  CancelButton->setFocus();
  connect(CancelButton, &QPushButton::clicked, this, &TStatusForm::CancelButtonClick);

  // How far the input is read, on the Cancel button's row; hidden until a
  // reader tells.
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 1000);
  ProgressBar->setFormat("%p%");
  ProgressBar->setFocusPolicy(Qt::NoFocus);
  s.Place(*ProgressBar, 16, 118, 280, 21);
  ProgressBar->hide();

  KeepOnScreen(*this);

  pendingRepaint_.setSingleShot(true);
  pendingRepaint_.setInterval(kRepaintIntervalMs);
  connect(&pendingRepaint_, &QTimer::timeout, this, [this] {
    ShowLines();
    sinceRepaint_.restart();
  });
}

void TStatusForm::Start(const QString& output, const QString& input) {
  ShowTitle(output, input);
  cancelled_ = false;
  for (std::string& line : lines_) line.clear();
  progress_ = -1;
  linesShown_ = false;
  ShowLines();
  show();
}

// The window grows to show the whole title, as far as the screen allows;
// beyond that the title is shortened in the middle.
void TStatusForm::ShowTitle(const QString& output, const QString& input) {
  const QString title = "Creating " + output + " from " + input;
  const Scale s(120);
  const QFontMetrics metrics(TitleFont());
  // Room for the window icon and the title bar's buttons beside the text.
  const int buttons = 6 * metrics.height();
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const int widest = screen ? screen->availableGeometry().width() - FrameAllowance(*this).width() : s(kDesignWidth);
  const int width =
      std::clamp(metrics.horizontalAdvance(title) + buttons, s(kDesignWidth), std::max(s(kDesignWidth), widest));
  if (width != this->width()) {
    setFixedSize(width, s(kDesignHeight));
    CancelButton->move(width - s(kCancelFromRight), CancelButton->y());
    ProgressBar->resize(CancelButton->x() - s(16) - ProgressBar->x(), ProgressBar->height());
    if (isVisible()) CentreOnScreen(*this);
  }
  setWindowTitle(FitTitle(output, input, metrics, width - buttons));
}

void TStatusForm::SetLine(int line, std::string_view text) {
  if (line >= 1 && line <= 3) {
    lines_[line - 1].assign(text.substr(0, 80));
    linesShown_ = false;
  }
  ShowSoon();
  if (!sinceLook_.isValid() || sinceLook_.nsecsElapsed() >= kLookIntervalNs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceLook_.restart();
  } else {
    QCoreApplication::sendPostedEvents();
  }
}

void TStatusForm::SetProgress(uint64_t done, uint64_t total) {
  const int progress =
      total == 0 ? -1 : done >= total ? 1000 : static_cast<int>(static_cast<double>(done) * 1000 / total);
  if (progress == progress_) return;
  progress_ = progress;
  linesShown_ = false;
  ShowSoon();
}

void TStatusForm::ShowSoon() {
  if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= kRepaintIntervalMs) {
    ShowLines();
    if (isVisible()) repaint();
    sinceRepaint_.restart();
  } else if (!linesShown_ && !pendingRepaint_.isActive()) {
    // The last change of a burst still reaches the screen.
    pendingRepaint_.start();
  }
}

void TStatusForm::Hide() { hide(); }

void TStatusForm::CancelButtonClick() {
  cancelled_ = true;
  hide();
}

QString TStatusForm::Line(int n) const { return n >= 1 && n <= 3 ? ShortQText(lines_[n - 1]) : QString(); }

void TStatusForm::ShowLines() {
  if (linesShown_) return;
  QLabel* const labels[] = {Label1, Label2, Label3};
  for (int i = 0; i < 3; ++i) {
    const QString text = ShortQText(lines_[i]);
    if (labels[i]->text() != text) {
      labels[i]->setText(text);
      labels[i]->adjustSize();
    }
  }
  if (progress_ >= 0) ProgressBar->setValue(progress_);
  ProgressBar->setVisible(progress_ >= 0);
  linesShown_ = true;
}

void TStatusForm::FormShow() {
  CancelButton->setVisible(true);
  CentreOnScreen(*this);
}

void TStatusForm::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// Closing the window by its frame is taken as Cancel: a hidden status window
// would otherwise leave the run with no way to stop it.
void TStatusForm::closeEvent(QCloseEvent* event) {
  if (isVisible()) CancelButtonClick();
  event->accept();
}

// Esc presses Cancel, as in any dialog.
void TStatusForm::reject() { CancelButtonClick(); }

}  // namespace tessaline::ui
