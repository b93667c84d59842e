// kebqor-cli send with its safeguards against kebqor-sim on a pseudo-terminal: exit 8 for each
// write fault, 9 for a decoder that does not match, 73 for a backup that cannot be written, and
// the backups command.

#include "cli/CliFolderTest.h"
#include "cli/CliRunner.h"

#include "files/Backups.h"
#include "files/SettingsFile.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs here use RunCliProgram without setting a data home, and ListBackups(BackupsFolder()) is
// where the tests look for the backups those runs write.
class CliSafeSendTest : public TCliFolderTest {
protected:
  // What the decoder holds, read with kebqor-cli get --no-... into a file.
  QByteArray Held(const QString &port) const {
    // Removes any earlier held.qor first, so a Get that fails yields that file's absence rather
    // than stale bytes; comparing two calls shows whether the decoder changed.
    const QString out = PathOf("held.qor");
    QFile::remove(out);
    const TRunResult get = RunCliProgram({"get", "--port", port, "--output", out});
    EXPECT_EQ(get.ExitCode, 0) << get.Err.constData();
    return FileBytes(out);
  }

  // The management code and users 0, 6 and 7 are the items that the fault cases drop, alter or
  // keep.
  static TDecoderConfiguration Config(TSampleDecoder decoder) {
    TDecoderConfiguration config = decoder.Configuration();
    config.Settings.SetManagementCode("2468");
    config.UserCodes[0] = {"1000", omMomentary, omToggle};
    config.UserCodes[6] = {"1006", omToggle, omMomentary};
    config.UserCodes[7] = {"1007", omToggle, omMomentary};
    return config;
  }
};

// Name becomes the test name through CaseName. SimArguments inject one fault, Decoder is the
// sample that matches that simulator, and Difference is the line expected after the blank line.
struct TCliFaultCase {
  const char *Name;
  QStringList SimArguments;
  TSampleDecoder Decoder;
  const char *Difference;
};

class CliWriteFaultTest : public CliSafeSendTest, public ::testing::WithParamInterface<TCliFaultCase> {};

// A fault exits 8 after printing only the plan's summary line. Standard error then gives the
// message and the one difference the check found.
TEST_P(CliWriteFaultTest, ExitsWith8NamingTheItemOnStandardError) {
  const TCliFaultCase &c = GetParam();
  TSimProcess sim(c.SimArguments);
  ASSERT_FALSE(sim.Path().isEmpty());
  const QString file = WriteConfig("send.qor", Config(c.Decoder));
  const TRunResult send = RunCliProgram({"send", "--port", sim.Path(), file});
  EXPECT_EQ(send.ExitCode, 8) << send.Err.constData();
  EXPECT_EQ(send.Out.count('\n'), 1) << "only the plan's summary line: " << send.Out.constData();
  EXPECT_EQ(send.Err, QByteArray("The decoder does not hold what was sent.\n\n") + c.Difference + "\n");

  // Without the check the same fault goes unnoticed: the reason the check is on by default.
  EXPECT_EQ(RunCliProgram({"send", "--port", sim.Path(), "--no-verify", file}).ExitCode, 0);
}

// Each case pairs the simulator's type and series with the matching sample, so no mismatch (exit
// 9) can occur and only the injected fault shows.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliWriteFaultTest,
    ::testing::Values(TCliFaultCase{"DropSlotSeries3",
                                    {"--type", "QOR2", "--series", "3", "--drop-slot", "6"},
                                    Qor2Series3,
                                    "User 006 code: 1006 -> (blank)"},
                      TCliFaultCase{"DropSlotSeries2",
                                    {"--type", "QOR1", "--series", "2", "--drop-slot", "7"},
                                    Qor1Series2,
                                    "User 007 code: 1007 -> (blank)"},
                      TCliFaultCase{"AlterSlotSeries3",
                                    {"--type", "QOR1", "--series", "3", "--alter-slot", "0"},
                                    Qor1Series3,
                                    "User 000 code: 1000 -> 2000"},
                      TCliFaultCase{"AlterSlotSeries2",
                                    {"--type", "QOR2", "--series", "2", "--alter-slot", "6"},
                                    Qor2Series2,
                                    "User 006 code: 1006 -> 2006"},
                      TCliFaultCase{"KeptCodeSeries3",
                                    {"--type", "QOR2", "--series", "3", "--ignore-management-code-change"},
                                    Qor2Series3,
                                    "Management code: 2468 -> (blank)"},
                      TCliFaultCase{"KeptCodeSeries2",
                                    {"--type", "QOR1", "--series", "2", "--ignore-management-code-change"},
                                    Qor1Series2,
                                    "Management code: 2468 -> (blank)"}),
    CaseName);

