/*
 * Tests the report contents built from a decoder configuration: SettingsSection lays out the
 * settings rows for each decoder type and series, UserCodesSection lists users with optional Name
 * and Notes columns, and ReportContent assembles the title, sections and stamp. Rows are
 * QStringList values whose first cell is the label or the user number, and FindRow looks rows up
 * by that cell. Further tests cover the refusal messages and the texts of each choice list, which
 * must match the counts the model gives for every identity.
 */
#include "model/SettingsTable.h"
#include "report/SettingsReport.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TDecoderConfiguration Decoder(TSampleDecoder decoder) {
  // Builds the sample decoder's configuration, the starting point of each test.
  return decoder.Configuration();
}

// Returns the first row whose first cell equals first, skipping empty rows; nullptr when no row
// matches.
const QStringList *FindRow(const TReportSection &section, const QString &first) {
  const auto found = std::find_if(section.Rows.begin(), section.Rows.end(),
                                  [&](const QStringList &row) { return !row.isEmpty() && row[0] == first; });
  return found == section.Rows.end() ? nullptr : &*found;
}

struct TIdentityCase {
  TSampleDecoder Decoder;
  // The expected row count: 3 header rows (4 on a QOR2), 10 output rows and a blank, plus the
  // series 3 options and a closing blank. For example QOR1 series 1 gives 3 + 10 + 1 = 14, and
  // QOR2 series 3 gives 4 + 10 + 1 + 4 + 1 = 20.
  int SettingsRows;
  const char *DecoderText;
};

class SettingsSectionByIdentity : public ::testing::TestWithParam<TIdentityCase> {};

