/*
 * Implements the kebqor-cli command line. RunCli matches the first argument exactly against a
 * fixed table and runs that handler. Any TUsageError thrown while a handler parses or checks its
 * arguments becomes a message, the usage text on standard error and ExitUsage. Handlers load
 * settings files through LoadInto and save them through SaveFrom, which turn file results into
 * exit statuses and messages. The decoder commands (get, send, diff --port) run through RunOnPort,
 * which builds a serial port, clock and TCliLinkHost and returns the link result with what the
 * host recorded; the journal gets an entry only when Journalled says the decoder was reached.
 */
#include "cli/CliCommands.h"

#include "cli/CliLinkHost.h"
#include "cli/Terminal.h"
#include "files/Backups.h"
#include "files/DecoderHistory.h"
#include "files/Journal.h"
#include "files/SettingsFile.h"
#include "files/UserCsv.h"
#include "files/VisibleText.h"
#include "link/CPort.h"
#include "link/CompareWithDecoder.h"
#include "link/DecoderLink.h"
#include "report/ReportFont.h"
#include "report/ReportPlainText.h"
#include "report/ReportRenderer.h"
#include "version.h"

#include <QCommandLineParser>
#include <QFile>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The three streams every handler uses: results go to Out, messages, prompts and the progress bar
// to Err, and answers to prompts are read from In. RunCli builds it once and passes it down by
// reference.
struct TStreams {
  std::FILE *Out;
  std::FILE *Err;
  std::FILE *In;
};

// Thrown by argument parsing and checks anywhere inside a handler. RunCli catches it, prints the
// command, Text and the usage, and returns ExitUsage, so no handler returns a usage status itself.
class TUsageError {
public:
  explicit TUsageError(QString text) : Text(std::move(text)) {}
  QString Text;
};

// Converts to the local 8-bit encoding and writes the bytes with fwrite, adding no newline and
// flushing nothing; every caller appends the '\n' it wants.
void Print(std::FILE *stream, const QString &text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// Divides the byte limits into the whole MiB figures shown in the TooLarge message.
constexpr qint64 Mebibyte = 1024 * 1024;

// Printed on standard output for help, and appended after every usage or unknown-command message
// on standard error.
const char *const UsageText = R"(Usage: kebqor-cli COMMAND [OPTIONS]

Commands:
  ports                               list the serial ports, one a line
  get --port PORT --output OUT.qor    read a decoder into a settings file, recognising a
      [--settings-only | --users-only]  known decoder when no names are given
      [--base FILE.qor] [--management-code CODE] [--site NAME] [--decoder NAME]
  send --port PORT FILE.qor           program a decoder from a settings file, backing it up
      [--settings-only | --users-only] [--series1-codes-only] [--program-mode-retries N]
      [--no-backup] [--no-verify] [--accept-mismatch] [--dry-run | --full] [--base FILE.qor]
  backups                             list the backups, newest first, one path a line
  history [--site NAME] [--decoder NAME]
                                      list the journal's entries, newest first, one a line:
                                      time, site / decoder, what, summary, result
  show FILE.qor [--blank-codes]       print the report's rows as plain text
  print FILE.qor --output REPORT.pdf  write the paged report as PDF (A4)
      [--no-settings] [--no-users] [--blank-codes] [--notes]
      [--margins TOP,BOTTOM,LEFT,RIGHT] [--font FAMILY,POINTS]
  convert IN.qor OUT.qor              read leniently and write a normalised settings file
  export-csv FILE.qor OUT.csv         write the users in use as a CSV user list
  import-csv FILE.qor IN.csv --output OUT.qor
                                      check a CSV user list against FILE.qor and write the result
  diff A.qor B.qor                    list the differences, one a line: "item: A -> B"
  diff --port PORT FILE.qor           the same between a settings file (A) and a decoder (B)
  --version                           print the program's name and version

Exit status: 0 success; 1-7, 10 the failed Get or Send's result; 8 the decoder does not hold
what was sent (send), or differences found (diff); 9 the decoder does not match the settings;
12 cancelled; 64 usage; 65 unusable file content; 66 file cannot be opened; 73 file (or the
backup before a Send) cannot be written. get, send and diff --port add an entry to the
journal beside the backups; a journal that cannot be written is said on standard error and
changes no exit status.
)";

