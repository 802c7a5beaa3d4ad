#include "ui/mainwindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTreeView>
#include <cmath>
#include <exception>
#include <string>

#include "readers/formats.h"
#include "run/run.h"
#include "engine/numbers.h"
#include "engine/util.h"
#include "engine/writer.h"
#include "ui/coordunitsu.h"
#include "ui/preview.h"
#include "ui/scaling.h"
#include "ui/status.h"

namespace tessaline::ui {

namespace {

constexpr const char* kApplicationTitle = "TESSALINE";

// The descriptions are shown as they stand; the patterns after them match
// either case of letters, also where the file system tells the cases apart.
QString FilterText(std::string_view description, std::string_view pattern) {
  return QString("%1 (%2)").arg(QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size())),
                                QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size())));
}
QString FilterText(const Format& f) { return FilterText(f.Description, FilterPattern(f)); }
const QString kSaveFilter = FilterText("Quorvel Boundary Files (.BDY)", "*.[bB][dD][yY]");

std::string Path8(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString QPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Engine texts end their lines with CR LF; a message box wants line feeds.
QString MessageText(std::string_view text) {
  QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  q.replace("\r\n", "\n");
  return q;
}

// weight parts of a to 1 - weight parts of b.
QColor Blend(const QColor& a, const QColor& b, double weight) {
  const auto mix = [weight](int x, int y) { return static_cast<int>(std::lround(x * weight + y * (1 - weight))); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// With no folder remembered the dialogs start in the user's home folder: the
// program's working folder is a cache folder that holds nobody's maps.
QString StartFolder(const QString& remembered) {
  return remembered.isEmpty() || !QFileInfo(remembered).isDir() ? QDir::homePath() : remembered;
}

// Qt's file dialog opens at one size for every screen, and its columns cut
// what they show ("100…MiB"). Here each column is as wide as what it shows,
// and the dialog opens wide enough for the columns of a usual folder of maps
// as far as the screen allows; beyond that they scroll. It is sized before it
// shows: a window manager may still be placing it for a while after.
void FitFileDialog(QFileDialog& dialog) {
  dialog.resize(dialog.sizeHint());
  if (auto* tree = dialog.findChild<QTreeView*>("treeView")) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    const QFontMetrics metrics(tree->font());
    const QString usual[] = {
        "coastline-and-islands-of-the-south.dat", "1023.9 MiB", "plain text document",
        QLocale::system().toString(QDateTime(QDate(2024, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat)};
    int columns = tree->iconSize().isValid() ? tree->iconSize().width() : metrics.height();
    for (const QString& text : usual) columns += metrics.horizontalAdvance(text) + 3 * metrics.averageCharWidth();
    // The view is laid out only as the dialog shows; its size hint is a
    // little less than it will get.
    const int missing = columns - tree->sizeHint().width();
    if (missing > 0) dialog.resize(dialog.width() + missing, dialog.height());
  }
  FitOnScreen(dialog);
  KeepOnScreen(dialog);
}

}  // namespace

QStringList OpenFilters() {
  QStringList list;
  for (const Format& f : Formats()) list << FilterText(f);
  return list;
}

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, "Select Input File(s)");
  dialog->setObjectName("OpenFileDialog");
  // Qt's own dialog: the platform ones show filter texts and match patterns
  // each in their own way.
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setNameFilters(OpenFilters());
  FitFileDialog(*dialog);
  return dialog;
}

std::unique_ptr<QFileDialog> MakeSaveFileDialog(QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, "Specify an Output File");
  dialog->setObjectName("SaveFileDialog");
  // The run asks before it replaces a file, so the dialog does not.
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                     QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // A name typed without an ending gets the boundary files' one.
  dialog->setDefaultSuffix("bdy");
  dialog->setNameFilters({kSaveFilter});
  FitFileDialog(*dialog);
  return dialog;
}

