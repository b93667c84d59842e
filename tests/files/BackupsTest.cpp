/*
 * Tests the backups module. WriteBackup writes a configuration under a name built from the time
 * and either the type and series or the site and door names, and then prunes. ListBackups returns
 * backups newest first: by modification time, then by name when times are equal. Pruning keeps
 * BackupsKept unnamed backups and, for each named decoder, its first backup and its newest
 * BackupsKeptPerDecoder. At fixes the times used in names while SetWritten sets the write times
 * that decide order, so tests can make the two disagree. Other tests cover permissions, links
 * refused as folder or file name, and BackupNamePart's cleaning of name parts.
 */
#include "files/Backups.h"
#include "files/SettingsFile.h"
#include "support/SampleDecoders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The rights of owner, group and others (Qt adds the current user's as a fourth set).
constexpr int OwnerGroupOther = 0x7077;

class BackupsTest : public ::testing::Test {
protected:
  QString Folder() const { return QDir(Root.path()).filePath("data/backups"); }
  // Counts seconds from 9:00 on a fixed day: At(3723) is 10:02:03, which appears as "100203" in a
  // name.
  static QDateTime At(int seconds) { return QDateTime(QDate(2026, 12, 11), QTime(9, 0)).addSecs(seconds); }
  static TDecoderConfiguration Decoder(TSampleDecoder sample) {
    TDecoderConfiguration config = sample.Configuration();
    config.UserCodes[3] = {"4711", omToggle, omMomentary};
    return config;
  }
  static QByteArray Bytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Creates an empty file, or empties one already there, since WriteOnly truncates.
  static bool PutFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
  }
  // When the file was last written, as a disk records it.
  static bool SetWritten(const QString &path, const QDateTime &when) {
    QFile file(path);
    // The file must be open for setFileTime; ReadWrite leaves its contents untouched.
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
  }

  QTemporaryDir Root;
};

TEST_F(BackupsTest, IsNamedByTimeTypeAndSeriesAndHoldsWhatSaveWrites) {
  const TDecoderConfiguration decoder = Decoder(Qor2Series3);
  // true keeps the user lines in the backup; WithoutUsersHoldsTheSettingsLinesAlone shows what
  // false leaves out.
  const TBackupWrite written = WriteBackup(Folder(), decoder, true, At(3723));
  ASSERT_TRUE(written.Written) << written.Place.toStdString();
  EXPECT_EQ(QFileInfo(written.Place).fileName(), "2026-12-11_100203_QOR2-S3.qor");
  EXPECT_EQ(Bytes(written.Place), SettingsFileBytes(decoder));
}

