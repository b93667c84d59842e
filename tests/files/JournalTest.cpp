#include "files/Journal.h"
#include "support/FileBytes.h"
#include "support/SampleDecoders.h"
#include "support/SmallDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

} // namespace
