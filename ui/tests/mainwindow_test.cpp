/*
 * Drives the main window through whole conversions by pressing its real buttons, then checks the
 * dialogs it asked for, the messages it showed, the settings it stored and the files it wrote. The
 * fixture's dialogs answer from queues filled beforehand and record each call, so a click returns
 * when the command has ended and the records can be read. A few tests use the real dialogs instead
 * and answer them from steps or a timer set up before the click. The settings file is shared by
 * the whole process, so tests that convert remove it before and after.
 */
#include "ui/mainwindow.h"
#include "ui/preview.h"
#include "ui/tests/layout_support.h"
#include "ui/tests/modal_script.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>

#include "engine/writer.h"
#include "ui/coordunitsu.h"
#include "ui/inifile.h"
#include "ui/status.h"

using namespace tessaline::ui;

using namespace tessaline::ui::test;

namespace {

// One message box the window asked for. Parent is kept only to compare which window the box
// belonged to; the tests do not look inside it.
struct Shown {
  MessageKind Kind;
  QString Text;
  QWidget* Parent;
};

// Answers the main window's dialogs from lists and records what it showed.
class ScriptedDialogs : public Dialogs {
 public:
  struct OpenCall {
    QString Folder, FileName;
    int FormatCode;
  };
  struct SaveCall {
    QString Folder, FileName;
  };
  // Each call takes one answer from the front. An empty optional is a cancel, and so is a queue
  // that has run out, so a test that queues nothing gets a cancelled dialog.
  std::deque<std::optional<OpenChoice>> OpenAnswers;
  std::deque<std::optional<QString>> SaveAnswers;
  std::deque<std::optional<QString>> FolderAnswers;
  std::function<void()> BeforeSave;  // looks at the state when the save dialog shows
  std::function<void()> OnError;     // looks at the state when an error box shows
  // By default the units dialog counts as accepted without its radio buttons being touched, so the
  // run gets whichever unit is checked already.
  std::function<int(QDialog&)> Units = [](QDialog&) { return int(QDialog::Accepted); };
  // The answer to Confirm boxes; the other kinds return false whatever this holds.
  bool ConfirmAnswer = true;

  std::vector<OpenCall> Opens;
  std::vector<SaveCall> Saves;
  std::vector<QString> Folders;  // where each folder chooser started
  std::vector<Shown> Messages;
  std::vector<QString> Errors;
  int UnitsShown = 0;

  std::optional<OpenChoice> OpenFiles(QWidget*, const QString& folder, const QString& fileName,
                                      int formatCode) override {
    // Recorded before the queue is looked at, so Opens also counts the dialogs that end as
    // cancelled.
    Opens.push_back({folder, fileName, formatCode});
    if (OpenAnswers.empty()) return std::nullopt;
    auto a = OpenAnswers.front();
    OpenAnswers.pop_front();
    return a;
  }
  std::optional<QString> SaveFile(QWidget*, const QString& folder, const QString& fileName) override {
    Saves.push_back({folder, fileName});
    // Called before an answer is taken, at the moment a user would be looking at the dialog. A
    // test can read here what has been stored or shown up to that point.
    if (BeforeSave) BeforeSave();
    if (SaveAnswers.empty()) return std::nullopt;
    auto a = SaveAnswers.front();
    SaveAnswers.pop_front();
    return a;
  }
  std::optional<QString> SaveFolder(QWidget*, const QString& folder) override {
    Folders.push_back(folder);
    if (FolderAnswers.empty()) return std::nullopt;
    auto a = FolderAnswers.front();
    FolderAnswers.pop_front();
    return a;
  }
  bool Message(QWidget* parent, MessageKind kind, const QString& text) override {
    Messages.push_back({kind, text, parent});
    return kind == MessageKind::Confirm && ConfirmAnswer;
  }
  // The report is recorded as the information message it is; ShowLineWork answers its second button.
  bool Completion(QWidget* parent, const QString& report, const QString& details, bool offerLineWork) override {
    // Counts only the reports that offer the second button. A 0 can thus mean a report without the
    // offer or no report at all, so a test for 0 has to look at Messages as well.
    CompletionsShown += offerLineWork ? 1 : 0;
    Details = details;
    Messages.push_back({MessageKind::Information, report, parent});
    return ShowLineWork;
  }
  void DefaultError(QWidget*, const QString& message) override {
    Errors.push_back(message);
    if (OnError) OnError();
  }
  bool ShowLineWork = false;
  int CompletionsShown = 0;  // reports offered with "Show line work"
  QString Details;           // of the last report
  int ExecModal(QDialog& dialog) override {
    // The dialog is not shown here: Units stands in for the user, and its result for that of
    // exec().
    ++UnitsShown;
    return Units(dialog);
  }
};

void WriteFile(const QString& path, const std::string& bytes) {
  // Binary mode keeps the CRLF endings as given. The unnamed stream closes at the end of the
  // statement, so the file is complete when the function returns.
  std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << bytes;
}

// Gives each test a new window, no settings file and two empty folders of its own: data for the
// inputs, and work as the current folder and the place for outputs.
class TiomainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removed before the window is made, because tests rely on the values of a first use, such as
    // "*.dat" and format 1.
    QFile::remove(SettingsPath());
    previousFolder = QDir::currentPath();
    // Files named without a folder land in work, which is where one of the tests looks for
    // TEMP.$$$.
    QDir::setCurrent(work.path());
    main = std::make_unique<Tiomain>(&dialogs);
    main->UseWindows(status, units);
  }
  void TearDown() override {
    // The window goes first, while the dialogs and windows it was given still exist. The current
    // folder is put back before work is deleted, and the settings file goes last, when no window
    // is left that could write it again.
    main.reset();
    QDir::setCurrent(previousFolder);
    QFile::remove(SettingsPath());
  }

  QString Data(const QString& name) const { return data.filePath(name); }
  QString MakeDat(const QString& name, int segments = 2) {
    // Each segment is one header line and the same two points, 6 + 13 + 13 = 32 bytes, so the file
    // size follows from the number of segments. The two points also fix the corners that a report
    // gives.
    std::string bytes;
    for (int s = 0; s < segments; ++s) bytes += "# -b\r\n151.1 -33.9\r\n151.3 -33.5\r\n";
    WriteFile(Data(name), bytes);
    return Data(name);
  }
  static std::string Setting(const char* section, const char* key) {
    // A new IniFile on each call reads what is on disk at that moment, not what the window may
    // hold in memory. The "<missing>" default tells an absent key from one with an empty value.
    return IniFile(QFile::encodeName(SettingsPath()).toStdString()).ReadString(section, key, "<missing>");
  }
  static void SetSetting(const char* section, const char* key, const std::string& value) {
    // The window exists already when a test calls this; it finds the new value when the next
    // command reads the settings.
    IniFile(QFile::encodeName(SettingsPath()).toStdString()).WriteString(section, key, value);
  }
  // Queues the answers for one command with a single input. With several inputs the window asks
  // for a folder instead, so FolderAnswers has to be filled too and the save answer stays in its
  // queue for a later command.
  void Choose(QStringList files, int filter, std::optional<QString> save) {
    dialogs.OpenAnswers.push_back(OpenChoice{std::move(files), filter});
    dialogs.SaveAnswers.push_back(std::move(save));
  }

  QTemporaryDir work, data;
  QString previousFolder;
  ScriptedDialogs dialogs;
  TStatusForm status;
  TCoOrdUnitstDlg units;
  // Made in SetUp and not with the other members, since the settings file has to be gone and the
  // current folder set before. Being declared last, it would also be destroyed before the objects
  // it points to.
  std::unique_ptr<Tiomain> main;
};

}  // namespace