// Parses one command's options; the command word itself is the first positional argument.
void Parse(QCommandLineParser &parser, const QStringList &arguments,
           const QList<QCommandLineOption> &options) {
  // In long-option mode a single-dash word such as -port is read as --port, not as the separate
  // letters p, o, r, t.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOptions(options);
  // An unknown option or a missing option value becomes a usage error that carries Qt's own
  // message text.
  if (!parser.parse(arguments))
    throw TUsageError(parser.errorText());
}

// Returns the arguments after the command word and throws unless there are exactly expected of
// them; for example, 'show a.qor b.qor' with expected 1 reports 'expected 1 file argument(s)', and
// 'ports x' with expected 0 reports 'unexpected argument: x'.
QStringList Positionals(const QCommandLineParser &parser, qsizetype expected) {
  QStringList positional = parser.positionalArguments();
  // The list is never empty here, because RunCli dispatches only when the command word matches a
  // table name, and that word is the first positional argument.
  positional.removeFirst(); // the command
  if (positional.size() != expected)
    throw TUsageError(expected == 0 ? "unexpected argument: " + positional.value(0)
                                    : QString("expected %1 file argument(s)").arg(expected));
  return positional;
}

// An option given with an empty value, such as --port=, counts as missing, so callers always get a
// non-empty string back.
QString Required(const QCommandLineParser &parser, const QString &name) {
  if (!parser.isSet(name) || parser.value(name).isEmpty())
    throw TUsageError("--" + name + " is required");
  return parser.value(name);
}

// Loads a settings file as the window's Load does, reporting what makes it unusable.
int LoadInto(const QString &path, TDecoderConfiguration &config, const TStreams &io) {
  // Each load result maps to one exit status, with its message on standard error: a file that
  // cannot be opened gives ExitCannotOpen, while a missing header or a broken size limit gives
  // ExitBadContent.
  switch (ReadSettingsFile(path, config)) {
  case TLoadResult::Loaded:
    return ExitOK;
  case TLoadResult::OpenFailed:
    Print(io.Err, SettingsOpenForReadingMessage(path) + "\n");
    return ExitCannotOpen;
  case TLoadResult::NoHeader:
    Print(
        io.Err,
        QString("'%1' is not a settings file: no \"%2\" line\n").arg(VisibleText(path), SettingsFileHeader));
    return ExitBadContent;
  case TLoadResult::TooLarge:
    Print(io.Err, QString("'%1' is not a settings file: more than %2 MiB, or a line of more than %3 MiB\n")
                      .arg(VisibleText(path))
                      .arg(MaxSettingsFileSize / Mebibyte)
                      .arg(MaxSettingsLineSize / Mebibyte));
    return ExitBadContent;
  }
  // Reached only for a result value outside the listed cases, which is treated as unusable
  // content.
  return ExitBadContent;
}

int SaveFrom(const QString &path, const TDecoderConfiguration &config, const TStreams &io) {
  // Either write failure gives ExitCannotWrite; the message tells whether the file could not be
  // opened or the writing failed.
  switch (WriteSettingsFile(path, config)) {
  case TSaveResult::Saved:
    return ExitOK;
  case TSaveResult::OpenFailed:
    Print(io.Err, QString(SettingsOpenForWritingError) + ": " + VisibleText(path) + "\n");
    return ExitCannotWrite;
  case TSaveResult::WriteFailed:
    Print(io.Err, QString(SettingsWriteError) + ": " + VisibleText(path) + "\n");
    return ExitCannotWrite;
  }
  return ExitCannotWrite;
}

// Which parts a Get or Send transfers; both parts by default.
struct TWhat {
  bool Settings = true;
  bool Users = true;
};

TWhat WhatToTransfer(const QCommandLineParser &parser) {
  const bool settingsOnly = parser.isSet("settings-only");
  const bool usersOnly = parser.isSet("users-only");
  if (settingsOnly && usersOnly)
    throw TUsageError("--settings-only and --users-only exclude each other");
  // With neither option both fields are true; --settings-only gives {true, false} and --users-only
  // {false, true}. Both options together throw above, so a transfer that moves nothing is never
  // requested.
  return {!usersOnly, !settingsOnly};
}