TEST_F(BackupsTest, FolderAndFilesAreTheOwnersAlone) {
  const TBackupWrite written = WriteBackup(Folder(), Decoder(Qor1Series2), true, At(0));
  ASSERT_TRUE(written.Written);
  // Masking with OwnerGroupOther drops Qt's current-user bits. A folder the write made itself is
  // the owner's alone to read, write and enter, and its files are owner read and write.
  EXPECT_EQ(QFileInfo(Folder()).permissions() & OwnerGroupOther,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(QFileInfo(written.Place).permissions() & OwnerGroupOther,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // A folder that is there already keeps the permissions its owner gave it (the program may
  // not have made it); the backups in it are still the owner's alone.
  constexpr QFileDevice::Permissions Opened = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(Folder(), Opened));
  const TBackupWrite second = WriteBackup(Folder(), Decoder(Qor1Series2), true, At(1));
  ASSERT_TRUE(second.Written);
  EXPECT_EQ(QFileInfo(Folder()).permissions() & OwnerGroupOther, Opened);
  EXPECT_EQ(QFileInfo(second.Place).permissions() & OwnerGroupOther,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(BackupsTest, ASecondBackupInTheSameSecondGetsANumberAndListsNewer) {
  const TDecoderConfiguration decoder = Decoder(Qor1Series3);
  const QString first = WriteBackup(Folder(), decoder, true, At(5)).Place;
  // In the same second for the same decoder, the second and third backups get -2 and -3 before
  // .qor, and the first keeps the plain name.
  const QString second = WriteBackup(Folder(), decoder, true, At(5)).Place;
  const QString third = WriteBackup(Folder(), decoder, true, At(5)).Place;
  // Named one second before the others, but written after them in real time.
  const QString earlier = WriteBackup(Folder(), decoder, true, At(4)).Place;
  EXPECT_EQ(QFileInfo(second).fileName(), "2026-12-11_090005_QOR1-S3-2.qor");
  EXPECT_EQ(QFileInfo(third).fileName(), "2026-12-11_090005_QOR1-S3-3.qor");
  // Written at the same moment (as a fast disk may record it), the names decide.
  const QDateTime moment = QDateTime::currentDateTime().addSecs(-60);
  for (const QString &path : {first, second, third, earlier})
    ASSERT_TRUE(SetWritten(path, moment));
  // With equal write times, a later name and a higher number count as newer.
  EXPECT_EQ(ListBackups(Folder()), (QStringList{third, second, first, earlier}));
  // Otherwise the one written last is the newest, whatever its name says.
  ASSERT_TRUE(SetWritten(earlier, moment.addSecs(1)));
  EXPECT_EQ(ListBackups(Folder()), (QStringList{earlier, third, second, first}));
}

// The clock was set back: 500 backups are named later than the one a Send now writes. The
// new one is the most recently written, so it stays, and the oldest written goes instead.
TEST_F(BackupsTest, ABackupNamedEarlierThanAllOthersIsKeptAsTheNewest) {
  const TDecoderConfiguration decoder = Decoder(Qor2Series3);
  // Makes the folder ready so the planted files can go in before any backup is written.
  ASSERT_TRUE(PrepareBackupsFolder(Folder()));
  const QDateTime written = QDateTime::currentDateTime().addDays(-1);
  QStringList later;
  // BackupsKept files named from 10:00 on and written a second apart a day ago: each is later by
  // name than At(0), and each is older by write time.
  for (int i = 0; i < BackupsKept; ++i) {
    const QString path = QDir(Folder()).filePath(BackupBaseName(decoder, At(3600 + i)) + ".qor");
    ASSERT_TRUE(PutFile(path));
    ASSERT_TRUE(SetWritten(path, written.addSecs(i)));
    later.push_back(path);
  }

  const TBackupWrite backup = WriteBackup(Folder(), decoder, true, At(0));
  ASSERT_TRUE(backup.Written);
  EXPECT_EQ(Bytes(backup.Place), SettingsFileBytes(decoder)) << "the backup just written was deleted";
  const QStringList kept = ListBackups(Folder());
  ASSERT_EQ(kept.size(), BackupsKept);
  EXPECT_EQ(kept.front(), backup.Place);
  // later.front() has the earliest write time, so it is the one pruned.
  EXPECT_FALSE(QFileInfo::exists(later.front())) << "the oldest written goes";
  EXPECT_TRUE(QFileInfo::exists(later.back()));
}

// A backups folder that is a link to a folder others share: no backup is written there and
// the shared folder's permissions stay as they were.
TEST_F(BackupsTest, ABackupsFolderThatIsALinkIsRefusedAndLeftAsItWas) {
  // A folder anyone may write to, reached through a link planted at the backups folder's path.
  const QString shared = QDir(Root.path()).filePath("shared");
  ASSERT_TRUE(QDir().mkpath(shared));
  const QFileDevice::Permissions everyone =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
      QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
      QFileDevice::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(shared, everyone));
  ASSERT_TRUE(QDir().mkpath(QDir(Root.path()).filePath("data")));
  ASSERT_TRUE(QFile::link(shared, Folder()));

  // The link must be refused both with and without a trailing slash.
  for (const QString &named : {Folder(), Folder() + "/"}) {
    const TBackupWrite written = WriteBackup(named, Decoder(Qor1Series3), true, At(0));
    EXPECT_FALSE(written.Written);
    // Place names the refused folder in native separators.
    EXPECT_EQ(written.Place, QDir::toNativeSeparators(named));
    EXPECT_FALSE(PrepareBackupsFolder(named));
  }
  EXPECT_EQ(QFileInfo(shared).permissions() & OwnerGroupOther, everyone);
  EXPECT_TRUE(QDir(shared).isEmpty());
}

// A link planted under the name the backup would take: the codes are not written through it.
TEST_F(BackupsTest, ABackupNameThatIsALinkIsRefused) {
  const TDecoderConfiguration decoder = Decoder(Qor1Series3);
  ASSERT_TRUE(PrepareBackupsFolder(Folder()));
  const QString elsewhere = QDir(Root.path()).filePath("elsewhere.qor");
  const QString name = QDir(Folder()).filePath(BackupBaseName(decoder, At(0)) + ".qor");
  // The first round plants a dangling link, the second a link to an existing empty file, and both
  // must be refused the same way.
  for (const bool targetExists : {false, true}) {
    SCOPED_TRACE(targetExists ? "link to a file" : "dangling link");
    if (targetExists) {
      ASSERT_TRUE(PutFile(elsewhere));
    }
    // Removes the previous round's link before a new one is planted.
    QFile::remove(name);
    ASSERT_TRUE(QFile::link(elsewhere, name));
    const TBackupWrite written = WriteBackup(Folder(), decoder, true, At(0));
    EXPECT_FALSE(written.Written);
    EXPECT_EQ(written.Place, QDir::toNativeSeparators(name));
    // The write must not create a dangling link's target, nor write into an existing one.
    EXPECT_EQ(QFileInfo::exists(elsewhere), targetExists);
    if (targetExists) {
      EXPECT_TRUE(Bytes(elsewhere).isEmpty());
    }
    EXPECT_TRUE(QFileInfo(name).isSymLink());
    // A link under a backup name is not listed as a backup.
    EXPECT_TRUE(ListBackups(Folder()).isEmpty());
  }
}

TEST_F(BackupsTest, WithoutUsersHoldsTheSettingsLinesAlone) {
  const TDecoderConfiguration decoder = Decoder(Qor2Series3);
  const QString path = WriteBackup(Folder(), decoder, false, At(0)).Place;
  const QByteArray bytes = Bytes(path);
  EXPECT_TRUE(SettingsFileBytes(decoder).startsWith(bytes));
  // 2 + 26 line ends; the startsWith check shows these lines are a prefix of the full file, so
  // they stop before the first user line.
  EXPECT_EQ(bytes.count('\n'), 2 + 26);
  EXPECT_FALSE(bytes.contains("User"));
}

TEST_F(BackupsTest, The501stDeletesTheOldestAndLeavesOtherFilesAlone) {
  ASSERT_TRUE(QDir().mkpath(Folder()));
  // A file in the folder whose name is not a backup's must survive pruning.
  const QString mine = QDir(Folder()).filePath("site-notes.qor");
  QFile own(mine);
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.close();
  const TDecoderConfiguration decoder = Decoder(Qor1Series1);
  QString oldest;
  for (int i = 0; i < BackupsKept; ++i) {
    // Names run a second apart from At(0), so the first is the oldest by name even when the disk
    // records equal write times.
    const TBackupWrite written = WriteBackup(Folder(), decoder, false, At(i));
    ASSERT_TRUE(written.Written);
    if (i == 0)
      oldest = written.Place;
  }
  EXPECT_EQ(ListBackups(Folder()).size(), BackupsKept);
  EXPECT_TRUE(QFileInfo::exists(oldest));

  // One past BackupsKept, so the prune deletes exactly the oldest.
  const QString newest = WriteBackup(Folder(), decoder, false, At(BackupsKept)).Place;
  const QStringList kept = ListBackups(Folder());
  EXPECT_EQ(kept.size(), BackupsKept);
  EXPECT_EQ(kept.front(), newest);
  EXPECT_FALSE(QFileInfo::exists(oldest));
  EXPECT_TRUE(QFileInfo::exists(mine));
}

TEST_F(BackupsTest, AFolderThatCannotBeMadeIsNamed) {
  // A file stands where the folder's parent should be.
  const QString blocker = QDir(Root.path()).filePath("data");
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const TBackupWrite written = WriteBackup(Folder(), Decoder(Qor1Series3), true, At(0));
  EXPECT_FALSE(written.Written);
  // Place names the folder that could not be made.
  EXPECT_EQ(written.Place, QDir::toNativeSeparators(Folder()));
}

TEST(BackupsFolder, IsTheProgramsDataFolderWhicheverProgramAsks) {
  // BackupsFolder builds its path under XDG_DATA_HOME, which the tests point at a folder of their
  // own.
  EXPECT_TRUE(BackupsFolder().endsWith("/Varto/KEBQOR/backups"));
  EXPECT_TRUE(BackupsFolder().startsWith(qEnvironmentVariable("XDG_DATA_HOME")))
      << "tests keep their data in a folder of their own";
}

class NamedBackupsTest : public BackupsTest {
protected:
  static TDecoderConfiguration Named(const std::string &site, const std::string &door) {
    TDecoderConfiguration config = Decoder(Qor2Series3);
    // Only the first two names, site and door, appear in the file names below.
    config.Names = {site, door, "By the lift"};
    config.UserCodes[3].Name = "Alice";
    return config;
  }
  // A backup as an earlier run left it: `count` files written a minute apart from `first`.
  QStringList PutBackups(const TDecoderConfiguration &decoder, int count, const QDateTime &first,
                         int stampFrom) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
      // stampFrom sets the names in seconds after 9:00, apart from the write times, which run a
      // minute apart.
      const QString path = QDir(Folder()).filePath(BackupBaseName(decoder, At(stampFrom + i)) + ".qor");
      EXPECT_TRUE(PutFile(path) && SetWritten(path, first.addSecs(60 * i))) << path.toStdString();
      paths.push_back(path);
    }
    return paths;
  }
};

