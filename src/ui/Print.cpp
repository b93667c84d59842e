/*
 * Runs the Print Settings dialog and prints the decoder configuration's report either to a printer
 * or to a PDF file. The constructor picks the printer, builds fixed-position widgets, fills them
 * from the print preferences and shows the printer name. Execute runs the dialog modally and
 * copies the choices back through FormClose, but only after a successful print. A TPrintSession
 * carries the printer and the last PDF file and folder across dialogs. TPrintFormHooks lets
 * callers replace the printer, font and file dialogs, and any hook left empty falls back to the
 * platform dialog. Margin edits are guarded twice: keys are filtered, and a change IsMarginText
 * rejects is rolled back.
 */
#include "ui/Print.h"

#include "files/Backups.h"
#include "report/ReportFont.h"
#include "report/ReportRenderer.h"
#include "ui/MessageBoxes.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>

#include <algorithm>

namespace {

// Maximum number of characters a margin edit accepts.
constexpr int MarginFieldLength = 5;
// Stored in place of a margin whose text is not a whole number. For example, "7.5" passes the key
// filter but is stored as 10.
constexpr int StoredMarginFallback = 10;
// MarginEditKeyPress lets a key press whose whole text is this single character through, like
// other control characters.
constexpr QChar EraseCharacter{8};

} // namespace

// Qt's print dialog offers no way to rename its button or drop its copies tab: both are
// found by the type and object names Qt gives them, and left alone if Qt names them otherwise.
void MakePrinterChoiceDialog(QPrintDialog &dialog) {
  // The loop checks every button box button by its role, so it renames whichever button accepts.
  if (auto *buttons = dialog.findChild<QDialogButtonBox *>())
    for (QAbstractButton *button : buttons->buttons())
      if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
        button->setText(QStringLiteral("OK"));
  if (auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabs")))
    if (QWidget *copies = tabs->findChild<QWidget *>(QStringLiteral("copiesTab")))
      tabs->removeTab(tabs->indexOf(copies));
}

namespace {

// The result of exec is not looked at; the name is read from the printer afterwards. When the
// printer is left printing to a file instead of natively, the name is empty, and FormShow then
// shows PdfPrinterName.
QString RunPrinterSetup(QPrinter &printer, QWidget *owner) {
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    // No printer to choose: the paper of the PDF output is all there is to set up.
    QPageSetupDialog dialog(&printer, owner);
    dialog.exec();
  } else {
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    MakePrinterChoiceDialog(dialog);
    dialog.exec();
  }
  return printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
}

// Returns nullopt on cancel, and the caller then keeps its current font.
std::optional<QFont> RunFontDialog(const QFont &current, QWidget *owner) {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, current, owner);
  return ok ? std::optional<QFont>(font) : std::nullopt;
}