TEST_F(TiomainTest, LooksAsDesigned) {
  Tiomain& w = *main;
  EXPECT_EQ(w.objectName(), "iomain");
  EXPECT_EQ(w.windowTitle(), "TESSALINE Version 6.2a");
  EXPECT_EQ(w.size(), QSize(Scaled(532), Scaled(254)));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  // The font may fall up to two screen pixels short of its design height but may not exceed it. At
  // 96 pixels per inch a design height of 14 accepts 12, 13 and 14.
  const auto expectHeight = [](const QFont& font, int design) {
    const int height = QFontMetrics(font).height();
    EXPECT_LE(height, Scaled(design));
    EXPECT_GE(height, Scaled(design) - 2);
  };
  expectHeight(w.font(), 14);

  struct Control {
    QWidget* Widget;
    const char* Name;
    QRect Place;
    const char* Hint;
  };
  // Places are in design pixels and are scaled in the loop below. On a screen with 192 pixels per
  // inch, the button at {102, 211, 200, 27} is expected at {204, 422, 400, 54}.
  const Control controls[] = {
      {w.DescriptionLabel, "DescriptionLabel", {6, 6, 520, 20}, ""},
      {w.Memo1, "Memo1", {6, 32, 513, 90}, ""},
      {w.Label5, "Label5", {109, 135, 313, 16}, ""},
      {w.Label3, "Label3", {26, 173, 229, 16}, ""},
      {w.Edit1, "Edit1", {256, 166, 58, 24},
       "Set this to 0 for full resolution, or a higher value, for example 30, to give coarser resolution but a "
       "smaller BDY file. Thins MAPGEN, E00, PSU and MIF files; DXF and Shape files keep every point."},
      {w.Label4, "Label4", {320, 166, 129, 15}, ""},
      {w.Label1, "Label1", {320, 179, 165, 15}, ""},
      {w.InFileBrowse, "InFileBrowse", {102, 211, 200, 27},
       "Select one or more files for conversion to BDY format for Quorvel"},
      {w.ExitButton, "ExitButton", {358, 211, 72, 27}, "Close this utility program"},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(c.Widget->objectName(), c.Name);
    EXPECT_EQ(c.Widget->geometry(), QRect(Scaled(c.Place.x()), Scaled(c.Place.y()), Scaled(c.Place.width()),
                                          Scaled(c.Place.height())))
        << c.Name;
    EXPECT_EQ(c.Widget->toolTip(), c.Hint) << c.Name;
  }
  EXPECT_EQ(w.DescriptionLabel->text(),
            "A utility for converting a variety of digitized map files to Quorvel BDY files.");
  EXPECT_EQ(w.Label3->text(), "Minimum distance between points :");
  EXPECT_EQ(w.Label4->text(), "seconds (lat+long files)");
  EXPECT_EQ(w.Label1->text(), "metres (easting,northing files)");
  EXPECT_EQ(w.Edit1->text(), "0");
  EXPECT_EQ(w.InFileBrowse->text(), "Select files and Convert...");
  EXPECT_EQ(w.ExitButton->text(), "E&xit");
  EXPECT_TRUE(w.ExitButton->font().bold());
  expectHeight(w.ExitButton->font(), 11);
  // Every caption fits its control.
  for (QLabel* l : {w.DescriptionLabel, w.Label5, w.Label3, w.Label4, w.Label1})
    EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width()) << l->objectName().toStdString();
  EXPECT_TRUE(w.Memo1->isReadOnly());
  EXPECT_EQ(w.Memo1->toPlainText().split('\n'),
            (QStringList{"Conversions are currently available for:",
                         "USGS MAPGEN (DAT) files, ARC/INFO export (E00) files, PSU Polygon Point (TXT) ",
                         "files, MapInfo Interchange (MIF) files, ESRI Shape (SHP) files, and AutoCAD Exchange ",
                         "(DXF) files.", QString("Quorvel Web site: ") + tessaline::MakerWebAddress()}));
  // Tab order: ExitButton, InFileBrowse, Edit1, Memo1. The focus starts on
  // the convert button: Enter at the start converts, never exits.
  EXPECT_EQ(NextTabStop(w.ExitButton), w.InFileBrowse);
  EXPECT_EQ(NextTabStop(w.InFileBrowse), w.Edit1);
  EXPECT_EQ(NextTabStop(w.Edit1), w.Memo1);
  EXPECT_EQ(w.focusWidget(), w.InFileBrowse);
  // These four have to carry a name for screen readers; the two text fields have no caption of
  // their own to give one.
  for (QWidget* field : std::initializer_list<QWidget*>{w.Edit1, w.Memo1, w.InFileBrowse, w.ExitButton})
    EXPECT_FALSE(field->accessibleName().isEmpty()) << field->objectName().toStdString();
}