TEST_F(CliSafeSendTest, AHealthyDecoderExits0AndTheBackupIsListed) {
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--sample-users", "4"});
  const QByteArray before = Held(sim.Path());
  // Taken after Held, whose own Get may also leave a backup, so the count below grows by the
  // Send's backup alone.
  const QStringList earlier = ListBackups(BackupsFolder());
  const TRunResult send =
      RunCliProgram({"send", "--port", sim.Path(), WriteConfig("s.qor", Config(Qor2Series3))});
  EXPECT_EQ(send.ExitCode, 0) << send.Err.constData();
  EXPECT_TRUE(send.Err.isEmpty()) << send.Err.constData();

  const TRunResult list = RunCliProgram({"backups"});
  EXPECT_EQ(list.ExitCode, 0);
  // SkipEmptyParts drops the empty item left after the final newline.
  const QStringList listed = QString::fromLocal8Bit(list.Out).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(listed.size(), earlier.size() + 1);
  EXPECT_EQ(listed, ListBackups(BackupsFolder()));
  QFile newest(listed.front());
  ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
  // The newest listed backup is the Send's, and its bytes equal what Get read before the Send.
  EXPECT_EQ(newest.readAll(), before) << "the backup is the decoder before the Send, as get saw it";
}

// The backup before the writes is of the decoder the file names: it says so in its name and
// carries the names, on top of the decoder as read.
TEST_F(CliSafeSendTest, ANamedSendsBackupSaysWhoAndWhat) {
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--sample-users", "4"});
  const QByteArray before = Held(sim.Path());
  TDecoderConfiguration config = Config(Qor2Series3);
  config.Names = {"Smith St Office", "Front door", ""};
  const TRunResult send = RunCliProgram({"send", "--port", sim.Path(), WriteConfig("named.qor", config)});
  EXPECT_EQ(send.ExitCode, 0) << send.Err.constData();

  const QStringList listed = ListBackups(BackupsFolder());
  ASSERT_FALSE(listed.isEmpty());
  EXPECT_TRUE(QFileInfo(listed.front()).fileName().endsWith("_Smith St Office_Front door_before-send.qor"))
      << listed.front().toStdString();
  TDecoderConfiguration backup, held;
  ASSERT_EQ(ReadSettingsFile(listed.front(), backup), TLoadResult::Loaded);
  ASSERT_EQ(ReadSettingsBytes(before, held), TLoadResult::Loaded);
  EXPECT_EQ(backup.Names, config.Names);
  // With the names cleared the backup equals the decoder as read, so the names are the only thing
  // added.
  backup.Names = {};
  EXPECT_EQ(backup, held);
}

TEST_F(CliSafeSendTest, ANamedGetNamesItsFileAndBackup) {
  TSimProcess sim({"--type", "QOR1", "--series", "2", "--sample-users", "4"});
  const QString out = PathOf("named.qor");
  const TRunResult get = RunCliProgram(
      {"get", "--port", sim.Path(), "--site", "Depot", "--decoder", "Gate\t2", "--output", out});
  ASSERT_EQ(get.ExitCode, 0) << get.Err.constData();
  TDecoderConfiguration read;
  ASSERT_EQ(ReadSettingsFile(out, read), TLoadResult::Loaded);
  EXPECT_EQ(read.Names, (TDecoderNames{"Depot", "Gate 2", ""}));
  const QStringList listed = ListBackups(BackupsFolder());
  ASSERT_FALSE(listed.isEmpty());
  EXPECT_TRUE(QFileInfo(listed.front()).fileName().endsWith("_Depot_Gate 2_get.qor"))
      << listed.front().toStdString();
  TDecoderConfiguration backup;
  ASSERT_EQ(ReadSettingsFile(listed.front(), backup), TLoadResult::Loaded);
  EXPECT_EQ(backup.Names, read.Names);
}