TEST_F(NamedBackupsTest, IsNamedBySiteDecoderAndKindAndHoldsTheNames) {
  const TDecoderConfiguration decoder = Named("Smith St Office", "Front door");
  // TBackupKind gives the name its ending: _get or _before-send.
  const TBackupWrite get = WriteBackup(Folder(), decoder, true, TBackupKind::Get, At(3723));
  const TBackupWrite send = WriteBackup(Folder(), decoder, true, TBackupKind::BeforeSend, At(3724));
  ASSERT_TRUE(get.Written && send.Written);
  EXPECT_EQ(QFileInfo(get.Place).fileName(), "2026-12-11_100203_Smith St Office_Front door_get.qor");
  EXPECT_EQ(QFileInfo(send.Place).fileName(), "2026-12-11_100204_Smith St Office_Front door_before-send.qor");
  EXPECT_EQ(Bytes(get.Place), SettingsFileBytes(decoder));
  TDecoderConfiguration read;
  ASSERT_EQ(ReadSettingsFile(get.Place, read), TLoadResult::Loaded);
  EXPECT_EQ(read.Names, decoder.Names);
  EXPECT_EQ(read.UserCodes[3].Name, "Alice");
  // The Send backup comes first: same names, one second later.
  EXPECT_EQ(ListBackups(Folder()), QStringList({send.Place, get.Place}));
}