// The name as typed: the dialog adds ".pdf" and asks about replacing a file afterwards, once
// the name is complete.
QString RunPdfFileDialog(QWidget *owner, const QString &suggestion) {
  return QFileDialog::getSaveFileName(owner, QStringLiteral("Print to PDF File"), suggestion,
                                      QStringLiteral("PDF files (*.pdf)"), nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

// Only hooks the caller left empty are filled, so a caller-supplied dialog always takes
// precedence.
TPrintFormHooks WithPlatformDialogs(TPrintFormHooks hooks) {
  if (!hooks.SelectPrinter)
    hooks.SelectPrinter = RunPrinterSetup;
  if (!hooks.ChooseFont)
    hooks.ChooseFont = RunFontDialog;
  if (!hooks.AskPdfFileName)
    hooks.AskPdfFileName = RunPdfFileDialog;
  return hooks;
}

QCheckBox *AddCheckBox(QWidget *parent, const char *name, const char *caption, int top) {
  auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(16, top, 281, 17);
  return box;
}

QPushButton *AddButton(QWidget *parent, const char *name, const char *caption, int left) {
  auto *button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Every button shares one row at y 238, and only its left edge differs.
  button->setGeometry(left, 238, 75, 25);
  // Enter on a focused button presses that button; elsewhere in the dialog it prints.
  button->setAutoDefault(true);
  return button;
}

int SelStart(const QLineEdit *edit) {
  // Uses the selection start when text is selected and the caret position otherwise, so a caret
  // with no selection is remembered too.
  return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}
int SelLength(const QLineEdit *edit) {
  // Zero when nothing is selected, which MarginEditChange uses to restore a bare caret instead of
  // a selection.
  return static_cast<int>(edit->selectedText().size());
}

// Base name of the suggested PDF when no usable settings file name exists.
constexpr const char *DefaultPdfName = "QOR Settings";
constexpr const char *PdfSuffix = "pdf";

} // namespace

// The global function is named with "::" because, inside the constructor, the bare name
// BackupsFolder refers to the member it initialises.
TPrintSession::TPrintSession() : BackupsFolder(::BackupsFolder()) {}
TPrintSession::~TPrintSession() = default;

// Adds ".pdf" unless the name already ends with it, in any case. "report" becomes "report.pdf",
// "a.PDF" is kept, "a.txt" becomes "a.txt.pdf", and an empty name, from a cancelled dialog, stays
// empty.
QString CompletePdfFileName(const QString &typed) {
  if (typed.isEmpty() ||
      QFileInfo(typed).suffix().compare(QLatin1String(PdfSuffix), Qt::CaseInsensitive) == 0)
    return typed;
  return typed + QLatin1Char('.') + QLatin1String(PdfSuffix);
}

namespace {

// Both paths are made absolute and cleaned before comparing. The added '/' keeps "/x/Backups2"
// from counting as inside "/x/Backups". The comparison is case-sensitive, and an empty path or
// folder never counts as inside.
bool IsInFolder(const QString &path, const QString &folder) {
  if (path.isEmpty() || folder.isEmpty())
    return false;
  const QString inner = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const QString outer = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
}

} // namespace

QString SuggestedPdfPath(const TPrintSession &session) {
  // A settings file inside the backups folder is not used for the name. For example,
  // "/home/me/Front door.qor" suggests "Front door.pdf", while a file under the backups folder
  // suggests the default name.
  const bool named =
      !session.SettingsFileName.isEmpty() && !IsInFolder(session.SettingsFileName, session.BackupsFolder);
  const QString name =
      named ? QFileInfo(session.SettingsFileName).completeBaseName() : QString::fromLatin1(DefaultPdfName);
  // A file dialog given a folder that does not exist opens wherever a dialog was last, which
  // may be the backups folder: only a folder that exists is suggested.
  QString folder = QDir::homePath();
  // Candidates are tried in order: the last PDF folder, then Documents. Home is used when neither
  // exists outside the backups folder.
  for (const QString &candidate :
       {session.LastPdfFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)})
    if (!candidate.isEmpty() && QFileInfo(candidate).isDir() &&
        !IsInFolder(candidate, session.BackupsFolder)) {
      folder = candidate;
      break;
    }
  return QDir(folder).filePath(name + QLatin1Char('.') + QLatin1String(PdfSuffix));
}

// Picks a remembered printer only while it is still installed, with an exact-case match. Next it
// tries the system default, then the first installed printer. With no printers at all, value(0)
// returns an empty string.
QString StartPrinterName(const QString &remembered, const QString &systemDefault,
                         const QStringList &installed) {
  if (!remembered.isEmpty() && installed.contains(remembered, Qt::CaseSensitive))
    return remembered;
  if (!systemDefault.isEmpty())
    return systemDefault;
  return installed.value(0);
}