TEST_P(SettingsSectionByIdentity, HasTheTabledRowsInOrder) {
  const TIdentityCase &c = GetParam();
  const TDecoderConfiguration config = Decoder(c.Decoder);
  const TReportSection section = SettingsSection(config);
  // ASSERT so that the fixed indexes below stay in range.
  ASSERT_EQ(static_cast<int>(section.Rows.size()), c.SettingsRows);
  EXPECT_EQ(SettingsRowCount(config), c.SettingsRows);

  EXPECT_EQ(section.Rows[0], (QStringList{"Decoder", c.DecoderText}));
  // The sample decoders hold no management code, so its cell is empty.
  EXPECT_EQ(section.Rows[1], (QStringList{"Management Code", ""}));
  EXPECT_EQ(section.Rows[2], QStringList{""});

  const bool qor2 = c.Decoder.Type == TDecoderType::QOR2;
  // A QOR2 adds a door heading row, which pushes the first output row down to 4.
  const int firstOutputRow = qor2 ? 4 : 3;
  if (qor2) {
    EXPECT_EQ(section.Rows[3], (QStringList{"", "Door 1", "Door 2"}));
  }
  const QStringList labels{"Automatic Relock",
                           "EGRESS Switch Type",
                           "ELC Relay Type",
                           "ELC Relay Time",
                           "Door Input",
                           "DOTL Time",
                           "Door Forced Open Detection",
                           "One Minute Lockout",
                           "High Security Mode",
                           "High Security Time"};
  for (int i = 0; i < 10; ++i) {
    const QStringList &row = section.Rows[static_cast<std::size_t>(firstOutputRow + i)];
    EXPECT_EQ(row[0], labels[i]);
    // Each output row has the label plus one value per door: two cells on a QOR1, three on a QOR2.
    EXPECT_EQ(row.size(), qor2 ? 3 : 2) << labels[i].toStdString();
  }
  EXPECT_EQ(section.Rows[static_cast<std::size_t>(firstOutputRow + 10)], QStringList{""});

  const bool series3 = c.Decoder.Series == TDecoderSeries::Series3;
  // The option rows exist only on series 3; the DTA row also needs a QOR2.
  EXPECT_EQ(FindRow(section, "Default Code Mode") != nullptr, series3);
  EXPECT_EQ(FindRow(section, "Momentary Codes Cancel Toggle") != nullptr, series3);
  EXPECT_EQ(FindRow(section, "Series 2 Compatibility") != nullptr, series3);
  EXPECT_EQ(FindRow(section, "DTA Input to Door Control") != nullptr, series3 && qor2);
  if (series3) {
    EXPECT_EQ(section.Rows.back(), QStringList{""});
  }
  // One column sample per door.
  EXPECT_EQ(section.ColumnSamples.size(), qor2 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(AllDecoders, SettingsSectionByIdentity,
                         ::testing::Values(TIdentityCase{Qor1Series1, 14, "QOR1 Series 1"},
                                           TIdentityCase{Qor1Series2, 14, "QOR1 Series 2"},
                                           TIdentityCase{Qor1Series3, 18, "QOR1 Series 3"},
                                           TIdentityCase{Qor2Series1, 15, "QOR2 Series 1"},
                                           TIdentityCase{Qor2Series2, 15, "QOR2 Series 2"},
                                           TIdentityCase{Qor2Series3, 20, "QOR2 Series 3"}));

TEST(SettingsSection, ShowsTheEntryTextsAndTimeTextsOfBothOutputs) {
  TDecoderConfiguration config = Decoder(Qor2Series3);
  config.Settings.SetManagementCode("12*#");
  // Only door 2 is changed, so door 1 keeps the sample values and each row shows both.
  TOutputSettings &door2 = config.Settings.Output[1];
  door2.Egress = 3;
  door2.TwoCodesMode = 2;
  door2.DOTLTime = "9999";
  // Default code mode 6 and DTA mode 2 print as entry texts, not numbers.
  config.Settings.DefaultCodeMode = 6;
  config.Settings.DTAInputtoDoorControl = 2;
  const TReportSection section = SettingsSection(config);

  EXPECT_EQ(*FindRow(section, "Management Code"), (QStringList{"Management Code", "12*#"}));
  EXPECT_EQ(*FindRow(section, "Automatic Relock"), (QStringList{"Automatic Relock", "Enabled", "Enabled"}));
  EXPECT_EQ(*FindRow(section, "EGRESS Switch Type"),
            (QStringList{"EGRESS Switch Type", "NO Level", "NC Edge"}));
  EXPECT_EQ(*FindRow(section, "ELC Relay Time"), (QStringList{"ELC Relay Time", "10", "10"}));
  EXPECT_EQ(*FindRow(section, "DOTL Time"), (QStringList{"DOTL Time", "60", "9999"}));
  EXPECT_EQ(*FindRow(section, "High Security Mode"),
            (QStringList{"High Security Mode", "Normal Mode", "Code 000 or 001 & Any Other"}));
  EXPECT_EQ(*FindRow(section, "Default Code Mode"),
            (QStringList{"Default Code Mode", "OP1 Disabled, OP2 Momentary"}));
  EXPECT_EQ(*FindRow(section, "DTA Input to Door Control"),
            (QStringList{"DTA Input to Door Control", "Door 1 from both DTAs"}));
}

TEST(SettingsSection, FollowsTheListsOfTheCurrentIdentity) {
  TDecoderConfiguration config = Decoder(Qor1Series3);
  config.Settings.Output[0].Egress = 1;
  config.Settings.DefaultCodeMode = 1;
  // Egress entry 1 reads "NC Level" with Series 2 compatibility off.
  EXPECT_EQ((*FindRow(SettingsSection(config), "EGRESS Switch Type"))[1], "NC Level");
  EXPECT_EQ((*FindRow(SettingsSection(config), "Default Code Mode"))[1], "Toggle");

  config.SetSeries2Compatibility(1);
  // With compatibility on, the same index reads from another list, so the text changes to
  // "Normally Closed".
  EXPECT_EQ((*FindRow(SettingsSection(config), "EGRESS Switch Type"))[1], "Normally Closed");
  EXPECT_EQ((*FindRow(SettingsSection(config), "Series 2 Compatibility"))[1], "Enabled");
}

TEST(SettingsSection, PrintsAChoiceWithNothingChosenAsAnEmptyCell) {
  TDecoderConfiguration config = Decoder(Qor2Series3);
  // An index of -1 and an empty time text each print as an empty cell, while the other door's
  // value still prints.
  config.Settings.Output[0].DoorInput = -1;
  config.Settings.Output[1].Egress = -1;
  config.Settings.MomentaryCodesCancelToggle = -1;
  config.Settings.Output[0].ELCTime.clear();
  const TReportSection section = SettingsSection(config);
  EXPECT_EQ(*FindRow(section, "Door Input"), (QStringList{"Door Input", "", "Disabled"}));
  EXPECT_EQ(*FindRow(section, "EGRESS Switch Type"), (QStringList{"EGRESS Switch Type", "NO Level", ""}));
  EXPECT_EQ(*FindRow(section, "ELC Relay Time"), (QStringList{"ELC Relay Time", "", "10"}));
  EXPECT_EQ((*FindRow(section, "Momentary Codes Cancel Toggle"))[1], "");
}

TEST(UserCodesSection, ListsOnlyUsersWithCodesBelowTheCountUnlessBlankCodesArePrinted) {
  // Rows go by slot order, not insertion order, and slot 500 lies beyond the 400 in use.
  TDecoderConfiguration config = Decoder(Qor1Series2); // 400 in use
  config.UserCodes[7] = {"1234", omToggle, omMomentary};
  config.UserCodes[0] = {"999", omMomentary, omToggle};
  config.UserCodes[500] = {"555", omToggle, omToggle}; // above the count: never printed

  const TReportSection codes = UserCodesSection(config, false);
  ASSERT_EQ(codes.Rows.size(), 3u);
  EXPECT_EQ(UserCodesRowCount(config, false), 3);
  EXPECT_EQ(codes.Rows[0], (QStringList{"User", "Code", "Door", ""}));
  // A QOR1 row ends with an empty fourth cell where a QOR2 would show door 2.
  EXPECT_EQ(codes.Rows[1], (QStringList{"000", "999", "Momentary", ""}));
  EXPECT_EQ(codes.Rows[2], (QStringList{"007", "1234", "Toggle", ""}));
  EXPECT_EQ(codes.ColumnSamples, (QStringList{"User   ", "000000000    ", "Momentary    "}));

  const TReportSection all = UserCodesSection(config, true);
  // With blank codes printed, every slot below the count gets a row: 1 header plus 400 users, the
  // last being 399.
  ASSERT_EQ(all.Rows.size(), 401u);
  // A blank slot prints an empty code and Disabled.
  EXPECT_EQ(all.Rows[2], (QStringList{"001", "", "Disabled", ""}));
  EXPECT_EQ(all.Rows[400][0], "399");
}

TEST(UserCodesSection, ShowsBothDoorsOnAQOR2) {
  TDecoderConfiguration config = Decoder(Qor2Series3);
  // Slot 799 is the last of 800 and holds a nine-digit code.
  config.UserCodes[799] = {"123456789", omDisabled, omToggle};
  const TReportSection section = UserCodesSection(config, false);
  ASSERT_EQ(section.Rows.size(), 2u);
  EXPECT_EQ(section.Rows[0], (QStringList{"User", "Code", "Door 1", "Door 2"}));
  EXPECT_EQ(section.Rows[1], (QStringList{"799", "123456789", "Disabled", "Toggle"}));
}

TEST(UserCodesSection, SaysSoWhenNoUserHasACode) {
  TDecoderConfiguration config = Decoder(Qor2Series3);
  // A mode alone does not make a user; with no codes the section is a single message row.
  config.UserCodes[800 - 1].Output1Mode = omToggle; // a blank slot with a mode is still blank
  const TReportSection section = UserCodesSection(config, false);
  ASSERT_EQ(section.Rows.size(), 1u);
  EXPECT_EQ(section.Rows[0], QStringList{"** No User Codes Programmed **"});
  EXPECT_EQ(UserCodesRowCount(config, false), 1);
}

TEST(UserCodesSection, PrintsAModeNumberThatIsNoModeAsAnEmptyCell) {
  TDecoderConfiguration config = Decoder(Qor2Series3);
  // 7 names no output mode, so that cell prints empty while door 2 prints normally.
  config.UserCodes[3] = {"333", static_cast<TOutputMode>(7), omMomentary};
  EXPECT_EQ(UserCodesSection(config, false).Rows[1], (QStringList{"003", "333", "", "Momentary"}));
}

TEST(ReportContent, TitleAndSectionsFollowTheChosenSections) {
  const TDecoderConfiguration config = Decoder(Qor1Series3);
  struct {
    TReportSections Sections;
    const char *Title;
    std::size_t SectionCount;
  } const cases[] = {
      {{true, true, false}, "QOR Settings & Users", 2},
      {{true, false, true}, "QOR Settings", 1},
      {{false, true, false}, "QOR Users", 1},
      {{false, false, true}, "", 0}, // blank codes alone is nothing to print
  };
  for (const auto &c : cases) {
    const TReportContent content = ReportContent(config, c.Sections);
    EXPECT_EQ(content.Title, c.Title);
    EXPECT_EQ(content.Sections.size(), c.SectionCount) << c.Title;
  }
  const TReportContent usersOnly = ReportContent(config, {false, true, false});
  // Users alone still yields a section, holding the no-codes message.
  EXPECT_EQ(usersOnly.Sections[0].Rows[0][0], "** No User Codes Programmed **");
}

TEST(ReportContent, QOR2Series3WithAllUsersPrintedHas20Plus801Rows) {
  const TDecoderConfiguration config = Decoder(Qor2Series3);
  ASSERT_EQ(config.UserCount(), 800);
  // 20 settings rows plus 1 header row and 800 user rows.
  EXPECT_EQ(ReportContent(config, {true, true, true}).RowCount(), 20 + 801);
}

TEST(RefusalMessages, AreTheProgramsTexts) {
  EXPECT_EQ(RefusalMessage(TReportRefusal::NothingToPrint),
            "Nothing to print.\n\nSelect Settings and Options and/or User Codes.");
  EXPECT_EQ(RefusalMessage(TReportRefusal::NoPrintableArea),
            "Margins leave no printable area.\n\nReset margins and try again.");
  EXPECT_STREQ(ReportErrorCaption, "Error");
}

TEST(ChoiceTexts, OutOfRangeIndexHasNoText) {
  const TDecoderConfiguration config = Decoder(Qor1Series2);
  // The egress list has two entries on series 2, so index 2 is out of range and gives empty text,
  // as -1 does below.
  EXPECT_EQ(ChoiceText(config, TChoice::Egress, 2), ""); // two entries on series 2
  EXPECT_EQ(ChoiceText(config, TChoice::TwoCodesMode, 3), "Sequential User Codes");
  EXPECT_EQ(ChoiceText(config, TChoice::AutoRelock, -1), "");
}

TEST(ChoiceTexts, EveryListHasAsManyEntriesAsTheModelCountsForEachIdentity) {
  for (const TSampleDecoder decoder :
       {Qor1Series1, Qor1Series2, Qor1Series3, Qor2Series1, Qor2Series2, Qor2Series3})
    for (int compatibility = 0; compatibility < 2; ++compatibility) {
      TDecoderConfiguration config = Decoder(decoder);
      config.SetSeries2Compatibility(compatibility);
      // Walks every TChoice from 0 to Series2Compatibility, for each of six identities and both
      // compatibility settings, so the enumerators must run without gaps from 0.
      for (int choice = 0; choice <= static_cast<int>(TChoice::Series2Compatibility); ++choice)
        EXPECT_EQ(static_cast<int>(ChoiceEntries(config, static_cast<TChoice>(choice)).size()),
                  config.ChoiceCount(static_cast<TChoice>(choice)))
            << ListIndex(decoder.Type) << ListIndex(decoder.Series) << compatibility << " choice " << choice;
    }
}

} // namespace

namespace {

struct NameColumnCase {
  const char *Name;
  TSampleDecoder Decoder;
  bool BlankCodes;
  QStringList Samples;
  QStringList Header;
  // With blank users printed, row 3 is user 002, after the header and users 000 and 001; otherwise
  // row 1 is user 001.
  std::size_t Row; // the row to compare: user 002 where blank users print, else user 001
  QStringList Expected;
};

class UserCodesNameColumnTest : public ::testing::TestWithParam<NameColumnCase> {};

// The only name belongs to a blank user, so it shows only when blank codes are printed.
TEST_P(UserCodesNameColumnTest, ShowsWhenAPrintedUserHasAName) {
  TDecoderConfiguration config = Decoder(GetParam().Decoder);
  // User 001 has a code but no name.
  config.UserCodes[1] = {"1111", omMomentary, omToggle};
  // User 002 is blank yet carries a UTF-8 name and a note; the note is not printed because notes
  // are not chosen.
  config.UserCodes[2] = {"", omDisabled, omDisabled,
                         "Al\xc3\xad"
                         "ce Smith",
                         "not printed"};
  const TReportSection section = UserCodesSection(config, GetParam().BlankCodes);
  EXPECT_EQ(section.ColumnSamples, GetParam().Samples);
  EXPECT_EQ(section.Rows[0], GetParam().Header);
  ASSERT_GT(section.Rows.size(), GetParam().Row);
  EXPECT_EQ(section.Rows[GetParam().Row], GetParam().Expected);
}

// Column samples for the user, code and door columns; a QOR2 with a name column gets a fourth
// sample for door 2.
const QStringList Samples3{"User   ", "000000000    ", "Momentary    "};
const QStringList Samples4{"User   ", "000000000    ", "Momentary    ", "Momentary    "};

// Without a printed name, a QOR2 keeps its four door columns, while a QOR1 pads its header to four
// cells with an empty one.
INSTANTIATE_TEST_SUITE_P(Decoders, UserCodesNameColumnTest,
                         ::testing::Values(NameColumnCase{"QOR2Named",
                                                          Qor2Series3,
                                                          true,
                                                          Samples4,
                                                          {"User", "Code", "Door 1", "Door 2", "Name"},
                                                          3,
                                                          {"002", "", "Disabled", "Disabled",
                                                           QString::fromUtf8("Al\xc3\xad"
                                                                             "ce Smith")}},
                                           NameColumnCase{"QOR1Named",
                                                          Qor1Series3,
                                                          true,
                                                          Samples3,
                                                          {"User", "Code", "Door", "Name"},
                                                          3,
                                                          {"002", "", "Disabled",
                                                           QString::fromUtf8("Al\xc3\xad"
                                                                             "ce Smith")}},
                                           NameColumnCase{"QOR2NamedUserNotPrinted",
                                                          Qor2Series3,
                                                          false,
                                                          Samples3,
                                                          {"User", "Code", "Door 1", "Door 2"},
                                                          1,
                                                          {"001", "1111", "Momentary", "Toggle"}},
                                           NameColumnCase{"QOR1NamedUserNotPrinted",
                                                          Qor1Series3,
                                                          false,
                                                          Samples3,
                                                          {"User", "Code", "Door", ""},
                                                          1,
                                                          {"001", "1111", "Momentary", ""}}),
                         [](const auto &testCase) { return std::string(testCase.param.Name); });

struct NotesColumnCase {
  const char *Name;
  TSampleDecoder Decoder;
  bool Notes; // "Print Notes" ticked
  bool Named; // user 001 has a name
  QStringList Header;
  QStringList Row; // user 001
  // ColumnSamples size plus one, so for example six header columns expect 6.
  int Columns;     // the columns' left edges: samples + 1
};

class UserCodesNotesColumnTest : public ::testing::TestWithParam<NotesColumnCase> {};

TEST_P(UserCodesNotesColumnTest, ShowsWhenChosenAndAPrintedUserHasANote) {
  TDecoderConfiguration config = Decoder(GetParam().Decoder);
  // User 001 always has a note; its name depends on Named.
  config.UserCodes[1] = {"1111", omMomentary, omToggle, GetParam().Named ? "Ann" : "", "Night shift"};
  // The third argument asks for notes, as "Print Notes" would.
  const TReportSection section = UserCodesSection(config, false, GetParam().Notes);
  ASSERT_EQ(section.Rows.size(), 2u);
  EXPECT_EQ(section.Rows[0], GetParam().Header);
  EXPECT_EQ(section.Rows[1], GetParam().Row);
  EXPECT_EQ(section.ColumnSamples.size() + 1, GetParam().Columns);
  // One heading row in every variant.
  EXPECT_EQ(section.HeadingRows, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Decoders, UserCodesNotesColumnTest,
    ::testing::Values(NotesColumnCase{"QOR2NamesAndNotes",
                                      Qor2Series3,
                                      true,
                                      true,
                                      {"User", "Code", "Door 1", "Door 2", "Name", "Notes"},
                                      {"001", "1111", "Momentary", "Toggle", "Ann", "Night shift"},
                                      6},
                      NotesColumnCase{"QOR1NamesAndNotes",
                                      Qor1Series3,
                                      true,
                                      true,
                                      {"User", "Code", "Door", "Name", "Notes"},
                                      {"001", "1111", "Momentary", "Ann", "Night shift"},
                                      5},
                      NotesColumnCase{"QOR1NotesWithoutNames",
                                      Qor1Series3,
                                      true,
                                      false,
                                      {"User", "Code", "Door", "Notes"},
                                      {"001", "1111", "Momentary", "Night shift"},
                                      4},
                      NotesColumnCase{"QOR2NotesNotChosen",
                                      Qor2Series3,
                                      false,
                                      true,
                                      {"User", "Code", "Door 1", "Door 2", "Name"},
                                      {"001", "1111", "Momentary", "Toggle", "Ann"},
                                      5}),
    CaseName);

TEST(UserCodesSection, NoNotesColumnWhenNoPrintedUserHasANote) {
  TDecoderConfiguration config = Decoder(Qor2Series3);
  config.UserCodes[1] = {"1111", omMomentary, omToggle};
  // The only note belongs to a blank, unprinted user, so no Notes column appears.
  config.UserCodes[2] = {"", omMomentary, omToggle, "", "blank, not printed"};
  EXPECT_EQ(UserCodesSection(config, false, true).Rows[0], (QStringList{"User", "Code", "Door 1", "Door 2"}));
}

TEST(ReportStamp, NamesWhatIsNamedThenTheDate) {
  const QDate date(2026, 12, 13);
  // Non-empty names are joined with " - " and followed by the date; the third field is not part of
  // the stamp.
  EXPECT_EQ(ReportStamp({"Smith St Office", "Front door", "note"}, date),
            "Smith St Office - Front door - 2026-12-13");
  EXPECT_EQ(ReportStamp({"", "Front door", ""}, date), "Front door - 2026-12-13");
  EXPECT_EQ(ReportStamp({"Smith St Office", "", ""}, date), "Smith St Office - 2026-12-13");
  EXPECT_EQ(ReportStamp({}, date), "2026-12-13");
  TDecoderConfiguration config = Decoder(Qor1Series3);
  config.Names.Decoder = "Back gate";
  // ReportContent takes the stamp's names from the configuration's Names, even with no section
  // selected.
  EXPECT_EQ(ReportContent(config, {}, date).Stamp, "Back gate - 2026-12-13");
}

} // namespace
