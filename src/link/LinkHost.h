#pragma once

#include "link/LinkResult.h"
#include "model/BackupKind.h"
#include "model/DecoderConfiguration.h"
#include "model/SendPlan.h"

#include <string>

// What Get and Send need from whoever runs them (the main window or the command-line tool):
// a progress indicator, the status line, the busy state, the two questions, the result's
// message and the model-changed notification.
class ILinkHost {
public:
  virtual ~ILinkHost() = default;

  // The progress indicator: shown, never asked (the operation computes its maximum from its
  // steps).
  virtual void SetProgressMax(int maximum) = 0;
  virtual void SetProgress(int position) = 0; // minimum is 0
  virtual void StepProgress(int steps) = 0; // +1 forward, -48 or -250 back
  virtual void ProcessMessages() = 0;

  // Status panel 0 back to the current hint when an operation ends.
  virtual void RestoreStatusText() = 0;
  // Hourglass and the main window disabled while busy.
  virtual void SetBusy(bool busy) = 0;

  enum class TAnswer { Yes, No, Retry, Cancel };
  // "The QOR is a Series 1 ... program just the codes?" Yes or No.
  virtual TAnswer AskSeries1CodesOnly() = 0;
  // "Could not program new setting ... press Retry." Retry or Cancel.
  virtual TAnswer AskProgramMode() = 0;

  // The result's message box; never called for lrOK or lrCancelled.
  virtual void ShowLinkResult(TLinkResult result, const TLinkMessage &message) = 0;
  virtual void ModelChanged() = 0;

  // The safeguards around Send and Get, used only when the caller asks for them (so a host
  // that offers none keeps the plain operations): a backup of the decoder as read, and the
  // question before sending to a decoder of another type or series.
  struct TBackupOutcome {
    bool Written = false;
    std::string Place; // the file written, or the file or folder that could not be written
  };
  // Keeps `decoder` (as a fresh window would show it after a Get) as a backup file; withUsers
  // is false when only the settings were read. Get passes Get, Send BeforeSend.
  virtual TBackupOutcome KeepBackup(const TDecoderConfiguration &decoder, bool withUsers, TBackupKind kind) {
    (void)decoder;
    (void)withUsers;
    (void)kind;
    return {};
  }
  // The decoder is not the one the settings are for: `text` says how they differ
  // (DecoderMismatchText). Yes sends what fits, No sends nothing.
  virtual TAnswer AskDecoderMismatch(const std::string &text) {
    (void)text;
    return TAnswer::No;
  }

  // The review before a Send's first write. The Send has read the decoder and made the plan for
  // Options; the host may show it (the window's "Review Send") and answers whether to send, and
  // how: with the changes made at the decoder written over, or by clearing the decoder's codes
  // and writing them all. The Send makes its plan again when the answer changes the options.
  struct TSendReview {
    const TDecoderConfiguration &Decoder; // as read, before any write
    const TDecoderConfiguration &Wanted;  // what the user sends, identified to the decoder
    const TDecoderConfiguration *Origin;  // the window's last Get, Load, Restore or Send; may be null
    TSendPlanOptions Options;
    const TSendPlan &Plan; // the plan for Options
    // The Send will clear the decoder's codes and write them all whatever the answer (asked for,
    // or a series 3 in Series 2 compatibility, whose read does not show slots 400 to 799).
    bool ClearsAndWritesAll = false;
  };
  struct TReviewAnswer {
    bool Send = true;
    bool OverwriteDecoderChanges = false;
    bool ClearAndWriteAll = false;
  };
  virtual TReviewAnswer ReviewSend(const TSendReview &review) {
    return {true, review.Options.OverwriteDecoderChanges, false};
  }
  // Status panel 0 while an operation runs and after it: "Reading QOR", "Sending 14 changes to
  // QOR", "Checking QOR", "QOR holds the 14 changes; checked.".
  virtual void ShowPhase(const std::string &text) { (void)text; }
};

inline constexpr const char *DecoderMismatchCaption = "Decoder Mismatch";
// The window asks this after the mismatch text, as its own paragraph.
inline constexpr const char *DecoderMismatchQuestion = "Send anyway?";

// The questions' texts, shared by every host.
inline constexpr const char *Series1QuestionText =
    "The QOR is a Series 1 and the settings cannot be programmed via this software.\r\n\nWould you like to "
    "program "
    "just the codes?";
inline constexpr const char *ProgramModeQuestionText =
    "Could not program new setting.\r\n\nPut QOR into program mode via button and press Retry.";
inline constexpr const char *SendQuestionCaption = "Error Sending Settings";