std::unique_ptr<QFileDialog> MakeSaveFolderDialog(QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, "Choose the Output Folder");
  dialog->setObjectName("SaveFolderDialog");
  // The boundary files already there are shown, so that the user sees what
  // a choice would replace.
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setNameFilters({kSaveFilter});
  FitFileDialog(*dialog);
  return dialog;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, MessageKind kind, const QString& text) {
  struct Look {
    QMessageBox::Icon Icon;
    const char* Caption;
  };
  static constexpr Look kLooks[] = {{QMessageBox::Critical, "Error"},
                                    {QMessageBox::Warning, "Warning"},
                                    {QMessageBox::Question, "Confirm"},
                                    {QMessageBox::Information, "Information"}};
  const Look& look = kLooks[static_cast<int>(kind)];
  const bool confirm = kind == MessageKind::Confirm;
  auto box = std::make_unique<QMessageBox>(look.Icon, look.Caption, text,
                                           confirm ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  box->setDefaultButton(confirm ? QMessageBox::Yes : QMessageBox::Ok);
  KeepOnScreen(*box);
  return box;
}

std::unique_ptr<QMessageBox> MakeDefaultErrorBox(QWidget* parent, const QString& message) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, kApplicationTitle, message + ".", QMessageBox::Ok,
                                           parent);
  KeepOnScreen(*box);
  return box;
}

std::optional<OpenChoice> Dialogs::OpenFiles(QWidget* parent, const QString& folder, const QString& fileName,
                                             int formatCode) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(parent);
  dialog->setDirectory(StartFolder(folder));
  const QStringList filters = OpenFilters();
  const std::span<const Format> formats = Formats();
  // A code of no format shows the first filter, as the platform did.
  QString shown = filters.front();
  for (std::size_t i = 0; i < formats.size(); ++i)
    if (formats[i].Code == formatCode) shown = filters[static_cast<qsizetype>(i)];
  dialog->selectNameFilter(shown);
  dialog->selectFile(fileName);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  OpenChoice choice;
  choice.Files = dialog->selectedFiles();
  // With the patterns hidden, Qt may give back the filter as it is shown.
  const QString picked = dialog->selectedNameFilter();
  for (std::size_t i = 0; i < formats.size(); ++i)
    if (picked == filters[static_cast<qsizetype>(i)] || picked == QString::fromUtf8(formats[i].Description.data()))
      choice.FormatCode = formats[i].Code;
  return choice;
}

std::optional<QString> Dialogs::SaveFile(QWidget* parent, const QString& folder, const QString& fileName) {
  const std::unique_ptr<QFileDialog> dialog = MakeSaveFileDialog(parent);
  dialog->setDirectory(StartFolder(folder));
  dialog->selectFile(fileName);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().front();
}

std::optional<QString> Dialogs::SaveFolder(QWidget* parent, const QString& folder) {
  const std::unique_ptr<QFileDialog> dialog = MakeSaveFolderDialog(parent);
  dialog->setDirectory(StartFolder(folder));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().front();
}

bool Dialogs::Message(QWidget* parent, MessageKind kind, const QString& text) {
  return MakeMessageBox(parent, kind, text)->exec() == QMessageBox::Yes;
}

bool Dialogs::Completion(QWidget* parent, const QString& report, const QString& details, bool offerLineWork) {
  const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, MessageKind::Information, report);
  QPushButton* show = offerLineWork ? box->addButton("Show line work", QMessageBox::ActionRole) : nullptr;
  if (!details.isEmpty()) box->setDetailedText(details);
  box->setDefaultButton(QMessageBox::Ok);
  box->exec();
  return show != nullptr && box->clickedButton() == show;
}

void Dialogs::DefaultError(QWidget* parent, const QString& message) { MakeDefaultErrorBox(parent, message)->exec(); }

int Dialogs::ExecModal(QDialog& dialog) { return dialog.exec(); }

QString SettingsPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("tessaline.ini");
}

// The run's conversation with the desktop user: progress goes to the status
// window, messages and questions to dialogs.
class Tiomain::RunHost : public StatusLineConversation {
 public:
  RunHost(Tiomain& main, TStatusForm& status, TCoOrdUnitstDlg& units)
      : main_(main), status_(status), units_(units) {}

