// Send with its safeguards against the virtual decoder: the read-back check against each write
// fault, the backup before the first write frame, and the question before sending to a decoder
// of another type or series.

#include "link/DecoderAsRead.h"
#include "link/DecoderLink.h"
#include "link/ReadBackCheck.h"
#include "model/SettingsTable.h"
#include "sim/SimComPort.h"
#include "support/CaseName.h"
#include "support/RecordingHost.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Records the backups it is handed and the mismatch questions it is asked.
class TSafeguardHost : public TRecordingHost {
public:
  // Records the decoder, the backup kind and the users flag in three parallel vectors, so index i
  // in each belongs to the i-th call. It then runs the OnBackup hook, which lets a test act at the
  // moment the backup is taken. The outcome pairs BackupWorks with a path: a file path on success,
  // the folder on failure. The failure path is the one the Backup Error text names.
  TBackupOutcome KeepBackup(const TDecoderConfiguration &decoder, bool withUsers, TBackupKind kind) override {
    Backups.push_back(decoder);
    BackupKinds.push_back(kind);
    BackupsWithUsers.push_back(withUsers);
    // OnBackup is empty unless a test sets it, and calling an empty std::function throws
    // std::bad_function_call.
    if (OnBackup)
      OnBackup();
    return {BackupWorks, BackupWorks ? "/backups/new.qor" : "/backups"};
  }
  // Every question is kept in order, and every question gets the same MismatchAnswer. With the
  // default No, a Send to a decoder that does not match ends as lrCancelled.
  TAnswer AskDecoderMismatch(const std::string &text) override {
    MismatchQuestions.push_back(text);
    return MismatchAnswer;
  }

  // Set to false, every backup reports failure. A Send then ends as lrBackupFailed, while a Get
  // still ends as lrOK and only shows the error.
  bool BackupWorks = true;
  std::function<void()> OnBackup;
  std::vector<TDecoderConfiguration> Backups;
  std::vector<bool> BackupsWithUsers;
  std::vector<TBackupKind> BackupKinds;
  // Tests that want the Send to go on set this to Yes.
  TAnswer MismatchAnswer = TAnswer::No;
  std::vector<std::string> MismatchQuestions;
};

// As these tests use them, the three flags read as: backup before the writes, the mismatch
// question, and the read-back check. Backup is the only field named here.
constexpr TSendSafeguards AllSafeguards{true, true, true};
// The read-back alone decides the result: no backup is kept and no question is asked, so Backups
// and MismatchQuestions stay empty.
constexpr TSendSafeguards VerifyOnly{false, false, true};

// Only type and series are set. Every fault option keeps its default until a test changes it.
TVirtualDecoderOptions Decoder(TDecoderType type, TDecoderSeries series) {
  TVirtualDecoderOptions options;
  options.Type = type;
  options.Series = series;
  return options;
}

// A configuration for the decoder, with a management code and a few users.
TDecoderConfiguration SettingsFor(const TVirtualDecoderOptions &decoder) {
  // The identity is taken from the decoder options, so a Send of this configuration to that
  // decoder raises no mismatch question. Each listed slot gets code 1000 + slot, so slot 6 holds
  // "1006" and slot 399 holds "1399". These are the values the write-fault messages name. Slot 399
  // is the last user of a 400-user decoder.
  TDecoderConfiguration config;
  config.SetIdentity(decoder.Type, decoder.Series);
  config.Settings.SetManagementCode("2468");
  config.Settings.Output[0].DOTLTime = "300";
  config.Settings.Output[0].AutoRelock = 0;
  for (int slot : {0, 1, 5, 6, 7, 399})
    config.UserCodes[static_cast<std::size_t>(slot)] = {std::to_string(1000 + slot), omMomentary, omToggle};
  return config;
}

// A Send of SettingsFor(options) to a virtual decoder made from options, through a host that
// records the safeguards.
struct TSafeSend {
  // Members start in declaration order (Line, Host, Config), not in the order of the initialiser
  // list. Config is built from the same options as the line, so type and series agree.
  explicit TSafeSend(const TVirtualDecoderOptions &options) : Line(options), Config(SettingsFor(options)) {}
  // The settings and users flags choose what is written and what is read back. Config is passed as
  // held, so a test may change it between construction and Run.
  TLinkResult Run(bool settings, bool users, const TSendSafeguards &safeguards) {
    return SendToDecoder(Config, Line.Port(), Line.Clock(), Host, settings, users, safeguards);
  }

