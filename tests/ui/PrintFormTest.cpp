/*
 * Tests the print settings dialog TPrintForm: the controls filled from TPrintPreferences, the
 * filtering of margin input, and the refusals that come before any file is asked for. It also
 * covers PDF output with its file name question and what FormClose writes back. The fixture
 * replaces the file, font and printer dialogs with hooks whose answers each test sets, and
 * TFakeMessageBoxes records every message shown and answers from its Answers list. Some tests call
 * the form's click handlers directly. Others run Execute's modal loop and act on the dialog from a
 * zero-delay timer once it is up. A TPrintSession handed to the form carries the last PDF folder
 * and file, and the paper choice, from one dialog to the next.
 */
#include "support/FakeMessageBoxes.h"
#include "support/FileBytes.h"
#include "support/SmallDevice.h"
#include "ui/Print.h"

#include "report/ReportFont.h"
#include "support/SampleDecoders.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// "-layout" keeps the page's line layout and "-" sends the text to standard output, which is read
// after waiting up to 30 seconds. If the tool is missing or fails, the result is empty, so a
// contains check fails instead of the test crashing.
QString PdfText(const QString &path) {
  QProcess process;
  process.start("pdftotext", {"-layout", path, "-"});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Where a report goes when none went anywhere before: the documents folder where there is one.
QString FirstReportFolder() {
  // A documents location that is not an existing directory is not used; the home folder is
  // returned instead.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Sends a FocusOut straight to the field, so the form's leave handling runs without moving real
// focus or showing a window.
void Leave(QLineEdit *edit) {
  QFocusEvent event(QEvent::FocusOut);
  QApplication::sendEvent(edit, &event);
}

// This is the matching FocusIn, sent the same way. The margin tests send it before typing so the
// form sees the field as entered.
void Enter(QLineEdit *edit) {
  QFocusEvent event(QEvent::FocusIn);
  QApplication::sendEvent(edit, &event);
}

class PrintForm : public ::testing::Test {
protected:
  // Dir must be valid because PdfAnswer points into it. The sample series-3 configuration gets
  // user codes in slots 1 and 5 so that a printed report has users to list.
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Qor1Series3.ApplyTo(Config);
    Config.UserCodes[1].Code = "1234";
    Config.UserCodes[5].Code = "5678";
    // Each file question is counted, so tests can prove a refusal came before the file dialog. The
    // lambda returns PdfAnswer as it stands at call time, so a test may change it after SetUp.
    Hooks.AskPdfFileName = [this](QWidget *, const QString &) {
      ++FileQuestions;
      return PdfAnswer;
    };
    Hooks.ChooseFont = [this](const QFont &, QWidget *) { return FontAnswer; };
    Hooks.SelectPrinter = [this](QPrinter &, QWidget *) { return PrinterAnswer; };
    // This default answer is a new file in the temporary folder, so printing succeeds unless a
    // test changes it.
    PdfAnswer = Dir.filePath("report.pdf");
  }
  // The form is built from Config, Preferences and CurrentPrinter as they stand now, so a test
  // sets those first. A form made after FormClose shows what was written back.
  std::unique_ptr<TPrintForm> MakeForm() {
    return std::make_unique<TPrintForm>(nullptr, Config, Preferences, CurrentPrinter, Hooks);
  }

  // This is declared first so it outlives every form a test makes.
  TFakeMessageBoxes Boxes;
  QTemporaryDir Dir;
  TDecoderConfiguration Config;
  TPrintPreferences Preferences;
  QString CurrentPrinter;
  TPrintFormHooks Hooks;
  QString PdfAnswer;
  int FileQuestions = 0;
  // It stays empty (the font dialog cancelled) unless a test sets a font.
  std::optional<QFont> FontAnswer;
  // An empty answer here leaves the printer as it was in the tests below.
  QString PrinterAnswer;
};

// The cases show the display rules. The " on PORT:" tail is dropped but the space before "on"
// stays. A network name shows only the part after the server. Plain and empty names are unchanged.
TEST(PrintFormPrinterName, ShowsThePrintersNameAlone) {
  const struct {
    const char *Entry;
    const char *Shown;
  } cases[] = {
      {"HP LaserJet 4 on LPT1:", "HP LaserJet 4 "},
      {"\\\\OFFICE-SERVER\\Reception Laser", "Reception Laser"},
      {"Local Printer", "Local Printer"},
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TPrintForm::PrinterDisplayName(c.Entry), c.Shown) << c.Entry;
}

// Only a whole number is stored, with leading zeros accepted ("007" is 7). A fraction such as
// "12.5", or empty text, stores 10.
TEST(PrintFormStoredMargin, KeepsWholeNumbersAndStoresTenForTheRest) {
  EXPECT_EQ(TPrintForm::StoredMargin("7"), 7);
  EXPECT_EQ(TPrintForm::StoredMargin("007"), 7);
  EXPECT_EQ(TPrintForm::StoredMargin("0"), 0);
  EXPECT_EQ(TPrintForm::StoredMargin("12.5"), 10);
  EXPECT_EQ(TPrintForm::StoredMargin(""), 10);
}

TEST_F(PrintForm, OpensWithThePreferences) {
  // By the checks below, the values run as follows. First come the top, bottom, left and right
  // margins. Then Portrait is off, settings and users are off, and blank codes is on. Last come
  // the font name, the size, and the style, where 1 means bold.
  Preferences = {3, 4, 5, 6, false, false, false, true, "Courier New", 12, 1};
  const auto form = MakeForm();
  EXPECT_EQ(form->windowTitle(), "Print Settings");
  EXPECT_EQ(form->size(), QSize(329, 272));
  EXPECT_EQ(form->TopMarginEdit->text(), "3");
  EXPECT_EQ(form->BottomMarginEdit->text(), "4");
  EXPECT_EQ(form->LeftMarginEdit->text(), "5");
  EXPECT_EQ(form->RightMarginEdit->text(), "6");
  EXPECT_TRUE(form->LandscapeRadioButton->isChecked());
  EXPECT_FALSE(form->PrintDecoderSettingCheckBox->isChecked());
  EXPECT_FALSE(form->PrintUsersCheckBox->isChecked());
  EXPECT_TRUE(form->PrintBlankCodesCheckBox->isChecked());
  // Blank codes is disabled because users are not printed; the box only applies alongside the user
  // list.
  EXPECT_FALSE(form->PrintBlankCodesCheckBox->isEnabled());
  EXPECT_EQ(form->ReportFont().family(), "Courier New");
  EXPECT_TRUE(form->ReportFont().bold());
  // No printer is installed here: reports go to a PDF file.
  EXPECT_EQ(form->PrinterNameLabel->text(), TPrintForm::PdfPrinterName);
  EXPECT_EQ(form->TopMarginEdit->maxLength(), 5);
  EXPECT_TRUE(form->PrintButton->isDefault());
}

// The tick survives while the box is disabled, so turning users back on restores the earlier
// choice.
TEST_F(PrintForm, PrintUserCodesEnablesBlankCodesWithoutChangingItsTick) {
  Preferences.PrintBlankCodes = true;
  const auto form = MakeForm();
  ASSERT_TRUE(form->PrintBlankCodesCheckBox->isEnabled());
  form->PrintUsersCheckBox->click();
  EXPECT_FALSE(form->PrintBlankCodesCheckBox->isEnabled());
  EXPECT_TRUE(form->PrintBlankCodesCheckBox->isChecked());
  form->PrintUsersCheckBox->click();
  EXPECT_TRUE(form->PrintBlankCodesCheckBox->isEnabled());
  EXPECT_TRUE(form->PrintBlankCodesCheckBox->isChecked());
}

// The caret goes to position 2, the end of the default "10". Letters, comma, minus and space are
// dropped, while ".5" is kept. Deleting the final digit leaves "10.", which is accepted because
// one point with nothing after it still reads as a number being typed.
TEST_F(PrintForm, MarginFieldsTakeOnlyDigitsAndOnePoint) {
  const auto form = MakeForm();
  QLineEdit *edit = form->LeftMarginEdit;
  Enter(edit);
  edit->setCursorPosition(2);
  QTest::keyClicks(edit, "a,-e ");
  EXPECT_EQ(edit->text(), "10");
  QTest::keyClicks(edit, ".5");
  EXPECT_EQ(edit->text(), "10.5");
  // A second point is undone at once, the caret back where it was.
  edit->setCursorPosition(1);
  QTest::keyClick(edit, '.');
  EXPECT_EQ(edit->text(), "10.5");
  EXPECT_EQ(edit->cursorPosition(), 1);
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), "10.");
}

