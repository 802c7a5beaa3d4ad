#pragma once
// The co-ordinate units question for DXF and Shape input. One dialog for the
// program's life: its radio buttons keep the last choice until the program ends.
#include <QDialog>

class QFrame;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace tessaline::ui {

class TCoOrdUnitstDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TCoOrdUnitstDlg(QWidget* parent = nullptr);

  QFrame* Bevel1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QGroupBox* GroupBox1;
  QRadioButton* RadioButton1;  // "Lat/Long Degrees"
  QRadioButton* RadioButton2;  // "Easting/Northing Metres"
};

}  // namespace tessaline::ui
