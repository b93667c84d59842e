/*
 * Checks how decoders are found again from their backups and from the journal, and how journal
 * entries are built. Configurations come from sample decoders given site and door names and
 * numbered user codes. The KnownDecodersTest fixture writes them as backups into a temporary
 * folder and sets each file's modification time one second after the last, so write order decides
 * which backup is newest. Folder lookups are checked for grouping by names, newest-first order and
 * recognising a configuration read without names. Journal tests build entries directly and check
 * grouping, ordering and the text each entry builder writes.
 */
#include "files/DecoderHistory.h"
#include "files/Backups.h"
#include "files/SettingsFile.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every moment falls at nine o'clock on a day of one fixed month, so tests order entries by day
// and minute alone; At(2, 30) lies between day 2 and day 3.
QDateTime At(int day, int minute = 0) {
  return QDateTime(QDate(2026, 11, day), QTime(9, minute));
}

// Fills slots 0 to codes-1 with first followed by the slot number, so 3 codes with first "100"
// give "1000", "1001", "1002"; two decoders with different first strings differ in every code.
TDecoderConfiguration Decoder(TSampleDecoder sample, const std::string &site, const std::string &door,
                              int codes, const std::string &first = "100") {
  TDecoderConfiguration config = sample.Configuration();
  config.Names = {site, door, ""};
  config.Settings.SetManagementCode("2468");
  for (int slot = 0; slot < codes; ++slot)
    config.UserCodes[static_cast<std::size_t>(slot)] = {first + std::to_string(slot), omMomentary,
                                                        omDisabled};
  return config;
}

// A backups folder with the backups written in the order given: the last is the newest.
class KnownDecodersTest : public ::testing::Test {
protected:
  QString Folder() const { return Root.filePath("backups"); }
  // Writes one backup dated when and returns where it went; the date passed is what the tests read
  // back as LastRead, since the file time is overwritten below.
  QString Write(const TDecoderConfiguration &decoder, const QDateTime &when) {
    const TBackupWrite written = WriteBackup(Folder(), decoder, true, TBackupKind::Get, when);
    EXPECT_TRUE(written.Written) << written.Place.toStdString();
    // Written one after another: a file system's clock may give them the same moment.
    QFile file(written.Place);
    // The nth write gets a modification time of now plus n-1000 seconds, so now-999 s, then
    // now-998 s, and files sort by write order one second apart whatever the clock's resolution.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) &&
                file.setFileTime(QDateTime::currentDateTime().addSecs(++Written_ - 1000),
                                 QFileDevice::FileModificationTime));
    return written.Place;
  }

  // Each test gets its own empty temporary folder, removed when the fixture is destroyed.
  QTemporaryDir Root;

private:
  int Written_ = 0;
};

TEST_F(KnownDecodersTest, AreEachNamedDecodersNewestBackupNewestFirst) {
  const TDecoderConfiguration frontThen = Decoder(Qor2Series3, "Smith St Office", "Front door", 10, "200");
  const TDecoderConfiguration frontNow = Decoder(Qor2Series3, "Smith St Office", "Front door", 12);
  const TDecoderConfiguration gate = Decoder(Qor1Series2, "Depot", "Gate", 4);
  TDecoderConfiguration unnamed = Decoder(Qor2Series3, "", "", 20);
  Write(frontThen, At(1));
  Write(gate, At(2));
  Write(frontNow, At(3));
  Write(unnamed, At(4));

  // The unnamed decoder is left out, the front door appears once with its day 3 backup rather than
  // the older one, and the list runs newest first.
  const std::vector<TKnownDecoder> known = KnownDecoders(Folder());
  ASSERT_EQ(known.size(), 2U);
  EXPECT_EQ(known[0].Newest, frontNow);
  // LastRead follows the date given to WriteBackup, not the file times set in Write.
  EXPECT_EQ(known[0].LastRead, "2026-11-03");
  EXPECT_EQ(known[1].Newest, gate);
  EXPECT_EQ(known[1].LastRead, "2026-11-02");

  // The third name is not compared: a note differing from the backup's empty one still finds the
  // gate.
  EXPECT_EQ(NewestBackupOf(Folder(), {"Depot", "Gate", "a note does not count"})->Newest, gate);
  EXPECT_FALSE(NewestBackupOf(Folder(), {"Depot", "Back door", ""}));
  // A folder that does not exist gives an empty list.
  EXPECT_TRUE(KnownDecoders(Root.filePath("none")).empty());
}