TEST_F(TiomainTest, TheDialogsAndMessageBoxesAreThePlatformOnes) {
  const auto open = MakeOpenFileDialog(nullptr);
  EXPECT_EQ(open->windowTitle(), "Select Input File(s)");
  EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFiles);
  // Qt's own file dialog gives its parts fixed object names, and this finds the list of types by
  // such a name. A native dialog has no such child, so the assertion below also tells which kind
  // was made.
  auto* types = open->findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  QStringList shown;
  for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
  // The order counts as much as the words: the numbers that the tests queue as the chosen filter
  // start at 1 in this list, so AutoCAD, at index 4 here, is 5 there.
  EXPECT_EQ(shown, (QStringList{"USGS DAT files (.DAT)", "ARC/INFO export files (.e00)", "PSU DCW TXT files (.TXT)",
                                "MapInfo files (.MIF)", "AutoCAD files (.DXF)", "ESRI Shape files (.SHP)"}));

  const auto save = MakeSaveFileDialog(nullptr);
  EXPECT_EQ(save->windowTitle(), "Specify an Output File");
  EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
  // The dialog does not ask about a file that exists already. The run puts that question itself,
  // and the scripted dialogs see it as a Confirm message.
  EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(save->defaultSuffix(), "bdy");
  types = save->findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->itemText(0), "Quorvel Boundary Files (.BDY)");

  const auto folder = MakeSaveFolderDialog(nullptr);
  EXPECT_EQ(folder->windowTitle(), "Choose the Output Folder");
  EXPECT_EQ(folder->fileMode(), QFileDialog::Directory);

  struct Box {
    MessageKind Kind;
    const char* Caption;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Buttons;
  };
  const Box boxes[] = {{MessageKind::Error, "Error", QMessageBox::Critical, QMessageBox::Ok},
                       {MessageKind::Warning, "Warning", QMessageBox::Warning, QMessageBox::Ok},
                       {MessageKind::Confirm, "Confirm", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
                       {MessageKind::Information, "Information", QMessageBox::Information, QMessageBox::Ok}};
  for (const Box& b : boxes) {
    const auto box = MakeMessageBox(nullptr, b.Kind, "text");
    EXPECT_EQ(box->windowTitle(), b.Caption);
    EXPECT_EQ(box->icon(), b.Icon);
    EXPECT_EQ(box->standardButtons(), b.Buttons);
    EXPECT_EQ(box->text(), "text");
  }
  const auto error = MakeDefaultErrorBox(nullptr, "Invalid numeric input");
  EXPECT_EQ(error->windowTitle(), "TESSALINE");
  EXPECT_EQ(error->icon(), QMessageBox::Critical);
  EXPECT_EQ(error->standardButtons(), QMessageBox::Ok);
  // The box adds the full stop, so the messages passed to it come without one.
  EXPECT_EQ(error->text(), "Invalid numeric input.");
}

// On a file system that tells the cases apart, ROADS.DAT and roads.dat must
// both show under the DAT filter.
TEST_F(TiomainTest, TheOpenDialogMatchesNamesInEitherCase) {
  for (const char* name : {"ROADS.DAT", "roads.dat", "Rivers.Dat", "notes.txt"}) WriteFile(Data(name), "");
  const auto open = MakeOpenFileDialog(nullptr);
  open->setDirectory(data.path());
  open->selectNameFilter(OpenFilters().front());
  open->show();
  auto* list = open->findChild<QListView*>("listView");
  ASSERT_NE(list, nullptr);
  // Reads the names from the view and not from the folder. A row that the filter hides may still
  // be in the model, so each row is checked for being hidden.
  const auto visibleNames = [&] {
    QStringList names;
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < list->model()->rowCount(root); ++r)
      if (!list->isRowHidden(r)) names << list->model()->index(r, 0, root).data().toString();
    // The order in which the rows load does not matter after this. The sort tells cases apart:
    // "ROADS.DAT" comes before "Rivers.Dat" because capital O sorts before small i, and
    // "roads.dat" comes last.
    names.sort();
    return names;
  };
  // Qt's file-system model loads the folder in the background, so the names are polled for up to
  // five seconds instead of being read once. Three of the four files match; notes.txt has to stay
  // out.
  EXPECT_TRUE(QTest::qWaitFor([&] { return visibleNames().size() == 3; }, 5000)) << visibleNames().join(", ").toStdString();
  EXPECT_EQ(visibleNames(), (QStringList{"ROADS.DAT", "Rivers.Dat", "roads.dat"}));
}

TEST_F(TiomainTest, FirstUseProposesDatFilesAndACancelWritesNothing) {
  // No answer is queued, so the open dialog counts as cancelled and the command ends there.
  main->InFileBrowse->click();
  ASSERT_EQ(dialogs.Opens.size(), 1u);
  EXPECT_EQ(dialogs.Opens[0].Folder, "");
  EXPECT_EQ(dialogs.Opens[0].FileName, "*.dat");
  EXPECT_EQ(dialogs.Opens[0].FormatCode, 1);
  EXPECT_TRUE(dialogs.Saves.empty());
  EXPECT_FALSE(QFile::exists(SettingsPath()));
}

TEST_F(TiomainTest, AConversionIsRememberedForTheNextUse) {
  const QString input = MakeDat("Roads.DAT");
  const QString output = work.filePath("out.bdy");
  Choose({input}, 1, output);
  main->InFileBrowse->click();
  ASSERT_EQ(dialogs.Saves.size(), 1u);
  EXPECT_EQ(dialogs.Saves[0].Folder, "");
  // The proposed name is the input's name with its ending replaced, even though the input's ending
  // is in capitals.
  EXPECT_EQ(dialogs.Saves[0].FileName, "Roads.bdy");
  EXPECT_TRUE(dialogs.Errors.empty());
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Kind, MessageKind::Information);
  // The corners are the extremes of MakeDat's two points: 151.1 -33.9 is the south-west one and
  // 151.3 -33.5 the north-east one. The input has the longitude first, the report has the latitude
  // first and writes a negative one as S.
  EXPECT_EQ(dialogs.Messages[0].Text,
            "Procedure completed.\nCo-ordinates have been written as LATITUDE+LONGITUDE.\n"
            "SW corner=  33.90000S + 151.10000E\nNE corner=  33.50000S + 151.30000E");
  EXPECT_TRUE(QFile::exists(output));
  EXPECT_FALSE(status.isVisible());

  // Folder and name are stored apart, and the folder keeps its closing slash. The second click
  // below gets the input's two parts back in the same form.
  EXPECT_EQ(Setting("Directories", "InFile"), (data.path() + "/").toStdString());
  EXPECT_EQ(Setting("Files", "InFile"), "Roads.DAT");
  EXPECT_EQ(Setting("Files", "FileType"), "1");
  EXPECT_EQ(Setting("Directories", "OutFile"), (work.path() + "/").toStdString());
  EXPECT_EQ(Setting("Files", "OutFile"), "out.bdy");

  main->InFileBrowse->click();  // cancelled this time
  ASSERT_EQ(dialogs.Opens.size(), 2u);
  EXPECT_EQ(dialogs.Opens[1].Folder, data.path() + "/");
  EXPECT_EQ(dialogs.Opens[1].FileName, "Roads.DAT");
  EXPECT_EQ(dialogs.Opens[1].FormatCode, 1);
}

