// kebqor-sim: a virtual KEB and QOR decoder on a pseudo-terminal, so that the programmer (or a
// test) can Get, Send and Bulk Add without the hardware.

#include "model/DecoderConfiguration.h"
#include "model/SettingsTable.h"
#include "sim/DecoderLineServer.h"
#include "sim/PseudoTerminal.h"
#include "sim/VirtualDecoder.h"
#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Set by the signal handler; a signal handler can reach nothing else.
volatile std::sig_atomic_t StopRequested = 0;

// Only sets the flag: the main loop sees it once the current ServeOnce returns, then leaves and
// still saves the memory and prints the counts before exiting.
extern "C" void RequestStop(int) {
  StopRequested = 1;
}

constexpr const char *Description =
    "Serves a virtual KEB programming interface with a QOR decoder behind it on a pseudo-terminal.\n"
    "The first line printed is the device path to use as the program's port (for example with\n"
    "KEBQOR_PORTS=<path>). It then serves until interrupted (Ctrl+C or SIGTERM); the program may\n"
    "open and close the port as often as it likes. Standard input is not read, except in keypad\n"
    "mode: there each line (digits, * and #) is sent as one keypad entry, each acknowledgement\n"
    "byte that comes back is printed as \"ack 0x46\", and the end of standard input ends the\n"
    "server once the last acknowledgement has come (or after 2 seconds).\n"
    "On exit the bytes that crossed the line each way are counted on standard error, with the time\n"
    "from the start of the first byte to the end of the last.";

// The parsed command line. Decoder goes to the virtual decoder as it stands, while ManagementCode
// and SampleUsers are applied after the memory file is loaded, so they override what the file
// held.
struct TSimSettings {
  TVirtualDecoderOptions Decoder;
  QString MemoryFile;
  std::optional<std::string> ManagementCode; // given on the command line
  int SampleUsers = 0;
  bool Paced = false;
  bool Keypad = false;
};

// std::exit unwinds no stack, so nothing after the call runs. A failure while loading the memory
// file therefore ends the program before any SaveMemory could overwrite that file. Status 2 marks
// a bad command line or memory file, 1 a pseudo-terminal that could not be made.
[[noreturn]] void Fail(const QString &message, int status = 2) {
  std::fprintf(stderr, "kebqor-sim: %s\n", qPrintable(message));
  std::exit(status);
}

