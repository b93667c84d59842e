/*
 * Implements the link host that Get and Send drive, using the main window's controls passed in
 * TParts. Progress calls move the bar, phases and the hint go to status panel 0, and SetBusy
 * disables the window under a wait cursor. Questions go through the message boxes, and their
 * answers are mapped to the link's answers. The host also keeps what one operation produced: the
 * last phase, the message shown, the backup written and the plan summary. The window reads these
 * after the run.
 */
#include "ui/MainLinkHost.h"

#include "files/Backups.h"
#include "ui/MessageBoxes.h"
#include "ui/ReviewSendForm.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include <utility>

namespace {

// What the review must show even when the user asked not to be asked: codes the decoder loses,
// or changes made at the decoder that the Send keeps or writes over.
bool NeedsReview(const TSendPlan &plan) {
  return plan.ErasedCodes > 0 || !plan.ItemsIn(TPlanGroup::ChangedAtDecoder).empty();
}

// Maps a message-box answer to the link's answer. No and OK both become No, so an OK-only box
// never counts as consent.
ILinkHost::TAnswer LinkAnswer(IMessageBoxes::TAnswer answer) {
  switch (answer) {
  case IMessageBoxes::TAnswer::Yes:
    return ILinkHost::TAnswer::Yes;
  case IMessageBoxes::TAnswer::Retry:
    return ILinkHost::TAnswer::Retry;
  case IMessageBoxes::TAnswer::Cancel:
    return ILinkHost::TAnswer::Cancel;
  case IMessageBoxes::TAnswer::No:
  case IMessageBoxes::TAnswer::OK:
    break;
  }
  return ILinkHost::TAnswer::No;
}

} // namespace

TMainLinkHost::TMainLinkHost(TParts parts, QString backupsFolder)
    : Parts_(std::move(parts)), BackupsFolder_(std::move(backupsFolder)) {}

// Leaving busy here re-enables the window and pops the wait cursor even when an operation ends
// without calling SetBusy(false).
TMainLinkHost::~TMainLinkHost() {
  if (Busy_)
    SetBusy(false);
}

void TMainLinkHost::SetProgressMax(int maximum) {
  Parts_.ProgressBar->setMaximum(maximum);
}
void TMainLinkHost::SetProgress(int position) {
  Parts_.ProgressBar->setValue(position);
}

void TMainLinkHost::StepProgress(int steps) {
  QProgressBar &bar = *Parts_.ProgressBar;
  // Keeps the bar inside its range: with maximum 100, value 98 and 5 steps, the bar shows 100.
  bar.setValue(std::clamp(bar.value() + steps, bar.minimum(), bar.maximum()));
}

void TMainLinkHost::ProcessMessages() {
  // An invalid timer (first call, or just after SetBusy(true)) lets the events run at once. A
  // later call within 15 ms of the last round returns without processing.
  if (SinceProcessed_.isValid() && SinceProcessed_.elapsed() < ProcessMessagesIntervalMs)
    return;
  QCoreApplication::processEvents();
  SinceProcessed_.start();
}

void TMainLinkHost::RestoreStatusText() {
  Parts_.StatusPanel0->setText(Parts_.CurrentHint ? Parts_.CurrentHint() : QString());
}

void TMainLinkHost::SetBusy(bool busy) {
  // The guard keeps cursor pushes and pops paired: a second SetBusy(true) would stack another wait
  // cursor that one restore leaves in place.
  if (busy == Busy_)
    return;
  Busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Parts_.Window->setEnabled(false);
    // Resets the timer so that the first ProcessMessages call of this operation repaints at once.
    SinceProcessed_.invalidate();
  } else {
    Parts_.Window->setEnabled(true);
    QApplication::restoreOverrideCursor();
  }
}

ILinkHost::TAnswer TMainLinkHost::AskSeries1CodesOnly() {
  return LinkAnswer(MessageBoxes().Show(Parts_.Window, Series1QuestionText, SendQuestionCaption,
                                        IMessageBoxes::TIcon::Warning, IMessageBoxes::TButtons::YesNo));
}

ILinkHost::TAnswer TMainLinkHost::AskProgramMode() {
  return LinkAnswer(MessageBoxes().Show(Parts_.Window, ProgramModeQuestionText, SendQuestionCaption,
                                        IMessageBoxes::TIcon::Warning, IMessageBoxes::TButtons::RetryCancel));
}

void TMainLinkHost::ShowLinkResult(TLinkResult result, const TLinkMessage &message) {
  MessageShown_ = message.Text;
  // The decoder answered every frame; it just does not hold what was sent.
  const IMessageBoxes::TIcon icon =
      result == lrVerifyFailed ? IMessageBoxes::TIcon::Warning : IMessageBoxes::TIcon::Error;
  MessageBoxes().Show(Parts_.Window, QString::fromStdString(message.Text),
                      QString::fromStdString(message.Caption), icon, IMessageBoxes::TButtons::OK);
}

ILinkHost::TBackupOutcome TMainLinkHost::KeepBackup(const TDecoderConfiguration &decoder, bool withUsers,
                                                    TBackupKind kind) {
  const QString folder = BackupsFolder_.isEmpty() ? BackupsFolder() : BackupsFolder_;
  // Naming works on a copy, so the configuration the link read stays without names.
  TDecoderConfiguration named = decoder;
  if (Parts_.NameBackup)
    Parts_.NameBackup(named, withUsers, kind);
  const TBackupWrite written = WriteBackup(folder, named, withUsers, kind);
  // A failed write leaves BackupWritten_ as it was.
  if (written.Written)
    BackupWritten_ = written.Place;
  return {written.Written, written.Place.toStdString()};
}

ILinkHost::TAnswer TMainLinkHost::AskDecoderMismatch(const std::string &text) {
  const QString question = QString::fromStdString(text) + "\n\n" + DecoderMismatchQuestion;
  return LinkAnswer(MessageBoxes().Show(Parts_.Window, question, DecoderMismatchCaption,
                                        IMessageBoxes::TIcon::Warning, IMessageBoxes::TButtons::YesNo));
}

void TMainLinkHost::ModelChanged() {
  if (Parts_.ModelChanged)
    Parts_.ModelChanged();
}

ILinkHost::TReviewAnswer TMainLinkHost::ReviewSend(const TSendReview &review) {
  // Kept for the journal whether or not the review is shown.
  PlanSummary_ = QString::fromStdString(review.Plan.Summary());
  // With the review turned off and nothing in the plan that must be shown, the answer is left to
  // the base ILinkHost.
  if (!Parts_.ReviewBeforeSend && !NeedsReview(review.Plan))
    return ILinkHost::ReviewSend(review);
  if (Parts_.Reviewer)
    return Parts_.Reviewer(Parts_.Window, review);
  return TReviewSendForm::Execute(Parts_.Window, review);
}

void TMainLinkHost::ShowPhase(const std::string &text) {
  LastPhase_ = QString::fromStdString(text);
  Parts_.StatusPanel0->setText(LastPhase_);
}

bool TMainLinkHost::ShowLastPhase() {
  // An operation that named no phase keeps the hint that the end of the operation restored.
  if (LastPhase_.isEmpty())
    return false;
  Parts_.StatusPanel0->setText(LastPhase_);
  return true;
}