// Inserted text is judged as a whole. Putting "x1" at caret 2 is undone, and both the text and the
// caret go back. After Right arrow has recorded the caret, the text "3.25" replacing the whole
// selection is kept.
TEST_F(PrintForm, PastedTextThatIsNoNumberIsUndone) {
  const auto form = MakeForm();
  QLineEdit *edit = form->TopMarginEdit;
  Enter(edit);
  edit->setCursorPosition(1);
  QTest::keyClick(edit, Qt::Key_Right); // remembers the caret at 2
  edit->insert("x1");
  EXPECT_EQ(edit->text(), "10");
  EXPECT_EQ(edit->cursorPosition(), 2);
  edit->selectAll();
  // A key press with no character comes after selectAll. Once "." is rejected, the whole selection
  // is what the form puts back.
  QTest::keyClick(edit, Qt::Key_Shift);
  edit->insert(".");
  EXPECT_EQ(edit->text(), "10");
  EXPECT_EQ(edit->selectedText(), "10");
  edit->insert("3.25");
  EXPECT_EQ(edit->text(), "3.25");
}

// While the field has focus it may be empty; only leaving it writes "0".
TEST_F(PrintForm, LeavingAnEmptyMarginFieldFillsInZero) {
  const auto form = MakeForm();
  QLineEdit *edit = form->BottomMarginEdit;
  Enter(edit);
  edit->clear();
  EXPECT_EQ(edit->text(), "");
  Leave(edit);
  EXPECT_EQ(edit->text(), "0");
}

