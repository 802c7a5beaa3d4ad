#pragma once
// The main window: explains the utility, holds the minimum distance, and leads
// through the open and save dialogs into a conversion run. It also owns the
// settings file and the re-entry guard of a run.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "ui/inifile.h"

class QDialog;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;

namespace tessaline::ui {

class TStatusForm;
class TCoOrdUnitstDlg;

enum class MessageKind { Error, Warning, Confirm, Information };

// The filters of the open dialog, one for each format, in the formats' order.
QStringList OpenFilters();
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent);
std::unique_ptr<QFileDialog> MakeSaveFileDialog(QWidget* parent);
// The output folder of several inputs.
std::unique_ptr<QFileDialog> MakeSaveFolderDialog(QWidget* parent);
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, MessageKind kind, const QString& text);
// How an error that leaves a command is shown: caption "TESSALINE", error
// icon, the message and a full stop.
std::unique_ptr<QMessageBox> MakeDefaultErrorBox(QWidget* parent, const QString& message);

struct OpenChoice {
  QStringList Files;    // full paths, in the dialog's order
  int FormatCode = 1;  // of the filter chosen
};

// Everything modal the main window shows. Tests answer it instead of a person.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual std::optional<OpenChoice> OpenFiles(QWidget* parent, const QString& folder, const QString& fileName,
                                              int formatCode);
  virtual std::optional<QString> SaveFile(QWidget* parent, const QString& folder, const QString& fileName);
  virtual std::optional<QString> SaveFolder(QWidget* parent, const QString& folder);
  // True when a confirmation is answered Yes.
  virtual bool Message(QWidget* parent, MessageKind kind, const QString& text);
  // The completion report, with OK (the default) and, when offered, "Show
  // line work": true when the line work is asked for. details, when there
  // are any, are the warnings of the run, file by file.
  virtual bool Completion(QWidget* parent, const QString& report, const QString& details, bool offerLineWork);
  virtual void DefaultError(QWidget* parent, const QString& message);
  virtual int ExecModal(QDialog& dialog);
};

// The settings file of the program: "tessaline.ini" in the per-user
// configuration folder.
QString SettingsPath();

class Tiomain : public QWidget {
  Q_OBJECT

 public:
  // Without dialogs the real ones are shown.
  explicit Tiomain(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
  ~Tiomain() override;
  // The status window and units dialog, created after the main window.
  void UseWindows(TStatusForm& statusForm, TCoOrdUnitstDlg& unitsDialog);

  void FormCreate();
  void InFileBrowseClick();
  void OutFileBrowseClick();
  // Converts what the dialogs gave, then shows the completion report.
  void ConvertButtonClick();
  void ExitButtonClick();
  void FormClose();

  bool RunInProgress() const { return running_; }
  // The Preview window opened last from a completion report, while it is open.
  QPointer<QWidget> LastPreview;
  bool SettingsOpen() const { return IniFile != nullptr; }

  QLabel* DescriptionLabel;
  QPlainTextEdit* Memo1;
  QLabel* Label5;
  QLabel* Label3;
  QLineEdit* Edit1;
  QLabel* Label4;
  QLabel* Label1;
  QPushButton* InFileBrowse;
  QPushButton* ExitButton;

  uint8_t FileType = 0;
  int FileCount = 0;
  QString InFileName;
  // What the dialogs gave, read by the run.
  QStringList OpenFileList;
  int OpenFormatCode = 1;
  QString SaveFileName;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class RunHost;
  // What a run said besides its report, file by file, and how many files it
  // warned about.
  struct RunNotes {
    QStringList Lines;
    int WarnedAbout = 0;
    QString Text() const { return Lines.join('\n'); }
  };
  // The notes of a run that gave no report, as one warning.
  void ShowNotes(const RunNotes& notes);
  // Runs a command: shows an error that leaves it, keeps the commands off
  // meanwhile, and closes the window afterwards when that was asked for.
  template <typename Command>
  void RunCommand(Command command);
  void SetCommandsEnabled(bool enabled);
  QWidget* MessageParent();
  void Message(MessageKind kind, const QString& text);
  // Opens a Preview window of a boundary file, beside the main window.
  void ShowLineWork(const QString& bdyPath);
  // Settings that cannot be written are not remembered; that is told once.
  void Remember(std::string_view section, std::string_view key, std::string_view value);
  void Remember(std::string_view section, std::string_view key, int value);

  std::unique_ptr<ui::IniFile> IniFile;
  std::unique_ptr<Dialogs> ownDialogs_;
  Dialogs* dialogs_;
  TStatusForm* statusForm_ = nullptr;
  TCoOrdUnitstDlg* unitsDialog_ = nullptr;
  bool busy_ = false;     // a command is running
  bool running_ = false;  // a conversion run is in progress
  bool closeRequested_ = false;
  bool centred_ = false;
  bool settingsWarned_ = false;
};

}  // namespace tessaline::ui
