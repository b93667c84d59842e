#pragma once

#include "link/LinkHost.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QWidget;

// What the main window gives Get and Send: its progress bar, status panel 0, the hourglass
// with the window disabled, the questions and messages through the message boxes, and the
// model-changed refresh.
class TMainLinkHost : public ILinkHost {
public:
  // Shows the review and answers it; the window's tests put their own in its place.
  using TReviewer = std::function<TReviewAnswer(QWidget *owner, const TSendReview &review)>;
  struct TParts {
    QWidget *Window = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *StatusPanel0 = nullptr;
    std::function<QString()> CurrentHint;
    std::function<void()> ModelChanged;
    // "Review before Send": off, the review shows only a plan that erases codes or has changes
    // made at the decoder.
    bool ReviewBeforeSend = true;
    TReviewer Reviewer{}; // empty: the "Review Send" dialog
    // Gives a backup, before it is written, the names it carries (the decoder as read has
    // none). Empty: the backup is written unnamed.
    std::function<void(TDecoderConfiguration &backup, bool withUsers, TBackupKind kind)> NameBackup{};
  };
  // backupsFolder: where KeepBackup writes; empty: the user's backups folder.
  explicit TMainLinkHost(TParts parts, QString backupsFolder = {});
  ~TMainLinkHost() override;
  TMainLinkHost(const TMainLinkHost &) = delete;
  TMainLinkHost &operator=(const TMainLinkHost &) = delete;

  void SetProgressMax(int maximum) override;
  void SetProgress(int position) override;
  void StepProgress(int steps) override;
  void ProcessMessages() override;

  void RestoreStatusText() override;
  void SetBusy(bool busy) override;

  TAnswer AskSeries1CodesOnly() override;
  TAnswer AskProgramMode() override;

  void ShowLinkResult(TLinkResult result, const TLinkMessage &message) override;
  void ModelChanged() override;
  TBackupOutcome KeepBackup(const TDecoderConfiguration &decoder, bool withUsers, TBackupKind kind) override;
  TAnswer AskDecoderMismatch(const std::string &text) override;
  TReviewAnswer ReviewSend(const TSendReview &review) override;
  void ShowPhase(const std::string &text) override;
  // After a successful operation: status panel 0 shows the last phase again ("QOR holds the 14
  // changes; checked."), where the end of the operation put back the hint. False when the
  // operation named no phase.
  bool ShowLastPhase();
  // The message of the result this operation showed, or empty.
  const std::string &MessageShown() const { return MessageShown_; }
  // The backup this operation wrote, or empty.
  const QString &BackupWritten() const { return BackupWritten_; }
  // The Send's plan in one line as the review saw it, or empty before a review.
  const QString &PlanSummary() const { return PlanSummary_; }

  // Least real time between two rounds of pending messages: enough for the bar to move and the
  // window to repaint without slowing the transfer. The link gives a chance at least every
  // 25 ms, so the window never goes more than 40 ms without its events.
  static constexpr int ProcessMessagesIntervalMs = 15;

private:
  TParts Parts_;
  QString BackupsFolder_;
  QElapsedTimer SinceProcessed_;
  bool Busy_ = false;
  QString LastPhase_;
  QString BackupWritten_;
  std::string MessageShown_;
  QString PlanSummary_;
};
