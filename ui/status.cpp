#include "ui/status.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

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
}  // namespace

TStatusForm::TStatusForm(QWidget* parent) : QDialog(parent) {
  setObjectName("StatusForm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle("Status");
  const Scale s(120);
  setFixedSize(s(427), s(156));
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

  pendingRepaint_.setSingleShot(true);
  pendingRepaint_.setInterval(kRepaintIntervalMs);
  connect(&pendingRepaint_, &QTimer::timeout, this, [this] {
    ShowLines();
    sinceRepaint_.restart();
  });
}

void TStatusForm::Start(std::string_view title) {
  setWindowTitle(ShortQText(title));
  cancelled_ = false;
  for (std::string& line : lines_) line.clear();
  linesShown_ = false;
  ShowLines();
  show();
}

void TStatusForm::SetLine(int line, std::string_view text) {
  if (line >= 1 && line <= 3) {
    lines_[line - 1].assign(text.substr(0, 80));
    linesShown_ = false;
  }
  if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= kRepaintIntervalMs) {
    ShowLines();
    if (isVisible()) repaint();
    sinceRepaint_.restart();
  } else if (!linesShown_ && !pendingRepaint_.isActive()) {
    // The last line of a burst still reaches the screen.
    pendingRepaint_.start();
  }
  if (!sinceLook_.isValid() || sinceLook_.nsecsElapsed() >= kLookIntervalNs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceLook_.restart();
  } else {
    QCoreApplication::sendPostedEvents();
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