// The filter picked in the open dialog is not stored; the format of the last
// converted file is, and an unknown extension stores 0.
TEST_F(TiomainTest, FileTypeIsStoredOnlyAfterARun) {
  SetSetting("Files", "FileType", "1");
  const QString other = Data("points.csv");
  WriteFile(other, "1 2\r\n");
  // Filter 6 is picked for a file whose ending belongs to no filter. Neither 6 nor the stored 1
  // may come out at the end, so the 0 below can only come from the file.
  Choose({other}, 6, work.filePath("points.bdy"));
  std::string duringSave;
  // Reads the setting while the save dialog would be open, after the filter was picked, to show
  // that the pick alone has not changed it.
  dialogs.BeforeSave = [&] { duringSave = Setting("Files", "FileType"); };
  main->InFileBrowse->click();
  EXPECT_EQ(duringSave, "1");
  EXPECT_EQ(Setting("Files", "FileType"), "0");
  EXPECT_EQ(dialogs.UnitsShown, 1);

  // The next use starts from the stored 0; a cancelled save dialog stores
  // only what was read before the open dialog.
  Choose({MakeDat("a.dat")}, 1, std::nullopt);
  main->InFileBrowse->click();
  EXPECT_EQ(dialogs.Opens.back().FormatCode, 0);
  EXPECT_EQ(Setting("Files", "FileType"), "0");

  // Not an integer counts as missing.
  SetSetting("Files", "FileType", "DXF");
  // The queues are empty again, so this open dialog is cancelled; only the format it was offered
  // is of interest. "DXF" does not read as a number, so the default 1 takes its place.
  main->InFileBrowse->click();
  EXPECT_EQ(dialogs.Opens.back().FormatCode, 1);
}

// Fault: after one Cancel every later conversion did nothing, however the
// run had been stopped, until the program was started again.
TEST_F(TiomainTest, ARunAfterACancelConverts) {
  // The three ways to stop a run from its status window: the button, the Escape key and closing
  // the window. Each has to set the same state.
  const std::function<void()> stops[] = {[&] { status.CancelButton->click(); },
                                         [&] { QTest::keyClick(&status, Qt::Key_Escape); },
                                         [&] { status.close(); }};
  for (const auto& stop : stops) {
    // Start brings the status window into its running state without a conversion, so that the stop
    // has something to cancel. The conversion further down then has to begin with that cancel
    // cleared.
    status.Start("a.bdy", "a.dat");
    stop();
    ASSERT_TRUE(status.Cancelled());
    const QString output = work.filePath("after.bdy");
    // Each round writes the same name. A file left from the round before would satisfy the check
    // for existence even if the new run did nothing.
    QFile::remove(output);
    dialogs.Messages.clear();
    Choose({MakeDat("after.dat")}, 1, output);
    main->InFileBrowse->click();
    EXPECT_TRUE(QFile::exists(output));
    ASSERT_FALSE(dialogs.Messages.empty());
    EXPECT_TRUE(dialogs.Messages.back().Text.startsWith("Procedure completed.")) << dialogs.Messages.back().Text.toStdString();
  }
}

// Fault: a run whose last file wrote nothing offered "Show line work", which
// showed nothing, and reported corners of 31 digits.
TEST_F(TiomainTest, NothingWrittenIsSaidPlainlyWithoutShowLineWork) {
  const QString empty = Data("empty.dxf");
  // A DXF file that holds its end marker and nothing else: it can be read but has no lines to
  // write.
  WriteFile(empty, "0\r\nEOF\r\n");
  const QString csv = Data("points.csv");
  WriteFile(csv, "1 2\r\n");
  const struct {
    QString Input;
    const char* Said;
  } cases[] = {{empty, "No line work was written."}, {csv, "No file was converted."}};
  for (const auto& k : cases) {
    dialogs.Messages.clear();
    dialogs.CompletionsShown = 0;
    Choose({k.Input}, 5, work.filePath("nothing.bdy"));
    main->InFileBrowse->click();
    // The text is checked before the count, because a count of 0 alone would also pass if no
    // report had come.
    ASSERT_FALSE(dialogs.Messages.empty());
    EXPECT_TRUE(dialogs.Messages.back().Text.contains(k.Said)) << dialogs.Messages.back().Text.toStdString();
    EXPECT_EQ(dialogs.CompletionsShown, 0);
  }
}

// Fault: an illegal minimum distance was said only after the user had
// picked every input and the output.
TEST_F(TiomainTest, AnIllegalMinimumDistanceIsSaidBeforeTheDialogs) {
  main->Edit1->setText("3,5");
  // Answers are queued although none should be used. If the window did open its dialog, the run
  // would go on and the checks below would fail.
  Choose({MakeDat("a.dat")}, 1, work.filePath("a.bdy"));
  main->InFileBrowse->click();
  EXPECT_TRUE(dialogs.Opens.empty());
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Kind, MessageKind::Error);
  EXPECT_EQ(dialogs.Messages[0].Text, "Illegal value for Minimum distance between points");
}

// Fault: every warning of a batch stopped it in a box that named no file,
// and the report listed neither the warnings nor what was passed over.
TEST_F(TiomainTest, ABatchGoesOnPastWarningsAndTheReportListsThemByFile) {
  const QString empty = Data("empty.dxf");
  WriteFile(empty, "0\r\nEOF\r\n");
  const QString odd = Data("odd.csv");
  WriteFile(odd, "1 2\r\n");
  // The good files are put first and last, so b.bdy can only appear if the run went on past both
  // the empty file and the unknown one.
  const QStringList inputs = {MakeDat("a.dat"), empty, odd, MakeDat("b.dat")};
  dialogs.OpenAnswers.push_back(OpenChoice{inputs, 1});
  dialogs.FolderAnswers.push_back(work.path());
  main->InFileBrowse->click();
  EXPECT_TRUE(QFile::exists(work.filePath("a.bdy")));
  EXPECT_TRUE(QFile::exists(work.filePath("b.bdy")));
  ASSERT_FALSE(dialogs.Messages.empty());
  for (const Shown& m : dialogs.Messages) EXPECT_NE(m.Kind, MessageKind::Warning) << m.Text.toStdString();
  const QString report = dialogs.Messages.back().Text;
  EXPECT_TRUE(report.startsWith("Procedure completed.")) << report.toStdString();
  // The empty file counts twice, as converted and as warned about: a.dat, empty.dxf and b.dat make
  // the 3 converted, and odd.csv is the 1 skipped.
  EXPECT_TRUE(report.contains("3 files converted, 1 skipped, 1 warned about.")) << report.toStdString();
  EXPECT_TRUE(dialogs.Details.contains("empty.dxf: No line segments found")) << dialogs.Details.toStdString();
  EXPECT_TRUE(dialogs.Details.contains("Not a file type that is read")) << dialogs.Details.toStdString();
  // The status window still holds its last text after the run. The skipped file counts in the
  // numbering, so the last one is 4 of 4.
  EXPECT_EQ(status.Line(1), "File 4 of 4");
}

