/*
 * Runs the main window against the kebqor-sim process, which serves a virtual QOR2 series 3
 * decoder with 12 sample users on a pseudo-terminal. SetUp starts the simulator, takes the port
 * path from its first output line and makes that the only port the window can list. Watch hooks
 * the progress bar so that every value change records both status panels and the highest value
 * reached into Seen; this catches texts shown only while an operation runs, which the final panel
 * text no longer shows. TearDown destroys the window first, then stops the simulator, killing it
 * if it ignores the request to terminate.
 */
#include "MainWindowFixture.h"
#include "ui/PortMenuCaptions.h"

#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include <set>

// Get and Send from the buttons, through the real serial port, against the virtual decoder on
// a pseudo-terminal.
class MainWindowSimulatorTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The simulator is looked up in the build tree; if it was not built, the test is skipped
    // rather than failed.
    const QString sim = QString(KEBQOR_BINARY_DIR) + "/src/apps/kebqor-sim";
    if (!QFileInfo(sim).isExecutable())
      GTEST_SKIP() << "kebqor-sim is not built";
    // Separate channels keep anything the simulator writes to stderr out of the stdout line that
    // is read as the port path.
    Sim.setProcessChannelMode(QProcess::SeparateChannels);
    Sim.start(sim, {"--type", "QOR2", "--series", "3", "--sample-users", "12"});
    ASSERT_TRUE(Sim.waitForStarted(5000));
    // Waits until a whole line is available. Each wait is bounded by 5 s, and a wait that times
    // out fails SetUp instead of blocking.
    while (!Sim.canReadLine())
      ASSERT_TRUE(Sim.waitForReadyRead(5000)) << "the virtual decoder printed no port";
    // Only the first line is read, and trimming drops its newline. An empty result stops SetUp on
    // the next line.
    PortPath = QString::fromLocal8Bit(Sim.readLine()).trimmed();
    ASSERT_FALSE(PortPath.isEmpty());
    // With this as the only listed port, the window selects it on start, which the first test
    // asserts before clicking.
    Options.Ports = QStringList{PortPath};
  }
  void TearDown() override {
    // The window is destroyed while the simulator is still running, and only then is the simulator
    // stopped.
    Main.reset();
    if (Sim.state() != QProcess::NotRunning) {
      Sim.terminate();
      // The simulator gets 3 s to exit after terminate. Otherwise it is killed, and the second
      // wait collects it.
      if (!Sim.waitForFinished(3000))
        Sim.kill();
      Sim.waitForFinished(3000);
    }
  }

  // What the window showed while the operation ran.
  struct TSeen {
    // Sets keep each distinct text once, since the tests only ask whether a given text appeared.
    std::set<QString> Status;
    std::set<QString> Port;
    int MaxProgress = 0;
    int ProgressChanges = 0;
  };
  void Watch(TMain &main) {
    // The lambda holds main by reference. The connection lives on the progress bar, a child of
    // main, so it goes away with the window.
    QObject::connect(main.findChild<QProgressBar *>("ProgressBar"), &QProgressBar::valueChanged,
                     [this, &main](int value) {
                       Seen.Status.insert(main.findChild<QLabel *>("StatusPanel0")->text());
                       Seen.Port.insert(main.findChild<QLabel *>("StatusPanel1")->text());
                       Seen.MaxProgress = std::max(Seen.MaxProgress, value);
                       ++Seen.ProgressChanges;
                     });
  }

  QProcess Sim;
  QString PortPath;
  TSeen Seen;
};

TEST_F(MainWindowSimulatorTest, GetSettingsAndUsersFromTheButton) {
  TMain &main = Start();
  main.show();
  ASSERT_EQ(main.ComPort.Port(), PortPath.toStdString());
  Watch(main);
  main.findChild<QPushButton *>("GetButton")->click();

  EXPECT_TRUE(Boxes.Shown.empty()) << (Boxes.Shown.empty() ? "" : Boxes.Shown[0].Text.toStdString());
  EXPECT_EQ(main.Config().DecoderType(), TDecoderType::QOR2);
  EXPECT_EQ(main.Config().DecoderSeries(), TDecoderSeries::Series3);
  // A QOR2 series 3 has 800 users, against the 12 the simulator filled.
  EXPECT_EQ(main.Config().UserCount(), 800);
  // The simulator was started with --sample-users 12, so users 0 to 11 hold codes and user 12 is
  // the first blank one.
  for (int user = 0; user < 12; ++user)
    EXPECT_FALSE(main.Config().UserCodes[user].IsBlank()) << user;
  EXPECT_TRUE(main.Config().UserCodes[12].IsBlank());

  EXPECT_TRUE(Seen.Status.count("Getting Settings and User Codes from QOR"));
  EXPECT_TRUE(Seen.Port.count(PortDisplayName(PortPath) + " - Connected"));
  // With 800 users, more than 4000 progress changes means progress moves several times per user,
  // not once.
  EXPECT_GT(Seen.MaxProgress, 4000);
  EXPECT_GT(Seen.ProgressChanges, 4000);
  // The bar returns to 0 once the Get is over.
  EXPECT_EQ(main.findChild<QProgressBar *>("ProgressBar")->value(), 0);
  // Panel 0 ends with what the Get read and whose decoder it is (no backup here has names).
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel0")->text(),
            "Read QOR2 series 3 'c': 12 codes in 800 users. A decoder not seen before: name it in File > "
            "Decoder Details.");
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->text(), PortDisplayName(PortPath));
  EXPECT_TRUE(main.isEnabled());
  // The port is closed again after the operation, so panel 1 shows the bare port name without " -
  // Connected".
  EXPECT_FALSE(main.ComPort.Connected());
}