// Cancellation and a failed backup get statuses of their own. Every other link result is returned
// as its numeric value, so the remaining TLinkResult values double as the exit statuses of a
// failed Get or Send.
int ExitFor(TLinkResult result) {
  switch (result) {
  case lrCancelled:
    return ExitCancelled;
  case lrBackupFailed:
    return ExitCannotWrite;
  default:
    return static_cast<int>(result);
  }
}

// Options shared by several commands. Each handler builds its parser with only the options it
// accepts, so any other option is a usage error.
const QCommandLineOption PortOption{"port", "Serial port.", "PORT"};
const QCommandLineOption SettingsOnlyOption{"settings-only", "Settings only."};
const QCommandLineOption UsersOnlyOption{"users-only", "User codes only."};
const QCommandLineOption OutputOption{"output", "Output file.", "FILE"};
const QCommandLineOption BlankCodesOption{"blank-codes", "List users without a code too."};

// Takes no options or arguments. If enumeration throws, the exception's text goes to standard
// error with ExitCannotOpen and nothing is printed on standard output.
int PortsCommand(const QStringList &arguments, const TStreams &io) {
  QCommandLineParser parser;
  Parse(parser, arguments, {});
  Positionals(parser, 0);
  QStringList ports;
  try {
    EnumComPorts(ports);
  } catch (const EComPort &error) {
    Print(io.Err, QString::fromStdString(error.what()) + "\n");
    return ExitCannotOpen;
  }
  for (const QString &port : ports)
    Print(io.Out, port + "\n");
  return ExitOK;
}

// What a decoder operation leaves behind: its link result, whether the host refused a type or
// series mismatch, and the host's record (message, summaries, backup place, recognition), copied
// once the operation returns.
struct TPortRun {
  TLinkResult Result = lrOK;
  bool MismatchRefused = false;
  TCliLinkHost::TRecord Record;
};

// Takes options by value, so setting ProgressBar here leaves the caller's copy unchanged.
TPortRun RunOnPort(const QString &portName, TCliLinkHost::TOptions options, const TStreams &io,
                   const std::function<TLinkResult(IComPort &, IClock &, ILinkHost &)> &operation) {
  TComPort port;
  port.SetPort(portName.toStdString());
  TSystemClock clock;
  // The bar is drawn only when standard error is a terminal, so redirected output gets no
  // carriage-return progress lines.
  options.ProgressBar = IsTerminal(io.Err);
  TCliLinkHost host(options, io.Err, io.In);
  const TLinkResult result = operation(port, clock, host);
  // The host is read only after the operation returns, so the record holds everything the
  // operation reported to it.
  return {result, host.MismatchRefused(), host.Record()};
}

// Why the operation failed, as its message said; empty when it did not.
QString FailureOf(const TPortRun &run) {
  if (run.Result == lrOK)
    return {};
  const QString reason = ReasonOf(run.Record.Message);
  return reason.isEmpty() ? QString("result %1").arg(static_cast<int>(run.Result)) : reason;
}

// The journal records what was done at a decoder. An operation whose port could not be opened
// met none, and one stopped before anything reached the decoder (by its user, a refused
// mismatch, a dry run, or a Send's backup that could not be kept) did nothing to it: no entry.
bool Journalled(const TPortRun &run) {
  // lrCancelled covers cancelling by the user, a refused mismatch and a dry run alike, which is
  // why one test excludes all three.
  return run.Result != lrCancelled && run.Result != lrPortError && run.Result != lrBackupFailed;
}

// The journal only records: a journal that cannot be written changes no command's outcome.
void Record(const TJournalEntry &entry, const TStreams &io) {
  if (!AppendToJournal(BackupsFolder(), entry))
    Print(io.Err, QString(JournalWriteFailure) + "\n");
}

