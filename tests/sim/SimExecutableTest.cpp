/*
 * Runs the built kebqor-sim program as a child process and talks to it through the real serial
 * port component, on the pseudo-terminal whose path the program prints as its first line of
 * output. TRunningSim owns the process: its constructor starts it and reads that path, Stop ends
 * it and collects its standard error, and the destructor calls Stop again. Each test builds a
 * TComPort on that path and then either runs GetFromDecoder or SendToDecoder against it, or types
 * keypad entries on the program's standard input. Every test is skipped when the program has not
 * been built.
 */
#include "link/CPort.h"
#include "link/DecoderLink.h"
#include "support/RecordingHost.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// End to end: the kebqor-sim program on a pseudo-terminal, reached through the real serial
// port component.
namespace {

// The path is fixed when the tests are compiled, from KEBQOR_BINARY_DIR, so the tests run the
// simulator built in the same tree.
const QString SimProgram = QStringLiteral(KEBQOR_BINARY_DIR "/src/apps/kebqor-sim");

class TRunningSim {
public:
  // If the start fails within 5 s, Path_ stays empty and a test's startsWith("/") check fails
  // instead of hanging.
  explicit TRunningSim(const QStringList &arguments) {
    Process_.start(SimProgram, arguments);
    if (!Process_.waitForStarted(5000))
      return;
    // Waits at most 50 × 100 ms = 5 s for the program to print a whole line.
    for (int i = 0; i < 50 && !Process_.canReadLine(); ++i)
      Process_.waitForReadyRead(100);
    // That first line is the pseudo-terminal's path; trimmed() drops the newline.
    Path_ = QString::fromLocal8Bit(Process_.readLine()).trimmed();
  }
  ~TRunningSim() { Stop(); }

  QString Path() const { return Path_; }
  QProcess &Process() { return Process_; }
  // Interrupts it and returns what it wrote on standard error.
  QString Stop() {
    if (Process_.state() != QProcess::NotRunning) {
      // terminate lets the program end by itself and flush its output; kill is used only if it has
      // not finished 5 s later.
      Process_.terminate();
      if (!Process_.waitForFinished(5000))
        Process_.kill();
      Process_.waitForFinished(1000);
    }
    // Appending keeps what an earlier Stop collected when the destructor calls Stop a second time.
    Errors_ += QString::fromLocal8Bit(Process_.readAllStandardError());
    return Errors_;
  }

private:
  QProcess Process_;
  QString Path_;
  QString Errors_;
};

class SimExecutableTest : public testing::Test {
protected:
  void SetUp() override {
    if (!QFile::exists(SimProgram))
      GTEST_SKIP() << "kebqor-sim is not built";
  }
  // Only the path is set here; the keypad test opens the port itself because it reads and writes
  // it directly.
  std::unique_ptr<TComPort> PortOn(const QString &path) {
    auto port = std::make_unique<TComPort>();
    port->SetPort(path.toStdString());
    return port;
  }