  TSimulatedLine Line;
  TSafeguardHost Host;
  TDecoderConfiguration Config;
};

// --- the read-back check against each write fault ------------------------------------------

struct TWriteFaultCase {
  const char *Name;
  TDecoderType Type;
  TDecoderSeries Series;
  // A slot whose code the virtual decoder loses. It is -1 in the cases that use another fault.
  int DropSlot;
  // A slot whose code the virtual decoder stores changed. In these cases the stored code reads
  // back 1000 higher, so 1005 becomes 2005. It is -1 in the cases that use another fault.
  int AlterSlot;
  // The decoder answers the management-code write but keeps its own code. Its own code here reads
  // back blank.
  bool IgnoreCodeChange;
  const char *Difference; // the one line the message must name
};

class ReadBackTest : public testing::TestWithParam<TWriteFaultCase> {};

// With exactly one difference, the text is the fixed header plus that one line, with no trailing
// newline and no "and N more". Details carries the same single line.
TEST_P(ReadBackTest, EndsTheSendWithTheVerifyErrorNamingTheItem) {
  const TWriteFaultCase &c = GetParam();
  TVirtualDecoderOptions options = Decoder(c.Type, c.Series);
  options.DropSlot = c.DropSlot;
  options.AlterSlot = c.AlterSlot;
  options.IgnoreManagementCodeChange = c.IgnoreCodeChange;
  TSafeSend send(options);

  // Both settings and users are sent, so a fault in either part is reached by the read-back.
  EXPECT_EQ(send.Run(true, true, VerifyOnly), lrVerifyFailed);
  ASSERT_EQ(send.Host.Shown.size(), 1u);
  EXPECT_EQ(send.Host.Shown.front().Result, lrVerifyFailed);
  EXPECT_EQ(send.Host.Shown.front().Message.Caption, "Verify Error");
  EXPECT_EQ(send.Host.Shown.front().Message.Text,
            std::string("The decoder does not hold what was sent.\n\n") + c.Difference);
  EXPECT_EQ(send.Host.Shown.front().Message.Details, std::vector<std::string>{c.Difference});
  // The port is closed again after a failed verify.
  EXPECT_FALSE(send.Line.Port().Connected());
}

// Each fault is tried on a series 3 and a series 2 decoder. For AlterSlotSeries2 the last slot,
// 399, is altered, so the check covers the end of the user range.
INSTANTIATE_TEST_SUITE_P(
    WriteFaults, ReadBackTest,
    testing::Values(TWriteFaultCase{"DropSlotSeries3", TDecoderType::QOR2, TDecoderSeries::Series3, 6, -1,
                                    false, "User 006 code: 1006 -> (blank)"},
                    TWriteFaultCase{"DropSlotSeries2", TDecoderType::QOR1, TDecoderSeries::Series2, 6, -1,
                                    false, "User 006 code: 1006 -> (blank)"},
                    TWriteFaultCase{"AlterSlotSeries3", TDecoderType::QOR2, TDecoderSeries::Series3, -1, 5,
                                    false, "User 005 code: 1005 -> 2005"},
                    TWriteFaultCase{"AlterSlotSeries2", TDecoderType::QOR1, TDecoderSeries::Series2, -1, 399,
                                    false, "User 399 code: 1399 -> 2399"},
                    TWriteFaultCase{"KeptCodeSeries3", TDecoderType::QOR2, TDecoderSeries::Series3, -1, -1,
                                    true, "Management code: 2468 -> (blank)"},
                    TWriteFaultCase{"KeptCodeSeries2", TDecoderType::QOR1, TDecoderSeries::Series2, -1, -1,
                                    true, "Management code: 2468 -> (blank)"}),
    CaseName);

// A series 2 in program mode takes any code: the Send sets the new code, the decoder answers
// and keeps its own, and the read-back names both.
TEST(ReadBack, ASeries2InProgramModeThatKeptItsCodeIsNamed) {
  // The settings are for this same type and series, so the only difference is the management code.
  // The Send sets 2468, the decoder keeps 1357, and the detail names both values.
  TVirtualDecoderOptions options = Decoder(TDecoderType::QOR2, TDecoderSeries::Series2);
  options.ManagementCode = "1357";
  options.ProgramButtonPressed = true;
  options.IgnoreManagementCodeChange = true;
  TSafeSend send(options);
  EXPECT_EQ(send.Run(true, true, VerifyOnly), lrVerifyFailed);
  ASSERT_EQ(send.Host.Shown.size(), 1u);
  EXPECT_EQ(send.Host.Shown.front().Message.Details,
            std::vector<std::string>{"Management code: 2468 -> 1357"});
}

