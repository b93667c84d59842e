/*
 * Checks the PDF output end to end: WriteReportPdf lays out and writes a real file, and pdftotext
 * reads it back so the tests can look for titles, stamps, headings, values and cut text. The
 * fixture fills a sample decoder with 100 coded users and a management code and uses the default
 * report font. Other tests check refusals, an unwritable path, the file's permissions, a full disk
 * that must leave an earlier file unchanged, page metrics taken from a QPdfWriter, and the round
 * trip of font preferences.
 */
#include "report/ReportFont.h"
#include "report/ReportRenderer.h"
#include "support/FileBytes.h"
#include "support/SampleDecoders.h"
#include "support/SmallDevice.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads pages of a PDF back as text with poppler's pdftotext.
QString PdfText(const QString &path, int page = 0) {
  // -layout keeps the columns on their lines, so a row's cells stay together in the text.
  QStringList arguments{"-layout"};
  if (page > 0)
    arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
  // "-" sends the text to standard output instead of a file.
  arguments << path << "-";
  QProcess process;
  process.start("pdftotext", arguments);
  // On failure the marker string makes the caller's contains checks fail and shows the error in
  // their messages.
  if (!process.waitForFinished(30000) || process.exitCode() != 0)
    return QStringLiteral("<pdftotext failed: %1>")
        .arg(QString::fromLocal8Bit(process.readAllStandardError()));
  return QString::fromUtf8(process.readAllStandardOutput());
}

class ReportPdf : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Qor2Series3.ApplyTo(Config);
    // Only even user slots get codes: user 2i gets code 1000 + i, so user 198 has the last code,
    // 1099.
    for (int i = 0; i < 100; ++i)
      Config.UserCodes[static_cast<std::size_t>(2 * i)] = {std::to_string(1000 + i), omMomentary, omToggle};
    Config.Settings.SetManagementCode("4321");
    Options.Font = ReportFont(TPrintPreferences{});
  }
  // The files live in the temporary directory, which is removed when the fixture is destroyed.
  QString File(const char *name) const { return Dir.filePath(name); }

  QTemporaryDir Dir;
  TDecoderConfiguration Config;
  TReportOptions Options;
};

TEST_F(ReportPdf, EveryPageCarriesItsNumberAndThePageTotal) {
  const QString path = File("report.pdf");
  const TReportOutcome outcome = WriteReportPdf(path, Config, Options);
  ASSERT_TRUE(outcome.Printed());
  // 20 settings rows, the headings and 100 users do not fit on one page.
  ASSERT_GE(outcome.PageCount, 2); // 20 + 101 rows
  for (int page = 1; page <= outcome.PageCount; ++page) {
    const QString text = PdfText(path, page);
    EXPECT_TRUE(text.contains(
        QStringLiteral("QOR Settings & Users - Page %1 of %2").arg(page).arg(outcome.PageCount)))
        << text.toStdString();
  }
  const QString all = PdfText(path);
  EXPECT_TRUE(all.contains("Management Code")) << all.toStdString();
  EXPECT_TRUE(all.contains("4321"));
  EXPECT_TRUE(all.contains("Normal Mode"));
  EXPECT_TRUE(all.contains("198")) << "user 198 with code 1099";
  EXPECT_TRUE(all.contains("1099"));
  // No user has code 1100, so its absence shows that no extra rows are printed.
  EXPECT_FALSE(all.contains("1100"));
}

TEST_F(ReportPdf, PageTwoCarriesTheStampAndTheUserHeadings) {
  Config.Names = {"Smith St Office", "Front door", ""};
  const QString path = File("report.pdf");
  // Taken before and again after the write, so a date change during the write still matches one of
  // the two.
  const QDate today = QDate::currentDate();
  const TReportOutcome outcome = WriteReportPdf(path, Config, Options);
  ASSERT_TRUE(outcome.Printed());
  ASSERT_GE(outcome.PageCount, 2);
  const QStringList lines = PdfText(path, 2).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 3) << PdfText(path, 2).toStdString();
  const QString stamp = QStringLiteral("Smith St Office - Front door - ");
  EXPECT_TRUE(lines[0].contains(stamp + today.toString(Qt::ISODate)) ||
              lines[0].contains(stamp + QDate::currentDate().toString(Qt::ISODate)))
      << lines[0].toStdString();
  // simplified() collapses the layout spacing to single spaces.
  EXPECT_EQ(lines[1].simplified(), "User Code Door 1 Door 2");
}

TEST_F(ReportPdf, UsersOnlyReportIsTitledQORUsers) {
  const QString path = File("users.pdf");
  Options.Sections = {false, true, false};
  ASSERT_TRUE(WriteReportPdf(path, Config, Options).Printed());
  const QString text = PdfText(path, 1);
  EXPECT_TRUE(text.contains("QOR Users - Page 1 of ")) << text.toStdString();
  EXPECT_FALSE(text.contains("Management Code"));
}

