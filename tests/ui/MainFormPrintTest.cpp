// Printing from the main window: the PDF file's suggested name and the status bar afterwards.

#include "MainWindowFixture.h"

#include "files/SettingsFile.h"
#include "ui/Print.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

// Queues a click on the print form's Print button for the next pass of the event loop, which runs
// inside the modal dialog opened by the key press below; if no modal print form is up by then, the
// test fails there.
void PrintWhenTheDialogIsUp() {
  QTimer::singleShot(0, [] {
    auto *form = qobject_cast<TPrintForm *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
  });
}

} // namespace

TEST_F(MainWindowTest, APdfReportIsNamedAfterTheLoadedFileAndTheStatusBarSaysWhereItWent) {
  // With any printer installed the report would go to it instead of to a PDF file.
  if (!QPrinterInfo::availablePrinterNames().isEmpty())
    GTEST_SKIP() << "printers are installed: a report would go to one";
  QStringList suggestions;
  // Records each suggested PDF name and answers with a temp path that has no extension; the check
  // further on expects ".pdf" to be added to it.
  Options.PrintHooks.AskPdfFileName = [&](QWidget *, const QString &suggestion) {
    suggestions << suggestion;
    return TempPath("site report");
  };
  TDecoderConfiguration saved;
  saved.UserCodes[3].Code = "4455";
  const QString settings = TempPath("North Gate.qor");
  ASSERT_EQ(WriteSettingsFile(settings, saved), TSaveResult::Saved);
  TMain &main = Start();
  main.LoadSettingsFromFile(settings);
  main.show();
  QApplication::setActiveWindow(&main);

  PrintWhenTheDialogIsUp();
  QTest::keyClick(&main, Qt::Key_P, Qt::ControlModifier);
  const QString pdf = TempPath("site report.pdf");
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel0")->text(),
            "Report written to " + QDir::toNativeSeparators(pdf));

  // The next report is suggested in the folder used last.
  QApplication::setActiveWindow(&main);
  PrintWhenTheDialogIsUp();
  QTest::keyClick(&main, Qt::Key_P, Qt::ControlModifier);
  // The first suggestion lies in the documents folder, or the home folder when that does not
  // exist, and is named after the loaded settings file with .pdf. The second lies in the temp
  // folder the first report went to.
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!QFileInfo(documents).isDir())
    documents = QDir::homePath(); // only a folder that exists is suggested
  EXPECT_EQ(suggestions,
            (QStringList{QDir(documents).filePath("North Gate.pdf"), TempPath("North Gate.pdf")}));
}