// Blank codes alone prints nothing, because it only adds to the user list. The refusal comes
// before the file question, so no PDF is made, and the dialog is neither accepted nor rejected.
TEST_F(PrintForm, NothingToPrintIsRefusedAndTheDialogStaysOpen) {
  const auto form = MakeForm();
  form->PrintDecoderSettingCheckBox->setChecked(false);
  form->PrintUsersCheckBox->setChecked(false);
  form->PrintBlankCodesCheckBox->setChecked(true);
  form->PrintButtonClick();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Nothing to print.\n\nSelect Settings and Options and/or User Codes.");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Error");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
  EXPECT_FALSE(form->Printed());
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(FileQuestions, 0);
  EXPECT_FALSE(QFile::exists(PdfAnswer));
}

// Top and bottom margins that together leave no height are refused before the file question. The
// typed values stay in the fields for correcting.
TEST_F(PrintForm, MarginsWithoutRoomAreRefusedBeforeAnyFileIsAskedFor) {
  const auto form = MakeForm();
  form->TopMarginEdit->setText("150");
  form->BottomMarginEdit->setText("147");
  form->PrintButtonClick();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Margins leave no printable area.\n\nReset margins and try again.");
  EXPECT_FALSE(form->Printed());
  EXPECT_EQ(FileQuestions, 0);
  EXPECT_EQ(form->TopMarginEdit->text(), "150");
}

// Everything changed in the dialog is dropped on Cancel, including a printer chosen through the
// hook. FormClose leaves CurrentPrinter and Preferences as they were, and a new form shows the
// default left margin of 10 and the PDF printer again.
TEST_F(PrintForm, CancelKeepsTheFormerPrinterAndPreferences) {
  CurrentPrinter = "";
  const TPrintPreferences before = Preferences;
  const auto form = MakeForm();
  PrinterAnswer = "Office Laser on LPT1:";
  form->SelectPrinterButtonClick();
  // The trailing space stays, as PrinterDisplayName keeps it.
  EXPECT_EQ(form->PrinterNameLabel->text(), "Office Laser ");
  form->LeftMarginEdit->setText("25");
  form->LandscapeRadioButton->setChecked(true);
  form->PrintUsersCheckBox->setChecked(false);
  FontAnswer = QFont("Courier New", 14);
  form->FontButtonClick();
  form->CancelButton->click();

  form->FormClose(Preferences, CurrentPrinter);
  EXPECT_EQ(CurrentPrinter, "");
  EXPECT_EQ(Preferences, before);
  const auto next = MakeForm();
  EXPECT_EQ(next->LeftMarginEdit->text(), "10");
  EXPECT_EQ(next->PrinterNameLabel->text(), TPrintForm::PdfPrinterName);
}

