#pragma once

#include "files/Backups.h"
#include "link/LinkHost.h"
#include "model/Recognition.h"

#include <QString>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

// Runs Get and Send for the command-line tool: a progress bar on standard error when it is a
// terminal, the result's message on standard error, and the two questions answered by the
// options or, where no option answers them, asked on the terminal.
class TCliLinkHost : public ILinkHost {
public:
  struct TOptions {
    bool ProgressBar = false;
    // The series 1 question: Yes when set, else asked on the terminal (or No without one).
    bool Series1CodesOnly = false;
    // The program-mode question: Retry this many times, then Cancel. Unset: asked on the
    // terminal, or Cancel without one.
    std::optional<int> ProgramModeRetries;
    bool Interactive = false; // a terminal to ask on
    // The decoder-mismatch question: Yes when set; otherwise its text goes to standard error
    // and the answer is No.
    bool AcceptMismatch = false;
    // Where the Send's plan goes: its summary line, and with DryRun every difference, one a
    // line; a dry run then writes nothing. Null: nowhere.
    std::FILE *PlanOut = nullptr;
    bool DryRun = false;
    bool OverwriteDecoderChanges = false;
    // The names a backup carries: the decoder's as read has none.
    TDecoderNames Names;
    // A decoder read without names is recognised among the known decoders before its backup
    // is written, so the backup carries the names it is recognised by.
    bool Recognise = false;
  };

  // What the journal's entry needs of the operation, as it went.
  struct TRecord {
    QString Backup;          // the backup written, or empty
    std::string Message;     // the last result message shown
    std::string PlanSummary; // the Send's plan, as printed
    std::string GetSummary;  // what the Get read changed since the decoder's previous backup
    std::optional<TRecognition> Recognition;
  };

  explicit TCliLinkHost(TOptions options, std::FILE *err = stderr, std::FILE *in = stdin);

  void SetProgressMax(int maximum) override;
  void SetProgress(int position) override;
  void StepProgress(int steps) override;
  void ProcessMessages() override;
  void RestoreStatusText() override;
  void SetBusy(bool busy) override;
  TAnswer AskSeries1CodesOnly() override;
  TAnswer AskProgramMode() override;
  void ShowLinkResult(TLinkResult result, const TLinkMessage &message) override;
  void ModelChanged() override {}
  TBackupOutcome KeepBackup(const TDecoderConfiguration &decoder, bool withUsers, TBackupKind kind) override;
  TAnswer AskDecoderMismatch(const std::string &text) override;
  TReviewAnswer ReviewSend(const TSendReview &review) override;

  // A Send stopped because the decoder did not match and no option accepted it.
  bool MismatchRefused() const { return MismatchRefused_; }
  const TRecord &Record() const { return Record_; }

private:
  bool AskOnTerminal(const char *question, const char *yesWord, const char *noWord);
  void DrawProgress(bool force);
  void EndProgressLine();

  TOptions Options_;
  std::FILE *Err_;
  std::FILE *In_;
  int Max_ = 0;
  int Position_ = 0;
  int DrawnPercent_ = -1;
  bool LineOpen_ = false;
  int RetriesUsed_ = 0;
  bool MismatchRefused_ = false;
  TRecord Record_;
};