TEST(ReadBack, AHealthyDecoderEndsSilentlyOnEverySeries) {
  // Four type and series pairs. SCOPED_TRACE labels any failure with the series number.
  for (const auto &options : {Decoder(TDecoderType::QOR1, TDecoderSeries::Series1),
                              Decoder(TDecoderType::QOR2, TDecoderSeries::Series2),
                              Decoder(TDecoderType::QOR1, TDecoderSeries::Series3),
                              Decoder(TDecoderType::QOR2, TDecoderSeries::Series3)}) {
    SCOPED_TRACE(SeriesNumber(options.Series));
    TSimulatedLine line(options);
    TSafeguardHost host;
    host.Series1Answer = ILinkHost::TAnswer::Yes; // program just the codes
    TDecoderConfiguration config = SettingsFor(options);
    if (options.Series == TDecoderSeries::Series1)
      config.Settings.SetManagementCode(""); // a series 1's code cannot be changed
    // With every safeguard on, a healthy decoder gets exactly one backup and no question, because
    // the identity matches. It also gets no message, because the read-back finds nothing.
    EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, true, true, AllSafeguards), lrOK);
    EXPECT_TRUE(host.Shown.empty());
    EXPECT_EQ(host.Backups.size(), 1u);
    EXPECT_TRUE(host.MismatchQuestions.empty());
  }
}

// Door 2's time is set as "0300". The read-back compares values, not text, so it matches what the
// decoder holds.
TEST(ReadBack, ComparesByValueSoATimeWithALeadingZeroIsTheSame) {
  const TVirtualDecoderOptions options = Decoder(TDecoderType::QOR2, TDecoderSeries::Series3);
  TSafeSend send(options);
  send.Config.Settings.Output[1].DOTLTime = "0300";
  send.Config.UserCodes[42] = {"", omToggle, omToggle}; // a blank slot's modes are never sent
  EXPECT_EQ(send.Run(true, true, VerifyOnly), lrOK);
  EXPECT_TRUE(send.Host.Shown.empty());
}

// Thirteen lines give ten listed lines, each ended by "\n", and then "and 3 more." (13 - 10 = 3).
// Details still holds all 13 lines.
TEST(ReadBack, ListsTheFirstTenDifferencesAndCountsTheRest) {
  std::vector<std::string> lines;
  for (int i = 0; i < 13; ++i)
    lines.push_back("User " + std::to_string(100 + i) + " code: 1 -> 2");
  const TLinkMessage message = VerifyFailureMessage(lines);
  std::string expected = "The decoder does not hold what was sent.\n\n";
  for (int i = 0; i < 10; ++i)
    expected += lines[static_cast<std::size_t>(i)] + "\n";
  EXPECT_EQ(message.Text, expected + "and 3 more.");
  EXPECT_EQ(message.Details.size(), 13u);
  // A single line gets no count and no trailing newline.
  EXPECT_EQ(VerifyFailureMessage({lines.front()}).Text,
            "The decoder does not hold what was sent.\n\n" + lines.front());
}

// Only users are sent. The dropped slot 0 is the one difference reported, and no settings line
// shows up.
TEST(ReadBack, SendUsersOnlyChecksTheUsersAndTheCode) {
  TVirtualDecoderOptions options = Decoder(TDecoderType::QOR2, TDecoderSeries::Series3);
  options.DropSlot = 0;
  TSafeSend send(options);
  EXPECT_EQ(send.Run(false, true, VerifyOnly), lrVerifyFailed);
  ASSERT_EQ(send.Host.Shown.size(), 1u);
  EXPECT_EQ(send.Host.Shown.front().Message.Details,
            std::vector<std::string>{"User 000 code: 1000 -> (blank)"});
}

// Users are not sent, so the dropped slot is never written or checked, and the Send succeeds.
TEST(ReadBack, SendSettingsOnlyIsNotUpsetByAUserFault) {
  TVirtualDecoderOptions options = Decoder(TDecoderType::QOR2, TDecoderSeries::Series3);
  options.DropSlot = 0;
  TSafeSend send(options);
  EXPECT_EQ(send.Run(true, false, VerifyOnly), lrOK);
  EXPECT_TRUE(send.Host.Shown.empty());
}