// The report uses the margins as typed, so 12.5 mm is printed. FormClose then stores 10 for
// "12.5", per StoredMargin.
TEST_F(PrintForm, AFractionalMarginIsPrintedAsItReadsAndStoredAsTen) {
  const auto form = MakeForm();
  form->LeftMarginEdit->setText("12.5");
  form->TopMarginEdit->setText("7");
  form->PrintButtonClick();
  // Streaming the first message's text makes a failure show why the print was refused.
  ASSERT_TRUE(form->Printed()) << (Boxes.Shown.empty() ? "" : Boxes.Shown[0].Text.toStdString());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(FileQuestions, 1);
  EXPECT_EQ(form->LastPdfFile(), PdfAnswer);

  // A PDF page has no unprintable border, so the text begins exactly at the margins.
  const TPagedReport &report = form->LastReport();
  EXPECT_EQ(report.Area.LeftEdge, MillimetresToDots(12.5, 1200));
  EXPECT_EQ(report.Area.TopEdge, MillimetresToDots(7, 1200));
  // "Page 1 of 1" shows the whole sample configuration fits on one page at these margins.
  EXPECT_TRUE(PdfText(PdfAnswer).contains("QOR Settings & Users - Page 1 of 1"));

  form->FormClose(Preferences, CurrentPrinter);
  EXPECT_EQ(Preferences.LeftMargin, 10);
  EXPECT_EQ(Preferences.TopMargin, 7);
}

// Clearing sends no focus-out, so the field stays empty rather than "0". It prints as a zero
// margin, and StoredMargin stores 10 for the empty text.
TEST_F(PrintForm, AnEmptyMarginFieldPrintsAsZero) {
  const auto form = MakeForm();
  form->TopMarginEdit->clear(); // Enter pressed while the field still has the focus
  form->PrintButtonClick();
  ASSERT_TRUE(form->Printed());
  EXPECT_EQ(form->LastReport().Area.TopEdge, 0);
  form->FormClose(Preferences, CurrentPrinter);
  EXPECT_EQ(Preferences.TopMargin, 10);
}

// The label shows only the name after the server, but FormClose stores the full network name. Font
// style 1 | 2 is bold plus italic.
TEST_F(PrintForm, APrintTakesTheDialogsValuesAndPrinter) {
  const auto form = MakeForm();
  PrinterAnswer = "\\\\SERVER\\Front Desk";
  form->SelectPrinterButtonClick();
  EXPECT_EQ(form->PrinterNameLabel->text(), "Front Desk");
  QFont font("Courier New", 12);
  font.setBold(true);
  font.setItalic(true);
  FontAnswer = font;
  form->FontButtonClick();
  form->LandscapeRadioButton->setChecked(true);
  form->PrintBlankCodesCheckBox->setChecked(true);
  form->RightMarginEdit->setText("15");
  form->PrintButtonClick();
  ASSERT_TRUE(form->Printed());
  form->FormClose(Preferences, CurrentPrinter);

  EXPECT_EQ(CurrentPrinter, "\\\\SERVER\\Front Desk");
  EXPECT_EQ(Preferences.RightMargin, 15);
  EXPECT_FALSE(Preferences.Portrait);
  EXPECT_TRUE(Preferences.PrintBlankCodes);
  EXPECT_EQ(Preferences.FontName, "Courier New");
  EXPECT_EQ(Preferences.FontSize, 12);
  EXPECT_EQ(Preferences.FontStyle, 1 | 2);
  // The next dialog comes back bold and italic.
  const auto next = MakeForm();
  EXPECT_TRUE(next->ReportFont().bold());
  EXPECT_TRUE(next->ReportFont().italic());
  EXPECT_TRUE(next->LandscapeRadioButton->isChecked());
}

// An empty file answer is a silent cancel: there is no message and nothing is printed. FormClose
// then leaves Preferences equal to a default TPrintPreferences, which is what the fixture started
// from.
TEST_F(PrintForm, NoFileNamedPrintsNothingAndKeepsTheDialogOpen) {
  PdfAnswer.clear();
  const auto form = MakeForm();
  form->PrintButtonClick();
  EXPECT_FALSE(form->Printed());
  EXPECT_TRUE(Boxes.Shown.empty());
  form->FormClose(Preferences, CurrentPrinter);
  EXPECT_EQ(Preferences, TPrintPreferences{});
}

// A file inside a folder that does not exist cannot be created, and the failure is reported in one
// message.
TEST_F(PrintForm, AFileThatCannotBeWrittenIsReported) {
  PdfAnswer = Dir.filePath("missing-folder/report.pdf");
  const auto form = MakeForm();
  form->PrintButtonClick();
  EXPECT_FALSE(form->Printed());
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_TRUE(Boxes.Shown[0].Text.startsWith("The report could not be written to"))
      << Boxes.Shown[0].Text.toStdString();
}