// OwnSession_ is created only when no session is passed. Session_ then refers either to the
// caller's session or to that owned one, which lives as long as the form.
TPrintForm::TPrintForm(QWidget *owner, const TDecoderConfiguration &config,
                       const TPrintPreferences &preferences, const QString &currentPrinter,
                       TPrintFormHooks hooks, TPrintSession *session)
    : QDialog(owner), Config_(config), Hooks_(WithPlatformDialogs(std::move(hooks))),
      OwnSession_(session ? nullptr : std::make_unique<TPrintSession>()),
      Session_(session ? *session : *OwnSession_), Printer_(Session_.Printer), PrinterName_(currentPrinter) {
  // The paper, tray and duplex chosen earlier in the run stay with the printer they were
  // chosen for.
  if (!currentPrinter.isEmpty() && QPrinterInfo::availablePrinterNames().contains(currentPrinter)) {
    // The name is left alone when the printer already prints natively to it.
    if (Printer_.outputFormat() != QPrinter::NativeFormat || Printer_.printerName() != currentPrinter)
      Printer_.setPrinterName(currentPrinter);
  } else {
    // A printer that is unnamed or no longer installed means output goes to PDF.
    Printer_.setOutputFormat(QPrinter::PdfFormat);
  }
  // The widgets must exist before preferences are copied into them. FormShow runs last because it
  // reads the printer state settled above.
  BuildLayout();
  CopyPreferencesIn(preferences);
  FormShow();
}

TPrintForm::~TPrintForm() = default;

// Returns after the modal loop ends. preferences and currentPrinter are changed only when
// something was printed, so Cancel leaves them exactly as passed.
bool TPrintForm::Execute(QWidget *owner, const TDecoderConfiguration &config, TPrintPreferences &preferences,
                         QString &currentPrinter, TPrintFormHooks hooks, TPrintSession *session) {
  TPrintForm form(owner, config, preferences, currentPrinter, std::move(hooks), session);
  form.exec();
  form.FormClose(preferences, currentPrinter);
  return form.Printed();
}