// Every option is checked before the port is opened. The output file is written only after a
// successful read, and the journal entry is made whether the read succeeded or not.
int GetCommand(const QStringList &arguments, const TStreams &io) {
  const QCommandLineOption base{"base", "Start from this settings file.", "FILE"};
  const QCommandLineOption code{"management-code", "The decoder's management code.", "CODE"};
  const QCommandLineOption site{"site", "The site of the decoder read, for its file and backup.", "NAME"};
  const QCommandLineOption decoder{"decoder", "The name of the decoder read, for its file and backup.",
                                   "NAME"};
  QCommandLineParser parser;
  Parse(parser, arguments,
        {PortOption, SettingsOnlyOption, UsersOnlyOption, base, code, site, decoder, OutputOption});
  Positionals(parser, 0);
  const QString portName = Required(parser, "port");
  const QString output = Required(parser, "output");
  const TWhat what = WhatToTransfer(parser);

  TDecoderConfiguration config;
  // A --base file is loaded into config before the read, so the read starts from that file instead
  // of a default configuration.
  if (parser.isSet(base))
    if (const int status = LoadInto(parser.value(base), config, io); status != ExitOK)
      return status;
  if (parser.isSet(code)) {
    // The code is converted to Latin-1 bytes and validated before any port is opened, so an
    // invalid code is a usage error that never reaches the decoder.
    const QByteArray text = parser.value(code).toLatin1();
    if (!IsValidCode(text.toStdString()))
      throw TUsageError("--management-code: not a valid code: " + parser.value(code));
    config.Settings.SetManagementCode(text.toStdString());
  }
  if (parser.isSet(site))
    config.Names.Site = CleanUserText(parser.value(site).toStdString(), MaxDecoderNameLength);
  if (parser.isSet(decoder))
    config.Names.Decoder = CleanUserText(parser.value(decoder).toStdString(), MaxDecoderNameLength);
  // Every successful Get keeps a backup of what it read, as the window's does, with the names;
  // a decoder read without names is recognised by its codes, as the window does.
  TCliLinkHost::TOptions options;
  options.Names = config.Names;
  // Recognition is tried only when users are read and no name was given. For example, a Get with
  // no --site and no --decoder, or --users-only on its own, recognises; --settings-only, or any
  // Get with a name, never does.
  options.Recognise = what.Users && config.Names.Site.empty() && config.Names.Decoder.empty();
  const TPortRun run = RunOnPort(portName, options, io, [&](IComPort &port, IClock &clock, ILinkHost &host) {
    return GetFromDecoder(config, port, clock, host, what.Settings, what.Users, true);
  });
  // The host sets Recognition while keeping the backup. Its message goes to standard error, and
  // its names are applied to config so the saved file carries them.
  if (const std::optional<TRecognition> &recognition = run.Record.Recognition) {
    Print(io.Err, QString::fromStdString(recognition->Message()) + "\n");
    ApplyRecognition(*recognition, config);
  }
  // The journal entry comes before the exit status is chosen, so a failed read that reached the
  // decoder is still journalled with its reason.
  if (Journalled(run))
    Record(GetEntry(portName, config, FailureOf(run), run.Record.Backup,
                    QString::fromStdString(run.Record.GetSummary)),
           io);
  // On any failure the output file is left unwritten, and the link result decides the status.
  if (run.Result != lrOK)
    return ExitFor(run.Result);
  return SaveFrom(output, config, io);
}