// A read-back that cannot be completed is no success either: the Send ends with the read's
// own result, although everything was written.
TEST(ReadBack, AReadBackThatFailsEndsTheSendWithItsResult) {
  // The fault is added inside OnBackup, so it does not exist yet during the read before the writes
  // and only hits the read-back. The safeguards are backup and verify, with no question. The
  // result is the read-back's own lrDataError, yet slot 399 shows the writes landed.
  const TVirtualDecoderOptions options = Decoder(TDecoderType::QOR2, TDecoderSeries::Series3);
  TSimulatedLine line(options);
  TSafeguardHost host;
  // The read before the writes goes through; the read-back after them is cut.
  host.OnBackup = [&] { line.Decoder().AddFault({TSimStep::UserBlock, TSimFault::CutReply, 3}); };
  TDecoderConfiguration config = SettingsFor(options);
  EXPECT_EQ(
      SendToDecoder(config, line.Port(), line.Clock(), host, true, true, TSendSafeguards{true, false, true}),
      lrDataError);
  ASSERT_EQ(host.Shown.size(), 1u);
  EXPECT_EQ(host.Shown.front().Result, lrDataError);
  EXPECT_EQ(line.Decoder().Memory().Code(399), "1399") << "the Send itself went through";
  EXPECT_FALSE(line.Port().Connected());
}

// --- the backup before the first write frame ------------------------------------------------

TEST(BackupBeforeSend, HoldsTheDecoderAsAGetIntoAFreshWindowShowsIt) {
  // Thirty users and one changed location make the decoder differ from its start state. A plain
  // Get into an empty configuration gives the expected backup contents. The memory snapshot lets
  // OnBackup check that nothing had been written when the backup was taken.
  const TVirtualDecoderOptions options = Decoder(TDecoderType::QOR2, TDecoderSeries::Series3);
  TSimulatedLine line(options);
  line.Decoder().Memory().FillSampleUsers(30);
  line.Decoder().Memory().SetLocation(1, 85, 1234);
  TDecoderConfiguration fresh;
  TRecordingHost getHost;
  ASSERT_EQ(GetFromDecoder(fresh, line.Port(), line.Clock(), getHost, true, true), lrOK);
  const TDecoderMemory before = line.Decoder().Memory();
  TSafeguardHost host;
  host.OnBackup = [&] { EXPECT_TRUE(line.Decoder().Memory() == before) << "backed up before any write"; };

  TDecoderConfiguration config = SettingsFor(options);
  // Backup is the only safeguard on, so neither the question nor the read-back can change the
  // result.
  ASSERT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, true, true, {true, false, false}), lrOK);
  ASSERT_EQ(host.Backups.size(), 1u);
  EXPECT_TRUE(host.BackupsWithUsers.front());
  EXPECT_TRUE(host.Backups.front() == fresh);
  // Memory differs afterwards because SettingsFor differs from what the decoder held, which proves
  // the Send continued past the backup.
  EXPECT_FALSE(line.Decoder().Memory() == before) << "the Send went on after the backup";
}

// Runs on a series 2 and a series 3 decoder. A failed backup must leave memory unchanged, show one
// Backup Error that names the folder and adds "Nothing was sent.", and close the port.
TEST(BackupBeforeSend, AFailedBackupStopsBeforeTheFirstWriteFrame) {
  for (const auto &options : {Decoder(TDecoderType::QOR1, TDecoderSeries::Series2),
                              Decoder(TDecoderType::QOR2, TDecoderSeries::Series3)}) {
    SCOPED_TRACE(SeriesNumber(options.Series));
    TSimulatedLine line(options);
    line.Decoder().Memory().FillSampleUsers(10);
    const TDecoderMemory before = line.Decoder().Memory();
    TSafeguardHost host;
    host.BackupWorks = false;
    TDecoderConfiguration config = SettingsFor(options);

    EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, true, true, AllSafeguards),
              lrBackupFailed);
    EXPECT_TRUE(line.Decoder().Memory() == before);
    ASSERT_EQ(host.Shown.size(), 1u);
    EXPECT_EQ(host.Shown.front().Message.Text,
              "Could not write a backup of the decoder to /backups.\n\nNothing was sent.");
    EXPECT_EQ(host.Shown.front().Message.Caption, "Backup Error");
    EXPECT_FALSE(line.Port().Connected());
  }
}