TEST_F(TiomainTest, TheUnitsDialogAnswersTheRun) {
  const QString other = Data("points.dxf");
  WriteFile(other, "0\r\nEOF\r\n");
  // Runs one conversion with the given answer to the units dialog and returns the last message.
  // The last one is taken because warnings about the empty DXF file may come before the report.
  const auto runWith = [&](std::function<int(QDialog&)> answer) {
    dialogs.Units = std::move(answer);
    dialogs.Messages.clear();
    Choose({other}, 5, work.filePath("points.bdy"));
    main->InFileBrowse->click();
    return dialogs.Messages.back().Text;
  };
  const QString metres = runWith([&](QDialog&) {
    // Sets the fixture's own dialog, which is the one the window was given in SetUp.
    units.RadioButton2->setChecked(true);
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(metres.contains("EASTING,NORTHING.")) << metres.toStdString();
  const QString cancelled = runWith([&](QDialog&) {
    EXPECT_TRUE(units.RadioButton2->isChecked());  // the last choice is still there
    return int(QDialog::Rejected);
  });
  // A cancelled units dialog gives latitude and longitude, although the second radio button is
  // still checked. The run therefore goes by how the dialog ended and not by the button alone.
  EXPECT_TRUE(cancelled.contains("LATITUDE+LONGITUDE.")) << cancelled.toStdString();
}

// Fault: for several inputs the save dialog said "select the directory only"
// but still demanded a file name; now only a folder is asked for.
TEST_F(TiomainTest, SeveralFilesAskOnlyForAFolderAndAreNamedAfterTheInputs) {
  const QStringList inputs{MakeDat("a.dat"), MakeDat("b.DAT"), MakeDat("c.dat")};
  QDir(work.path()).mkdir("out");
  // The stored output folder is where the chooser has to start, as the check of Folders shows. The
  // answer is a different folder, so start and result cannot be mixed up.
  SetSetting("Directories", "OutFile", (work.path() + "/").toStdString());
  dialogs.OpenAnswers.push_back(OpenChoice{inputs, 1});
  dialogs.FolderAnswers.push_back(work.filePath("out"));
  main->InFileBrowse->click();
  ASSERT_GE(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Kind, MessageKind::Information);
  EXPECT_EQ(dialogs.Messages[0].Text,
            "You have selected 3 files for conversion. Use the next dialogue box to select the directory only. "
            "File names will be allocated automatically.");
  EXPECT_TRUE(dialogs.Saves.empty());
  EXPECT_EQ(dialogs.Folders, std::vector<QString>{work.path() + "/"});
  for (const char* name : {"a.bdy", "b.bdy", "c.bdy"}) EXPECT_TRUE(QFile::exists(work.filePath("out/") + name)) << name;
  EXPECT_TRUE(dialogs.Errors.empty());
  EXPECT_EQ(Setting("Files", "InFile"), "a.dat");
  EXPECT_EQ(Setting("Directories", "OutFile"), (work.path() + "/out/").toStdString());

  // A cancelled folder chooser converts nothing.
  QDir(work.filePath("out")).removeRecursively();
  // FolderAnswers is empty by now, so this second chooser counts as cancelled.
  dialogs.OpenAnswers.push_back(OpenChoice{inputs, 1});
  main->InFileBrowse->click();
  EXPECT_EQ(dialogs.Folders.size(), 2u);
  EXPECT_FALSE(QFile::exists(work.filePath("a.bdy")));
}

TEST_F(TiomainTest, AMissingFirstFileIsToldAndNoOutputIsAsked) {
  const QString missing = Data("gone.dat");
  dialogs.OpenAnswers.push_back(OpenChoice{{missing}, 1});
  main->InFileBrowse->click();
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Kind, MessageKind::Warning);
  EXPECT_EQ(dialogs.Messages[0].Text, "File not found: " + missing);
  EXPECT_TRUE(dialogs.Saves.empty());
  // The chosen name is stored although nothing was converted. The type is 1, the value of a first
  // use, since no run has set another.
  EXPECT_EQ(Setting("Files", "InFile"), "gone.dat");
  EXPECT_EQ(Setting("Files", "FileType"), "1");
}

TEST_F(TiomainTest, AnErrorThatLeavesTheRunIsShownAndFileTypeIsNotStored) {
  // 3 is neither the picked filter nor the format of a .dat file, so finding it again afterwards
  // shows that no format from this run was stored.
  SetSetting("Files", "FileType", "3");
  Choose({MakeDat("a.dat")}, 1, work.filePath("no such folder/a.bdy"));
  main->InFileBrowse->click();
  EXPECT_EQ(dialogs.Errors, std::vector<QString>{"Invalid filename: " + work.filePath("no such folder/a.bdy")});
  EXPECT_EQ(Setting("Files", "FileType"), "3");
  // The error leaves the run early, and the state set for its duration has to be undone on that
  // way out too. Otherwise the button would stay off and no further conversion could be started.
  EXPECT_FALSE(main->RunInProgress());
  EXPECT_TRUE(main->InFileBrowse->isEnabled());
}

// The engine tells how far it has read at every fill of its input buffer; by
// the end of a file larger than the buffer the bar is full. Until the engine
// tells at all, the test says so and skips.
TEST_F(TiomainTest, TheBarIsFullAtTheEndOfALargeFile) {
  // 10000 segments of 32 bytes make 320000 bytes, more than the 262144 the next line asks for.
  // With fewer than 8193 segments that assertion would stop the test.
  const QString input = MakeDat("big.dat", 10000);
  ASSERT_GT(QFileInfo(input).size(), 256 * 1024);
  Choose({input}, 1, work.filePath("big.bdy"));
  main->InFileBrowse->click();
  ASSERT_TRUE(dialogs.Errors.empty());
  ASSERT_TRUE(dialogs.Messages.back().Text.startsWith("Procedure completed."));
  // A negative value means that no progress has been told, which differs from a progress of 0.
  if (status.Progress() < 0) GTEST_SKIP() << "the engine does not call Host::SetProgress yet";
  EXPECT_EQ(status.Progress(), 1000);
  // The value is there at once, while the bar itself gets a moment and a turn of the event loop to
  // follow it.
  QTest::qWait(40);
  EXPECT_EQ(status.ProgressBar->value(), 1000);
}

// "Show line work" on the completion report opens a Preview of the last output.
TEST_F(TiomainTest, ShowLineWorkOpensAPreviewOfTheLastOutput) {
  dialogs.ShowLineWork = true;
  // With two inputs the folder answer below is the one used, and the save answer stays in its
  // queue. The preview has to show b.bdy, the output of the second file, not the a.bdy queued
  // here.
  Choose({MakeDat("a.dat"), MakeDat("b.dat")}, 1, work.filePath("a.bdy"));
  dialogs.FolderAnswers.push_back(work.path());
  main->InFileBrowse->click();
  ASSERT_TRUE(dialogs.Errors.empty());
  ASSERT_TRUE(dialogs.Messages.back().Text.startsWith("Procedure completed."));
  // LastPreview has to be checked before use: it can be null when no preview was opened.
  ASSERT_FALSE(main->LastPreview.isNull());
  auto* preview = qobject_cast<Preview*>(main->LastPreview.data());
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_TRUE(preview->FactsText().contains("b.bdy")) << preview->FactsText().toStdString();
  preview->close();
}

// The real report box: OK stays the default, beside the second button.
TEST(CompletionBox, OkIsTheDefaultBesideShowLineWork) {
  // Completion blocks until the box is closed, so the checks are queued before the call and run
  // from the box's own event loop. The click at their end closes the box and gives the call below
  // its true.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
    QAbstractButton* show = nullptr;
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "Show line work") show = b;
    ASSERT_NE(show, nullptr);
    show->click();
  });
  Dialogs dialogs;
  EXPECT_TRUE(dialogs.Completion(nullptr, "Procedure completed.", {}, true));
}