// parser.process handles --help and --version itself and exits there. Every other value is checked
// here, and any bad one ends the program through Fail before a decoder or terminal exists.
TSimSettings ParseArguments(const QCoreApplication &app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(Description);
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption type("type", "Decoder type: QOR1 or QOR2 (default QOR2).", "QOR1|QOR2", "QOR2");
  const QCommandLineOption series("series", "Decoder series: 1, 2 or 3 (default 3).", "1|2|3", "3");
  const QCommandLineOption revision(
      "revision",
      "Series 3 revision letter, or none for an older series 3 without one, which answers the long "
      "identify with two bytes and the revision query with 'B' (default c). Revisions none and a take "
      "settings only in program mode.",
      "LETTER|none", "c");
  const QCommandLineOption shortIdentify(
      "short-identify", "An older series 3 that answers the long identify with two bytes, then the short "
                        "identify and the revision query with its letter.");
  const QCommandLineOption managementCode(
      "management-code", "The decoder's management code (default none: it takes any).", "CODE");
  const QCommandLineOption memory("memory",
                                  "Keep the decoder's memory (settings, management code, users) in FILE: "
                                  "loaded at start if it exists, saved after changes and on exit.",
                                  "FILE");
  const QCommandLineOption pace("pace",
                                "Every byte takes 1/960 s on the line in each direction, as at 9600 baud.");
  const QCommandLineOption sampleUsers("sample-users", "Fill the first N users with sample codes.", "N");
  const QCommandLineOption programButton(
      "program-button",
      "The program-mode button is already pressed (a series 2 then also takes any management code).");
  const QCommandLineOption keypad("keypad",
                                  "Send each line of standard input as a keypad entry (see above).");
  const QCommandLineOption clearDelay(
      "clear-delay",
      "Take MS milliseconds to answer the clearing of the user codes (a series 2 takes seconds).", "MS");
  const QCommandLineOption dropSlot("drop-slot", "Answer 'F' to user slot N's frame but do not store it.",
                                    "N");
  const QCommandLineOption alterSlot("alter-slot", "Store a different code in user slot N than was sent.",
                                     "N");
  const QCommandLineOption cutAfter(
      "cut-after",
      "Take N write frames (users, settings, the management code, the clearing), then answer nothing.", "N");
  const QCommandLineOption ignoreCodeChange("ignore-management-code-change",
                                            "Answer the management code change but keep the old code.");
  parser.addOptions({type, series, revision, shortIdentify, managementCode, memory, pace, sampleUsers,
                     programButton, keypad, dropSlot, alterSlot, ignoreCodeChange, clearDelay, cutAfter});
  parser.process(app);
  if (!parser.positionalArguments().isEmpty())
    Fail("unexpected argument \"" + parser.positionalArguments().first() + "\" (see --help)");

  TSimSettings settings;
  const QString typeText = parser.value(type).toUpper();
  if (typeText != "QOR1" && typeText != "QOR2")
    Fail("--type must be QOR1 or QOR2, not \"" + parser.value(type) + "\"");
  settings.Decoder.Type = typeText == "QOR1" ? TDecoderType::QOR1 : TDecoderType::QOR2;

  bool ok = false;
  // The series number is turned into an index: "2" gives index 1. Text that is not a number makes
  // ok false, and a number with no series makes the optional empty; either way the program fails.
  const std::optional<TDecoderSeries> seriesChosen = DecoderSeriesAt(parser.value(series).toInt(&ok) - 1);
  if (!ok || !seriesChosen)
    Fail("--series must be 1, 2 or 3, not \"" + parser.value(series) + "\"");
  settings.Decoder.Series = *seriesChosen;

  const QString revisionText = parser.value(revision);
  // "None" in any case gives revision 0. A single letter is stored in lower case, so "C" becomes
  // 'c'. The test for below 128 keeps non-ASCII letters out, so the cast to char keeps the value.
  if (revisionText.compare("none", Qt::CaseInsensitive) == 0)
    settings.Decoder.Revision = 0;
  else if (revisionText.size() == 1 && revisionText[0].isLetter() && revisionText[0].unicode() < 128)
    settings.Decoder.Revision = static_cast<char>(revisionText[0].toLower().unicode());
  else
    Fail("--revision must be one letter or none, not \"" + revisionText + "\"");
  settings.Decoder.ShortIdentify = parser.isSet(shortIdentify);
  settings.Decoder.ProgramButtonPressed = parser.isSet(programButton);

  if (parser.isSet(managementCode)) {
    const std::string code = parser.value(managementCode).toStdString();
    if (!IsValidCode(code))
      Fail("--management-code must be empty or 3 to 9 of 0-9, * and #, starting with a digit");
    settings.ManagementCode = code;
  }
  if (parser.isSet(sampleUsers)) {
    settings.SampleUsers = parser.value(sampleUsers).toInt(&ok);
    if (!ok || settings.SampleUsers < 0 || settings.SampleUsers > MaxUsers)
      Fail("--sample-users must be a number from 0 to 800");
  }
  if (parser.isSet(clearDelay)) {
    const int delay = parser.value(clearDelay).toInt(&ok);
    // The range check makes the cast to an unsigned millisecond count keep the value; 0 means no
    // delay.
    if (!ok || delay < 0 || delay > 600000)
      Fail("--clear-delay must be a number of milliseconds from 0 to 600000");
    settings.Decoder.ClearDelayMs = static_cast<std::uint32_t>(delay);
  }
  if (parser.isSet(cutAfter)) {
    // Only negative counts are refused. Zero is taken, and there is no upper bound.
    settings.Decoder.CutAfter = parser.value(cutAfter).toInt(&ok);
    if (!ok || settings.Decoder.CutAfter < 0)
      Fail("--cut-after must be a number of write frames from 0");
  }
  // Gives -1 when the option is absent, and that value reaches DropSlot and AlterSlot as no slot.
  // The lambda shares ok with the checks above by reference; a set slot must lie in 0 to
  // MaxUsers-1.
  const auto slotOption = [&](const QCommandLineOption &option) {
    if (!parser.isSet(option))
      return -1;
    const int slot = parser.value(option).toInt(&ok);
    if (!ok || slot < 0 || slot >= MaxUsers)
      Fail("--" + option.names().first() + " must be a user number from 0 to 799");
    return slot;
  };
  settings.Decoder.DropSlot = slotOption(dropSlot);
  settings.Decoder.AlterSlot = slotOption(alterSlot);
  settings.Decoder.IgnoreManagementCodeChange = parser.isSet(ignoreCodeChange);
  settings.MemoryFile = parser.value(memory);
  settings.Paced = parser.isSet(pace);
  settings.Keypad = parser.isSet(keypad);
  settings.Decoder.LogFrames = false;
  return settings;
}

