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
  static bool PutFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
  }
  // When the file was last written, as a disk records it.
  static bool SetWritten(const QString &path, const QDateTime &when) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
  }

  QTemporaryDir Root;
};

TEST_F(BackupsTest, IsNamedByTimeTypeAndSeriesAndHoldsWhatSaveWrites) {
  const TDecoderConfiguration decoder = Decoder(Qor2Series3);
  const TBackupWrite written = WriteBackup(Folder(), decoder, true, At(3723));
  ASSERT_TRUE(written.Written) << written.Place.toStdString();
  EXPECT_EQ(QFileInfo(written.Place).fileName(), "2026-12-11_100203_QOR2-S3.qor");
  EXPECT_EQ(Bytes(written.Place), SettingsFileBytes(decoder));
}

TEST_F(BackupsTest, FolderAndFilesAreTheOwnersAlone) {
  const TBackupWrite written = WriteBackup(Folder(), Decoder(Qor1Series2), true, At(0));
  ASSERT_TRUE(written.Written);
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
  const QString second = WriteBackup(Folder(), decoder, true, At(5)).Place;
  const QString third = WriteBackup(Folder(), decoder, true, At(5)).Place;
  const QString earlier = WriteBackup(Folder(), decoder, true, At(4)).Place;
  EXPECT_EQ(QFileInfo(second).fileName(), "2026-12-11_090005_QOR1-S3-2.qor");
  EXPECT_EQ(QFileInfo(third).fileName(), "2026-12-11_090005_QOR1-S3-3.qor");
  // Written at the same moment (as a fast disk may record it), the names decide.
  const QDateTime moment = QDateTime::currentDateTime().addSecs(-60);
  for (const QString &path : {first, second, third, earlier})
    ASSERT_TRUE(SetWritten(path, moment));
  EXPECT_EQ(ListBackups(Folder()), (QStringList{third, second, first, earlier}));
  // Otherwise the one written last is the newest, whatever its name says.
  ASSERT_TRUE(SetWritten(earlier, moment.addSecs(1)));
  EXPECT_EQ(ListBackups(Folder()), (QStringList{earlier, third, second, first}));
}

// The clock was set back: 500 backups are named later than the one a Send now writes. The
// new one is the most recently written, so it stays, and the oldest written goes instead.
TEST_F(BackupsTest, ABackupNamedEarlierThanAllOthersIsKeptAsTheNewest) {
  const TDecoderConfiguration decoder = Decoder(Qor2Series3);
  ASSERT_TRUE(PrepareBackupsFolder(Folder()));
  const QDateTime written = QDateTime::currentDateTime().addDays(-1);
  QStringList later;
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
  EXPECT_FALSE(QFileInfo::exists(later.front())) << "the oldest written goes";
  EXPECT_TRUE(QFileInfo::exists(later.back()));
}

// A backups folder that is a link to a folder others share: no backup is written there and
// the shared folder's permissions stay as they were.
TEST_F(BackupsTest, ABackupsFolderThatIsALinkIsRefusedAndLeftAsItWas) {
  const QString shared = QDir(Root.path()).filePath("shared");
  ASSERT_TRUE(QDir().mkpath(shared));
  const QFileDevice::Permissions everyone =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
      QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
      QFileDevice::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(shared, everyone));
  ASSERT_TRUE(QDir().mkpath(QDir(Root.path()).filePath("data")));
  ASSERT_TRUE(QFile::link(shared, Folder()));

  for (const QString &named : {Folder(), Folder() + "/"}) {
    const TBackupWrite written = WriteBackup(named, Decoder(Qor1Series3), true, At(0));
    EXPECT_FALSE(written.Written);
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
  for (const bool targetExists : {false, true}) {
    SCOPED_TRACE(targetExists ? "link to a file" : "dangling link");
    if (targetExists) {
      ASSERT_TRUE(PutFile(elsewhere));
    }
    QFile::remove(name);
    ASSERT_TRUE(QFile::link(elsewhere, name));
    const TBackupWrite written = WriteBackup(Folder(), decoder, true, At(0));
    EXPECT_FALSE(written.Written);
    EXPECT_EQ(written.Place, QDir::toNativeSeparators(name));
    EXPECT_EQ(QFileInfo::exists(elsewhere), targetExists);
    if (targetExists) {
      EXPECT_TRUE(Bytes(elsewhere).isEmpty());
    }
    EXPECT_TRUE(QFileInfo(name).isSymLink());
    EXPECT_TRUE(ListBackups(Folder()).isEmpty());
  }
}

TEST_F(BackupsTest, WithoutUsersHoldsTheSettingsLinesAlone) {
  const TDecoderConfiguration decoder = Decoder(Qor2Series3);
  const QString path = WriteBackup(Folder(), decoder, false, At(0)).Place;
  const QByteArray bytes = Bytes(path);
  EXPECT_TRUE(SettingsFileBytes(decoder).startsWith(bytes));
  EXPECT_EQ(bytes.count('\n'), 2 + 26);
  EXPECT_FALSE(bytes.contains("User"));
}

TEST_F(BackupsTest, The501stDeletesTheOldestAndLeavesOtherFilesAlone) {
  ASSERT_TRUE(QDir().mkpath(Folder()));
  const QString mine = QDir(Folder()).filePath("site-notes.qor");
  QFile own(mine);
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.close();
  const TDecoderConfiguration decoder = Decoder(Qor1Series1);
  QString oldest;
  for (int i = 0; i < BackupsKept; ++i) {
    const TBackupWrite written = WriteBackup(Folder(), decoder, false, At(i));
    ASSERT_TRUE(written.Written);
    if (i == 0)
      oldest = written.Place;
  }
  EXPECT_EQ(ListBackups(Folder()).size(), BackupsKept);
  EXPECT_TRUE(QFileInfo::exists(oldest));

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
  EXPECT_EQ(written.Place, QDir::toNativeSeparators(Folder()));
}

TEST(BackupsFolder, IsTheProgramsDataFolderWhicheverProgramAsks) {
  EXPECT_TRUE(BackupsFolder().endsWith("/Varto/KEBQOR/backups"));
  EXPECT_TRUE(BackupsFolder().startsWith(qEnvironmentVariable("XDG_DATA_HOME")))
      << "tests keep their data in a folder of their own";
}

} // namespace