// Execute runs the dialog's own loop and blocks. The zero-delay singleShot therefore fires inside
// that loop, where activeModalWidget is the dialog. Cancel makes Execute return false, and the
// margin typed there is not kept.
TEST_F(PrintForm, ExecuteShowsTheDialogModallyAndCancelChangesNothing) {
  Preferences.LeftMargin = 4;
  const TPrintPreferences before = Preferences;
  QTimer::singleShot(0, [] {
    auto *form = qobject_cast<TPrintForm *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->LeftMarginEdit->setText("30");
    form->CancelButton->click();
  });
  EXPECT_FALSE(TPrintForm::Execute(nullptr, Config, Preferences, CurrentPrinter, Hooks));
  EXPECT_EQ(Preferences, before);
}

// After a print, Execute returns true and writes the dialog's values into Preferences, and the PDF
// exists at the answered path.
TEST_F(PrintForm, ExecuteAfterAPrintStoresThePreferences) {
  QTimer::singleShot(0, [] {
    auto *form = qobject_cast<TPrintForm *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->LeftMarginEdit->setText("30");
    form->PrintButton->click();
  });
  EXPECT_TRUE(TPrintForm::Execute(nullptr, Config, Preferences, CurrentPrinter, Hooks));
  EXPECT_EQ(Preferences.LeftMargin, 30);
  EXPECT_TRUE(QFile::exists(PdfAnswer));
}

// Enter presses the focused button, and prints only from the Print button or a field.
struct TEnterCase {
  const char *Name;
  // This is a pointer to the button member that gets focus before Return is pressed.
  QPushButton *TPrintForm::*Focused; // nullptr: the left margin field
  bool Prints;
  int FontQuestions;
  int PrinterQuestions;
  // This records whether the form was still visible just after Return.
  bool StaysOpen;
};

class PrintFormEnterTest : public PrintForm, public ::testing::WithParamInterface<TEnterCase> {};

// The font and printer hooks are replaced by counters that answer with a cancel. Return on Font or
// Select Printer therefore asks once and leaves the dialog open. Return on Print or in a margin
// field prints and closes, and on Cancel it closes without printing.
TEST_P(PrintFormEnterTest, PressesTheFocusedButton) {
  const TEnterCase &c = GetParam();
  int fontQuestions = 0;
  int printerQuestions = 0;
  Hooks.ChooseFont = [&fontQuestions](const QFont &, QWidget *) -> std::optional<QFont> {
    ++fontQuestions;
    return std::nullopt;
  };
  Hooks.SelectPrinter = [&printerQuestions](QPrinter &, QWidget *) {
    ++printerQuestions;
    return QString();
  };
  bool stillOpen = false;
  QTimer::singleShot(0, [&c, &stillOpen] {
    auto *form = qobject_cast<TPrintForm *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    QWidget *target = c.Focused ? static_cast<QWidget *>(form->*c.Focused) : form->LeftMarginEdit;
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key_Return);
    // A dialog still open is rejected here; otherwise Execute would never return.
    stillOpen = form->isVisible();
    if (stillOpen)
      form->reject();
  });
  const bool printed = TPrintForm::Execute(nullptr, Config, Preferences, CurrentPrinter, Hooks);
  EXPECT_EQ(printed, c.Prints);
  EXPECT_EQ(QFile::exists(PdfAnswer), c.Prints);
  EXPECT_EQ(fontQuestions, c.FontQuestions);
  EXPECT_EQ(printerQuestions, c.PrinterQuestions);
  EXPECT_EQ(stillOpen, c.StaysOpen);
}

// The name lambda gives each instance its case Name, so a failure reads as, for example,
// Buttons/PrintFormEnterTest.PressesTheFocusedButton/Font.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PrintFormEnterTest,
    ::testing::Values(TEnterCase{"Cancel", &TPrintForm::CancelButton, false, 0, 0, false},
                      TEnterCase{"Font", &TPrintForm::FontButton, false, 1, 0, true},
                      TEnterCase{"SelectPrinter", &TPrintForm::SelectPrinterButton, false, 0, 1, true},
                      TEnterCase{"Print", &TPrintForm::PrintButton, true, 0, 0, false},
                      TEnterCase{"MarginField", nullptr, true, 0, 0, false}),
    [](const auto &testInfo) { return std::string(testInfo.param.Name); });

