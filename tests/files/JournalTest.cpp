#include "files/Journal.h"
#include "support/FileBytes.h"
#include "support/SampleDecoders.h"
#include "support/SmallDevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The rights of owner, group and others (Qt adds the current user's as a fourth set).
constexpr int OwnerGroupOther = 0x7077;

TJournalEntry Entry(TJournalWhat what, int minute, const QString &summary = "+3 users, -1 user") {
  TDecoderConfiguration decoder = Qor2Series3.Configuration();
  decoder.Names = {"Smith St Office", "Front door", ""};
  decoder.DecoderRevision = "'a'";
  TJournalEntry entry;
  entry.When = QDateTime(QDate(2026, 12, 13), QTime(8, minute), Qt::UTC);
  entry.What = what;
  entry.Port = "/dev/ttyUSB0";
  DescribeDecoder(decoder, entry);
  entry.Summary = summary;
  entry.Result = "OK";
  entry.Backup = "2026-12-13_080000_Smith St Office_Front door_get.qor";
  return entry;
}

class JournalTest : public ::testing::Test {
protected:
  QString Path() const { return JournalPath(Dir.path()); }
  QTemporaryDir Dir;
};

TEST_F(JournalTest, EntriesReadBackInTheOrderWritten) {
  const std::vector<TJournalEntry> written{Entry(TJournalWhat::Get, 1), Entry(TJournalWhat::Send, 2),
                                           Entry(TJournalWhat::Compare, 3),
                                           Entry(TJournalWhat::Restore, 4, "line\nbreak \"quoted\"")};
  for (const TJournalEntry &entry : written)
    ASSERT_TRUE(AppendJournalEntry(Path(), entry));
  EXPECT_EQ(ReadJournal(Path()), written);
  EXPECT_EQ(FileBytes(Path()).count('\n'), 4) << "one line an entry";
  EXPECT_EQ(written[0].DecoderType, "QOR2");
  EXPECT_EQ(written[0].Series, 3);
}

