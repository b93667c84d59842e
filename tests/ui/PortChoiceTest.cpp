// The port offered at first start, and how status panel 1 shows a long port name.

#include "MainWindowFixture.h"

#include "ui/PortMenuCaptions.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

// One first-start scenario: the ports offered in order, the port already saved under "ComPort" (if
// any), and the port the window must end up using.
struct TFirstPortCase {
  const char *Name;
  QStringList Ports;
  const char *Saved; // nullptr: nothing saved
  const char *Chosen;
};

// These cases imply the rule. A saved port that is still offered is kept. Otherwise the first
// ttyUSB or ttyACM entry in list order beats the built-in ttyS ports. With no adapter, the first
// listed port is taken, so {"ttyS4", "ttyS0"} gives ttyS4 and not the lower number.
const TFirstPortCase FirstPortCases[] = {
    {"LaptopPortBeforeTheAdapter", {"ttyS0", "ttyS1", "ttyUSB0"}, nullptr, "ttyUSB0"},
    {"AcmAdapter", {"ttyACM0", "ttyS0"}, nullptr, "ttyACM0"},
    {"FirstOfTwoAdapters", {"ttyS0", "ttyUSB1", "ttyUSB2"}, nullptr, "ttyUSB1"},
    {"NoAdapterTakesTheFirst", {"ttyS4", "ttyS0"}, nullptr, "ttyS4"},
    {"ASavedBuiltInPortStays", {"ttyS0", "ttyUSB0"}, "ttyS0", "ttyS0"},
    {"ASavedPortThatIsGoneGivesTheAdapter", {"ttyS0", "ttyUSB1"}, "ttyUSB0", "ttyUSB1"},
};

} // namespace

// The chosen port must also be written back to the preferences. Both the popup and the main menu
// must list every offered port in the given order, with only the chosen one checked.
TEST_F(MainWindowTest, AtFirstStartAUsbAdapterIsPreferredAndTheMenusListEveryPortInOrder) {
  for (const TFirstPortCase &c : FirstPortCases) {
    SCOPED_TRACE(c.Name);
    // Clearing first keeps a port saved by the previous case from counting as saved in this one.
    Preferences()->clear();
    if (c.Saved)
      SavePreference("ComPort", c.Saved);
    Options.Ports = c.Ports;
    TMain &main = Start();
    EXPECT_EQ(QString::fromStdString(main.ComPort.Port()), c.Chosen);
    EXPECT_EQ(Preferences()->value("ComPort").toString(), c.Chosen);
    // This is an ASSERT because the loop below indexes both item lists by position and would read
    // past a shorter list.
    ASSERT_EQ(main.ComPortPopupItems().size(), std::size_t(c.Ports.size()));
    for (qsizetype i = 0; i < c.Ports.size(); ++i) {
      EXPECT_EQ(main.ComPortPopupItems()[i]->data().toString(), c.Ports[i]);
      EXPECT_EQ(main.ComPortPopupItems()[i]->isChecked(), c.Ports[i] == c.Chosen);
      EXPECT_EQ(main.ComPortMenuItems()[i]->isChecked(), c.Ports[i] == c.Chosen);
    }
    // The window is dropped so the next case's Start builds a new one from the new Options.Ports.
    Main.reset();
  }
}

// Each path starts with "/dev/", so mid(5) drops exactly those five characters. For "/dev/pts/12"
// that gives "pts/12", which keeps its subfolder.
TEST_F(MainWindowTest, StatusPanelShowsALongPortNameWholeWithoutDev) {
  for (const char *port : {"/dev/ttyUSB0", "/dev/pts/12", "/dev/ttyACM0"}) {
    SCOPED_TRACE(port);
    Options.Ports = QStringList{port};
    TMain &main = Start();
    main.show();
    const QString shortName = QString(port).mid(5);
    EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->text(), shortName);
    main.ComPortAfterOpen();
    EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->text(), shortName + " - Connected");
    // The whole text, including " - Connected", must fit inside the label's contents rectangle,
    // not just its outer geometry.
    const int room = main.findChild<QLabel *>("StatusPanel1")->contentsRect().width();
    EXPECT_LE(main.findChild<QLabel *>("StatusPanel1")
                  ->fontMetrics()
                  .horizontalAdvance(main.findChild<QLabel *>("StatusPanel1")->text()),
              room);
    // The panel keeps its place.
    EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->geometry().left(), 422);
    // The window is dropped so the next path starts from a fresh window and a disconnected panel.
    Main.reset();
  }
}

// Only a leading "/dev/" is removed. "/dev/pts/3" keeps "pts/3", "COM3" is untouched, and
// "/tmp/dev/x" stays whole because "/dev/" is not at its start.
TEST(PortDisplayName, DropsOnlyALeadingDev) {
  EXPECT_EQ(PortDisplayName("/dev/ttyUSB0"), "ttyUSB0");
  EXPECT_EQ(PortDisplayName("/dev/pts/3"), "pts/3");
  EXPECT_EQ(PortDisplayName("COM3"), "COM3");
  EXPECT_EQ(PortDisplayName("/tmp/dev/x"), "/tmp/dev/x");
}