  void FileStarted(const FileFacts& file) override {
    status_.Start(QPath(FileNamePart(file.Output)), QPath(FileNamePart(file.Input)));
    if (file.Count > 1) status_.SetLine(1, "File " + std::to_string(file.Index + 1) + " of " + std::to_string(file.Count));
    current_ = QPath(FileNamePart(file.Input));
    currentWarned_ = false;
  }
  void BytesRead(uint64_t done, uint64_t total) override { status_.SetProgress(done, total); }
  bool Cancelled() const override { return status_.Cancelled(); }
  void Hide() override { status_.Hide(); }

  void ShowError(std::string_view text) override { main_.Message(MessageKind::Error, MessageText(text)); }
  // Gathered, so that a batch goes on; the report shows them. A warning
  // before a file is taken up is a file passed over, and names it.
  void ShowWarning(std::string_view text) override {
    if (current_.isEmpty()) {
      notes_.Lines << MessageText(text);
      return;
    }
    notes_.Lines << current_ + ": " + MessageText(text);
    if (!currentWarned_) ++notes_.WarnedAbout;
    currentWarned_ = true;
  }
  void FileFinished() override { current_.clear(); }
  const RunNotes& Notes() const { return notes_; }
  bool AskReplace(std::string_view output) override {
    return main_.dialogs_->Message(main_.MessageParent(), MessageKind::Confirm, MessageText(ReplaceQuestion(output)));
  }
  std::optional<bool> AskCoordUnits() override {
    if (main_.dialogs_->ExecModal(units_) != QDialog::Accepted) return std::nullopt;
    return units_.RadioButton1->isChecked();
  }

 private:
  void ShowStatusLine(int line, std::string_view text) override { status_.SetLine(line, text); }

  RunNotes notes_;
  QString current_;  // the file taken up, until the next question about another
  bool currentWarned_ = false;
  Tiomain& main_;
  TStatusForm& status_;
  TCoOrdUnitstDlg& units_;
};

