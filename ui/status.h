#pragma once
// The status window: the progress display of a run and its Cancel button.
// Everything runs on the one user-interface thread, so SetLine is also where
// the program handles what is waiting: repaints, clicks, the press on Cancel.
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;

namespace tessaline::ui {

class TStatusForm : public QDialog {
  Q_OBJECT

 public:
  explicit TStatusForm(QWidget* parent = nullptr);

  void Start(std::string_view title);
  // Lines 1 to 3; any other number changes no line but does the rest.
  void SetLine(int line, std::string_view text);
  bool Cancelled() const { return cancelled_; }
  void Hide();
  void CancelButtonClick();

  // What the window shows once it has repainted: the title and line n.
  QString Line(int n) const;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QPushButton* CancelButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void FormShow();
  void ShowLines();

  bool cancelled_ = false;
  std::string lines_[3];  // as set, cut to 80 bytes
  bool linesShown_ = true;
  QElapsedTimer sinceRepaint_;
  QElapsedTimer sinceLook_;  // since the window system was last asked for input
  QTimer pendingRepaint_;
};

}  // namespace tessaline::ui