// Here the fault exists from the start, so the read that comes before the backup fails. No backup
// is kept and nothing is written.
TEST(BackupBeforeSend, AFailedReadStopsWithItsOwnMessageAndWritesNothing) {
  const TVirtualDecoderOptions options = Decoder(TDecoderType::QOR2, TDecoderSeries::Series3);
  TSimulatedLine line(options);
  line.Decoder().AddFault({TSimStep::UserBlock, TSimFault::CutReply, 3});
  const TDecoderMemory before = line.Decoder().Memory();
  TSafeguardHost host;
  TDecoderConfiguration config = SettingsFor(options);
  EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, true, true, AllSafeguards), lrDataError);
  EXPECT_TRUE(host.Backups.empty());
  EXPECT_TRUE(line.Decoder().Memory() == before);
}

// The seventh argument turns on the backup for a Get. The window first holds another decoder's
// settings, so the check shows the backup is built from what was read and not from the old window.
// Each users flag is compared with a plain Get of the same flags.
TEST(BackupAfterGet, HandsOverWhatWasReadAndSaysWhetherUsersCame) {
  const TVirtualDecoderOptions options = Decoder(TDecoderType::QOR1, TDecoderSeries::Series3);
  TSimulatedLine line(options);
  line.Decoder().Memory().FillSampleUsers(12);
  for (const bool users : {true, false}) {
    TSafeguardHost host;
    TDecoderConfiguration config =
        SettingsFor(Decoder(TDecoderType::QOR2, TDecoderSeries::Series2)); // the window shows another decoder
    ASSERT_EQ(GetFromDecoder(config, line.Port(), line.Clock(), host, true, users, true), lrOK);
    ASSERT_EQ(host.Backups.size(), 1u);
    EXPECT_EQ(host.BackupsWithUsers.front(), users);
    TDecoderConfiguration fresh;
    TRecordingHost plain;
    ASSERT_EQ(GetFromDecoder(fresh, line.Port(), line.Clock(), plain, true, users), lrOK);
    EXPECT_TRUE(host.Backups.front() == fresh);
  }
}

// Unlike a failed backup on a Send, the text carries no "Nothing was sent." and the result stays
// lrOK. IsQOR2 shows that the read configuration was kept.
TEST(BackupAfterGet, AFailedBackupIsReportedButTheGetStands) {
  TSimulatedLine line(Decoder(TDecoderType::QOR2, TDecoderSeries::Series3));
  TSafeguardHost host;
  host.BackupWorks = false;
  TDecoderConfiguration config;
  EXPECT_EQ(GetFromDecoder(config, line.Port(), line.Clock(), host, true, true, true), lrOK);
  ASSERT_EQ(host.Shown.size(), 1u);
  EXPECT_EQ(host.Shown.front().Message.Text, "Could not write a backup of the decoder to /backups.");
  EXPECT_EQ(host.Shown.front().Message.Caption, "Backup Error");
  EXPECT_TRUE(config.IsQOR2());
}

// --- a decoder that does not match the settings --------------------------------------------

TDecoderConfiguration Qor2Series3WithUsers001_450_700() {
  // User 1 fits a 400-user decoder, but users 450 and 700 do not. So a Send to a smaller decoder
  // has users that cannot be sent.
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.UserCodes[1] = {"1111", omMomentary, omToggle};
  config.UserCodes[450] = {"4500", omMomentary, omDisabled};
  config.UserCodes[700] = {"7000", omToggle, omMomentary};
  return config;
}