TEST_F(ReportPdf, TextWiderThanItsCellIsCutAtTheCellsEdge) {
  const QString path = File("narrow.pdf");
  // 210 mm less the 10 mm left and 150 mm right margins leaves 50 mm.
  Options.Margins = {10, 10, 10, 150}; // 50 mm of text width
  Options.Sections = {true, false, false};
  ASSERT_TRUE(WriteReportPdf(path, Config, Options).Printed());
  // The value column begins beyond the 50 mm, and the longest label runs past its edge.
  const QString text = PdfText(path, 1);
  EXPECT_TRUE(text.contains("QOR Settings - Page 1 of 1")) << text.toStdString();
  EXPECT_TRUE(text.contains("Momentary Codes Cancel Tog")) << text.toStdString();
  // The label column ends inside the 50 mm, so the label is cut partway through its last word.
  EXPECT_FALSE(text.contains("Momentary Codes Cancel Toggle"));
  EXPECT_TRUE(text.contains("DOTL Time"));
  EXPECT_FALSE(text.contains("QOR2 Series 3"));
  EXPECT_FALSE(text.contains("Enabled"));
}

TEST_F(ReportPdf, ARefusedReportWritesNoFile) {
  const QString path = File("refused.pdf");
  // 150 mm top and bottom add up to more than the 297 mm page.
  Options.Margins = {150, 150, 10, 10};
  const TReportOutcome outcome = WriteReportPdf(path, Config, Options);
  EXPECT_EQ(outcome.Refusal, TReportRefusal::NoPrintableArea);
  EXPECT_FALSE(outcome.Printed());
  EXPECT_FALSE(QFile::exists(path));

  Options.Margins = {};
  Options.Sections = {false, false, true};
  EXPECT_EQ(WriteReportPdf(path, Config, Options).Refusal, TReportRefusal::NothingToPrint);
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ReportPdf, AFileThatCannotBeWrittenIsReported) {
  // The parent folder does not exist, so the layout succeeds but opening the file fails.
  const TReportOutcome outcome = WriteReportPdf(File("no-such-folder/report.pdf"), Config, Options);
  // A layout refusal and a device failure are reported apart; here only the device fails.
  EXPECT_EQ(outcome.Refusal, TReportRefusal::None);
  EXPECT_TRUE(outcome.DeviceFailed);
  EXPECT_FALSE(outcome.Printed());
}

TEST_F(ReportPdf, ANewReportIsItsOwnersAlone) {
  const QString path = File("codes.pdf");
  ASSERT_TRUE(WriteReportPdf(path, Config, Options).Printed());
  EXPECT_EQ(FileMode(path), OwnerReadWrite);
}

// A full disk: a new report leaves no file at all, and a report written over a good one leaves
// that one as it was.
TEST_F(ReportPdf, AFullDiskIsReportedAndLeavesAnEarlierReportIntact) {
  // If the file system cannot be mounted, the test is skipped rather than failed.
  TSmallDevice device(64);
  if (!device.Mounted())
    GTEST_SKIP() << "cannot mount a small file system here";
  const QString earlier = device.FilePath("earlier.pdf");
  ASSERT_TRUE(WriteReportPdf(earlier, Config, Options).Printed());
  const QByteArray good = FileBytes(earlier);
  // From here on nothing more fits on the device.
  ASSERT_TRUE(device.Fill());

  const TReportOutcome fresh = WriteReportPdf(device.FilePath("fresh.pdf"), Config, Options);
  EXPECT_TRUE(fresh.DeviceFailed);
  EXPECT_FALSE(fresh.Printed());
  const TReportOutcome again = WriteReportPdf(earlier, Config, Options);
  EXPECT_TRUE(again.DeviceFailed);
  EXPECT_EQ(FileBytes(earlier), good);
  // Only the earlier report and the filler remain, so the failed writes left no file behind.
  EXPECT_EQ(device.Names(), (QStringList{"earlier.pdf", "filler"}));
}

TEST_F(ReportPdf, PageMetricsComeFromTheDevicesPageLayout) {
  QPdfWriter writer(File("metrics.pdf"));
  // At 600 dpi, 1 mm is about 23.6 dots.
  writer.setResolution(600);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 6, 7, 8),
                                   QPageLayout::Millimeter));
  const TPageMetrics page = PageMetricsOf(writer);
  EXPECT_EQ(page.ResolutionX, 600);
  EXPECT_EQ(page.ResolutionY, 600);
  // A4 is 210 x 297 mm; the page layout rounds to whole points.
  EXPECT_NEAR(page.PhysicalWidth, 4961, 4);
  EXPECT_NEAR(page.PhysicalHeight, 7016, 4);
  // The 5 mm left and 6 mm top margins become the offsets of the printable area.
  EXPECT_NEAR(page.OffsetLeft, 118, 1);
  EXPECT_NEAR(page.OffsetTop, 142, 1);
  // The 7 mm right and 8 mm bottom margins, about 165 and 189 dots, come off the printable size.
  EXPECT_NEAR(page.PrintableWidth, page.PhysicalWidth - 118 - 165, 4);
  EXPECT_NEAR(page.PrintableHeight, page.PhysicalHeight - 142 - 189, 4);
}

TEST(ReportFontPreferences, StylesRoundTripThroughTheStyleBits) {
  // Every combination of four style bits must survive the trip from preferences to font and back.
  for (int bits = 0; bits < 16; ++bits) {
    TPrintPreferences preferences;
    preferences.FontName = "Courier New";
    preferences.FontSize = 12;
    preferences.FontStyle = bits;
    // Storing into fresh preferences shows that the values come from the font, not from what was
    // there before.
    TPrintPreferences stored;
    StoreReportFont(ReportFont(preferences), stored);
    EXPECT_EQ(stored.FontStyle, bits);
    EXPECT_EQ(stored.FontSize, 12);
    EXPECT_EQ(stored.FontName, "Courier New");
  }
}

} // namespace
