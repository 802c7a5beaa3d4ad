/*
 * Builds the modal dialog that asks whether co-ordinates are degrees or metres. The constructor
 * lays the widgets out by hand, passing each position through one Scale object. OK and Cancel only
 * end the dialog as accepted or rejected; the answer stays in the radio buttons, where the caller
 * reads it.
 */
#include "ui/coordunitsu.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "ui/scaling.h"

namespace tessaline::ui {

TCoOrdUnitstDlg::TCoOrdUnitstDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CoOrdUnitstDlg");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // Closing this dialog does not count as closing the program's last window.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle("Co-Ordinate Units");
  const Scale s(96);
  setFixedSize(s(384), s(162));

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  s.Place(*Bevel1, 8, 8, 281, 137);

  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  s.Place(*OKBtn, 300, 8, 75, 25);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  s.Place(*CancelBtn, 300, 38, 75, 25);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  GroupBox1 = new QGroupBox("Co-Ordinate units", this);
  GroupBox1->setObjectName("GroupBox1");
  s.Place(*GroupBox1, 56, 32, 185, 81);
  // Both buttons have GroupBox1 as parent, which makes them exclusive and their positions relative
  // to its corner.
  RadioButton1 = new QRadioButton("Lat/Long Degrees", GroupBox1);
  RadioButton1->setObjectName("RadioButton1");
  s.Place(*RadioButton1, 8, 24, 113, 17);
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton("Easting/Northing Metres", GroupBox1);
  RadioButton2->setObjectName("RadioButton2");
  s.Place(*RadioButton2, 8, 48, 153, 17);

  // The label gets only the width left beside the round indicator, its gap and two spare pixels.
  const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                        style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + 2;
  for (QRadioButton* r : {RadioButton1, RadioButton2}) FitWidth(*r, {r->text()}, r->width() - indicator);

  setTabOrder(OKBtn, CancelBtn);
  setTabOrder(CancelBtn, RadioButton1);
  setTabOrder(RadioButton1, RadioButton2);
  OKBtn->setFocus();
  KeepOnScreen(*this);
}

}  // namespace tessaline::ui