int SendCommand(const QStringList &arguments, const TStreams &io) {
  const QCommandLineOption series1{"series1-codes-only", "On a series 1 decoder, program just the codes."};
  const QCommandLineOption retries{"program-mode-retries", "Retry a refused setting N times.", "N"};
  const QCommandLineOption noBackup{"no-backup", "Do not back the decoder up before writing."};
  const QCommandLineOption noVerify{"no-verify", "Do not read the decoder back after writing."};
  const QCommandLineOption acceptMismatch{"accept-mismatch",
                                          "Send to a decoder of another type or series what fits."};
  const QCommandLineOption dryRun{"dry-run", "Read the decoder and print what would be sent; write nothing."};
  const QCommandLineOption full{"full", "Clear the decoder's codes and write them all."};
  const QCommandLineOption base{
      "base", "The file the settings were made from: changes made at the decoder since are kept.", "FILE"};
  QCommandLineParser parser;
  Parse(parser, arguments,
        {PortOption, SettingsOnlyOption, UsersOnlyOption, series1, retries, noBackup, noVerify,
         acceptMismatch, dryRun, full, base});
  const QString file = Positionals(parser, 1).front();
  const QString portName = Required(parser, "port");
  const TWhat what = WhatToTransfer(parser);

  TCliLinkHost::TOptions options;
  options.Series1CodesOnly = parser.isSet(series1);
  options.AcceptMismatch = parser.isSet(acceptMismatch);
  // Prompting needs both standard input and standard error to be terminals; otherwise the host
  // answers every question from its options.
  options.Interactive = IsTerminal(io.In) && IsTerminal(io.Err);
  // An explicit count always wins. Without one, a non-interactive run gets zero retries, so a
  // refused program mode cancels at once instead of waiting for an answer. An interactive run
  // leaves the count unset, so the host asks.
  if (parser.isSet(retries)) {
    bool ok = false;
    const int count = parser.value(retries).toInt(&ok);
    // toInt refuses text such as '2x' or '1.5'. Negative counts are refused too, so the least is
    // 0, which cancels at the first refusal.
    if (!ok || count < 0)
      throw TUsageError("--program-mode-retries takes a whole number from 0 up");
    options.ProgramModeRetries = count;
  } else if (!options.Interactive) {
    options.ProgramModeRetries = 0;
  }

  if (parser.isSet(dryRun) && parser.isSet(full))
    throw TUsageError("--dry-run and --full cannot be used together");
  // The plan summary always goes to standard output; the host adds the per-item differences only
  // on a dry run.
  options.PlanOut = io.Out;
  options.DryRun = parser.isSet(dryRun);

  TDecoderConfiguration config;
  if (const int status = LoadInto(file, config, io); status != ExitOK)
    return status;
  // origin stays empty without --base, and the request then carries a null pointer in its place.
  std::optional<TDecoderConfiguration> origin;
  if (parser.isSet(base)) {
    origin.emplace();
    if (const int status = LoadInto(parser.value(base), *origin, io); status != ExitOK)
      return status;
  }
  // A dry run keeps no backup: it writes nothing, so there is nothing to go back to.
  const TSendSafeguards safeguards{!parser.isSet(noBackup) && !options.DryRun, true, !parser.isSet(noVerify)};
  // The pointer into origin stays valid through the operation, because origin outlives the
  // RunOnPort call below.
  const TSendRequest request{origin ? &*origin : nullptr, parser.isSet(full)};
  // The backup before the writes is of the decoder these settings are for.
  options.Names = config.Names;
  const TPortRun run = RunOnPort(portName, options, io, [&](IComPort &port, IClock &clock, ILinkHost &host) {
    return SendToDecoder(config, port, clock, host, what.Settings, what.Users, safeguards, request);
  });
  // The plan summary and backup place come from the host's record, so they are only as complete as
  // the point the Send reached before it stopped.
  if (Journalled(run))
    Record(SendEntry(portName, config, QString::fromStdString(run.Record.PlanSummary), FailureOf(run),
                     safeguards.Verify ? TSendCheck::Checked : TSendCheck::NotChecked, run.Record.Backup),
           io);
  // A refused mismatch and a dry run both end as lrCancelled, and the flags tell them apart. A
  // refused mismatch gives ExitMismatch, a dry run gives ExitOK, and any other cancellation gives
  // ExitCancelled through ExitFor.
  if (run.Result == lrCancelled && run.MismatchRefused)
    return ExitMismatch;
  if (run.Result == lrCancelled && options.DryRun)
    return ExitOK;
  return ExitFor(run.Result);
}

// Prints the report's rows as plain text on standard output; only --blank-codes changes the
// sections from their defaults.
int ShowCommand(const QStringList &arguments, const TStreams &io) {
  QCommandLineParser parser;
  Parse(parser, arguments, {BlankCodesOption});
  const QString file = Positionals(parser, 1).front();
  TDecoderConfiguration config;
  if (const int status = LoadInto(file, config, io); status != ExitOK)
    return status;
  TReportSections sections;
  sections.BlankCodes = parser.isSet(BlankCodesOption);
  Print(io.Out, ReportPlainText(ReportContent(config, sections)));
  return ExitOK;
}

// For example, ' 10, 15,20,20' gives top 10, bottom 15, left 20 and right 20 millimetres. Three
// values, a word, or any negative value ends the loop early and throws.
TMarginsMm ParseMargins(const QString &text) {
  const QStringList parts = text.split(',');
  std::array<double, 4> values{};
  bool valid = parts.size() == 4;
  for (qsizetype i = 0; valid && i < 4; ++i) {
    bool ok = false;
    values[static_cast<std::size_t>(i)] = parts[i].trimmed().toDouble(&ok);
    valid = ok && values[static_cast<std::size_t>(i)] >= 0;
  }
  if (!valid)
    throw TUsageError("--margins takes four millimetre values: TOP,BOTTOM,LEFT,RIGHT");
  return {values[0], values[1], values[2], values[3]};
}