Tiomain::Tiomain(Dialogs* dialogs, QWidget* parent) : QWidget(parent) {
  if (dialogs == nullptr) {
    ownDialogs_ = std::make_unique<Dialogs>();
    dialogs = ownDialogs_.get();
  }
  dialogs_ = dialogs;

  setObjectName("iomain");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(kMainTitle);
  const Scale s(96);
  setFixedSize(s(532), s(254));
  setFont(s.SystemFont(14));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  const auto label = [&](const char* name, const QString& text, int left, int top, int width, int height,
                         const QFont& font) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setFont(font);
    l->setStyleSheet("color: black");
    s.Place(*l, left, top, width, height);
    return l;
  };

  DescriptionLabel = label("DescriptionLabel",
                           "A utility for converting a variety of digitized map files to Quorvel BDY files.", 6, 6,
                           520, 20, s.SystemFont(15, true));
  DescriptionLabel->setWordWrap(true);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setTabChangesFocus(true);
  Memo1->setFont(s.NamedFont("Arial", 13));
  Memo1->setStyleSheet("color: black");
  s.Place(*Memo1, 6, 32, 513, 90);
  Memo1->setPlainText(
      QStringList{"Conversions are currently available for:",
                  "USGS MAPGEN (DAT) files, ARC/INFO export (E00) files, PSU Polygon Point (TXT) ",
                  "files, MapInfo Interchange (MIF) files, ESRI Shape (SHP) files, and AutoCAD Exchange ",
                  "(DXF) files.", QString("Quorvel Web site: ") + MakerWebAddress()}
          .join('\n'));

  Label5 = label("Label5", "Written by the Tessaline contributors", 109, 135, 313, 16, s.SystemFont(15, true));
  Label5->setAlignment(Qt::AlignCenter);
  Label3 = label("Label3", "Minimum distance between points :", 26, 173, 229, 16, s.SystemFont(15, true));

  Edit1 = new QLineEdit("0", this);
  Edit1->setObjectName("Edit1");
  Edit1->setFont(s.SystemFont(15, true));
  Edit1->setStyleSheet("color: black");
  Edit1->setToolTip(
      "Set this to 0 for full resolution, or a higher value, for example 30, to give coarser resolution but a "
      "smaller BDY file. Thins MAPGEN, E00, PSU and MIF files; DXF and Shape files keep every point.");
  s.Place(*Edit1, 256, 166, 58, 24);

  Label4 = label("Label4", "seconds (lat+long files)", 320, 166, 129, 15, s.NamedFont("Arial", 12));
  Label1 = label("Label1", "metres (easting,northing files)", 320, 179, 165, 15, s.NamedFont("Arial", 12));

  InFileBrowse = new QPushButton("Select files and Convert...", this);
  InFileBrowse->setObjectName("InFileBrowse");
  InFileBrowse->setToolTip("Select one or more files for conversion to BDY format for Quorvel");
  s.Place(*InFileBrowse, 102, 211, 200, 27);
  connect(InFileBrowse, &QPushButton::clicked, this, [this] { RunCommand([this] { InFileBrowseClick(); }); });

  ExitButton = new QPushButton("E&xit", this);
  ExitButton->setObjectName("ExitButton");
  ExitButton->setToolTip("Close this utility program");
  // Its size was set as 8 points, 11 pixels at 96 dpi: 8 pixels cannot be read.
  ExitButton->setFont(s.SystemFont(11, true));
  s.Place(*ExitButton, 358, 211, 72, 27);
  connect(ExitButton, &QPushButton::clicked, this, [this] { ExitButtonClick(); });

  for (QLabel* l : {DescriptionLabel, Label5, Label3, Label4, Label1}) FitWidth(*l, {l->text()}, l->width());
  // Qt's grey for the text of a button that is off can hardly be read on the
  // button's face; these take a darker grey, still plainly not black.
  QPalette buttonColours = palette();
  buttonColours.setColor(QPalette::Disabled, QPalette::ButtonText,
                         Blend(buttonColours.color(QPalette::Active, QPalette::ButtonText),
                               buttonColours.color(QPalette::Active, QPalette::Button), 0.55));
  for (QPushButton* b : {InFileBrowse, ExitButton}) {
    b->setPalette(buttonColours);
    FitWidth(*b, {b->text().remove('&')}, b->width() - s(12));
    // Enter presses the focused button, as on the program's first platform;
    // Qt does that by itself only inside dialogs.
    b->setAutoDefault(true);
  }
  FitWidth(*Memo1, Memo1->toPlainText().split('\n'),
           Memo1->width() - 2 * Memo1->frameWidth() - static_cast<int>(2 * Memo1->document()->documentMargin()) - 2);

  setTabOrder(ExitButton, InFileBrowse);
  setTabOrder(InFileBrowse, Edit1);
  setTabOrder(Edit1, Memo1);
  // Enter at the start converts: it never exits the program.
  InFileBrowse->setFocus();
  Edit1->setAccessibleName("Minimum distance between points");
  Memo1->setAccessibleName("Formats converted");
  InFileBrowse->setAccessibleName("Select files and Convert");
  ExitButton->setAccessibleName("Exit");

  FormCreate();
}

Tiomain::~Tiomain() = default;

void Tiomain::UseWindows(TStatusForm& statusForm, TCoOrdUnitstDlg& unitsDialog) {
  statusForm_ = &statusForm;
  unitsDialog_ = &unitsDialog;
}

void Tiomain::FormCreate() { IniFile = std::make_unique<ui::IniFile>(Path8(SettingsPath())); }

