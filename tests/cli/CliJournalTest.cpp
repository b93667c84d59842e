// kebqor-cli's journal against kebqor-sim: get, send and diff --port add their entries, an
// unnamed get recognises a known decoder, history lists the entries, and a journal that cannot
// be written changes no command's outcome.

#include "cli/CliFolderTest.h"
#include "cli/CliRunner.h"

#include "files/Journal.h"
#include "files/SettingsFile.h"
#include "sim/PseudoTerminal.h"
#include "support/SampleDecoders.h"
#include "support/SmallDevice.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Each run of this fixture points XDG_DATA_HOME at the test's "data" folder, so the backups and
// the journal of these runs land under Backups() and nowhere else.
class CliJournalTest : public TCliFolderTest {
protected:
  QString DataHome() const { return PathOf("data"); }
  QString Backups() const { return DataHome() + "/Varto/KEBQOR/backups"; }
  // Reads the journal file again on each call, so a call made after a Run sees the entries that
  // run appended.
  std::vector<TJournalEntry> Journal() const { return ReadJournal(JournalPath(Backups())); }
  TRunResult Run(const QStringList &arguments) const { return RunCliProgramIn(DataHome(), arguments); }

  // Uses EXPECT rather than ASSERT because a fatal assertion cannot return a value; if the file
  // fails to load, a default configuration comes back and the caller's own checks fail on it.
  static TDecoderConfiguration Read(const QString &path) {
    TDecoderConfiguration config;
    EXPECT_EQ(ReadSettingsFile(path, config), TLoadResult::Loaded) << path.toStdString();
    return config;
  }
  // Returns bytes rather than a QString so it can be joined directly to the captured standard
  // error, which is a QByteArray; the format matches the dates the tool prints.
  static QByteArray Today() { return QDate::currentDate().toString("yyyy-MM-dd").toLatin1(); }
};

// Splitting "a\nb\n" gives ["a", "b", ""], and the trailing empty item is dropped to leave two
// lines; empty text gives [""], which becomes an empty list, so a history with no output compares
// equal to no lines.
QList<QByteArray> Lines(const QByteArray &text) {
  QList<QByteArray> lines = text.split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty())
    lines.pop_back();
  return lines;
}