// --- The PDF file question ---

struct TPdfNameCase {
  const char *Name;
  // This is the name as the file dialog returns it, before any suffix is added.
  const char *Typed;    // as the file dialog returns it
  const char *Existing; // a file there before, or nullptr
  // This is the answer the fake message boxes give to the replace question.
  IMessageBoxes::TAnswer Answer;
  const char *Written; // the file the report went to, or nullptr
  // This records whether the Yes/No replace question was shown.
  bool Asked;
};

// The suffix is added before the existence check. "report" becomes "report.pdf", so an existing
// "report.pdf" brings the question. A ".PDF" suffix in any case is kept. "report.v2" becomes
// "report.v2.pdf", so the existing "report.v2" brings no question.
const TPdfNameCase PdfNameCases[] = {
    {"TypedWithoutSuffixReplacesOnlyAfterYes", "report", "report.pdf", IMessageBoxes::TAnswer::Yes,
     "report.pdf", true},
    {"TypedWithoutSuffixKeptOnNo", "report", "report.pdf", IMessageBoxes::TAnswer::No, nullptr, true},
    {"NewNameNoQuestion", "report", nullptr, IMessageBoxes::TAnswer::No, "report.pdf", false},
    {"SuffixInAnyCaseIsKept", "report.PDF", "report.PDF", IMessageBoxes::TAnswer::No, nullptr, true},
    {"OtherSuffixGetsPdf", "report.v2", "report.v2", IMessageBoxes::TAnswer::No, "report.v2.pdf", false},
};

// Each case gets its own temporary folder and a cleared message list, so files and questions from
// one case never reach the next.
TEST_F(PrintForm, ThePdfNameGetsItsSuffixBeforeAnExistingFileIsReplaced) {
  for (const TPdfNameCase &c : PdfNameCases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    Boxes.Shown.clear();
    Boxes.Answers = {c.Answer};
    if (c.Existing) {
      QFile existing(dir.filePath(c.Existing));
      ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
      existing.write("keep me");
    }
    PdfAnswer = dir.filePath(c.Typed);
    auto form = MakeForm();
    form->PrintButton->click();
    EXPECT_EQ(form->Printed(), c.Written != nullptr);
    ASSERT_EQ(Boxes.Shown.size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
      EXPECT_EQ(Boxes.Shown[0].Buttons, IMessageBoxes::TButtons::YesNo);
      // The question names the final file, suffix included, with native separators.
      EXPECT_EQ(Boxes.Shown[0].Text, QDir::toNativeSeparators(dir.filePath(c.Existing)) +
                                         " already exists.\n\nDo you want to replace it?");
    }
    // After No, the earlier file still holds its own bytes.
    if (c.Existing && !c.Written) {
      QFile kept(dir.filePath(c.Existing));
      ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
      EXPECT_EQ(kept.readAll(), "keep me");
    }
    if (c.Written) {
      EXPECT_EQ(form->LastPdfFile(), dir.filePath(c.Written));
      EXPECT_TRUE(PdfText(dir.filePath(c.Written)).contains("QOR"));
    }
  }
}

// A newly written PDF must have exactly the OwnerReadWrite file mode.
TEST_F(PrintForm, ANewPdfIsItsOwnersAlone) {
  auto form = MakeForm();
  form->PrintButton->click();
  ASSERT_TRUE(form->Printed());
  EXPECT_EQ(FileMode(PdfAnswer), OwnerReadWrite);
}

// A full disk: the message names the file, and a report that was there stays as it was.
TEST_F(PrintForm, AFullDiskNamesTheFileAndKeepsTheEarlierReport) {
  // The test is skipped where a small file system cannot be mounted. A first print writes a good
  // report. Fill then uses up the space before a second print replaces it.
  TSmallDevice device(64);
  if (!device.Mounted())
    GTEST_SKIP() << "cannot mount a small file system here";
  PdfAnswer = device.FilePath("report.pdf");
  {
    auto first = MakeForm();
    first->PrintButton->click();
    ASSERT_TRUE(first->Printed());
  }
  const QByteArray good = FileBytes(PdfAnswer);
  ASSERT_TRUE(device.Fill());

  Boxes.Answers = {IMessageBoxes::TAnswer::Yes}; // replace it
  auto form = MakeForm();
  form->PrintButton->click();
  EXPECT_FALSE(form->Printed());
  // Two messages appear: first the replace question, answered Yes, then the write error.
  ASSERT_EQ(Boxes.Shown.size(), 2u);
  EXPECT_EQ(Boxes.Shown[1].Text,
            "The report could not be written to\n" + QDir::toNativeSeparators(PdfAnswer) + ".");
  EXPECT_EQ(Boxes.Shown[1].Icon, IMessageBoxes::TIcon::Error);
  // The failed write leaves the earlier report's bytes unchanged, and no other name is left beside
  // it.
  EXPECT_EQ(FileBytes(PdfAnswer), good);
  EXPECT_EQ(device.Names(), (QStringList{"filler", "report.pdf"}));
}