// "Gate/2" and "Gate-2" spell their backups' names alike; each decoder is still found by its own.
TEST_F(KnownDecodersTest, ADecoderIsFoundByItsNamesNotBySpelling) {
  const TDecoderConfiguration slash = Decoder(Qor2Series3, "Depot", "Gate/2", 3);
  const TDecoderConfiguration dash = Decoder(Qor2Series3, "Depot", "Gate-2", 4);
  Write(slash, At(1));
  Write(dash, At(2));
  // The dash decoder's backup is newer, so a lookup by spelling would return it for the slash
  // names as well.
  EXPECT_EQ(NewestBackupOf(Folder(), slash.Names)->Newest, slash);
  EXPECT_EQ(NewestBackupOf(Folder(), dash.Names)->Newest, dash);
}

// Recognition looks at the newest backup alone: an older backup that matched better is history.
TEST_F(KnownDecodersTest, RecognitionInTheFolderUsesTheNewestBackups) {
  const TDecoderConfiguration then = Decoder(Qor2Series3, "Smith St Office", "Front door", 10, "200");
  const TDecoderConfiguration now = Decoder(Qor2Series3, "Smith St Office", "Front door", 10);
  Write(then, At(1));
  Write(now, At(2));
  Write(Decoder(Qor2Series3, "", "", 10, "200"), At(3));

  // The configuration as read from a decoder: no names, and slot 4 changed from "1004" to "999",
  // which the message reports as one user differing.
  TDecoderConfiguration read = now;
  read.Names = {};
  read.UserCodes[4].Code = "999";
  const TRecognition found = RecogniseInFolder(Folder(), read);
  EXPECT_EQ(found.Outcome, TRecognitionOutcome::Recognised);
  EXPECT_EQ(found.Message(),
            "Recognised as Smith St Office / Front door, last read 2026-11-02; 1 user differs");

  // These codes match only the older front-door backup and the unnamed day 3 one; neither counts,
  // so the configuration is not seen before.
  TDecoderConfiguration old = then;
  old.Names = {};
  EXPECT_EQ(RecogniseInFolder(Folder(), old).Outcome, TRecognitionOutcome::NotSeenBefore);
}

// Summary holds the day number as text, so entries equal in every other field still compare
// unequal.
TJournalEntry Entry(const std::string &site, const std::string &door, const QDateTime &when,
                    TJournalWhat what = TJournalWhat::Get, const char *type = "QOR2", int series = 3) {
  TJournalEntry entry;
  entry.When = when;
  entry.What = what;
  entry.Names = {site, door, ""};
  entry.DecoderType = type;
  entry.Series = series;
  entry.Summary = QString::number(when.date().day());
  return entry;
}

TEST(DecodersInJournal, OnePerNamedDecoderAndOneForTheUnnamedMostRecentlySeenFirst) {
  // The unnamed entries on days 2 and 5 make one record; the gate's three make one whose type and
  // series come from day 4, the latest moment, although the day 2 compare comes after it in the
  // journal.
  const std::vector<TJournalEntry> journal{
      Entry("Depot", "Gate", At(1), TJournalWhat::Get, "QOR1", 2),
      Entry("", "", At(2)),
      Entry("Smith St Office", "Front door", At(3)),
      Entry("Depot", "Gate", At(4), TJournalWhat::Send, "QOR1", 1),
      Entry("", "", At(5), TJournalWhat::Get, "QOR1", 3),
      // The clock was set back: not the gate's last sighting.
      Entry("Depot", "Gate", At(2, 30), TJournalWhat::Compare, "QOR2", 2),
  };
  // Records are ordered by last sighting, days 5, 4 and 3; the last field matches each decoder's
  // entry count, 2, 3 and 1.
  const std::vector<TDecoderRecord> expected{
      {{"", "", ""}, TDecoderType::QOR1, TDecoderSeries::Series3, At(5), 2},
      {{"Depot", "Gate", ""}, TDecoderType::QOR1, TDecoderSeries::Series1, At(4), 3},
      {{"Smith St Office", "Front door", ""}, TDecoderType::QOR2, TDecoderSeries::Series3, At(3), 1},
  };
  EXPECT_EQ(DecodersInJournal(journal), expected);
  EXPECT_TRUE(DecodersInJournal({}).empty());
}