// MismatchAnswer stays No, so the Send is cancelled with no message shown and memory unchanged.
// The question lists the users past the decoder's 400 and the parts the smaller decoder lacks. One
// backup is still recorded, so the backup comes before the question.
TEST(DecoderMismatch, StopsBeforeAnyWriteFrameAndSaysWhatWouldHappen) {
  TSimulatedLine line(Decoder(TDecoderType::QOR1, TDecoderSeries::Series2));
  line.Decoder().Memory().SetUser(3, "3333", omMomentary, omDisabled);
  const TDecoderMemory before = line.Decoder().Memory();
  TSafeguardHost host;
  TDecoderConfiguration config = Qor2Series3WithUsers001_450_700();

  EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, true, true, AllSafeguards), lrCancelled);
  EXPECT_TRUE(line.Decoder().Memory() == before);
  EXPECT_TRUE(host.Shown.empty());
  ASSERT_EQ(host.MismatchQuestions.size(), 1u);
  EXPECT_EQ(
      host.MismatchQuestions.front(),
      "The decoder is a QOR1 series 2 with 400 users, but the settings are for a QOR2 series 3 with 800 "
      "users.\n\nUsers that would not be sent: 450, 700.\n\nDoor 2 settings and modes would not be sent."
      "\n\nThe series 3 options would not be sent.");
  EXPECT_EQ(host.Backups.size(), 1u) << "the decoder as found is kept all the same";
}

// Refusing the question keeps the settings as they were: identification must not leave them
// folded to the smaller decoder (an edge egress made a level, the type and series changed).
TEST(DecoderMismatch, NoLeavesTheSettingsAsTheyWere) {
  TSimulatedLine line(Decoder(TDecoderType::QOR1, TDecoderSeries::Series2));
  TSafeguardHost host;
  TDecoderConfiguration config = Qor2Series3WithUsers001_450_700();
  // Egress is set before the snapshot, so the comparison covers this value as well.
  config.Settings.Output[0].Egress = 3;
  const TDecoderConfiguration before = config;

  EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, true, true, AllSafeguards), lrCancelled);
  EXPECT_TRUE(config == before);
  EXPECT_EQ(config.Settings.Output[0].Egress, 3);
  EXPECT_EQ(config.UserCount(), 800);
}

// After Yes, only user 1 is written. Users 450 and 700 lie past the decoder's Capacity, and every
// other slot reads back blank. The slot is streamed into each failure.
TEST(DecoderMismatch, YesSendsWhatFits) {
  TSimulatedLine line(Decoder(TDecoderType::QOR1, TDecoderSeries::Series2));
  TSafeguardHost host;
  host.MismatchAnswer = ILinkHost::TAnswer::Yes;
  TDecoderConfiguration config = Qor2Series3WithUsers001_450_700();

  EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, true, true, AllSafeguards), lrOK);
  EXPECT_TRUE(host.Shown.empty());
  const TDecoderMemory &memory = line.Decoder().Memory();
  for (int slot = 0; slot < memory.Capacity(); ++slot)
    EXPECT_EQ(memory.Code(slot), slot == 1 ? "1111" : "") << slot;
}

// What fits is still read back: a slot the smaller decoder drops ends the Send as a failure.
TEST(DecoderMismatch, YesStillChecksWhatWasSent) {
  // Run with and without settings. Either way, the dropped user 1 is the single difference
  // reported.
  for (const bool settings : {true, false}) {
    SCOPED_TRACE(settings);
    TVirtualDecoderOptions options = Decoder(TDecoderType::QOR1, TDecoderSeries::Series2);
    options.DropSlot = 1;
    TSimulatedLine line(options);
    TSafeguardHost host;
    host.MismatchAnswer = ILinkHost::TAnswer::Yes;
    TDecoderConfiguration config = Qor2Series3WithUsers001_450_700();

    EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, settings, true, AllSafeguards),
              lrVerifyFailed);
    ASSERT_EQ(host.Shown.size(), 1u);
    EXPECT_EQ(host.Shown.front().Message.Details, std::vector<std::string>{"User 001 code: 1111 -> (blank)"});
  }
}

// A series 3 in Series 2 compatibility holds 400 users, a native one 600 or 800: the same type
// and series, yet a Send would leave the decoder with other users than it has.
TDecoderConfiguration Qor2Series3Settings(bool compatibility) {
  // With compatibility set, this configuration describes a 400-user decoder. User 450 then lies
  // past its end.
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.DecoderRevision = "'c'";
  config.SetSeries2Compatibility(compatibility ? 1 : 0);
  config.UserCodes[0] = {"1234", omMomentary, omDisabled};
  config.UserCodes[450] = {"4500", omMomentary, omDisabled};
  return config;
}