// Fault: with a configuration folder that could not be written every try
// ended with "Unable to write to .../tessaline.ini." and nothing converted.
TEST_F(TiomainTest, SettingsThatCannotBeWrittenAreToldOnceAndTheFilesConvertAnyway) {
  // The settings folder is replaced by a plain file of the same name, so the settings file can
  // neither be found nor created there. The window was made before this, as it is in SetUp.
  const QString folder = QFileInfo(SettingsPath()).path();
  QDir(folder).removeRecursively();
  WriteFile(folder, "not a folder");
  Choose({MakeDat("a.dat")}, 1, work.filePath("a.bdy"));
  Choose({MakeDat("b.dat")}, 1, work.filePath("b.bdy"));
  main->InFileBrowse->click();
  main->InFileBrowse->click();
  // Removed before the checks, because a failed assertion leaves the test at once and the file
  // would then block the settings of the tests that follow.
  QFile::remove(folder);
  EXPECT_TRUE(dialogs.Errors.empty());
  // One warning and two reports. A second warning from the second click would make it four.
  ASSERT_EQ(dialogs.Messages.size(), 3u);
  EXPECT_EQ(dialogs.Messages[0].Kind, MessageKind::Warning);
  EXPECT_EQ(dialogs.Messages[0].Text, "Unable to write to " + SettingsPath() + ".");
  for (int i : {1, 2}) EXPECT_TRUE(dialogs.Messages[i].Text.startsWith("Procedure completed.")) << i;
  EXPECT_EQ(dialogs.Saves.size(), 2u);
  EXPECT_TRUE(QFile::exists(work.filePath("a.bdy")));
  EXPECT_TRUE(QFile::exists(work.filePath("b.bdy")));
}

// Fault: after an error the status window stayed on top with a live Cancel
// and covered the next command's dialogs.
TEST_F(TiomainTest, ARunEndsWithItsStatusWindowHiddenWhateverEndsIt) {
  main->show();
  // Both start as true, so the checks also fail when the hook that should clear them was not
  // called.
  bool statusUpAtError = true, statusUpAtOpen = true;
  dialogs.OnError = [&] { statusUpAtError = status.isVisible(); };
  Choose({MakeDat("a.dat", 50)}, 1, work.filePath("no such folder/a.bdy"));
  main->InFileBrowse->click();
  ASSERT_EQ(dialogs.Errors.size(), 1u);
  EXPECT_FALSE(statusUpAtError);
  EXPECT_FALSE(status.isVisible());
  // A run that ends by an error must not look like one that the user stopped.
  EXPECT_FALSE(status.Cancelled());

  // Messages during a run belong to the status window, which is then up.
  const QStringList inputs{MakeDat("b.dat"), MakeDat("c.dat")};
  // An output that exists already makes the run ask before it replaces the file, which gives a
  // message from the middle of a run. ConfirmAnswer is true, so the run goes on.
  WriteFile(work.filePath("c.bdy"), "old");
  dialogs.OpenAnswers.push_back(OpenChoice{inputs, 1});
  dialogs.FolderAnswers.push_back(work.path());
  main->InFileBrowse->click();
  // In order: the note that only a folder will be asked for, the question about c.bdy, and the
  // report. The failed run above went to Errors and adds nothing here.
  ASSERT_EQ(dialogs.Messages.size(), 3u);
  EXPECT_EQ(dialogs.Messages[1].Kind, MessageKind::Confirm);
  EXPECT_EQ(dialogs.Messages[1].Parent, &status);
  EXPECT_EQ(dialogs.Messages[2].Kind, MessageKind::Information);
  // By the time of the report the status window is hidden, so the main window owns the box.
  EXPECT_EQ(dialogs.Messages[2].Parent, main.get());

  dialogs.BeforeSave = [&] { statusUpAtOpen = status.isVisible(); };
  Choose({MakeDat("d.dat")}, 1, std::nullopt);
  main->InFileBrowse->click();
  EXPECT_FALSE(statusUpAtOpen);
}