// The last comma splits the family from the size, so a family that contains commas still parses:
// 'A, B,10.5' gives family 'A, B' at 10.5 points. A missing comma, a comma in the first position,
// or a size of zero or less is a usage error.
QFont ParseFont(const QString &text) {
  const qsizetype comma = text.lastIndexOf(',');
  bool ok = false;
  const double points = comma > 0 ? text.mid(comma + 1).trimmed().toDouble(&ok) : 0.0;
  if (!ok || points <= 0)
    throw TUsageError("--font takes FAMILY,POINTS");
  QFont font(text.left(comma).trimmed());
  font.setPointSizeF(points);
  return font;
}

int PrintCommand(const QStringList &arguments, const TStreams &io) {
  const QCommandLineOption noSettings{"no-settings", "Leave the settings out."};
  const QCommandLineOption noUsers{"no-users", "Leave the user codes out."};
  const QCommandLineOption margins{"margins", "Margins in millimetres.", "TOP,BOTTOM,LEFT,RIGHT"};
  const QCommandLineOption font{"font", "Report font.", "FAMILY,POINTS"};
  const QCommandLineOption notes{"notes", "Add the users' notes beside their names."};
  QCommandLineParser parser;
  Parse(parser, arguments, {OutputOption, noSettings, noUsers, BlankCodesOption, notes, margins, font});
  const QString file = Positionals(parser, 1).front();
  const QString output = Required(parser, "output");

  TReportOptions options;
  // These are initialised by position, so the four flags must stay in TReportSections' member
  // order.
  options.Sections = {!parser.isSet(noSettings), !parser.isSet(noUsers), parser.isSet(BlankCodesOption),
                      parser.isSet(notes)};
  // Without --margins the default TMarginsMm is used, and without --font the font that default
  // print preferences give.
  options.Margins = parser.isSet(margins) ? ParseMargins(parser.value(margins)) : TMarginsMm{};
  options.Font = parser.isSet(font) ? ParseFont(parser.value(font)) : ReportFont(TPrintPreferences{});

  TDecoderConfiguration config;
  if (const int status = LoadInto(file, config, io); status != ExitOK)
    return status;
  const TReportOutcome outcome = WriteReportPdf(output, config, options);
  // A refusal is about the report's content and gives ExitBadContent; a device failure means the
  // PDF could not be written and gives ExitCannotWrite.
  if (outcome.Refusal != TReportRefusal::None) {
    Print(io.Err, RefusalMessage(outcome.Refusal) + "\n");
    return ExitBadContent;
  }
  if (outcome.DeviceFailed) {
    Print(io.Err, "Cannot write '" + VisibleText(output) + "'\n");
    return ExitCannotWrite;
  }
  return ExitOK;
}

// "command IN OUT" with no options: the two names, with IN loaded into config. A status other
// than ExitOK when IN could not be loaded.
int LoadFirstOfTwo(const QStringList &arguments, const TStreams &io, QStringList &files,
                   TDecoderConfiguration &config) {
  QCommandLineParser parser;
  Parse(parser, arguments, {});
  // files is filled before the load, so callers can use files[1] once the status is ExitOK.
  files = Positionals(parser, 2);
  return LoadInto(files[0], config, io);
}

// Normalises by a round trip: whatever the lenient reader accepts is written back in the writer's
// form.
int ConvertCommand(const QStringList &arguments, const TStreams &io) {
  QStringList files;
  TDecoderConfiguration config;
  if (const int status = LoadFirstOfTwo(arguments, io, files, config); status != ExitOK)
    return status;
  return SaveFrom(files[1], config, io);
}