// A missing file is not an error: the first save makes it. A file that cannot be opened or loaded
// ends the program before serving starts.
void LoadMemory(TVirtualDecoder &decoder, const QString &path) {
  QFile file(path);
  if (!file.exists())
    return; // made at the first save
  if (!file.open(QIODevice::ReadOnly))
    Fail("cannot read " + path + ": " + file.errorString());
  std::string error;
  if (!decoder.Memory().Load(file.readAll().toStdString(), error))
    Fail(path + " was left as it is: " + QString::fromStdString(error));
}

// QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed save
// leaves the previous file whole. The changed flag is cleared only after a successful commit, so a
// failed save is tried again on a later quiet pass of the main loop.
bool SaveMemory(TVirtualDecoder &decoder, const QString &path) {
  QSaveFile file(path);
  const std::string text = decoder.Memory().Save();
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !file.commit()) {
    std::fprintf(stderr, "kebqor-sim: cannot save the memory to %s: %s\n", qPrintable(path),
                 qPrintable(file.errorString()));
    return false;
  }
  decoder.ClearMemoryChanged();
  return true;
}

// Lines of standard input, read on a thread of their own so that serving never waits for them.
// The thread may still be blocked reading when the server ends, so it shares its state.
class TStdinLines {
public:
  // The thread captures its own copy of the shared state pointer, so TState lives on even if this
  // object goes while the detached thread is still blocked in getline.
  TStdinLines() {
    std::thread([state = State_] { ReadAll(*state); }).detach();
  }

  // Never waits: an empty optional means no line is queued yet, not that input has ended; Ended
  // tells that.
  std::optional<std::string> Next() {
    const std::lock_guard lock(State_->Mutex);
    if (State_->Lines.empty())
      return std::nullopt;
    std::string line = std::move(State_->Lines.front());
    State_->Lines.pop_front();
    return line;
  }
  // An atomic read taken without the mutex. ReadAll sets it only after pushing its last line.
  bool Ended() const { return State_->Ended; }

private:
  struct TState {
    std::mutex Mutex;
    std::deque<std::string> Lines;
    std::atomic<bool> Ended = false;
  };

  // A trailing carriage return is stripped, so input with CRLF line ends gives the same entries.
  // Empty lines are queued too, and the decoder decides what to do with them.
  static void ReadAll(TState &state) {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      const std::lock_guard lock(state.Mutex);
      state.Lines.push_back(line);
    }
    state.Ended = true;
  }

  std::shared_ptr<TState> State_ = std::make_shared<TState>();
};