// The decoder holds 800 users and the file keeps 400, so users 400–799 would be lost. The question
// lists ten (400–409) and counts 800 - 400 - 10 = 390 more. The question is the same with or
// without backup and with or without settings. Memory and the configuration stay unchanged.
TEST(DecoderMismatch, ACompatibilityFileToANativeSeries3NamesTheUsersTheDecoderWouldLose) {
  const std::string question =
      "The decoder is a QOR2 series 3 with 800 users, but the settings are for a QOR2 series 3 in Series 2 "
      "compatibility with 400 users.\n\nThe decoder would lose its codes in users 400, 401, 402, 403, 404, "
      "405, 406, 407, 408, 409 and 390 more.";
  for (const TSendSafeguards &safeguards : {AllSafeguards, TSendSafeguards{false, true, true}})
    for (const bool settings : {false, true}) {
      // std::to_string on a bool gives "1" or "0", so the trace reads like "10" for backup on and
      // settings off.
      SCOPED_TRACE(std::to_string(safeguards.Backup) + std::to_string(settings));
      TSimulatedLine line(Decoder(TDecoderType::QOR2, TDecoderSeries::Series3));
      line.Decoder().Memory().FillSampleUsers(800);
      const TDecoderMemory before = line.Decoder().Memory();
      TSafeguardHost host;
      TDecoderConfiguration config = Qor2Series3Settings(true);
      const TDecoderConfiguration file = config;

      EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, settings, true, safeguards),
                lrCancelled);
      EXPECT_EQ(host.MismatchQuestions, std::vector<std::string>{question});
      EXPECT_TRUE(line.Decoder().Memory() == before);
      EXPECT_TRUE(config == file);
      EXPECT_TRUE(host.Shown.empty());
    }
}

// The decoder here is the 400-user one, so the question names user 450 as not sent. It names no
// lost codes.
TEST(DecoderMismatch, ANativeFileToASeries3InCompatibilityAsksToo) {
  TVirtualDecoderOptions options = Decoder(TDecoderType::QOR2, TDecoderSeries::Series3);
  options.Series2Compatibility = true;
  TSimulatedLine line(options);
  const TDecoderMemory before = line.Decoder().Memory();
  TSafeguardHost host;
  TDecoderConfiguration config = Qor2Series3Settings(false);

  EXPECT_EQ(
      SendToDecoder(config, line.Port(), line.Clock(), host, false, true, TSendSafeguards{false, true, true}),
      lrCancelled);
  EXPECT_EQ(
      host.MismatchQuestions,
      std::vector<std::string>{"The decoder is a QOR2 series 3 in Series 2 compatibility with 400 users, but "
                               "the settings are for a QOR2 series 3 with 800 users.\n\nUsers that would "
                               "not be sent: 450."});
  EXPECT_TRUE(line.Decoder().Memory() == before);
}

// Where the counts agree the decoder's users are not read for the question.
TEST(DecoderMismatch, TheSameUserCountAsksNothing) {
  // Clearing user 450 keeps the 800-user file free of a user the compatibility decoder lacks. Only
  // the mismatch safeguard is on. With matching counts the Send goes straight through and writes
  // user 0.
  for (const bool compatibility : {false, true}) {
    SCOPED_TRACE(compatibility);
    TVirtualDecoderOptions options = Decoder(TDecoderType::QOR2, TDecoderSeries::Series3);
    options.Series2Compatibility = compatibility;
    TSimulatedLine line(options);
    TSafeguardHost host;
    TDecoderConfiguration config = Qor2Series3Settings(compatibility);
    config.UserCodes[450] = {};

    EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, false, true,
                            TSendSafeguards{false, true, false}),
              lrOK);
    EXPECT_TRUE(host.MismatchQuestions.empty());
    EXPECT_EQ(line.Decoder().Memory().Code(0), "1234");
  }
}

TEST(DecoderMismatch, NamesTheDecodersCodesTheSettingsDoNotHave) {
  // The decoder holds users 590–614. The 600-user settings would lose 600–614, which is 15 codes.
  // Ten are listed, then "and 5 more".
  TSimulatedLine line(Decoder(TDecoderType::QOR2, TDecoderSeries::Series3));
  for (int slot = 590; slot < 615; ++slot)
    line.Decoder().Memory().SetUser(slot, std::to_string(5000 + slot), omMomentary, omMomentary);
  TSafeguardHost host;
  TDecoderConfiguration config;
  Qor1Series3.ApplyTo(config); // QOR1 series 3: 600 users
  config.UserCodes[0] = {"1234", omMomentary, omDisabled};

  EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, false, true, AllSafeguards), lrCancelled);
  ASSERT_EQ(host.MismatchQuestions.size(), 1u);
  EXPECT_EQ(
      host.MismatchQuestions.front(),
      "The decoder is a QOR2 series 3 with 800 users, but the settings are for a QOR1 series 3 with 600 "
      "users.\n\nThe decoder would lose its codes in users 600, 601, 602, 603, 604, 605, 606, 607, 608, 609 "
      "and 5 more.");
}