TEST_F(CliSafeSendTest, AMismatchExits9BeforeAnyWriteUnlessAccepted) {
  // A QOR1 series 2 simulator has 400 users and the file is for a QOR2 series 3 with 800, so users
  // 450 and 700 have no place on the decoder.
  TSimProcess sim({"--type", "QOR1", "--series", "2"});
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.UserCodes[1] = {"1111", omMomentary, omToggle};
  config.UserCodes[450] = {"4500", omMomentary, omToggle};
  config.UserCodes[700] = {"7000", omMomentary, omToggle};
  const QString file = WriteConfig("qor2s3.qor", config);
  const QByteArray before = Held(sim.Path());

  const TRunResult refused = RunCliProgram({"send", "--port", sim.Path(), file});
  EXPECT_EQ(refused.ExitCode, 9);
  EXPECT_TRUE(
      refused.Err.startsWith("The decoder is a QOR1 series 2 with 400 users, but the settings are for a "
                             "QOR2 series 3 with 800 users.\n\nUsers that would not be sent: 450, 700."))
      << refused.Err.constData();
  EXPECT_TRUE(refused.Err.endsWith("\n\nNothing was sent; --accept-mismatch sends what fits.\n"));
  // The refused send left the decoder unchanged.
  EXPECT_EQ(Held(sim.Path()), before);

  const TRunResult accepted = RunCliProgram({"send", "--port", sim.Path(), "--accept-mismatch", file});
  EXPECT_EQ(accepted.ExitCode, 0) << accepted.Err.constData();
  TDecoderConfiguration held;
  ASSERT_EQ(ReadSettingsBytes(Held(sim.Path()), held), TLoadResult::Loaded);
  // Every slot except 1 is blank, so users 450 and 700 were dropped and not written to any other
  // slot.
  for (int slot = 0; slot < held.UserCount(); ++slot)
    EXPECT_EQ(held.UserCodes[static_cast<std::size_t>(slot)].Code, slot == 1 ? "1111" : "") << slot;
}

// A file in Series 2 compatibility (400 users) to a native QOR2 series 3 holding 800 codes.
TEST_F(CliSafeSendTest, ACompatibilityFileToANativeSeries3Exits9UnlessAccepted) {
  // The simulator's 800 codes fill every slot, so a 400-user file would leave users 400 to 799
  // without their codes. The message names the first ten of them and then 400 - 10 = 390 more.
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--sample-users", "800"});
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.SetSeries2Compatibility(1);
  config.UserCodes[1] = {"1111", omMomentary, omToggle};
  const QString file = WriteConfig("compatibility.qor", config);
  const QByteArray before = Held(sim.Path());

  const TRunResult refused = RunCliProgram({"send", "--port", sim.Path(), "--users-only", file});
  EXPECT_EQ(refused.ExitCode, 9) << refused.Err.constData();
  EXPECT_TRUE(refused.Err.startsWith(
      "The decoder is a QOR2 series 3 with 800 users, but the settings are for a QOR2 series 3 in Series 2 "
      "compatibility with 400 users.\n\nThe decoder would lose its codes in users 400, 401, 402, 403, 404, "
      "405, "
      "406, 407, 408, 409 and 390 more."))
      << refused.Err.constData();
  EXPECT_EQ(Held(sim.Path()), before);

  const TRunResult accepted =
      RunCliProgram({"send", "--port", sim.Path(), "--users-only", "--accept-mismatch", file});
  EXPECT_EQ(accepted.ExitCode, 0) << accepted.Err.constData();
  TDecoderConfiguration held;
  ASSERT_EQ(ReadSettingsBytes(Held(sim.Path()), held), TLoadResult::Loaded);
  ASSERT_EQ(held.UserCount(), 800);
  // After the accepted send the decoder still has 800 users, and every slot except 1 is blank.
  for (int slot = 0; slot < held.UserCount(); ++slot)
    EXPECT_EQ(held.UserCodes[static_cast<std::size_t>(slot)].Code, slot == 1 ? "1111" : "") << slot;
}