// Drains every queued line on each pass. An entry the decoder refuses is reported on standard
// error and dropped, and the lines after it are still sent.
void SendKeypadLines(TStdinLines &lines, TVirtualDecoder &decoder) {
  while (const std::optional<std::string> line = lines.Next()) {
    if (!decoder.SendKeypadEntry(*line))
      std::fprintf(stderr, "kebqor-sim: \"%s\" not sent: an entry is made of 0-9, * and # only\n",
                   line->c_str());
  }
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("kebqor-sim");
  QCoreApplication::setApplicationVersion(KEBQOR_VERSION);
  const TSimSettings settings = ParseArguments(app);

  // The command-line management code and the sample users are applied after the memory file has
  // loaded, so they win over what the file held.
  TVirtualDecoder decoder(settings.Decoder);
  if (!settings.MemoryFile.isEmpty())
    LoadMemory(decoder, settings.MemoryFile);
  if (settings.ManagementCode)
    decoder.Memory().SetManagementCode(*settings.ManagementCode);
  if (settings.SampleUsers > 0)
    decoder.Memory().FillSampleUsers(settings.SampleUsers);

  TPseudoTerminal terminal;
  if (!terminal.Open())
    Fail("cannot make a pseudo-terminal: " + terminal.ErrorString(), 1);
  // The path is flushed at once, because a script reading standard output through a pipe would
  // otherwise wait on the C library's full buffering.
  std::printf("%s\n", qPrintable(terminal.SlavePath()));
  std::fflush(stdout);

  // The handlers go in after the path is printed. From here on, Ctrl+C and SIGTERM lead to an
  // orderly end with a final save and the counts.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);

  // Each acknowledgement is printed and flushed as it arrives, so a script can pair it with the
  // line it sent.
  decoder.OnKeypadAck = [](std::uint8_t ack) {
    std::printf("ack 0x%02X\n", ack);
    std::fflush(stdout);
  };
  std::optional<TStdinLines> keypadLines;
  if (settings.Keypad)
    keypadLines.emplace();

  TDecoderLineServer server(decoder, terminal, settings.Paced);
  std::optional<std::chrono::steady_clock::time_point> inputEndedAt;
  while (!StopRequested) {
    if (keypadLines) {
      SendKeypadLines(*keypadLines, decoder);
      // The end of input is recorded once, and the 2 second allowance is counted from that moment.
      if (keypadLines->Ended() && !inputEndedAt)
        inputEndedAt = std::chrono::steady_clock::now();
      // Leaves only when no exchange is in progress and either every acknowledgement has come back
      // or 2 seconds have passed since standard input ended.
      if (inputEndedAt && server.Idle() &&
          (decoder.KeypadAcksPending() == 0 || std::chrono::steady_clock::now() - *inputEndedAt > 2s))
        break;
    }
    // The shorter wait in keypad mode lets a new standard input line go out within about 20 ms
    // instead of 100 ms.
    server.ServeOnce(keypadLines ? 20ms : 100ms);
    // Saving waits for 300 ms of quiet on the line, so a Send's run of frames is written to the
    // file once at its end, not after every frame.
    if (!settings.MemoryFile.isEmpty() && decoder.MemoryChanged() && server.QuietFor() > 300ms)
      SaveMemory(decoder, settings.MemoryFile);
  }

  // Saved once more on the way out, whether or not anything changed since the last save.
  if (!settings.MemoryFile.isEmpty())
    SaveMemory(decoder, settings.MemoryFile);
  std::fprintf(stderr, "kebqor-sim: received %llu bytes, sent %llu bytes\n",
               static_cast<unsigned long long>(decoder.BytesReceived()),
               static_cast<unsigned long long>(decoder.BytesSent()));
  std::fprintf(stderr,
               "kebqor-sim: line busy %.6f s, from the start of the first byte to the end of the last\n",
               std::chrono::duration<double>(server.LineBusy()).count());
  // A turnaround runs from the end of a reply to the program's next byte, so the median shows how
  // quickly the programmer answers, apart from the line time.
  const TDecoderLineServer::TTurnarounds turnarounds = server.Turnarounds();
  std::fprintf(stderr,
               "kebqor-sim: %llu turnarounds, %.6f s in all, median %.1f us, from the end of a reply to the "
               "program's next byte\n",
               static_cast<unsigned long long>(turnarounds.Count),
               std::chrono::duration<double>(turnarounds.Total).count(),
               std::chrono::duration<double, std::micro>(turnarounds.Median).count());
  // Printed only when some reply failed to reach the line, so a clean run prints nothing here.
  if (server.WriteFailures() > 0)
    std::fprintf(stderr, "kebqor-sim: %d replies could not be written to the line\n", server.WriteFailures());
  return 0;
}