void Tiomain::InFileBrowseClick() {
  if (!IniFile || running_) return;
  // Said before the dialogs, not after the user has picked every file.
  if (const RealResult minimum = ParseReal(Edit1->text().toStdString()); minimum.Code != 0 || minimum.Value < 0) {
    Message(MessageKind::Error, "Illegal value for Minimum distance between points");
    return;
  }
  const QString folder = QString::fromStdString(IniFile->ReadString("Directories", "InFile", ""));
  const QString name = QString::fromStdString(IniFile->ReadString("Files", "InFile", "*.dat"));
  FileType = static_cast<uint8_t>(IniFile->ReadInteger("Files", "FileType", 1));
  const std::optional<OpenChoice> choice = dialogs_->OpenFiles(this, folder, name, FileType);
  if (!choice) return;
  OpenFileList = choice->Files;
  OpenFormatCode = choice->FormatCode;

  const std::string first = Path8(OpenFileList.front());
  Remember("Directories", "InFile", FolderPart(first));
  Remember("Files", "InFile", FileNamePart(first));
  Remember("Files", "FileType", FileType);
  FileCount = static_cast<int>(OpenFileList.size());
  InFileName = OpenFileList.front();
  if (!QFileInfo(InFileName).isFile()) {
    Message(MessageKind::Warning, "File not found: " + InFileName);
    return;
  }
  if (FileCount > 1) {
    Message(MessageKind::Information,
            QString("You have selected %1 files for conversion. ").arg(FileCount) +
                "Use the next dialogue box to select the directory only. File names will " +
                "be allocated automatically.");
  }
  OutFileBrowseClick();
}

void Tiomain::OutFileBrowseClick() {
  if (!IniFile || running_ || statusForm_ == nullptr || unitsDialog_ == nullptr) return;
  const QString folder = QString::fromStdString(IniFile->ReadString("Directories", "OutFile", ""));
  const QString proposed = QPath(DerivedOutputName(FileNamePart(Path8(InFileName))));
  // Several inputs need only a folder: the run names each output after its
  // input, in the folder of the name it is given.
  std::optional<QString> chosen;
  if (FileCount > 1) {
    if (const std::optional<QString> outFolder = dialogs_->SaveFolder(this, folder))
      chosen = QDir(*outFolder).filePath(proposed);
  } else {
    chosen = dialogs_->SaveFile(this, folder, proposed);
  }
  if (!chosen) return;
  SaveFileName = *chosen;
  const std::string saveName = Path8(SaveFileName);
  Remember("Directories", "OutFile", FolderPart(saveName));
  Remember("Files", "OutFile", FileNamePart(saveName));
  ConvertButtonClick();
}

void Tiomain::ConvertButtonClick() {
  RunRequest request;
  request.MinDistance = Edit1->text().toStdString();
  const Format* format = FormatOfCode(OpenFormatCode);
  request.Units = format && format->TakesUnitsAnswer ? UnitsAnswer::Ask : UnitsAnswer::Degrees;
  // The program's working folder, a per-user cache folder set at start-up.
  request.TempFolder = {};
  // Several inputs are written into the folder of the name the save dialog
  // gave, each named after its input.
  const std::string saveName = Path8(SaveFileName);
  for (const QString& file : OpenFileList) {
    const std::string input = Path8(file);
    request.Files.push_back({input, OpenFileList.size() == 1 ? saveName : OutputPath(input, FolderPart(saveName))});
  }
  RunHost host(*this, *statusForm_, *unitsDialog_);
  statusForm_->Ready();
  RunReport report;
  {
    // However the run ends, its status window goes: left on top, it would
    // cover the error box and the next command's dialogs.
    struct Running {
      Tiomain& main;
      explicit Running(Tiomain& m) : main(m) { main.running_ = true; }
      ~Running() {
        main.running_ = false;
        main.statusForm_->Hide();
      }
    } running(*this);
    try {
      report = RunConversion(request, host);
    } catch (...) {
      // What the run said before its error is not lost under the error.
      ShowNotes(host.Notes());
      throw;
    }
  }
  if (report.LastFormat) FileType = *report.LastFormat;
  Remember("Files", "FileType", FileType);
  const RunNotes& notes = host.Notes();
  if (report.Outcome != RunOutcome::Completed) {
    ShowNotes(notes);
    return;
  }
  QString text = MessageText(report.Text());
  const int converted = static_cast<int>(report.Written.size());
  const int skipped = static_cast<int>(request.Files.size()) - converted;
  if (request.Files.size() > 1 || !notes.Lines.isEmpty()) {
    QStringList counts{QString("%1 %2 converted").arg(converted).arg(converted == 1 ? "file" : "files")};
    if (skipped > 0) counts << QString("%1 skipped").arg(skipped);
    if (notes.WarnedAbout > 0) counts << QString("%1 warned about").arg(notes.WarnedAbout);
    text += "\n\n" + counts.join(", ") + ".";
    // A few lines are shown at once; more wait in the details.
    if (!notes.Lines.isEmpty() && notes.Lines.size() <= 3) text += "\n" + notes.Text();
  }
  const QString details = notes.Text();
  // A file that wrote nothing has nothing to show but its header.
  const bool lineWork = !report.Written.empty() && !report.LastWroteNothing();
  if (dialogs_->Completion(MessageParent(), text, details, lineWork) && lineWork)
    ShowLineWork(QPath(report.Written.back()));
}