int ExportCsvCommand(const QStringList &arguments, const TStreams &io) {
  QStringList files;
  TDecoderConfiguration config;
  if (const int status = LoadFirstOfTwo(arguments, io, files, config); status != ExitOK)
    return status;
  // The two write failures give the same status, but their messages tell opening apart from
  // writing.
  switch (WriteUserCsvFile(files[1], config)) {
  case TSaveResult::Saved:
    return ExitOK;
  case TSaveResult::OpenFailed:
    Print(io.Err, "Cannot open '" + VisibleText(files[1]) + "' for writing\n");
    return ExitCannotWrite;
  case TSaveResult::WriteFailed:
    Print(io.Err, "Cannot write '" + VisibleText(files[1]) + "'\n");
    return ExitCannotWrite;
  }
  return ExitCannotWrite;
}

// Every row is checked first: with any fault nothing is written, and every fault is listed.
int ImportCsvCommand(const QStringList &arguments, const TStreams &io) {
  QCommandLineParser parser;
  Parse(parser, arguments, {OutputOption});
  const QStringList files = Positionals(parser, 2);
  const QString output = Required(parser, "output");
  TDecoderConfiguration config;
  if (const int status = LoadInto(files[0], config, io); status != ExitOK)
    return status;
  TUserCsvImport import;
  switch (ReadUserCsvFile(files[1], config, import)) {
  case TCsvOpenResult::Read:
    break;
  case TCsvOpenResult::OpenFailed:
    Print(io.Err, "Cannot open '" + VisibleText(files[1]) + "' for reading\n");
    return ExitCannotOpen;
  case TCsvOpenResult::TooLarge:
    Print(io.Err, "'" + VisibleText(files[1]) + "' is too large for a user list\n");
    return ExitBadContent;
  }
  if (!import.Ok()) {
    for (const std::string &error : import.ErrorLines())
      Print(io.Err, QString::fromStdString(error) + "\n");
    return ExitBadContent;
  }
  ApplyUserCsv(import, config);
  // The summary is printed only after the save succeeds, so a printed summary means the output
  // file exists.
  if (const int status = SaveFrom(output, config, io); status != ExitOK)
    return status;
  Print(io.Out, QString::fromStdString(import.Summary()) + "\n");
  return ExitOK;
}

// The differences between two files, or between a file and a decoder (read as Get reads it,
// the file unchanged), as "item: A -> B" lines.
int DiffCommand(const QStringList &arguments, const TStreams &io) {
  QCommandLineParser parser;
  Parse(parser, arguments, {PortOption});
  std::vector<TConfigDifference> differences;
  // The presence of --port chooses the mode and the number of file arguments: one with --port, two
  // without.
  if (parser.isSet(PortOption)) {
    const QString file = Positionals(parser, 1).front();
    const QString portName = Required(parser, "port");
    TDecoderConfiguration config;
    if (const int status = LoadInto(file, config, io); status != ExitOK)
      return status;
    // Default host options give no names and no recognition. The lambda moves the differences out
    // of the comparison so they outlive it.
    const TPortRun run = RunOnPort(portName, {}, io, [&](IComPort &port, IClock &clock, ILinkHost &host) {
      TDecoderComparison comparison = CompareWithDecoder(config, port, clock, host);
      differences = std::move(comparison.Differences);
      return comparison.Result;
    });
    // The journal entry records how many differences were found along with any failure reason.
    if (Journalled(run))
      Record(CompareEntry(portName, config, static_cast<int>(differences.size()), FailureOf(run)), io);
    // A failed read returns its link-result status, and no differences are printed.
    if (run.Result != lrOK)
      return ExitFor(run.Result);
  } else {
    const QStringList files = Positionals(parser, 2);
    TDecoderConfiguration left;
    TDecoderConfiguration right;
    // Loads A, then B; the first file that fails ends the command with its status.
    for (const auto &[path, config] : {std::pair{files[0], &left}, std::pair{files[1], &right}})
      if (const int status = LoadInto(path, *config, io); status != ExitOK)
        return status;
    differences = CompareConfigurations(left, right);
  }
  for (const TConfigDifference &difference : differences)
    Print(io.Out, QString::fromStdString(difference.Text()) + "\n");
  // Any difference gives ExitDifferences in both modes, after every difference has been printed.
  return differences.empty() ? ExitOK : ExitDifferences;
}

int BackupsCommand(const QStringList &arguments, const TStreams &io) {
  QCommandLineParser parser;
  Parse(parser, arguments, {});
  Positionals(parser, 0);
  // Paths are printed in the order ListBackups returns them, each passed through VisibleText.
  for (const QString &path : ListBackups(BackupsFolder()))
    Print(io.Out, VisibleText(path) + "\n");
  return ExitOK;
}