// Five recorded operations happen here in order: an unnamed get, a named get, an unnamed get that
// is recognised, a send, and a diff. The dry run adds nothing, so the journal indices run from 0
// to 4.
TEST_F(CliJournalTest, AnUnnamedGetRecognisesTheDecoderAndEveryOperationIsRecorded) {
  // The six sample users are the "6 codes" that the first entry's summary reports.
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--sample-users", "6"});
  ASSERT_FALSE(sim.Path().isEmpty());

  const TRunResult first = Run({"get", "--port", sim.Path(), "--output", PathOf("first.qor")});
  ASSERT_EQ(first.ExitCode, 0) << first.Err.constData();
  EXPECT_EQ(first.Err, "A decoder not seen before: name it in File > Decoder Details.\n");
  // Giving --site and --decoder supplies the names directly, so nothing is looked up and standard
  // error stays empty.
  const TRunResult named = Run({"get", "--port", sim.Path(), "--output", PathOf("named.qor"), "--site",
                                "Smith St Office", "--decoder", "Front door"});
  ASSERT_EQ(named.ExitCode, 0) << named.Err.constData();
  EXPECT_TRUE(named.Err.isEmpty()) << "a named Get recognises nothing: " << named.Err.constData();

  // Without names this Get is matched against the decoder's earlier backups. It prints its notice
  // on standard error only, and it carries the names into the file it writes.
  const TRunResult again = Run({"get", "--port", sim.Path(), "--output", PathOf("again.qor")});
  ASSERT_EQ(again.ExitCode, 0) << again.Err.constData();
  EXPECT_TRUE(again.Out.isEmpty());
  EXPECT_EQ(again.Err,
            "Recognised as Smith St Office / Front door, last read " + Today() + "; 0 users differ\n");
  EXPECT_EQ(Read(PathOf("again.qor")).Names, (TDecoderNames{"Smith St Office", "Front door", ""}));
  // Its backup is named after the decoder it was recognised as.
  EXPECT_TRUE(Journal().back().Backup.contains("_Smith St Office_Front door_get"))
      << Journal().back().Backup.toStdString();

  // Giving slot 10 a code is the single change that the Send's entry summarises as "1 user added".
  TDecoderConfiguration changed = Read(PathOf("again.qor"));
  changed.UserCodes[10].Code = "4455";
  const TRunResult send = Run({"send", "--port", sim.Path(), WriteConfig("changed.qor", changed)});
  ASSERT_EQ(send.ExitCode, 0) << send.Err.constData();
  // A diff of the file just sent is recorded as a Compare with "No differences".
  EXPECT_EQ(Run({"diff", "--port", sim.Path(), PathOf("changed.qor")}).ExitCode, 0);
  // What a dry run would send reaches no decoder: no entry.
  EXPECT_EQ(Run({"send", "--port", sim.Path(), "--dry-run", PathOf("named.qor")}).ExitCode, 0);

  const std::vector<TJournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 5U);
  // Entry 3 is the Send, because the three Gets come before it.
  const TJournalEntry &sent = journal[3];
  EXPECT_EQ(sent.What, TJournalWhat::Send);
  EXPECT_EQ(sent.Port, sim.Path());
  EXPECT_EQ(sent.Names, (TDecoderNames{"Smith St Office", "Front door", ""}));
  EXPECT_EQ(sent.DecoderType, "QOR2");
  EXPECT_EQ(sent.Series, 3);
  EXPECT_EQ(sent.Summary, "1 user added");
  EXPECT_EQ(sent.Result, "Send checked");
  EXPECT_TRUE(sent.Backup.endsWith("_Smith St Office_Front door_before-send.qor"))
      << sent.Backup.toStdString();
  EXPECT_TRUE(QFile::exists(QDir(Backups()).filePath(sent.Backup)));
  EXPECT_EQ(journal[4].What, TJournalWhat::Compare);
  EXPECT_EQ(journal[4].Summary, "No differences");
  // Entry 2 is the recognised Get. It was compared with the backup the named Get left, and the
  // decoder had not changed in between.
  EXPECT_EQ(journal[2].Summary, "No changes") << "the Get compared with the decoder's previous backup";
  EXPECT_EQ(journal[0].Summary, "First read, 6 codes");

  const TRunResult history = Run({"history"});
  ASSERT_EQ(history.ExitCode, 0) << history.Err.constData();
  const QList<QByteArray> lines = Lines(history.Out);
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[0].endsWith("\tSmith St Office / Front door\tCompare\tNo differences\tOK"))
      << lines[0].constData();
  EXPECT_TRUE(lines[1].endsWith("\tSmith St Office / Front door\tSend\t1 user added\tSend checked"))
      << lines[1].constData();
  // An entry with no names is shown by its decoder type and series instead.
  EXPECT_TRUE(lines[4].endsWith("\t(unnamed QOR2-S3)\tGet\tFirst read, 6 codes\tOK")) << lines[4].constData();
  EXPECT_TRUE(lines[4].startsWith(Today() + " ")) << lines[4].constData();

  // Only the first Get has no site, so filtering on the site keeps the four newest lines in the
  // same order; adding a decoder filter narrows nothing further.
  EXPECT_EQ(Lines(Run({"history", "--site", "Smith St Office"}).Out), lines.mid(0, 4));
  EXPECT_EQ(Lines(Run({"history", "--decoder", "Front door", "--site", "Smith St Office"}).Out),
            lines.mid(0, 4));
  EXPECT_TRUE(Run({"history", "--site", "Depot"}).Out.isEmpty());
}