void Tiomain::ShowNotes(const RunNotes& notes) {
  if (!notes.Lines.isEmpty()) Message(MessageKind::Warning, notes.Text());
}

void Tiomain::ExitButtonClick() { close(); }

void Tiomain::FormClose() {
  IniFile.reset();
  QFile::remove("TEMP.$$$");
  if (statusForm_ != nullptr) statusForm_->hide();
}

template <typename Command>
void Tiomain::RunCommand(Command command) {
  if (busy_) return;  // a run is never entered twice
  busy_ = true;
  SetCommandsEnabled(false);
  try {
    command();
  } catch (const std::exception& e) {
    dialogs_->DefaultError(MessageParent(), QString::fromUtf8(e.what()));
  } catch (...) {
    dialogs_->DefaultError(MessageParent(), "Unknown error");
  }
  busy_ = false;
  SetCommandsEnabled(true);
  InFileBrowse->setFocus();
  if (closeRequested_) {
    closeRequested_ = false;
    close();
  }
}

void Tiomain::SetCommandsEnabled(bool enabled) {
  InFileBrowse->setEnabled(enabled);
  ExitButton->setEnabled(enabled);
}

// A message shown during a run goes above the status window, which stays on
// top of the others.
QWidget* Tiomain::MessageParent() {
  if (statusForm_ != nullptr && statusForm_->isVisible()) return statusForm_;
  return this;
}

void Tiomain::ShowLineWork(const QString& bdyPath) {
  auto* preview = new Preview(this);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->OpenFile(bdyPath);  // a file it cannot draw shows why in the window
  preview->show();
  LastPreview = preview;
}

void Tiomain::Message(MessageKind kind, const QString& text) { dialogs_->Message(MessageParent(), kind, text); }

void Tiomain::Remember(std::string_view section, std::string_view key, std::string_view value) {
  try {
    IniFile->WriteString(section, key, value);
  } catch (const ui::IniFile::WriteError& e) {
    if (settingsWarned_) return;
    settingsWarned_ = true;
    Message(MessageKind::Warning, QString::fromUtf8(e.what()) + ".");
  }
}

void Tiomain::Remember(std::string_view section, std::string_view key, int value) {
  Remember(section, key, std::to_string(value));
}

void Tiomain::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    // A run is stopped only when the user says so; a question already up
    // is answered first.
    if (closeRequested_ || (running_ && !dialogs_->Message(MessageParent(), MessageKind::Confirm,
                                                           "A conversion is running. Stop it and exit?")))
      return;
    // Stop the run as its Cancel button would; the window closes once the
    // run has returned, so nothing the run uses is released under it.
    closeRequested_ = true;
    if (statusForm_ != nullptr && statusForm_->isVisible()) statusForm_->CancelButtonClick();
    return;
  }
  FormClose();
  event->accept();
}

void Tiomain::showEvent(QShowEvent* event) {
  if (!centred_) {
    CentreOnScreen(*this);
    centred_ = true;
  }
  QWidget::showEvent(event);
}

}  // namespace tessaline::ui