namespace {

// The darkest pixel inside a button, its text, and its face beside the text.
struct Ink {
  QRgb Text, Face;
};
Ink InkOf(QWidget& button) {
  const QImage image = button.grab().toImage();
  // Starts from white, so that any darker pixel replaces it. The face is taken near the left edge
  // at half height, away from the centred caption, and the margin of 4 pixels keeps the button's
  // frame out of the search.
  Ink ink{qRgb(255, 255, 255), image.pixel(4, image.height() / 2)};
  for (int y = 4; y < image.height() - 4; ++y)
    for (int x = 4; x < image.width() - 4; ++x)
      if (qGray(image.pixel(x, y)) < qGray(ink.Text)) ink.Text = image.pixel(x, y);
  return ink;
}

// The contrast ratio of two colours as the accessibility guidelines count it.
double Contrast(QRgb a, QRgb b) {
  // Relative luminance, from 0 for black to 1 for white. Each channel is first made linear, then
  // weighted by how bright the eye finds it; the three weights add up to 1.
  const auto luminance = [](QRgb c) {
    const auto linear = [](int v) {
      const double s = v / 255.0;
      // Channel levels 0 to 10 take the straight part, as 10 / 255 is 0.0392; from 11 on the power
      // curve applies.
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. Black on white
  // gives 1.05 / 0.05 = 21, and two equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Fault: Exit kept forced black text during a run, so it looked enabled while
// clicks did nothing.
TEST_F(TiomainTest, AButtonThatIsOffLooksOffAndStaysReadable) {
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  for (QPushButton* b : {main->ExitButton, main->InFileBrowse}) {
    // Taken while the button is on, as the measure for the second picture. The button is put back
    // on before the checks, so the two pictures differ in that state alone.
    const Ink on = InkOf(*b);
    b->setEnabled(false);
    const Ink off = InkOf(*b);
    b->setEnabled(true);
    const std::string name = b->objectName().toStdString();
    // Off has to be lighter than on by at least 64 of the 255 grey levels, yet the next check
    // keeps it from fading too far: 4.5 is the guidelines' lowest ratio for normal text.
    EXPECT_GE(qGray(off.Text) - qGray(on.Text), 64) << name << ": looks the same on and off";
    EXPECT_GE(Contrast(off.Text, off.Face), 4.5) << name << ": cannot be read when off";
  }
}

// Fault: only Space pressed the focused button on the main window.
TEST_F(TiomainTest, EnterPressesTheFocusedButtonAndAltXExits) {
  // The main Return key and the Enter key of the number pad are different keys in Qt, so both are
  // tried.
  const std::pair<Qt::Key, Qt::KeyboardModifiers> enters[] = {{Qt::Key_Return, Qt::NoModifier},
                                                              {Qt::Key_Enter, Qt::KeypadModifier}};
  // Waits until the window is active, since keyboard focus and shortcuts depend on that and not
  // only on the window being visible.
  const auto shown = [](Tiomain& w) {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
  };
  ASSERT_TRUE(shown(*main));
  for (const auto& [key, modifiers] : enters) {
    // Each press opens a dialog that is cancelled at once, as no answer is queued, so the count
    // goes up by one and the window is ready for the next key.
    const std::size_t opened = dialogs.Opens.size();
    main->InFileBrowse->setFocus();
    QTest::keyClick(main->InFileBrowse, key, modifiers);
    EXPECT_EQ(dialogs.Opens.size(), opened + 1) << key;
  }
  // Enter in the distance box presses nothing.
  main->Edit1->setFocus();
  QTest::keyClick(main->Edit1, Qt::Key_Return);
  // Still the two from the loop above.
  EXPECT_EQ(dialogs.Opens.size(), 2u);

  for (const auto& [key, modifiers] : enters) {
    // A new window for each key, because Exit closes it. It is not given the status and units
    // windows, as it does not convert anything.
    Tiomain w(&dialogs);
    ASSERT_TRUE(shown(w));
    w.ExitButton->setFocus();
    QTest::keyClick(w.ExitButton, key, modifiers);
    EXPECT_FALSE(w.isVisible()) << key;
  }
  // Alt+X presses "E&xit" from wherever the focus is; the press shows for a
  // moment first.
  for (int focus = 0; focus < 3; ++focus) {
    Tiomain w(&dialogs);
    ASSERT_TRUE(shown(w));
    QWidget* const focused[] = {w.Edit1, w.Memo1, w.InFileBrowse};
    focused[focus]->setFocus();
    QTest::keyClick(focused[focus], Qt::Key_X, Qt::AltModifier);
    // Polled, unlike the check after Enter above, because the window closes only after the button
    // has been shown pressed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000)) << focused[focus]->objectName().toStdString();
  }
}

TEST_F(TiomainTest, ClosingReleasesTheSettingsAndRemovesTheTemporaryFile) {
  // work is the current folder, so this is the file the window finds under its bare name when it
  // closes.
  WriteFile(work.filePath("TEMP.$$$"), "left over");
  main->show();
  main->ExitButton->click();
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(main->SettingsOpen());
  EXPECT_FALSE(QFile::exists(work.filePath("TEMP.$$$")));
}

// While a run is in progress a second selection is refused, and closing the
// main window cancels the run and closes once the run has returned, after
// its last settings write.
TEST_F(TiomainTest, ARunIsNeverEnteredTwiceAndACloseWaitsForIt) {
  // 4 is not what this run would store, so the 1 read at the end shows that the run made its last
  // write although the window had been told to close.
  SetSetting("Files", "FileType", "4");
  Choose({MakeDat("big.dat", 50)}, 1, work.filePath("big.bdy"));
  main->show();
  bool looked = false;
  // Posted before the click and delivered while the run handles events, so the code acts in the
  // middle of the conversion. It is queued because a direct call would run before the click, with
  // no run in progress.
  QMetaObject::invokeMethod(
      main.get(),
      [&] {
        looked = true;
        EXPECT_TRUE(main->RunInProgress());
        EXPECT_FALSE(main->InFileBrowse->isEnabled());
        EXPECT_FALSE(main->ExitButton->isEnabled());
        // Calls the handler directly, which gets past the disabled button; the handler has to
        // refuse by itself. The click on the next line is stopped by Qt, since a disabled button
        // ignores it.
        main->InFileBrowseClick();  // as if a click got through
        main->InFileBrowse->click();
        EXPECT_EQ(dialogs.Opens.size(), 1u);
        // The Confirm box is answered with yes, so this cancels the run, but the settings stay
        // open until the run has returned.
        main->close();
        EXPECT_TRUE(main->SettingsOpen());
        EXPECT_TRUE(status.Cancelled());
      },
      Qt::QueuedConnection);
  main->InFileBrowse->click();
  // Without this the test would pass even if the queued code, with the checks inside it, had not
  // run.
  EXPECT_TRUE(looked);
  EXPECT_EQ(dialogs.Opens.size(), 1u);
  // Asked first; then no report, only what the stop left.
  ASSERT_EQ(dialogs.Messages.size(), 2u);
  EXPECT_EQ(dialogs.Messages[0].Kind, MessageKind::Confirm);
  EXPECT_EQ(dialogs.Messages[0].Text, "A conversion is running. Stop it and exit?");
  EXPECT_EQ(dialogs.Messages[1].Kind, MessageKind::Warning);
  EXPECT_EQ(dialogs.Messages[1].Text, "Stopped: big.bdy was not written");
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(main->SettingsOpen());
  // Read after the window has closed. The stopped run still stored the format of its file in place
  // of the 4.
  EXPECT_EQ(Setting("Files", "FileType"), "1");
}

// Fault: closing the main window during a run stopped it without a word.
// Now it asks; No lets the run finish and keeps the window.
TEST_F(TiomainTest, ClosingDuringARunAsksFirst) {
  Choose({MakeDat("big.dat", 50)}, 1, work.filePath("big.bdy"));
  main->show();
  dialogs.ConfirmAnswer = false;
  // Queued for the same reason as in the test above: the close has to arrive while the run is
  // going on.
  QMetaObject::invokeMethod(main.get(), [&] { main->close(); }, Qt::QueuedConnection);
  main->InFileBrowse->click();
  ASSERT_FALSE(dialogs.Messages.empty());
  EXPECT_EQ(dialogs.Messages[0].Text, "A conversion is running. Stop it and exit?");
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(QFile::exists(work.filePath("big.bdy")));
  // The question comes first and the report last, so the run went on to its normal end after the
  // No.
  EXPECT_TRUE(dialogs.Messages.back().Text.startsWith("Procedure completed.")) << dialogs.Messages.back().Text.toStdString();
  EXPECT_EQ(main->focusWidget(), main->InFileBrowse);  // back where a run starts
}

TEST(TiomainReal, TheRealDialogsCarryAFileThroughARun) {
  // There is no fixture here, so the test clears the settings itself, both before and after.
  QFile::remove(SettingsPath());
  QTemporaryDir dir;
  const QString input = dir.filePath("coast.dat");
  WriteFile(input, "# -b\r\n10 50\r\n11 51\r\n");
  const QString output = dir.filePath("coast-out.bdy");
  // Made without scripted dialogs, so the window shows the real ones.
  Tiomain main;
  TStatusForm status;
  TCoOrdUnitstDlg units;
  main.UseWindows(status, units);
  main.show();
  QString report;
  // The steps are used in order, one for each modal window that comes up. A step that meets
  // another window than it expects hands it to Refuse, and Done tells at the end how many steps
  // were used.
  ModalScript script({
      [&](QWidget* w) {
        auto* open = qobject_cast<QFileDialog*>(w);
        if (open == nullptr) return Refuse(w);
        EXPECT_EQ(open->windowTitle(), "Select Input File(s)");
        open->selectNameFilter(OpenFilters()[4]);  // AutoCAD: the run asks for units
        open->selectFile(input);
        // accept is protected in QFileDialog, so it is called by name through Qt's meta-object
        // system.
        QMetaObject::invokeMethod(open, "accept");
      },
      [&](QWidget* w) {
        auto* save = qobject_cast<QFileDialog*>(w);
        if (save == nullptr) return Refuse(w);
        EXPECT_EQ(save->windowTitle(), "Specify an Output File");
        save->selectFile(output);
        QMetaObject::invokeMethod(save, "accept");
      },
      [&](QWidget* w) {
        // The input is a .dat file, so it is the AutoCAD filter picked in the first step that
        // brings up the units dialog. Seeing any other window here means that the filter was lost
        // on the way.
        if (w != &units) return Refuse(w, "the filter picked in the dialog did not reach the run");
        units.OKBtn->click();
      },
      [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr) return Refuse(w);
        EXPECT_EQ(box->windowTitle(), "Information");
        report = box->text();
        box->button(QMessageBox::Ok)->click();
      },
  });
  main.InFileBrowse->click();
  EXPECT_EQ(script.Done(), 4u);
  EXPECT_TRUE(report.startsWith("Procedure completed.")) << report.toStdString();
  EXPECT_TRUE(QFile::exists(output));
  const IniFile ini(QFile::encodeName(SettingsPath()).toStdString());
  EXPECT_EQ(ini.ReadString("Files", "InFile", ""), "coast.dat");
  EXPECT_EQ(ini.ReadString("Files", "OutFile", ""), "coast-out.bdy");
  // The stored type follows the converted .dat file and not the picked filter, which would be 5.
  // The default -1 would show a missing key.
  EXPECT_EQ(ini.ReadInteger("Files", "FileType", -1), 1);
  main.close();
  QFile::remove(SettingsPath());
}

// Fault: with several inputs the save dialog asked for a folder in words but
// still demanded a file name. The folder chooser's answer reaches the run.
TEST(TiomainReal, SeveralFilesGoThroughTheFolderChooser) {
  QFile::remove(SettingsPath());
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("in");
  QDir(dir.path()).mkdir("out");
  for (const char* name : {"in/a.dat", "in/b.dat"}) WriteFile(dir.filePath(name), "# -b\r\n10 50\r\n11 51\r\n");
  Tiomain main;
  TStatusForm status;
  TCoOrdUnitstDlg units;
  main.UseWindows(status, units);
  main.show();
  // Answers a message box after checking its title. It serves for both boxes of this test: the
  // note before the folder chooser and the report at the end.
  const auto press = [](QWidget* w, const char* title, QMessageBox::StandardButton button) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box == nullptr) return Refuse(w);
    EXPECT_EQ(box->windowTitle(), title);
    box->button(button)->click();
  };
  ModalScript script({
      [&](QWidget* w) {
        auto* open = qobject_cast<QFileDialog*>(w);
        if (open == nullptr) return Refuse(w);
        open->setDirectory(dir.filePath("in"));
        // Several names go into Qt's name field at once when each is in double quotes. They are
        // taken relative to the folder set on the line above.
        open->findChild<QLineEdit*>("fileNameEdit")->setText("\"a.dat\" \"b.dat\"");
        QMetaObject::invokeMethod(open, "accept");
      },
      [&](QWidget* w) { press(w, "Information", QMessageBox::Ok); },
      [&](QWidget* w) {
        auto* folder = qobject_cast<QFileDialog*>(w);
        if (folder == nullptr) return Refuse(w);
        EXPECT_EQ(folder->windowTitle(), "Choose the Output Folder");
        EXPECT_EQ(folder->fileMode(), QFileDialog::Directory);
        // Typed whole, as a person would: selecting waits on the dialog's
        // file-system model, which fills in later on a busy machine.
        folder->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("out"));
        QMetaObject::invokeMethod(folder, "accept");
      },
      [&](QWidget* w) { press(w, "Information", QMessageBox::Ok); },
  });
  main.InFileBrowse->click();
  // Four windows: the open dialog, the note, the folder chooser and the report. The .dat filter is
  // left as it was, so no units dialog comes between them.
  EXPECT_EQ(script.Done(), 4u);
  EXPECT_TRUE(QFile::exists(dir.filePath("out/a.bdy")));
  EXPECT_TRUE(QFile::exists(dir.filePath("out/b.bdy")));
  main.close();
  QFile::remove(SettingsPath());
}

// Fault half of the same: a name typed without an ending now gets "bdy".
TEST(TiomainReal, TheSaveDialogAddsTheEndingToANameWithout) {
  QTemporaryDir dir;
  // The ending is added only to a name that has none. One that is there is kept, in its own case
  // and even when it is not a BDY one.
  const std::pair<const char*, const char*> cases[] = {
      {"coast", "coast.bdy"}, {"coast.BDY", "coast.BDY"}, {"coast.txt", "coast.txt"}};
  for (const auto& [typed, saved] : cases) {
    const auto save = MakeSaveFileDialog(nullptr);
    save->setDirectory(dir.path());
    save->show();
    save->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
    // The dialog is shown without exec(), so accept works at once and its result can be read on
    // the next line. A dialog that refused the name would still have the result Rejected, which is
    // 0.
    QMetaObject::invokeMethod(save.get(), "accept");
    ASSERT_EQ(save->result(), QDialog::Accepted) << typed;
    EXPECT_EQ(save->selectedFiles(), QStringList{dir.filePath(saved)}) << typed;
  }
}