TEST_F(CliJournalTest, AGetOfNoCodesSaysWhatTheBackupHeldAndSettingsAloneRecogniseNothing) {
  {
    TSimProcess sim({"--type", "QOR1", "--series", "3", "--sample-users", "5"});
    ASSERT_EQ(Run({"get", "--port", sim.Path(), "--output", PathOf("a.qor"), "--site", "Depot", "--decoder",
                   "Gate"})
                  .ExitCode,
              0);
  }
  // A simulator started with no sample users stands for the same decoder after its codes were
  // cleared.
  TSimProcess cleared({"--type", "QOR1", "--series", "3"});
  // A settings-only Get reads no codes, so it gives no notice about empty codes or a known
  // decoder.
  const TRunResult settings =
      Run({"get", "--port", cleared.Path(), "--output", PathOf("s.qor"), "--settings-only"});
  ASSERT_EQ(settings.ExitCode, 0) << settings.Err.constData();
  EXPECT_TRUE(settings.Err.isEmpty()) << settings.Err.constData();

  const TRunResult get = Run({"get", "--port", cleared.Path(), "--output", PathOf("b.qor")});
  ASSERT_EQ(get.ExitCode, 0) << get.Err.constData();
  // The full Get finds no codes and points to today's backup, which held the five codes read
  // inside the block.
  EXPECT_EQ(get.Err, "The decoder holds no codes; its backup of " + Today() + " holds 5 (File > History).\n");
  EXPECT_TRUE(Read(PathOf("b.qor")).Names.IsEmpty()) << "an emptied decoder is not taken for the one it was";
}

TEST_F(CliJournalTest, FailuresAtADecoderAreRecordedWithTheirReason) {
  // --drop-slot 6 makes the simulator lose slot 6, which is the slot this configuration fills, so
  // the check after writing fails with exit 8.
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--drop-slot", "6"});
  TDecoderConfiguration config = Qor2Series3.Configuration();
  config.Names = {"Depot", "Gate", ""};
  config.UserCodes[6] = {"1006", omToggle, omMomentary};
  const TRunResult send = Run({"send", "--port", sim.Path(), WriteConfig("s.qor", config)});
  ASSERT_EQ(send.ExitCode, 8) << send.Err.constData();
  const std::vector<TJournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1U);
  EXPECT_EQ(journal[0].Result, "Send failed: The decoder does not hold what was sent.");
  EXPECT_EQ(journal[0].Summary, "1 user added");

  // The same write without the check exits 0 and is recorded as unchecked.
  EXPECT_EQ(Run({"send", "--port", sim.Path(), "--no-verify", PathOf("s.qor")}).ExitCode, 0);
  EXPECT_EQ(Journal().back().Result, "Sent, not checked");

  // Nothing answers on this pseudo-terminal, so a Get through it fails for lack of a response and
  // exits 1.
  TPseudoTerminal silent;
  ASSERT_TRUE(silent.Open()) << silent.ErrorString().toStdString();
  EXPECT_EQ(Run({"get", "--port", silent.SlavePath(), "--output", PathOf("o.qor")}).ExitCode, 1);
  // Three entries: the failed Send, the unchecked Send and the failed Get.
  ASSERT_EQ(Journal().size(), 3U);
  EXPECT_EQ(Journal().back().Result, "Get failed: No response from KEB & QOR.");
  EXPECT_EQ(Journal().back().Port, silent.SlavePath());
  // A port that cannot be opened meets no decoder: nothing to record.
  EXPECT_EQ(Run({"get", "--port", PathOf("no-such-port"), "--output", PathOf("o.qor")}).ExitCode, 7);
  EXPECT_EQ(Journal().size(), 3U);
}

// The journal only records: when it cannot be written the Get still stands, its file is
// written, and standard error says what was not recorded.
TEST_F(CliJournalTest, AJournalThatCannotBeWrittenLeavesTheGetAlone) {
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--sample-users", "3"});
  ASSERT_TRUE(QDir().mkpath(JournalPath(Backups()))); // a folder where the journal should be
  // The journal notice comes after the unrecognised-decoder notice, and the exit code stays 0.
  const TRunResult get = Run({"get", "--port", sim.Path(), "--output", PathOf("o.qor")});
  EXPECT_EQ(get.ExitCode, 0);
  EXPECT_EQ(get.Err, "A decoder not seen before: name it in File > Decoder Details.\n"
                     "The journal could not be written.\n");
  EXPECT_FALSE(Read(PathOf("o.qor")).UserCodes[2].IsBlank()) << "the file holds what was read";
}

