#pragma once

#include "link/LinkHost.h"
#include "model/SendPlan.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

inline constexpr const char *ReviewSendCaption = "Review Send";
inline constexpr const char *OverwriteDecoderChangesCaption = "&Overwrite the changes made at the decoder";
inline constexpr const char *ClearAndWriteAllCaption = "C&lear the decoder's codes and write them all";

// What a Send is about to do, before its first write: the summary, the codes it would erase,
// then each group of the plan in the Compare dialog's columns (Item, In the decoder, After the
// Send). The changes made at the decoder since the Get are kept unless the user asks to write
// over them; the plan is then made again. Send (the default, Enter) or Cancel (Escape); an
// empty plan has only Close.
class TReviewSendForm : public QDialog {
  Q_OBJECT
public:
  TReviewSendForm(QWidget *owner, const ILinkHost::TSendReview &review);

  // Shows the review modally and answers for the Send.
  static ILinkHost::TReviewAnswer Execute(QWidget *owner, const ILinkHost::TSendReview &review);
  ILinkHost::TReviewAnswer Answer() const;
  const TSendPlan &Plan() const { return Plan_; }

  QLabel *WarningIcon = nullptr;
  QLabel *WarningLabel = nullptr;
  QLabel *SummaryLabel = nullptr;
  QTableWidget *PlanTable = nullptr;
  QCheckBox *OverwriteCheckBox = nullptr;
  QCheckBox *ClearAndWriteAllCheckBox = nullptr;
  QPushButton *SendButton = nullptr;
  QPushButton *CancelButton = nullptr;

private:
  void MakePlan();
  void ShowPlan();

  const ILinkHost::TSendReview &Review_;
  TSendPlan Plan_;
  bool HasDecoderChanges_ = false; // under either choice, so the check box stays while toggled
};
