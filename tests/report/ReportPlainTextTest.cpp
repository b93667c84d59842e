/*
 * Tests that the plain-text report pads each column to a fixed width, keeps a cell wider than its
 * column whole, and gives QOR2 settings a second door column.
 */
#include "report/ReportPlainText.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportPlainText, AlignsColumnsToTheirSampleWidths) {
  TDecoderConfiguration config;
  Qor1Series2.ApplyTo(config);
  config.UserCodes[12] = {"123456789", omToggle, omDisabled};
  const QStringList lines = ReportPlainText(ReportContent(config, {})).split('\n');

  // The settings column is 33 wide, so after the 7-character "Decoder" label, mid(7) leaves 26
  // spaces of padding.
  const QString settingsColumn(33, ' '); // "Momentary Codes Cancel Toggle =  "
  EXPECT_EQ(lines[0], QString("Decoder") + settingsColumn.mid(7) + "QOR1 Series 2");
  EXPECT_EQ(lines[1], "Management Code");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], QString("Automatic Relock").leftJustified(33) + "Enabled");
  EXPECT_EQ(lines[14], "User   Code         Door");
  EXPECT_EQ(lines[15], "012    123456789    Toggle");
  // The split yields 14 setting lines, the user header and the one user row, plus an empty string
  // after the final line break.
  EXPECT_EQ(lines.size(), 14 + 2 + 1); // rows, then the final line break
}

TEST(ReportPlainText, KeepsACellWiderThanItsColumnWhole) {
  TReportContent content;
  content.Sections.push_back({{"ab"}, {{"abcdef", "x"}, {"a", "y"}}});
  // The oversized first cell is written in full with a single space before the next cell.
  EXPECT_EQ(ReportPlainText(content), "abcdef x\na y\n");
}

TEST(ReportPlainText, QOR2SettingsHaveThreeColumns) {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  const QStringList lines = ReportPlainText(ReportContent(config, {true, false, false})).split('\n');
  // The door header row leaves the 33-wide settings column blank, then pads "Door 1" to 31.
  EXPECT_EQ(lines[3], QString(33, ' ') + QString("Door 1").leftJustified(31) + "Door 2");
  EXPECT_EQ(lines[4],
            QString("Automatic Relock").leftJustified(33) + QString("Enabled").leftJustified(31) + "Enabled");
}

} // namespace