TEST_F(NamedBackupsTest, ASecondInTheSameSecondGetsANumber) {
  const TDecoderConfiguration decoder = Named("Depot", "Gate");
  const TBackupWrite first = WriteBackup(Folder(), decoder, true, TBackupKind::Get, At(0));
  const TBackupWrite second = WriteBackup(Folder(), decoder, true, TBackupKind::Get, At(0));
  // The number follows the kind: _get-2.
  EXPECT_EQ(QFileInfo(second.Place).fileName(), "2026-12-11_090000_Depot_Gate_get-2.qor");
  EXPECT_EQ(ListBackups(Folder()), QStringList({second.Place, first.Place}));
}

struct NamePartCase {
  const char *Name;
  std::string Text;
  QString Part;
};

class BackupNamePartTest : public ::testing::TestWithParam<NamePartCase> {};

TEST_P(BackupNamePartTest, IsSafeOnEveryFileSystem) {
  EXPECT_EQ(BackupNamePart(GetParam().Text), GetParam().Part);
}

// Forty ü at two bytes each make 80 bytes; cut to 60 bytes, they leave exactly 30 whole
// characters.
const std::string Umlauts = [] {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "\xc3\xbc"; // two bytes each
  return text;
}();

// Reserved characters and underscores become hyphens, control characters become spaces, and
// trailing dots and blanks go. An empty result becomes "-", and device names, even with an
// extension, get a trailing hyphen. Parts are cut to 60 bytes without splitting a character, and
// invalid UTF-8 becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Names, BackupNamePartTest,
    ::testing::Values(NamePartCase{"Plain", "Smith St Office", "Smith St Office"},
                      NamePartCase{"Empty", "", "-"}, NamePartCase{"OnlyDotsAndBlanks", " . . ", "-"},
                      NamePartCase{"ReservedCharacters", "a\\b/c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j"},
                      NamePartCase{"UnderscoreSeparatesParts", "Door_1", "Door-1"},
                      NamePartCase{"ControlCharacters",
                                   "Door\t1\x01"
                                   "A",
                                   "Door 1 A"},
                      NamePartCase{"DotsAndBlanksAtTheEnd", "Gate... ", "Gate"},
                      NamePartCase{"DotAtTheStartStays", ".hidden", ".hidden"},
                      NamePartCase{"DeviceName", "con", "con-"},
                      NamePartCase{"DeviceNameWithExtension", "COM1.door", "COM1.door-"},
                      NamePartCase{"NotADeviceName", "Console", "Console"},
                      NamePartCase{"CutTo60Bytes", std::string(70, 'x'), QString(60, 'x')},
                      NamePartCase{"CutBetweenCharacters", Umlauts, QString(30, QChar(0xfc))},
                      NamePartCase{"InvalidUtf8", "M\xfcller", QString("M") + QChar(0xfffd) + "ller"}),
    [](const auto &testCase) { return std::string(testCase.param.Name); });