// "2026-12-13 08:01:05<TAB>Smith St Office / Front door<TAB>Get<TAB>+3 users<TAB>OK": tabs
// between the fields, which hold none, so a script can cut them apart.
QString HistoryLine(const TJournalEntry &entry) {
  // An entry with no name at all is shown by its type and series; for example, type 4 and series 2
  // give '(unnamed 4-S2)'.
  const QString decoder = entry.Names.Site.empty() && entry.Names.Decoder.empty()
                              ? QString("(unnamed %1-S%2)").arg(entry.DecoderType).arg(entry.Series)
                              : QString::fromStdString(entry.Names.Site + " / " + entry.Names.Decoder);
  // The stored time is converted to local time and then formatted to the second.
  const QStringList fields{entry.When.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"), decoder,
                           JournalWhatName(entry.What), entry.Summary, entry.Result};
  QStringList shown;
  for (const QString &field : fields)
    shown << VisibleText(field); // the journal is a file: it may have been edited
  return shown.join('\t');
}

int HistoryCommand(const QStringList &arguments, const TStreams &io) {
  const QCommandLineOption site{"site", "Only the entries of decoders of this site.", "NAME"};
  const QCommandLineOption decoder{"decoder", "Only the entries of decoders of this name.", "NAME"};
  QCommandLineParser parser;
  Parse(parser, arguments, {site, decoder});
  Positionals(parser, 0);
  // Named as get names a decoder, so the same words find it.
  const auto wanted = [&parser](const QCommandLineOption &option) -> std::optional<std::string> {
    if (!parser.isSet(option))
      return std::nullopt;
    return CleanUserText(parser.value(option).toStdString(), MaxDecoderNameLength);
  };
  const std::optional<std::string> siteName = wanted(site);
  const std::optional<std::string> decoderName = wanted(decoder);
  // When both filters are given, both must match; a filter that is not set matches every entry.
  for (const TJournalEntry &entry : NewestFirst(ReadJournal(JournalPath(BackupsFolder()))))
    if ((!siteName || entry.Names.Site == *siteName) && (!decoderName || entry.Names.Decoder == *decoderName))
      Print(io.Out, HistoryLine(entry) + "\n");
  return ExitOK;
}

// One row of the dispatch table: the word matched exactly against the command, and the handler it
// runs.
struct TCommand {
  const char *Name;
  int (*Run)(const QStringList &, const TStreams &);
};

// The template count must equal the number of rows. A new command needs a row here as well as its
// lines in UsageText.
constexpr std::array<TCommand, 11> Commands{{
    {"ports", PortsCommand},
    {"get", GetCommand},
    {"send", SendCommand},
    {"show", ShowCommand},
    {"print", PrintCommand},
    {"convert", ConvertCommand},
    {"backups", BackupsCommand},
    {"history", HistoryCommand},
    {"export-csv", ExportCsvCommand},
    {"import-csv", ImportCsvCommand},
    {"diff", DiffCommand},
}};

} // namespace

int RunCli(const QStringList &arguments, std::FILE *out, std::FILE *err, std::FILE *in) {
  const TStreams io{out, err, in};
  // arguments[0] is the program and arguments[1] the command; value(1) returns an empty string
  // when no command was given, which falls through to 'no command'.
  const QString command = arguments.value(1);
  // The help forms and --version are checked before the table, so any arguments after them are
  // ignored.
  if (command == "--help" || command == "-h" || command == "help") {
    Print(out, UsageText);
    return ExitOK;
  }
  if (command == "--version") {
    Print(out, KEBQOR_VERSION_LINE "\n");
    return ExitOK;
  }
  for (const TCommand &entry : Commands) {
    if (command != entry.Name)
      continue;
    try {
      // Only TUsageError is caught here; every other exception leaves RunCli.
      return entry.Run(arguments, io);
    } catch (const TUsageError &error) {
      Print(err, "kebqor-cli " + command + ": " + error.Text + "\n\n" + UsageText);
      return ExitUsage;
    }
  }
  Print(err,
        (command.isEmpty() ? QString("kebqor-cli: no command") : "kebqor-cli: unknown command: " + command) +
            "\n\n" + UsageText);
  return ExitUsage;
}