TEST_F(CliSafeSendTest, ABackupThatCannotBeWrittenExits73AndSendsNothing) {
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--sample-users", "6"});
  const QByteArray before = Held(sim.Path());
  // A file where the data folder should be: the backups folder cannot be made.
  const QString blocked = PathOf("not-a-folder");
  QFile blocker(blocked);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // RunCliProgram keeps the current environment, so the variable is set around this run and put
  // back afterwards.
  const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", blocked.toLocal8Bit());
  const TRunResult send =
      RunCliProgram({"send", "--port", sim.Path(), WriteConfig("s.qor", Config(Qor2Series3))});
  qputenv("XDG_DATA_HOME", dataHome);

  EXPECT_EQ(send.ExitCode, 73);
  // The expected path uses native separators to match what the tool prints.
  EXPECT_EQ(send.Err, "Could not write a backup of the decoder to " +
                          QDir::toNativeSeparators(blocked + "/Varto/KEBQOR/backups").toLocal8Bit() +
                          ".\n\nNothing was sent.\n");
  EXPECT_EQ(Held(sim.Path()), before);
  // --no-backup skips the step that failed, so the same send then succeeds.
  EXPECT_EQ(
      RunCliProgram({"send", "--port", sim.Path(), "--no-backup", WriteConfig("s.qor", Config(Qor2Series3))})
          .ExitCode,
      0);
}

// The clock was set back: 500 backups are named later than today. The Send's own backup is the
// newest written, so it stays.
TEST_F(CliSafeSendTest, ABackupIsKeptWhenAllOthersAreNamedLater) {
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--sample-users", "4"});
  const QByteArray before = Held(sim.Path());
  const QString dataHome = PathOf("data");
  const QDir folder(dataHome + "/Varto/KEBQOR/backups");
  ASSERT_TRUE(folder.mkpath("."));
  TDecoderConfiguration decoder;
  Qor2Series3.ApplyTo(decoder);
  const QDateTime later = QDateTime::currentDateTime().addYears(1);
  for (int i = 0; i < BackupsKept; ++i) {
    // Names are one second apart so all BackupsKept of them differ, and every file's modification
    // time is two years before its name.
    QFile backup(folder.filePath(BackupBaseName(decoder, later.addSecs(i)) + SettingsFileExt));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    ASSERT_TRUE(backup.setFileTime(later.addYears(-2).addSecs(i), QFileDevice::FileModificationTime));
  }

  const TRunResult send =
      RunCliProgramIn(dataHome, {"send", "--port", sim.Path(), WriteConfig("s.qor", Config(Qor2Series3))});
  EXPECT_EQ(send.ExitCode, 0) << send.Err.constData();
  const QStringList listed = ListBackups(folder.path());
  // The count stays at BackupsKept and the first listed backup holds the decoder as it was before
  // the Send, so one of the planted backups was removed rather than the new one.
  ASSERT_EQ(listed.size(), BackupsKept);
  EXPECT_EQ(FileBytes(listed.front()), before) << "the Send's backup was deleted as soon as it was written";
}

// A backups folder that is a link to a folder everyone may write: refused like a folder that
// cannot be made, and the shared folder is left exactly as it was.
TEST_F(CliSafeSendTest, ABackupsFolderThatIsALinkExits73AndLeavesItsTargetAlone) {
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--sample-users", "6"});
  const QByteArray before = Held(sim.Path());
  const QString shared = PathOf("shared");
  ASSERT_TRUE(QDir().mkpath(shared));
  // Read, write and execute for owner, group and others.
  const QFileDevice::Permissions everyone =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
      QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
      QFileDevice::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(shared, everyone));
  const QString dataHome = PathOf("data");
  const QString backups = dataHome + "/Varto/KEBQOR/backups";
  ASSERT_TRUE(QDir().mkpath(dataHome + "/Varto/KEBQOR"));
  // The backups path is a symbolic link to the shared folder rather than a folder of its own.
  ASSERT_TRUE(QFile::link(shared, backups));

  const TRunResult send =
      RunCliProgramIn(dataHome, {"send", "--port", sim.Path(), WriteConfig("s.qor", Config(Qor2Series3))});
  EXPECT_EQ(send.ExitCode, 73);
  EXPECT_EQ(send.Err, "Could not write a backup of the decoder to " +
                          QDir::toNativeSeparators(backups).toLocal8Bit() + ".\n\nNothing was sent.\n");
  EXPECT_EQ(Held(sim.Path()), before);
  // The shared folder keeps its permissions and stays empty.
  EXPECT_EQ(FileMode(shared), everyone);
  EXPECT_TRUE(QDir(shared).isEmpty());
}

} // namespace
