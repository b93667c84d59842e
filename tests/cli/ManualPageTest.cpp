// Each program's manual page keeps up with it: every command and option its --help prints is
// described in the page's source (data/man/), so `man` never lags behind the program.
#include "CliRunner.h"

#include "support/CaseName.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct TManualCase {
  const char *Name;
  const char *Program;
};

QString HelpText(const QString &program) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(ProgramPath(program), {"--help"});
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
    return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The page's source as the reader sees its words: escaped hyphens plain, font changes gone.
QString PageText(const QString &program) {
  QFile page(QStringLiteral(KEBQOR_SOURCE_DIR "/data/man/") + program + ".1.in");
  if (!page.open(QIODevice::ReadOnly))
    return {};
  QString text = QString::fromUtf8(page.readAll());
  text.replace("\\-", "-");
  text.remove(QRegularExpression(R"(\\f[BIRP])"));
  return text;
}

// Every --long and -s option the help names, wherever it stands.
QStringList Options(const QString &help) {
  static const QRegularExpression option(R"((?:^|[\s\[|(])(--?[A-Za-z][A-Za-z0-9-]*))");
  QStringList found;
  for (auto it = option.globalMatch(help); it.hasNext();)
    found << it.next().captured(1);
  found.removeDuplicates();
  return found;
}

// The commands a "Commands:" list names, one a line, each at the start of its entry.
QStringList Commands(const QString &help) {
  const qsizetype start = help.indexOf("\nCommands:\n");
  if (start < 0)
    return {};
  static const QRegularExpression command(R"(^  ([a-z][a-z0-9-]*)\b)", QRegularExpression::MultilineOption);
  QStringList found;
  for (auto it = command.globalMatch(help.mid(start)); it.hasNext();)
    found << it.next().captured(1);
  found.removeDuplicates();
  return found;
}

bool NamesOption(const QString &page, const QString &option) {
  return page.contains(QRegularExpression("(?<![\\w-])" + QRegularExpression::escape(option) + "(?![\\w-])"));
}

// A command is described where the page sets it in bold as a heading or in the synopsis.
bool NamesCommand(const QString &page, const QString &program, const QString &command) {
  const QString words = QRegularExpression::escape(command) + "(?:[ ,]|$)";
  return page.contains(QRegularExpression("^\\.BR? (?:" + QRegularExpression::escape(program) + " )?" + words,
                                          QRegularExpression::MultilineOption));
}

class ManualPageTest : public ::testing::TestWithParam<TManualCase> {};

TEST_P(ManualPageTest, DescribesEveryCommandAndOptionTheHelpPrints) {
  const QString program = GetParam().Program;
  const QString help = HelpText(program);
  const QString page = PageText(program);
  ASSERT_FALSE(help.isEmpty()) << program.toStdString() << " --help printed nothing";
  ASSERT_FALSE(page.isEmpty()) << "no manual page source for " << program.toStdString();

  const QStringList options = Options(help);
  EXPECT_TRUE(options.contains("--version")) << help.toStdString();
  for (const QString &option : options)
    EXPECT_TRUE(NamesOption(page, option))
        << program.toStdString() << "(1) does not describe the option " << option.toStdString();
  for (const QString &command : Commands(help))
    EXPECT_TRUE(NamesCommand(page, program, command))
        << program.toStdString() << "(1) does not describe the command " << command.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, ManualPageTest,
                         ::testing::Values(TManualCase{"Window", "kebqor"},
                                           TManualCase{"CommandLine", "kebqor-cli"},
                                           TManualCase{"VirtualDecoder", "kebqor-sim"}),
                         CaseName);

// The parsing above, on a help text of the kind the programs print.
TEST(ManualPageHelpText, FindsTheCommandsAndOptionsItLists) {
  const QString help = "Usage: tool COMMAND [OPTIONS]\n\nCommands:\n"
                       "  ports                list the ports\n"
                       "  get --port PORT      read\n"
                       "      [--settings-only | --users-only]\n"
                       "  export-csv FILE.qor  write\n"
                       "Exit status: 1-7 failed; kebqor-cli(1).\n"
                       "  -h, --help           help\n";
  EXPECT_EQ(Commands(help), (QStringList{"ports", "get", "export-csv"}));
  EXPECT_EQ(Options(help), (QStringList{"--port", "--settings-only", "--users-only", "-h", "--help"}));
}

} // namespace
