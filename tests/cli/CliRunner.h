/*
 * Launches the built kebqor-cli and kebqor-sim as child processes for the tests. RunCliProgram
 * runs the tool once with standard input at the null device, waits, and returns the exit code and
 * both outputs. RunCliProgramIn sets XDG_DATA_HOME for a single run only. TSimProcess starts the
 * simulator and reads the port path it prints, and tests pass that path to --port.
 */
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the built programs as a script would.

struct TRunResult {
  // Stays -1 when the tool did not exit normally, for example when it crashed.
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

inline QString ProgramPath(const QString &name) {
  // KEBQOR_BINARY_DIR is not defined here and must be given as a string literal when compiling.
  return QString(KEBQOR_BINARY_DIR) + "/src/apps/" + name;
}

inline TRunResult RunCliProgram(const QStringList &arguments, int timeoutMs = 60000) {
  QProcess process;
  process.setProgram(ProgramPath("kebqor-cli"));
  process.setArguments(arguments);
  // With the null device as standard input, anything the tool reads gets end of file at once
  // rather than waiting for input.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start();
  process.waitForFinished(timeoutMs);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput(), process.readAllStandardError()};
}

// kebqor-cli with its data folder (and so its backups and journal) in `dataHome`.
inline TRunResult RunCliProgramIn(const QString &dataHome, const QStringList &arguments) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  // The child takes its environment from this process when it starts, so setting the variable just
  // around the run confines the change to that run.
  qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
  TRunResult result = RunCliProgram(arguments);
  qputenv("XDG_DATA_HOME", saved);
  return result;
}

// A kebqor-sim serving on a pseudo-terminal for as long as this object lives.
class TSimProcess {
public:
  // Path_ stays empty if the simulator does not start, or prints nothing, within 10 s; tests check
  // that with isEmpty().
  explicit TSimProcess(const QStringList &arguments) {
    Process_.setProgram(ProgramPath("kebqor-sim"));
    Process_.setArguments(arguments);
    Process_.start();
    if (Process_.waitForStarted(10000) && Process_.waitForReadyRead(10000))
      Path_ = QString::fromLocal8Bit(Process_.readLine()).trimmed();
  }
  // Asks the simulator to stop, kills it if it is still running after 5 s, and then waits again so
  // the process has ended before the object is gone.
  ~TSimProcess() {
    Process_.terminate();
    if (!Process_.waitForFinished(5000))
      Process_.kill();
    Process_.waitForFinished(5000);
  }
  TSimProcess(const TSimProcess &) = delete;
  TSimProcess &operator=(const TSimProcess &) = delete;

  QString Path() const { return Path_; }

private:
  QProcess Process_;
  QString Path_;
};