// Without a safeguards argument, no question is asked. The Send writes user 1 to the smaller
// decoder.
TEST(DecoderMismatch, AskedOnlyWhenTheIdentityCheckIsOn) {
  TSimulatedLine line(Decoder(TDecoderType::QOR1, TDecoderSeries::Series2));
  TSafeguardHost host;
  TDecoderConfiguration config = Qor2Series3WithUsers001_450_700();
  EXPECT_EQ(SendToDecoder(config, line.Port(), line.Clock(), host, true, true), lrOK);
  EXPECT_TRUE(host.MismatchQuestions.empty());
  EXPECT_EQ(line.Decoder().Memory().Code(1), "1111");
}

} // namespace

namespace {

// The read-back of settings: each location the Send addresses on this decoder, by its value.
struct TSettingsReadBackCase {
  const char *Name;
  TSampleDecoder Decoder;
  // Passed to SetSeries2Compatibility on the sent configuration: 1 for the compatibility case, 0
  // otherwise.
  int Compatibility;
  // The difference lines, in the order ReadBackDifferences returns them.
  std::vector<std::string> Expected;
};

class SettingsReadBackTest : public testing::TestWithParam<TSettingsReadBackCase> {};

// The sent configuration changes three values away from the start values the held memory keeps.
// Each location the Send addresses on this decoder should therefore report a difference.
TEST_P(SettingsReadBackTest, NamesTheLocationsThatHoldAnotherValue) {
  const TSettingsReadBackCase &c = GetParam();
  TDecoderConfiguration sent;
  c.Decoder.ApplyTo(sent);
  sent.SetSeries2Compatibility(c.Compatibility);
  sent.Settings.Output[0].DOTLTime = "0300";
  sent.Settings.Output[1].ELCTime = "20";
  sent.Settings.MomentaryCodesCancelToggle = 1;

  // The decoder holds the start values: DOTL time 60, ELC time 10, option 91 disabled.
  TDecoderMemory memory(c.Decoder.Type, c.Decoder.Series);
  if (c.Compatibility == 1) {
    // SetLocation returns a bool. ASSERT_TRUE ends the case if the held memory does not take this
    // value.
    ASSERT_TRUE(memory.SetLocation(0, 99, 1));
  }
  // Only the settings block of the read is filled. The differences are compared as a whole vector,
  // so the order counts.
  TMemoryRead held;
  held.Settings = memory.SettingsBlock();
  EXPECT_EQ(ReadBackDifferences(sent, held, {true, false, false}), c.Expected);
}

// "0300" is reported as 300, by its value. Qor1Series3 has no Door 2 line. The compatibility case
// and Qor2Series2 report no option line. A series 1 decoder reports nothing, because no settings
// are addressed on it.
INSTANTIATE_TEST_SUITE_P(
    Decoders, SettingsReadBackTest,
    testing::Values(TSettingsReadBackCase{"Qor2Series3",
                                          Qor2Series3,
                                          0,
                                          {"Door 1 DOTL time: 300 -> 60", "Door 2 ELC time: 20 -> 10",
                                           "Momentary Codes Cancel Toggle: Enabled -> Disabled"}},
                    TSettingsReadBackCase{"Qor1Series3NoDoor2",
                                          Qor1Series3,
                                          0,
                                          {"Door 1 DOTL time: 300 -> 60",
                                           "Momentary Codes Cancel Toggle: Enabled -> Disabled"}},
                    TSettingsReadBackCase{"Qor2Series3CompatibilityWritesOnly99",
                                          Qor2Series3,
                                          1,
                                          {"Door 1 DOTL time: 300 -> 60", "Door 2 ELC time: 20 -> 10"}},
                    TSettingsReadBackCase{"Qor2Series2",
                                          Qor2Series2,
                                          0,
                                          {"Door 1 DOTL time: 300 -> 60", "Door 2 ELC time: 20 -> 10"}},
                    TSettingsReadBackCase{"Series1TakesNoSettings", Qor2Series1, 0, {}}),
    CaseName);

} // namespace