TEST(EntriesOf, AreTheDecodersNewestFirst) {
  TJournalEntry sameMomentLater = Entry("Depot", "Gate", At(4), TJournalWhat::Restore);
  const std::vector<TJournalEntry> journal{
      Entry("Depot", "Gate", At(1)),
      Entry("Depot", "Gate Two", At(2)),
      Entry("Depot", "Gate", At(4), TJournalWhat::Send),
      Entry("Depot", "", At(5)),
      sameMomentLater,
      Entry("Depot", "Gate", At(3), TJournalWhat::Compare),
  };
  // The gate has two entries on day 4, and the restore, later in the journal, comes first; "Gate
  // Two" and the site-only entry are left out, so names are matched whole.
  const std::vector<TJournalEntry> expected{sameMomentLater, journal[2], journal[5], journal[0]};
  EXPECT_EQ(EntriesOf(journal, {"Depot", "Gate", "any note"}), expected);
  // No entry has all names empty, so empty names find nothing.
  EXPECT_EQ(EntriesOf(journal, {}), std::vector<TJournalEntry>{});
  // Site-only names match only the entry with no door, not the gate entries that share the site.
  EXPECT_EQ(EntriesOf(journal, {"Depot", "", ""}), std::vector{journal[3]});
}

// Every window and command makes its entries through these: one table of what each holds.
struct EntryCase {
  const char *Name;
  std::function<TJournalEntry(const TDecoderConfiguration &)> Make;
  TJournalWhat What;
  QString Port;
  QString Summary;
  QString Result;
  // The file name alone is expected here, even when the builder was given BackupPath in full.
  QString Backup;
};

const QString BackupPath =
    "/home/tech/.local/share/Varto/KEBQOR/backups/2026-11-02_090000_Depot_Gate_get.qor";

class JournalEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(JournalEntryTest, SaysWhatHappenedToWhichDecoder) {
  const EntryCase &c = GetParam();
  TDecoderConfiguration decoder = Decoder(Qor2Series3, "Depot", "Gate", 3);
  // The revision string is carried unchanged into every entry.
  decoder.DecoderRevision = "'b'";
  const TJournalEntry entry = c.Make(decoder);
  EXPECT_EQ(entry.What, c.What);
  EXPECT_EQ(entry.Port, c.Port);
  EXPECT_EQ(entry.Summary, c.Summary);
  EXPECT_EQ(entry.Result, c.Result);
  EXPECT_EQ(entry.Backup, c.Backup);
  EXPECT_EQ(entry.Names, (TDecoderNames{"Depot", "Gate", ""}));
  EXPECT_EQ(entry.DecoderType, "QOR2");
  EXPECT_EQ(entry.Series, 3);
  EXPECT_EQ(entry.Revision, "'b'");
  // When is the moment given to the builder, not the time the entry was made.
  EXPECT_EQ(entry.When, At(2));
}