// Text before " on " is kept along with the blank after it, so "Laser on srv" gives "Laser ".
// Otherwise the text after the last backslash is kept, so "\\srv\Laser" gives "Laser", and a name
// without a backslash is kept whole.
QString TPrintForm::PrinterDisplayName(const QString &entry) {
  const qsizetype on = entry.indexOf(QStringLiteral(" on "));
  if (on >= 0)
    return entry.left(on + 1);
  return entry.mid(entry.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Stored preferences hold whole millimetres. The report itself reads the same text through
// MarginFromText, so the two can differ for text like "7.5".
int TPrintForm::StoredMargin(const QString &text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? value : StoredMarginFallback;
}

void TPrintForm::BuildLayout() {
  setWindowTitle(QStringLiteral("Print Settings"));
  setFixedSize(329, 272);
  // The size is fixed and the help button is dropped, because every widget below is placed at
  // fixed pixel positions.
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
  // The places below are made for this small font; a larger one would make captions overlap.
  setFont(FormFont());

  Label1 = MakeLabel(this, "Label1", QStringLiteral("Print to:"), QPoint(8, 4));
  // The name follows its caption with a blank's room, whatever the caption's width in this font.
  PrinterNameLabel = MakeLabel(this, "PrinterNameLabel", QString(),
                               QPoint(std::max(50, Label1->x() + Label1->width() + 4), 4));
  // The name label stretches to 8 pixels from the dialog's right edge, starting wherever the
  // caption ended.
  PrinterNameLabel->setFixedWidth(width() - PrinterNameLabel->x() - 8);

  LabelSetupBox = new QGroupBox(QStringLiteral("Page Setup"), this);
  LabelSetupBox->setObjectName(QStringLiteral("LabelSetupBox"));
  LabelSetupBox->setGeometry(8, 23, 313, 206);

  LeftMarginEdit = AddMarginField("LeftMarginLabel", "&Left Margin", "LeftMarginEdit", 8, 16, "mmLabel1");
  RightMarginEdit =
      AddMarginField("RightMarginLabel", "&Right Margin", "RightMarginEdit", 80, 16, "mmLabel2");
  TopMarginEdit = AddMarginField("TopMarginLabel", "&Top Margin", "TopMarginEdit", 8, 64, "mmLabel3");
  BottomMarginEdit =
      AddMarginField("BottomMarginLabel", "&Bottom Margin", "BottomMarginEdit", 80, 64, "mmLabel4");

  OrientationRadioGroup = new QGroupBox(QStringLiteral("Paper &Orientation"), LabelSetupBox);
  OrientationRadioGroup->setObjectName(QStringLiteral("OrientationRadioGroup"));
  OrientationRadioGroup->setGeometry(168, 16, 129, 85);
  PortraitRadioButton = new QRadioButton(QStringLiteral("Portrait"), OrientationRadioGroup);
  PortraitRadioButton->setObjectName(QStringLiteral("PortraitRadioButton"));
  PortraitRadioButton->setGeometry(8, 24, 113, 17);
  LandscapeRadioButton = new QRadioButton(QStringLiteral("Landscape"), OrientationRadioGroup);
  LandscapeRadioButton->setObjectName(QStringLiteral("LandscapeRadioButton"));
  LandscapeRadioButton->setGeometry(8, 52, 113, 17);

  PrintDecoderSettingCheckBox =
      AddCheckBox(LabelSetupBox, "PrintDecoderSettingCheckBox", "Print Settings and Options", 112);
  PrintUsersCheckBox = AddCheckBox(LabelSetupBox, "PrintUsersCheckBox", "Print User Codes", 134);
  PrintBlankCodesCheckBox =
      AddCheckBox(LabelSetupBox, "PrintBlankCodesCheckBox", "Print Blank User Codes", 156);
  PrintNotesCheckBox = AddCheckBox(LabelSetupBox, "PrintNotesCheckBox", "Print User &Notes", 178);
  // Blank codes and notes belong to the user list, so they are enabled only while user codes are
  // printed.
  connect(PrintUsersCheckBox, &QCheckBox::toggled, this, [this] { PrintUsersCheckBoxClick(); });

  PrintButton = AddButton(this, "PrintButton", "&Print", 8);
  PrintButton->setDefault(true);
  SelectPrinterButton = AddButton(this, "SelectPrinterButton", "S&elect Printer", 87);
  FontButton = AddButton(this, "FontButton", "&Font", 166);
  CancelButton = AddButton(this, "CancelButton", "&Cancel", 246);
  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
  connect(SelectPrinterButton, &QPushButton::clicked, this, [this] { SelectPrinterButtonClick(); });
  connect(FontButton, &QPushButton::clicked, this, [this] { FontButtonClick(); });
  // Cancel rejects, so Printed_ stays false and FormClose stores nothing.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  QWidget *const tabOrder[] = {LeftMarginEdit,
                               RightMarginEdit,
                               TopMarginEdit,
                               BottomMarginEdit,
                               PortraitRadioButton,
                               PrintDecoderSettingCheckBox,
                               PrintBlankCodesCheckBox,
                               PrintUsersCheckBox,
                               PrintNotesCheckBox,
                               PrintButton,
                               FontButton,
                               SelectPrinterButton,
                               CancelButton};
  // setTabOrder links each widget to the next in the array, so this array alone fixes the Tab
  // order.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i)
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Builds a caption, a "10" edit and an "mm" label. The caption is the edit's buddy, so its "&"
// letter focuses the edit. The event filter and textChanged connection route every margin edit
// through eventFilter and MarginEditChange.
QLineEdit *TPrintForm::AddMarginField(const char *labelName, const char *caption, const char *editName,
                                      int left, int top, const char *mmName) {
  QLabel *label = MakeLabel(LabelSetupBox, labelName, QString::fromLatin1(caption), QPoint(left, top));
  auto *edit = new QLineEdit(QStringLiteral("10"), LabelSetupBox);
  edit->setObjectName(QString::fromLatin1(editName));
  edit->setMaxLength(MarginFieldLength);
  edit->setGeometry(left + 8, top + 16, 41, 21);
  label->setBuddy(edit);
  MakeLabel(LabelSetupBox, mmName, QStringLiteral("mm"), QPoint(left + 50, top + 20));
  edit->installEventFilter(this);
  connect(edit, &QLineEdit::textChanged, this, [this, edit] { MarginEditChange(edit); });
  return edit;
}

void TPrintForm::CopyPreferencesIn(const TPrintPreferences &preferences) {
  // The rule is off while stored values are written. Otherwise a value IsMarginText rejects would
  // be swapped for MarginLastAcceptedText, which holds no accepted text yet.
  MarginChangeRuleOn_ = false;
  TopMarginEdit->setText(QString::number(preferences.TopMargin));
  BottomMarginEdit->setText(QString::number(preferences.BottomMargin));
  LeftMarginEdit->setText(QString::number(preferences.LeftMargin));
  RightMarginEdit->setText(QString::number(preferences.RightMargin));
  MarginChangeRuleOn_ = true;
  (preferences.Portrait ? PortraitRadioButton : LandscapeRadioButton)->setChecked(true);
  PrintDecoderSettingCheckBox->setChecked(preferences.PrintDecoderSettings);
  PrintUsersCheckBox->setChecked(preferences.PrintUserCodes);
  PrintBlankCodesCheckBox->setChecked(preferences.PrintBlankCodes);
  PrintNotesCheckBox->setChecked(preferences.PrintNotes);
  // Called directly because setChecked emits toggled only on a change. A false PrintUserCodes on
  // an already unchecked box would otherwise leave blank codes and notes enabled.
  PrintUsersCheckBoxClick();
  ReportFont_ = ::ReportFont(preferences);
}

// An empty name is shown as PdfPrinterName only while output is PDF. Otherwise the entry goes
// through PrinterDisplayName.
void TPrintForm::FormShow() {
  if (PrinterName_.isEmpty() && PrintsToPdf())
    PrinterNameLabel->setText(QString::fromLatin1(PdfPrinterName));
  else
    PrinterNameLabel->setText(PrinterDisplayName(PrinterName_));
}

bool TPrintForm::PrintsToPdf() const {
  return Printer_.outputFormat() == QPrinter::PdfFormat;
}

void TPrintForm::SelectPrinterButtonClick() {
  // The hook's result replaces the name even when it is empty, which is what a PDF choice returns.
  PrinterName_ = Hooks_.SelectPrinter(Printer_, this);
  FormShow();
}

void TPrintForm::FontButtonClick() {
  // A cancelled font dialog returns nothing, and the current font stays.
  if (const std::optional<QFont> font = Hooks_.ChooseFont(ReportFont_, this))
    ReportFont_ = *font;
}

void TPrintForm::PrintUsersCheckBoxClick() {
  PrintBlankCodesCheckBox->setEnabled(PrintUsersCheckBox->isChecked());
  PrintNotesCheckBox->setEnabled(PrintUsersCheckBox->isChecked());
}

void TPrintForm::Refuse(TReportRefusal refusal) {
  MessageBoxes().Error(this, RefusalMessage(refusal), QString::fromLatin1(ReportErrorCaption));
}

// Builds report options from the widgets. The aggregate order here is sections, then margins as
// top, bottom, left, right. A refused layout or a failed output shows a message and keeps the
// dialog open. Only a completed print sets Printed_ and closes the dialog.
void TPrintForm::PrintButtonClick() {
  TReportOptions options;
  options.Sections = {PrintDecoderSettingCheckBox->isChecked(), PrintUsersCheckBox->isChecked(),
                      PrintBlankCodesCheckBox->isChecked(), PrintNotesCheckBox->isChecked()};
  options.Margins = {MarginFromText(TopMarginEdit->text()), MarginFromText(BottomMarginEdit->text()),
                     MarginFromText(LeftMarginEdit->text()), MarginFromText(RightMarginEdit->text())};
  options.Font = ReportFont_;

  // The orientation chosen here is the one the report comes out in.
  Printer_.setPageOrientation(PortraitRadioButton->isChecked() ? QPageLayout::Portrait
                                                               : QPageLayout::Landscape);
  if (PrintsToPdf())
    Printer_.setPageMargins(QMarginsF()); // a PDF page has no unprintable border
  // LastReport_ converts to false when the layout was refused, and its Refusal then says why.
  LastReport_ = LayOutReportFor(Printer_, Config_, options);
  if (!LastReport_) {
    Refuse(LastReport_.Refusal);
    return;
  }

  // The same PrintsToPdf test that cleared the margins above chooses where the report goes.
  if (PrintsToPdf() ? WritePdfFile() : SendToPrinter()) {
    Printed_ = true;
    accept();
  }
}

bool TPrintForm::WritePdfFile() {
  const QString file = AskPdfFile();
  if (file.isEmpty())
    return false; // no file named: nothing printed, the dialog stays open
  // Drawn on the paper and resolution it was laid out for, then written whole, so a full disk
  // leaves a PDF that was there as it was.
  if (!SaveReportPdf(file, LastReport_, ReportFont_, Printer_.pageLayout(), Printer_.resolution())) {
    MessageBoxes().Error(
        this, QStringLiteral("The report could not be written to\n%1.").arg(QDir::toNativeSeparators(file)),
        QString::fromLatin1(ReportErrorCaption));
    return false;
  }
  LastPdfFile_ = file;
  Session_.LastPdfFile = LastPdfFile_;
  Session_.LastPdfFolder = QFileInfo(LastPdfFile_).absolutePath();
  return true;
}

bool TPrintForm::SendToPrinter() {
  // The report's title names the print job. One copy is forced, whatever copy count the printer
  // had before.
  Printer_.setDocName(LastReport_.Title);
  Printer_.setCopyCount(1);
  if (DrawReport(Printer_, LastReport_, ReportFont_))
    return true;
  MessageBoxes().Error(this, QStringLiteral("The report could not be sent to the printer."),
                       QString::fromLatin1(ReportErrorCaption));
  return false;
}

// The file the report goes to, ".pdf" added before looking for one to replace; empty when
// the user cancelled or would not replace the file.
QString TPrintForm::AskPdfFile() {
  // The suffix is added before the existence check, so typing "report" checks for "report.pdf".
  // The file dialog itself was told not to ask about replacing.
  const QString file = CompletePdfFileName(Hooks_.AskPdfFileName(this, SuggestedPdfPath(Session_)));
  if (file.isEmpty() || !QFileInfo::exists(file))
    return file;
  const QString question =
      QStringLiteral("%1 already exists.\n\nDo you want to replace it?").arg(QDir::toNativeSeparators(file));
  return MessageBoxes().Show(this, question, QStringLiteral("Print to PDF File"),
                             IMessageBoxes::TIcon::Question,
                             IMessageBoxes::TButtons::YesNo) == IMessageBoxes::TAnswer::Yes
             ? file
             : QString();
}

// Does nothing unless something was printed. Margins go through StoredMargin, so unreadable text
// is stored as the fallback.
void TPrintForm::FormClose(TPrintPreferences &preferences, QString &currentPrinter) const {
  if (!Printed_)
    return;
  currentPrinter = PrinterName_;
  preferences.TopMargin = StoredMargin(TopMarginEdit->text());
  preferences.BottomMargin = StoredMargin(BottomMarginEdit->text());
  preferences.LeftMargin = StoredMargin(LeftMarginEdit->text());
  preferences.RightMargin = StoredMargin(RightMarginEdit->text());
  preferences.Portrait = PortraitRadioButton->isChecked();
  preferences.PrintDecoderSettings = PrintDecoderSettingCheckBox->isChecked();
  preferences.PrintUserCodes = PrintUsersCheckBox->isChecked();
  preferences.PrintBlankCodes = PrintBlankCodesCheckBox->isChecked();
  preferences.PrintNotes = PrintNotesCheckBox->isChecked();
  StoreReportFont(ReportFont_, preferences);
}

// Returns true to let the key through. Empty text, the erase character and other control
// characters, such as Ctrl+V, pass. Typed text passes only when every character is a digit or ".":
// "5" and "." pass, "a" is dropped. Pasted text is checked afterwards by MarginEditChange.
bool TPrintForm::MarginEditKeyPress(const QString &typed) const {
  // Control keys (editing, shortcuts) pass; of the typed characters only digits and "." do.
  if (typed.isEmpty() || typed == EraseCharacter || (typed.size() == 1 && typed[0].unicode() < 32) ||
      typed[0].category() == QChar::Other_Control)
    return true;
  for (const QChar c : typed)
    if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.'))
      return false;
  return true;
}

bool TPrintForm::eventFilter(QObject *watched, QEvent *event) {
  auto *edit = qobject_cast<QLineEdit *>(watched);
  // Only line edits placed directly in the page setup box, which are the four margin edits, are
  // handled here.
  if (edit == nullptr || edit->parent() != LabelSetupBox)
    return QDialog::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::KeyPress:
    // The caret is recorded before the key acts, so a change rejected later can put the caret back
    // where it was before that key.
    RememberCaret(edit);
    if (!MarginEditKeyPress(static_cast<QKeyEvent *>(event)->text()))
      return true; // dropped
    break;
  case QEvent::KeyRelease:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseMove:
    RememberCaret(edit);
    break;
  case QEvent::FocusIn:
    MarginEditEnter(edit);
    break;
  case QEvent::FocusOut:
    MarginEditExit(edit);
    break;
  default:
    break;
  }
  return QDialog::eventFilter(watched, event);
}

// MarginLastSelStart and MarginLastSelLength are shared by all four edits. MarginEditEnter
// refreshes them when an edit gains focus.
void TPrintForm::RememberCaret(QLineEdit *edit) {
  MarginLastSelStart = SelStart(edit);
  MarginLastSelLength = SelLength(edit);
}

void TPrintForm::MarginEditEnter(QLineEdit *edit) {
  // The shared last accepted text is reset to this edit's own text, so a rollback never brings in
  // another margin's value.
  MarginLastAcceptedText = edit->text();
  RememberCaret(edit);
}

void TPrintForm::MarginEditExit(QLineEdit *edit) {
  // An emptied margin becomes "0" on leaving. This setText goes through MarginEditChange like any
  // other change.
  if (edit->text().isEmpty())
    edit->setText(QStringLiteral("0"));
}

// When IsMarginText accepts the new text, it becomes the rollback point. Otherwise the last
// accepted text and caret are restored with the rule switched off, because setText emits
// textChanged again and would re-enter this method. For example, if the edit held "12" with "2"
// selected (start 1, length 1) and a change was rejected, "12" returns with "2" selected again.
void TPrintForm::MarginEditChange(QLineEdit *edit) {
  if (!MarginChangeRuleOn_)
    return;
  if (IsMarginText(edit->text())) {
    MarginLastAcceptedText = edit->text();
    RememberCaret(edit);
    return;
  }
  MarginChangeRuleOn_ = false;
  edit->setText(MarginLastAcceptedText);
  if (MarginLastSelLength > 0)
    edit->setSelection(MarginLastSelStart, MarginLastSelLength);
  else
    edit->setCursorPosition(MarginLastSelStart);
  MarginChangeRuleOn_ = true;
}