// The unit in which the small device gives files room.
constexpr qint64 PageSize = 4096;

// A full disk: the entries written before stay as they were, the Get itself succeeds (its
// backup cannot be kept either, which it says), and so does a Send that keeps no backup.
TEST_F(CliJournalTest, AFullDiskKeepsEarlierEntriesAndTheOperationsStand) {
  TSmallDevice device(256);
  if (!device.Mounted())
    GTEST_SKIP() << "cannot mount a small file system here";
  // The data folder is on the small device while the output files stay in the test folder, so only
  // the backups and the journal meet the full disk.
  const QString dataHome = device.FilePath("");
  const QString backups = dataHome + "/Varto/KEBQOR/backups";
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--sample-users", "3"});
  ASSERT_EQ(RunCliProgramIn(dataHome, {"get", "--port", sim.Path(), "--output", PathOf("a.qor")}).ExitCode,
            0);
  // An entry that ends the journal at the end of a page: the next needs room the disk lacks.
  const QString journal = JournalPath(backups);
  // With start = 300 and bare = 150, the file after the bare entry is 600 bytes, so the padded
  // entry needs (4096 - (300 + 300) % 4096) % 4096 = 3496 'p' characters to end at 4096. The outer
  // % makes the padding 0 when the file already ends on a page.
  TJournalEntry padding = ReadJournal(journal).front();
  padding.Summary.clear();
  const qint64 start = FileBytes(journal).size();
  // This bare entry is appended only to measure its size, and it becomes the second of the three
  // entries.
  ASSERT_TRUE(AppendJournalEntry(journal, padding));
  const qint64 bare = FileBytes(journal).size() - start; // an entry with an empty summary
  padding.Summary = QString(static_cast<int>((PageSize - (start + 2 * bare) % PageSize) % PageSize), 'p');
  ASSERT_TRUE(AppendJournalEntry(journal, padding));
  ASSERT_EQ(FileBytes(JournalPath(backups)).size() % PageSize, 0);
  // Keeps the journal's exact bytes so the end of the test can show that the failed appends left
  // no partial entry.
  const QByteArray before = FileBytes(JournalPath(backups));
  ASSERT_EQ(ReadJournal(JournalPath(backups)).size(), 3U);
  // Fills the remaining space, so the next append needs a new page that the disk cannot give.
  ASSERT_TRUE(device.Fill());

  const TRunResult get =
      RunCliProgramIn(dataHome, {"get", "--port", sim.Path(), "--output", PathOf("b.qor")});
  EXPECT_EQ(get.ExitCode, 0) << get.Err.constData();
  // The Get's output equals the first Get's output, so the failed backup and journal writes did
  // not change what was read.
  EXPECT_EQ(FileBytes(PathOf("b.qor")), FileBytes(PathOf("a.qor")));
  EXPECT_TRUE(get.Err.startsWith("Could not write a backup of the decoder to ")) << get.Err.constData();
  EXPECT_TRUE(get.Err.endsWith("\nThe journal could not be written.\n")) << get.Err.constData();

  TDecoderConfiguration config = Qor2Series3.Configuration();
  config.UserCodes[20] = {"2020", omMomentary, omDisabled};
  // --no-backup leaves the journal as the only write that fails, so its notice is the whole of
  // standard error.
  const TRunResult send =
      RunCliProgramIn(dataHome, {"send", "--port", sim.Path(), "--no-backup", WriteConfig("s.qor", config)});
  EXPECT_EQ(send.ExitCode, 0) << send.Err.constData();
  EXPECT_EQ(send.Err, "The journal could not be written.\n");
  EXPECT_EQ(FileBytes(JournalPath(backups)), before);
  EXPECT_EQ(ReadJournal(JournalPath(backups)).size(), 3U);
}

} // namespace