TEST_F(JournalTest, IsTheOwnersAlone) {
  ASSERT_TRUE(AppendJournalEntry(Path(), Entry(TJournalWhat::Get, 1)));
  EXPECT_EQ(QFileInfo(Path()).permissions() & OwnerGroupOther,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(JournalTest, AMissingJournalHasNoEntries) {
  EXPECT_TRUE(ReadJournal(Path()).empty());
  EXPECT_FALSE(AppendJournalEntry(Dir.filePath("no/such/folder/journal.jsonl"), Entry(TJournalWhat::Get, 1)));
}

// A process killed while it wrote an entry left part of a line: the reader skips it, and the
// next entry is a line of its own.
TEST_F(JournalTest, ATornLastLineIsSkippedAndNotJoined) {
  ASSERT_TRUE(AppendJournalEntry(Path(), Entry(TJournalWhat::Get, 1)));
  const QByteArray whole = FileBytes(Path());
  for (const qsizetype cut : {qsizetype{1}, whole.size() / 2, whole.size() - 2}) {
    SCOPED_TRACE(cut);
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.write(whole + whole.left(cut)) > 0);
    file.close();
    EXPECT_EQ(ReadJournal(Path()), std::vector{Entry(TJournalWhat::Get, 1)});
    ASSERT_TRUE(AppendJournalEntry(Path(), Entry(TJournalWhat::Send, 2)));
    EXPECT_EQ(ReadJournal(Path()), (std::vector{Entry(TJournalWhat::Get, 1), Entry(TJournalWhat::Send, 2)}));
  }
}

TEST(Journal, AFullDeviceLeavesEarlierEntriesAndSaysSo) {
  TSmallDevice device(64);
  if (!device.Mounted())
    GTEST_SKIP() << "cannot mount a small file system here";
  const QString path = JournalPath(device.FilePath(""));
  ASSERT_TRUE(AppendJournalEntry(path, Entry(TJournalWhat::Get, 1)));
  const QByteArray before = FileBytes(path);
  ASSERT_TRUE(device.Fill());
  // Longer than the room left in the file's last block.
  EXPECT_FALSE(AppendJournalEntry(path, Entry(TJournalWhat::Send, 2, QString(20000, 'x'))));
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(ReadJournal(path), std::vector{Entry(TJournalWhat::Get, 1)});
}

// The journal names every site and door: like the backups, it is never written through a link
// to a place others may read.
TEST_F(JournalTest, IsNotWrittenThroughALink) {
  const QString elsewhere = Dir.filePath("elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QString folder = Dir.filePath("backups");
  ASSERT_TRUE(QFile::link(elsewhere, folder));
  EXPECT_FALSE(AppendToJournal(folder, Entry(TJournalWhat::Get, 1)));

  const QString target = Dir.filePath("target.jsonl");
  ASSERT_TRUE(QFile::link(target, Path()));
  EXPECT_FALSE(AppendJournalEntry(Path(), Entry(TJournalWhat::Get, 1)));
  EXPECT_FALSE(AppendToJournal(Dir.path(), Entry(TJournalWhat::Get, 1)));
  EXPECT_TRUE(QDir(elsewhere).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(JournalTest, AppendingToAFolderMakesItTheOwnersAlone) {
  const QString folder = Dir.filePath("data/backups");
  ASSERT_TRUE(AppendToJournal(folder, Entry(TJournalWhat::Get, 1)));
  EXPECT_EQ(QFileInfo(folder).permissions() & OwnerGroupOther,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ReadJournal(JournalPath(folder)), std::vector{Entry(TJournalWhat::Get, 1)});
}

// The writer the next test kills: this program again, running only this test, which appends
// one large entry after another to the journal its parent names until it is killed. Run any
// other way it does nothing.
constexpr const char *WriterJournalVariable = "KEBQOR_TEST_JOURNAL_WRITER";

// Large, so that a write takes long enough to be cut short by the kill.
TJournalEntry WriterEntry() {
  return Entry(TJournalWhat::Send, 7, QString(4 * 1024 * 1024, 's'));
}

TEST(JournalWriter, AppendsUntilKilled) {
  const QString path = qEnvironmentVariable(WriterJournalVariable);
  if (path.isEmpty())
    GTEST_SKIP() << "started by JournalTest.SurvivesAWriterKilledMidEntry";
  const TJournalEntry entry = WriterEntry();
  for (;;)
    ASSERT_TRUE(AppendJournalEntry(path, entry));
}

// A process killed while it appends leaves at most a torn last line: every whole line reads
// back as the entry written, the torn one is skipped, and the next entry is a line of its own.
TEST_F(JournalTest, SurvivesAWriterKilledMidEntry) {
  const QString scratch = Dir.filePath("one.jsonl");
  ASSERT_TRUE(AppendJournalEntry(scratch, WriterEntry()));
  const qint64 lineSize = QFileInfo(scratch).size();
  int torn = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const qint64 base = QFileInfo(Path()).size(); // whole lines, from the rounds before
    const auto partWay = [&] { return (QFileInfo(Path()).size() - base) % lineSize != 0; };
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(WriterJournalVariable, Path());
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=JournalWriter.AppendsUntilKilled"});
    ASSERT_TRUE(writer.waitForStarted(10000));
    // Killed as soon as an entry is under way: the file ends part of the way through a line.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && writer.state() == QProcess::Running && !partWay())
      QThread::yieldCurrentThread();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(10000));

    // Every ended line is an entry but the torn ones of the rounds before, each ended by the
    // entry that followed it.
    const std::vector<TJournalEntry> read = ReadJournal(Path());
    EXPECT_EQ(static_cast<int>(read.size()), static_cast<int>(FileBytes(Path()).count('\n')) - torn);
    for (const TJournalEntry &entry : read)
      EXPECT_TRUE(entry == WriterEntry() || entry.What == TJournalWhat::Get) << "a whole entry";
    torn += partWay() ? 1 : 0;
    ASSERT_TRUE(AppendJournalEntry(Path(), Entry(TJournalWhat::Get, round)));
    const std::vector<TJournalEntry> after = ReadJournal(Path());
    ASSERT_EQ(after.size(), read.size() + 1);
    EXPECT_EQ(after.back(), Entry(TJournalWhat::Get, round)) << "the next entry is a line of its own";
  }
  EXPECT_GT(torn, 0) << "no kill fell inside an entry";
}

} // namespace
