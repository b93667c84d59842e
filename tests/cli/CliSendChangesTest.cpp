// kebqor-cli send writing only what differs, against kebqor-sim on a pseudo-terminal: the
// plan's summary line, --dry-run, and a Send cut half-way that says how far it got.

#include "cli/CliFolderTest.h"
#include "cli/CliRunner.h"

#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

namespace {

class CliSendChangesTest : public TCliFolderTest {
protected:
  // Starts from the sample series 3 QOR2 configuration and gives users 12 and 20 a code and
  // opposite door modes. The dry run shows both users start blank on the simulator, so these are
  // exactly the two additions every Send below plans.
  static TDecoderConfiguration Config() {
    TDecoderConfiguration config = Qor2Series3.Configuration();
    config.UserCodes[12] = {"5555", omMomentary, omToggle};
    config.UserCodes[20] = {"2020", omToggle, omMomentary};
    return config;
  }
};

// The same Send runs twice against one simulator. The first writes the two new users. The second
// compares again, finds the decoder matching the file and prints the fixed message instead of a
// summary.
TEST_F(CliSendChangesTest, PrintsTheSummaryLineAndSendsNothingTheSecondTime) {
  TSimProcess sim({"--type", "QOR2", "--series", "3"});
  ASSERT_FALSE(sim.Path().isEmpty());
  const QString file = WriteConfig("send.qor", Config());
  const TRunResult first = RunCliProgram({"send", "--port", sim.Path(), "--no-backup", file});
  EXPECT_EQ(first.ExitCode, 0) << first.Err.constData();
  EXPECT_EQ(first.Out, QByteArray("2 users added\n"));
  const TRunResult second = RunCliProgram({"send", "--port", sim.Path(), "--no-backup", file});
  EXPECT_EQ(second.ExitCode, 0) << second.Err.constData();
  EXPECT_EQ(second.Out, QByteArray("The decoder already holds these settings and codes.\n"));
}

TEST_F(CliSendChangesTest, DryRunPrintsEachDifferenceAndWritesNothing) {
  TSimProcess sim({"--type", "QOR2", "--series", "3"});
  ASSERT_FALSE(sim.Path().isEmpty());
  const QString file = WriteConfig("send.qor", Config());
  // With --dry-run the summary line comes first, then one line per changed field in user order:
  // code, Door 1 mode, Door 2 mode.
  const TRunResult dry = RunCliProgram({"send", "--port", sim.Path(), "--dry-run", "--users-only", file});
  EXPECT_EQ(dry.ExitCode, 0) << dry.Err.constData();
  EXPECT_EQ(dry.Out, QByteArray("2 users added\n"
                                "User 012 code: (blank) -> 5555\n"
                                "User 012 Door 1 mode: Disabled -> Momentary\n"
                                "User 012 Door 2 mode: Disabled -> Toggle\n"
                                "User 020 code: (blank) -> 2020\n"
                                "User 020 Door 1 mode: Disabled -> Toggle\n"
                                "User 020 Door 2 mode: Disabled -> Momentary\n"));
  // Nothing was written: the real Send still has both users to add.
  const TRunResult send = RunCliProgram({"send", "--port", sim.Path(), "--no-backup", "--users-only", file});
  // If the dry run had written anything, this Send would find fewer users to add.
  EXPECT_EQ(send.Out, QByteArray("2 users added\n"));
}

TEST_F(CliSendChangesTest, ACutSendSaysHowFarItGotOnStandardError) {
  // --cut-after 1 makes the simulator stop after one change, so only one of the two planned users
  // is taken.
  TSimProcess sim({"--type", "QOR2", "--series", "2", "--cut-after", "1"});
  ASSERT_FALSE(sim.Path().isEmpty());
  TDecoderConfiguration config = Qor2Series2.Configuration();
  config.UserCodes[12] = {"5555", omMomentary, omToggle};
  config.UserCodes[20] = {"2020", omToggle, omMomentary};
  const QString file = WriteConfig("send.qor", config);
  const TRunResult send = RunCliProgram({"send", "--port", sim.Path(), "--no-backup", "--users-only", file});
  // Exit status 5 comes with the programming error on standard error, followed by the count of
  // changes the decoder took, 1 of 2.
  EXPECT_EQ(send.ExitCode, 5);
  EXPECT_EQ(send.Err,
            QByteArray("Error programming new codes.\n\nTry again.\n\nThe decoder took 1 of 2 changes. "
                       "Send again to finish: only what is still missing will be sent.\n"));
}

} // namespace