INSTANTIATE_TEST_SUITE_P(
    Builders, JournalEntryTest,
    ::testing::Values(
        EntryCase{"GetOK",
                  [](const TDecoderConfiguration &d) {
                    return GetEntry("COM3", d, "", BackupPath, "+1 user", At(2));
                  },
                  TJournalWhat::Get, "COM3", "+1 user", "OK", "2026-11-02_090000_Depot_Gate_get.qor"},
        EntryCase{"GetFailed",
                  [](const TDecoderConfiguration &d) {
                    // ReasonOf keeps only the text before the blank line; the result is "Get
                    // failed: " followed by it, and the summary stays empty.
                    return GetEntry("COM3", d, ReasonOf("No response from KEB & QOR.\n\nEnsure correct"), "",
                                    "", At(2));
                  },
                  TJournalWhat::Get, "COM3", "", "Get failed: No response from KEB & QOR.", ""},
        EntryCase{"SendChecked",
                  [](const TDecoderConfiguration &d) {
                    // Without an error, the TSendCheck value picks the result: Checked gives "Send
                    // checked", NotChecked gives "Sent, not checked".
                    return SendEntry("COM3", d, "2 users added", "", TSendCheck::Checked, BackupPath, At(2));
                  },
                  TJournalWhat::Send, "COM3", "2 users added", "Send checked",
                  "2026-11-02_090000_Depot_Gate_get.qor"},
        EntryCase{"SendNotChecked",
                  [](const TDecoderConfiguration &d) {
                    return SendEntry("COM3", d, "1 settings changed", "", TSendCheck::NotChecked, "", At(2));
                  },
                  TJournalWhat::Send, "COM3", "1 settings changed", "Sent, not checked", ""},
        EntryCase{"SendFailed",
                  [](const TDecoderConfiguration &d) {
                    // An error replaces the result with "Send failed: " and its first paragraph,
                    // but the summary of what was sent is kept.
                    return SendEntry("COM3", d, "2 users added",
                                     ReasonOf("The decoder does not hold what was sent.\n\nUser 006 code"),
                                     TSendCheck::Checked, BackupPath, At(2));
                  },
                  TJournalWhat::Send, "COM3", "2 users added",
                  "Send failed: The decoder does not hold what was sent.",
                  "2026-11-02_090000_Depot_Gate_get.qor"},
        EntryCase{"CompareEqual",
                  [](const TDecoderConfiguration &d) { return CompareEntry("COM3", d, 0, "", At(2)); },
                  TJournalWhat::Compare, "COM3", "No differences", "OK", ""},
        EntryCase{"CompareOne",
                  [](const TDecoderConfiguration &d) { return CompareEntry("COM3", d, 1, "", At(2)); },
                  TJournalWhat::Compare, "COM3", "1 difference", "OK", ""},
        EntryCase{"CompareMany",
                  [](const TDecoderConfiguration &d) { return CompareEntry("COM3", d, 12, "", At(2)); },
                  TJournalWhat::Compare, "COM3", "12 differences", "OK", ""},
        EntryCase{"CompareFailed",
                  [](const TDecoderConfiguration &d) {
                    // With no error the count picks the summary: 0 gives "No differences", 1 "1
                    // difference", 12 "12 differences"; an error empties the summary and follows
                    // "Compare failed: " in the result.
                    return CompareEntry("COM3", d, 0, "Incorrect Management Code.", At(2));
                  },
                  TJournalWhat::Compare, "COM3", "", "Compare failed: Incorrect Management Code.", ""},
        EntryCase{"Restore",
                  [](const TDecoderConfiguration &d) { return RestoreEntry(d, BackupPath, At(2)); },
                  TJournalWhat::Restore, "", "Restored 2026-11-02_090000_Depot_Gate_get.qor", "OK",
                  "2026-11-02_090000_Depot_Gate_get.qor"}),
    CaseName);

TEST(JournalEntry, BackupIsFoundInTheFolder) {
  TJournalEntry entry = GetEntry("COM3", TDecoderConfiguration{}, "", BackupPath, "", At(2));
  // Only the file name was stored, so the backup is looked for in whichever folder is given now,
  // not where it was first written.
  EXPECT_EQ(EntryBackupPath("/elsewhere/backups", entry),
            QDir("/elsewhere/backups").filePath("2026-11-02_090000_Depot_Gate_get.qor"));
  entry.Backup.clear();
  // An entry without a backup gives an empty path rather than the folder itself.
  EXPECT_TRUE(EntryBackupPath("/elsewhere/backups", entry).isEmpty());
}

TEST(GetSummary, IsWhatChangedOrTheCodesOfAFirstRead) {
  const TDecoderConfiguration before = Decoder(Qor2Series3, "Depot", "Gate", 3);
  TDecoderConfiguration after = before;
  after.UserCodes[5].Code = "5555";
  // With a previous configuration the summary lists what changed: before held codes in slots 0 to
  // 2, so filling slot 5 adds one user.
  EXPECT_EQ(GetSummary(&before, after), "+1 user");
  // Without one it counts the filled codes: the three from Decoder plus slot 5 make 4, and a
  // single code takes the singular.
  EXPECT_EQ(GetSummary(nullptr, after), "First read, 4 codes");
  EXPECT_EQ(GetSummary(nullptr, Decoder(Qor2Series3, "", "", 1)), "First read, 1 code");
}

} // namespace