// 600 backups of one decoder, 3 of another and 600 unnamed ones from before names existed:
// writing one more keeps each decoder's first and newest 100, the other decoder's 3 and the
// newest 500 unnamed.
TEST_F(NamedBackupsTest, KeepsEachDecodersFirstAndNewestAndTheNewestUnnamed) {
  ASSERT_TRUE(PrepareBackupsFolder(Folder()));
  const TDecoderConfiguration busy = Named("Smith St Office", "Front door");
  const TDecoderConfiguration quiet = Named("Farm", "Barn");
  const TDecoderConfiguration unnamed = Decoder(Qor2Series3);
  const QDateTime start = QDateTime::currentDateTime().addDays(-30);
  // The quiet decoder's were written first, long ago; the others interleave after them.
  const QStringList quietOnes = PutBackups(quiet, 3, start, 0);
  // The busy decoder's 600 are named from At(100), and each unnamed one is written 30 seconds
  // after the busy one of the same index.
  const QStringList busyOnes = PutBackups(busy, 600, start.addDays(1), 100);
  const QStringList unnamedOnes = PutBackups(unnamed, 600, start.addDays(1).addSecs(30), 100);

  const TBackupWrite written = WriteBackup(Folder(), busy, true, TBackupKind::Get, At(5000));
  ASSERT_TRUE(written.Written);

  QStringList busyKept, unnamedKept;
  for (const QString &path : ListBackups(Folder()))
    (path.contains("Front door") ? busyKept : unnamedKept).push_back(path);
  for (const QString &path : quietOnes)
    EXPECT_TRUE(QFileInfo::exists(path)) << "the other decoder's backups are its own";
  unnamedKept.removeIf([&](const QString &path) { return quietOnes.contains(path); });
  // BackupsKeptPerDecoder + 1 kept: the new one, the newest BackupsKeptPerDecoder - 1 older ones,
  // and the very first.
  ASSERT_EQ(busyKept.size(), BackupsKeptPerDecoder + 1);
  EXPECT_EQ(busyKept.front(), written.Place);
  EXPECT_EQ(busyKept.back(), busyOnes.front()) << "its first backup ever";
  // The kept older ones are the last BackupsKeptPerDecoder - 1 of busyOnes, reversed because the
  // list runs newest first.
  EXPECT_EQ(busyKept.mid(1, BackupsKeptPerDecoder - 1), [&] {
    QStringList newest = busyOnes.mid(600 - (BackupsKeptPerDecoder - 1));
    std::reverse(newest.begin(), newest.end());
    return newest;
  }());
  ASSERT_EQ(unnamedKept.size(), BackupsKept);
  EXPECT_EQ(unnamedKept.front(), unnamedOnes.back());
  // 600 - BackupsKept = 100, so indices 0 to 99 go and index 100 is the oldest kept.
  EXPECT_FALSE(QFileInfo::exists(unnamedOnes[99]));
  EXPECT_TRUE(QFileInfo::exists(unnamedOnes[100]));
}

// The clock was set back: the backup written now is named before all others of its decoder,
// and is still the newest, which is never deleted.
TEST_F(NamedBackupsTest, TheNewestOfADecoderStaysWhateverItsName) {
  ASSERT_TRUE(PrepareBackupsFolder(Folder()));
  const TDecoderConfiguration decoder = Named("Depot", "Gate");
  // BackupsKeptPerDecoder + 1 old ones named from 10:00, so with the new one the decoder is one
  // over what it keeps.
  const QStringList earlier =
      PutBackups(decoder, BackupsKeptPerDecoder + 1, QDateTime::currentDateTime().addDays(-1), 3600);
  const TBackupWrite written = WriteBackup(Folder(), decoder, true, TBackupKind::BeforeSend, At(0));
  ASSERT_TRUE(written.Written);
  const QStringList kept = ListBackups(Folder());
  ASSERT_EQ(kept.size(), BackupsKeptPerDecoder + 1);
  EXPECT_EQ(kept.front(), written.Place);
  EXPECT_TRUE(QFileInfo::exists(earlier.front())) << "its first";
  // earlier[1], the oldest after the first, is the one pruned.
  EXPECT_FALSE(QFileInfo::exists(earlier[1]));
}

} // namespace