// With no settings file name, the suggestion is "QOR Settings.pdf" in FirstReportFolder. After
// that print the session remembers Dir. The second form therefore suggests the settings file's
// base name "Site A" with ".pdf", placed in Dir.
TEST_F(PrintForm, SuggestsTheSettingsFilesNameInTheFolderUsedLast) {
  QStringList suggestions;
  Hooks.AskPdfFileName = [&](QWidget *, const QString &suggestion) {
    suggestions << suggestion;
    return PdfAnswer;
  };
  TPrintSession session;
  const QString documents = FirstReportFolder();
  {
    TPrintForm form(nullptr, Config, Preferences, CurrentPrinter, Hooks, &session);
    form.PrintButton->click();
  }
  session.SettingsFileName = "/somewhere/Site A.qor";
  {
    TPrintForm form(nullptr, Config, Preferences, CurrentPrinter, Hooks, &session);
    form.PrintButton->click();
  }
  EXPECT_EQ(suggestions,
            (QStringList{QDir(documents).filePath("QOR Settings.pdf"), Dir.filePath("Site A.pdf")}));
  EXPECT_EQ(session.LastPdfFolder, Dir.path());
  EXPECT_EQ(session.LastPdfFile, PdfAnswer);
}

// A restored backup is the file on view, and a report may once have been saved among the
// backups: neither the folder nor a backup's name is suggested.
TEST_F(PrintForm, NeverSuggestsTheBackupsFolderNorABackupsName) {
  QStringList suggestions;
  Hooks.AskPdfFileName = [&](QWidget *, const QString &suggestion) {
    suggestions << suggestion;
    // Returning an empty name cancels each print, so only the suggestion is collected.
    return QString();
  };
  TPrintSession session;
  session.BackupsFolder = Dir.filePath("backups");
  ASSERT_TRUE(QDir().mkpath(session.BackupsFolder + "/old"));
  // Cases one and two put the settings file and the last folder in the backups folder or below it,
  // and both fall back to FirstReportFolder and "QOR Settings.pdf". In case four, "backups2"
  // shares only a name prefix with "backups", so its "Gate" name and Dir are used.
  const struct {
    QString SettingsFile;
    QString LastFolder;
    QString Suggestion;
  } cases[] = {
      {session.BackupsFolder + "/2026-12-11_143015_Smith St_Front door_get.qor", session.BackupsFolder,
       QDir(FirstReportFolder()).filePath("QOR Settings.pdf")},
      {session.BackupsFolder + "/old/x.qor", session.BackupsFolder + "/old",
       QDir(FirstReportFolder()).filePath("QOR Settings.pdf")},
      // A folder that is gone is not suggested: the dialog would open wherever one was last.
      {Dir.filePath("Gate.qor"), Dir.filePath("gone"), QDir(FirstReportFolder()).filePath("Gate.pdf")},
      {Dir.filePath("backups2/Gate.qor"), Dir.path(), Dir.filePath("Gate.pdf")},
  };
  for (const auto &c : cases) {
    session.SettingsFileName = c.SettingsFile;
    session.LastPdfFolder = c.LastFolder;
    TPrintForm form(nullptr, Config, Preferences, CurrentPrinter, Hooks, &session);
    form.PrintButton->click();
    // takeLast reads the suggestion this case's click produced.
    ASSERT_FALSE(suggestions.isEmpty());
    EXPECT_EQ(suggestions.takeLast(), c.Suggestion) << c.SettingsFile.toStdString();
  }
}