  TSystemClock Clock;
  TRecordingHost Host = TRecordingHost::GoingOn();
};

TEST_F(SimExecutableTest, GetOverThePseudoTerminalBringsTheSampleUsers) {
  // 800 sample users fill a QOR2 series 3, whose capacity is 800 slots.
  TRunningSim sim({"--type", "QOR2", "--series", "3", "--management-code", "2580", "--sample-users", "800"});
  ASSERT_TRUE(sim.Path().startsWith("/")) << sim.Path().toStdString();
  const auto port = PortOn(sim.Path());
  TDecoderConfiguration config;
  config.Settings.SetManagementCode("2580");

  ASSERT_EQ(GetFromDecoder(config, *port, Clock, Host, true, true), lrOK);
  EXPECT_EQ(config.DecoderType(), TDecoderType::QOR2);
  EXPECT_EQ(config.DecoderSeries(), TDecoderSeries::Series3);
  EXPECT_EQ(config.DecoderRevision, "'c'");
  EXPECT_EQ(config.UserCount(), 800);
  EXPECT_EQ(config.UserCodes[0].Code, "1000");
  EXPECT_EQ(config.UserCodes[1].Code, "1001*");
  EXPECT_EQ(config.UserCodes[799].Code, "1799*#");
  // 799 % 3 is 1, so slot 799's second output mode is the one just after omDisabled.
  EXPECT_EQ(config.UserCodes[799].Output2Mode, omDisabled + 799 % 3);

  // A second operation on the same server, after the port was closed.
  config.Settings.SetManagementCode("1111");
  // The same port object is used again after the first Get has closed it; the wrong management
  // code must come back as lrBadManagementCode, not as a port error.
  EXPECT_EQ(GetFromDecoder(config, *port, Clock, Host, true, false), lrBadManagementCode);

  const QString errors = sim.Stop();
  // The simulator reports the traffic it received on standard error, which Stop reads once the
  // process has ended.
  EXPECT_TRUE(errors.contains("received ")) << errors.toStdString();
}

TEST_F(SimExecutableTest, SendIsKeptInTheMemoryFileForTheNextRun) {
  QTemporaryDir dir;
  // The memory file lives in a temporary directory, which is removed when dir goes out of scope at
  // the end of the test.
  const QString memory = dir.filePath("decoder.mem");
  TDecoderConfiguration sent;
  Qor1Series2.ApplyTo(sent); // QOR1 series 2
  sent.Settings.SetManagementCode("97531");
  sent.Settings.Output[0].DOTLTime = "300";
  sent.UserCodes[0] = {"123", omToggle, omDisabled};
  sent.UserCodes[399] = {"4*#", omMomentary, omDisabled};
  {
    TRunningSim sim({"--type", "QOR1", "--series", "2", "--memory", memory});
    const auto port = PortOn(sim.Path());
    TDecoderConfiguration model = sent;
    ASSERT_EQ(SendToDecoder(model, *port, Clock, Host, true, true), lrOK);
    // The inner scope stops the first run before the second one loads the same memory file.
    sim.Stop();
  }
  // A fresh run starts from the memory file alone, so reading the values back proves the Send was
  // saved to it.
  TRunningSim sim({"--type", "QOR1", "--series", "2", "--memory", memory});
  const auto port = PortOn(sim.Path());
  TDecoderConfiguration read;
  // The read must use the management code that the Send wrote.
  read.Settings.SetManagementCode("97531");
  ASSERT_EQ(GetFromDecoder(read, *port, Clock, Host, true, true), lrOK);
  EXPECT_EQ(read.Settings.Output[0].DOTLTime, "300");
  EXPECT_EQ(read.UserCodes[0], sent.UserCodes[0]);
  EXPECT_EQ(read.UserCodes[399], sent.UserCodes[399]);
}

TEST_F(SimExecutableTest, KeypadEntriesArriveInTheKebsFormAndAcksArePrinted) {
  TRunningSim sim({"--keypad"});
  const auto port = PortOn(sim.Path());
  port->Open();
  // A keypad entry is one line on the simulator's standard input.
  sim.Process().write("12*#\n");
  sim.Process().waitForBytesWritten(1000);
  std::uint8_t bytes[8] = {};
  // The read waits up to 3000 ms so that a slow start of the simulator does not fail the test.
  port->SetReadTotalConstant(3000);
  ASSERT_EQ(port->Read(bytes, 5), 5);
  // The '*' and '#' keys arrive as ':' and ';', and '=' closes the entry.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 5), "12:;=");
  // The byte written back is the acknowledgement that the simulator prints on standard output.
  const std::uint8_t ack = 0xC2;
  port->Write(&ack, 1);
  // Closing standard input ends keypad mode, so the process exits and all of its output can be
  // read.
  sim.Process().closeWriteChannel();
  sim.Process().waitForBytesWritten(1000);
  ASSERT_TRUE(sim.Process().waitForFinished(5000)) << "the end of input ends keypad mode";
  EXPECT_EQ(QString::fromLocal8Bit(sim.Process().readAllStandardOutput()).trimmed(), "ack 0xC2");
  port->Close();
}

TEST_F(SimExecutableTest, BadOptionsAreRefusedWithAMessage) {
  QProcess process;
  // A series outside 1 to 3 must make the program exit with a non-zero code and an explanation on
  // standard error.
  process.start(SimProgram, {"--series", "4"});
  ASSERT_TRUE(process.waitForFinished(5000));
  EXPECT_NE(process.exitCode(), 0);
  EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError()).contains("--series must be 1, 2 or 3"));
}

} // namespace
