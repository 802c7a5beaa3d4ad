#pragma once
// The status window: the progress display of a run and its Cancel button.
// Everything runs on the one user-interface thread, so SetLine is also where
// the program handles what is waiting: repaints, clicks, the press on Cancel.
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <string>
#include <string_view>

class QFontMetrics;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tessaline::ui {

// "Creating OUTPUT from INPUT" as it fits width pixels in metrics: whole
// when it fits, otherwise with the names shortened in the middle, leading
// folders first ("Creating big.bdy from …/maps/big.dat").
QString FitTitle(const QString& output, const QString& input, const QFontMetrics& metrics, int width);

class TStatusForm : public QDialog {
  Q_OBJECT

 public:
  explicit TStatusForm(QWidget* parent = nullptr);

  // A new input: the names of the output being created and of its input.
  void Start(const QString& output, const QString& input);
  // Lines 1 to 3; any other number changes no line but does the rest.
  void SetLine(int line, std::string_view text);
  // done of total bytes of the current input; total 0 hides the bar.
  void SetProgress(uint64_t done, uint64_t total);
  bool Cancelled() const { return cancelled_; }
  // A new run: a Cancel that ended an earlier one does not stand.
  void Ready() { cancelled_ = false; }
  void Hide();
  void CancelButtonClick();

  // What the window shows once it has repainted: line n, and the bar in
  // tenths of a percent (-1 while it is hidden).
  QString Line(int n) const;
  int Progress() const { return progress_; }

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QProgressBar* ProgressBar;
  QPushButton* CancelButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void FormShow();
  void ShowTitle(const QString& output, const QString& input);
  // Shows what changed, at most once a frame; the last change of a burst
  // follows from a timer.
  void ShowSoon();
  void ShowLines();

  bool cancelled_ = false;
  std::string lines_[3];  // as set, cut to 80 bytes
  int progress_ = -1;
  bool linesShown_ = true;
  QElapsedTimer sinceRepaint_;
  QElapsedTimer sinceLook_;  // since the window system was last asked for input
  QTimer pendingRepaint_;
};

}  // namespace tessaline::ui