// PrintNotes behaves like the other choices. It is disabled while users are off, and its access
// key toggles it. Printed, it adds a "Notes" column holding the note. An Execute run that unticks
// it stores false.
TEST_F(PrintForm, TheNotesColumnIsChosenAndKeptLikeTheOtherChoices) {
  Config.UserCodes[1].Note = "Night shift";
  Preferences.PrintNotes = true;
  {
    const auto form = MakeForm();
    form->show();
    // The window must be active for the Alt key press to reach the form's access key.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(form->PrintNotesCheckBox->isChecked());
    form->PrintUsersCheckBox->click();
    EXPECT_FALSE(form->PrintNotesCheckBox->isEnabled());
    form->PrintUsersCheckBox->click();
    ASSERT_TRUE(form->PrintNotesCheckBox->isEnabled());
    // Its access key focuses it and clicks it (Qt shows the click, so it lands a moment later).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(form->PrintNotesCheckBox->hasFocus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->PrintNotesCheckBox->isChecked(); }, 2000));
    form->PrintNotesCheckBox->click();
    form->PrintButton->click();
    QStringList texts;
    // The first page's placed cells hold the column header and each note's text.
    for (const TPlacedText &cell : form->LastReport().Pages.at(0).Cells)
      texts << cell.Text;
    EXPECT_TRUE(texts.contains("Notes")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Night shift"));
  }
  QTimer::singleShot(0, [] {
    auto *form = qobject_cast<TPrintForm *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->PrintNotesCheckBox->click();
    form->PrintButton->click();
  });
  ASSERT_TRUE(TPrintForm::Execute(nullptr, Config, Preferences, CurrentPrinter, Hooks));
  EXPECT_FALSE(Preferences.PrintNotes);
}

// The remembered printer is used only when an installed printer has exactly its name. Otherwise
// the default is used, then the first installed printer. With none installed, the result is empty.
TEST(PrintStartPrinter, TheRememberedThenTheDefaultThenTheFirstInstalled) {
  const QStringList installed{"Office", "Label"};
  EXPECT_EQ(StartPrinterName("Label", "Office", installed), "Label");
  EXPECT_EQ(StartPrinterName("label", "Office", installed), "Office"); // exact name only
  EXPECT_EQ(StartPrinterName("Gone", "Office", installed), "Office");
  EXPECT_EQ(StartPrinterName("", "", installed), "Office");
  EXPECT_EQ(StartPrinterName("Gone", "", installed), "Office");
  EXPECT_EQ(StartPrinterName("Gone", "", {}), "");
}

// MakePrinterChoiceDialog must leave the print dialog for choosing only. Even with the options
// part opened, no visible button may have "Print" in its text. The copies box must be absent or
// hidden, while duplex stays visible.
TEST(PrintSelectPrinter, ChoosesWithoutAPrintButtonAndOffersNoCopies) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  MakePrinterChoiceDialog(dialog);
  dialog.show();
  // Open the options part as a hand would.
  for (auto *button : dialog.findChildren<QPushButton *>())
    if (button->text().remove('&').startsWith("Options"))
      QTest::mouseClick(button, Qt::LeftButton);
  for (auto *button : dialog.findChildren<QAbstractButton *>()) {
    if (button->isVisible()) {
      EXPECT_FALSE(button->text().remove('&').contains("Print")) << button->text().toStdString();
    }
  }
  auto *copies = dialog.findChild<QSpinBox *>("copies");
  EXPECT_TRUE(copies == nullptr || !copies->isVisible());
  auto *duplex = dialog.findChild<QWidget *>("duplex");
  ASSERT_NE(duplex, nullptr);
  EXPECT_TRUE(duplex->isVisible());
}

// The hook records the page size the printer has when it is called, then sets A5. The second form
// in the same session must present A5, so the paper chosen lasts for the session.
TEST_F(PrintForm, PaperChosenInSelectPrinterLastsForTheRun) {
  TPrintSession session;
  std::vector<QPageSize::PageSizeId> seen;
  Hooks.SelectPrinter = [&](QPrinter &printer, QWidget *) {
    seen.push_back(printer.pageLayout().pageSize().id());
    printer.setPageSize(QPageSize(QPageSize::A5));
    return QString();
  };
  for (int run = 0; run < 2; ++run) {
    TPrintForm form(nullptr, Config, Preferences, CurrentPrinter, Hooks, &session);
    QTest::mouseClick(form.SelectPrinterButton, Qt::LeftButton);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0], QPageSize::A5);
  EXPECT_EQ(seen[1], QPageSize::A5);
}

} // namespace