TEST_F(MainWindowSimulatorTest, SendAndGetBackFromTheButtons) {
  TMain &main = Start();
  main.show();
  main.findChild<QPushButton *>("GetButton")->click();
  ASSERT_TRUE(Boxes.Shown.empty());

  // Two changes, one user code and one output time, give the "2 changes" in the status text after
  // the Send.
  main.Config().UserCodes[20] = {"24680", omToggle, omMomentary};
  main.Config().Settings.Output[0].DOTLTime = "300";
  Watch(main);
  main.findChild<QPushButton *>("SendButton")->click();
  EXPECT_TRUE(Boxes.Shown.empty()) << (Boxes.Shown.empty() ? "" : Boxes.Shown[0].Text.toStdString());
  EXPECT_TRUE(Seen.Status.count("Sending Settings and User Codes to QOR"));
  EXPECT_TRUE(Seen.Port.count(PortDisplayName(PortPath) + " - Connected"));
  EXPECT_GT(Seen.MaxProgress, 800);
  EXPECT_EQ(main.findChild<QProgressBar *>("ProgressBar")->value(), 0);
  // After a Send the status says what the decoder now holds, not the hint.
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel0")->text(), "QOR holds the 2 changes; checked.");
  EXPECT_EQ(ReviewsShown, 1);

  // The sent configuration is kept. The local copy is then changed back, so that only a Get from
  // the decoder can restore user 20 and the output time.
  const TDecoderConfiguration sent = main.Config();
  main.Config().UserCodes[20] = {};
  main.Config().Settings.Output[0].DOTLTime = "60";
  main.findChild<QPushButton *>("GetButton")->click();
  ASSERT_TRUE(Boxes.Shown.empty());
  EXPECT_EQ(main.Config().UserCodes[20], sent.UserCodes[20]);
  EXPECT_EQ(main.Config().Settings.Output[0].DOTLTime, "300");
}

// Changes count until a Get or Send brings them in step, each operation only for its part.
TEST_F(MainWindowSimulatorTest, SuccessfulGetsAndSendsBringTheirPartsInStep) {
  TMain &main = Start();
  main.show();
  // Only the users are read here, yet the window reports no unsaved changes afterwards.
  main.findChild<QPushButton *>("GetUsersButton")
      ->click(); // identifies a QOR2: its lists change, the user changed nothing
  ASSERT_TRUE(Boxes.Shown.empty());
  EXPECT_FALSE(main.HasUnsavedChanges());

  main.Config().UserCodes[20].Code = "24680";
  main.Config().Settings.Output[0].DOTLTime = "300";
  EXPECT_TRUE(main.HasUnsavedChanges());
  main.findChild<QPushButton *>("SendUsersButton")->click();
  ASSERT_TRUE(Boxes.Shown.empty());
  // Sending the users brings only the user part in step, so the settings change keeps the window
  // marked.
  EXPECT_TRUE(main.HasUnsavedChanges()); // the settings were not sent
  main.findChild<QPushButton *>("SendSettingsButton")->click();
  ASSERT_TRUE(Boxes.Shown.empty());
  EXPECT_FALSE(main.HasUnsavedChanges());

  // The change to user 21 is overwritten by the full Get. Nothing is left unsaved, so closing
  // shows no question box.
  main.Config().UserCodes[21].Code = "13579";
  main.findChild<QPushButton *>("GetButton")->click();
  ASSERT_TRUE(Boxes.Shown.empty());
  EXPECT_FALSE(main.HasUnsavedChanges());
  main.close();
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_FALSE(main.isVisible());
}
