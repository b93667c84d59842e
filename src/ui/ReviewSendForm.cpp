/*
 * Shows a Send plan for review and turns the user's choices into the answer that decides the Send.
 * The constructor builds the widgets, works out once whether the overwrite choice can matter, and
 * shows the plan passed in the review. Toggling "Overwrite" remakes the plan from the review's
 * data through MakePlan and then redraws it through ShowPlan. Toggling "Clear and write all" only
 * redraws. Execute runs the dialog modally, and Answer reads the check boxes and the result
 * afterwards, while the widgets still exist.
 */
#include "ui/ReviewSendForm.h"

#include "ui/CompareForm.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A group's caption across the three columns, in bold, before its items.
void AddGroupRow(QTableWidget &table, TPlanGroup group) {
  // The caption row goes at the end of the table. Only its first cell holds text, and that cell
  // spans all three columns. Leaving it with only ItemIsEnabled makes it neither selectable nor
  // editable.
  const int row = table.rowCount();
  table.insertRow(row);
  auto *cell = new QTableWidgetItem(Latin1Text(PlanGroupCaption(group)));
  cell->setFlags(Qt::ItemIsEnabled);
  QFont bold = cell->font();
  bold.setBold(true);
  cell->setFont(bold);
  table.setItem(row, 0, cell);
  table.setSpan(row, 0, 1, 3);
}

// A kept change is not written: the decoder holds its value before and after the Send.
std::vector<TConfigDifference> ShownDifferences(const TPlanItem &item) {
  // Items the Send writes show their own differences unchanged.
  if (item.Written())
    return item.Differences;
  // A kept item shows its changes since the origin with the left value replaced by the right one,
  // so both columns agree. For example, Left "10" and Right "20" become "20" and "20".
  std::vector<TConfigDifference> kept = item.SinceOrigin;
  for (TConfigDifference &difference : kept)
    difference.Left = difference.Right;
  return kept;
}

QLabel *NamedLabel(QWidget *parent, const char *name) {
  auto *label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  return label;
}

} // namespace

TReviewSendForm::TReviewSendForm(QWidget *owner, const ILinkHost::TSendReview &review)
    : QDialog(owner), Review_(review), Plan_(review.Plan) {
  setObjectName(QStringLiteral("ReviewSendForm"));
  setWindowTitle(QString::fromLatin1(ReviewSendCaption));
  setSizeGripEnabled(true);

  WarningIcon = NamedLabel(this, "WarningIcon");
  // The icon is sized and drawn as the style's own message-box warning, so it matches the
  // platform's message boxes.
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  WarningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
  WarningLabel = NamedLabel(this, "WarningLabel");
  QFont bold = WarningLabel->font();
  bold.setBold(true);
  WarningLabel->setFont(bold);
  SummaryLabel = NamedLabel(this, "SummaryLabel");
  SummaryLabel->setAccessibleName(QStringLiteral("Summary"));
  WarningLabel->setAccessibleName(QStringLiteral("Warning"));

  PlanTable = NewDifferencesTable(
      this, {QStringLiteral("Item"), QStringLiteral("In the decoder"), QStringLiteral("After the Send")});
  PlanTable->setObjectName(QStringLiteral("PlanTable"));
  PlanTable->setAccessibleName(QStringLiteral("Differences"));
  // Tab leaves the table for the choices below it instead of walking its cells.
  PlanTable->setTabKeyNavigation(false);

  OverwriteCheckBox = new QCheckBox(QString::fromLatin1(OverwriteDecoderChangesCaption), this);
  OverwriteCheckBox->setObjectName(QStringLiteral("OverwriteCheckBox"));
  OverwriteCheckBox->setAccessibleName(QStringLiteral("Overwrite the changes made at the decoder"));
  // The check box starts from the review's option, which matches the plan passed in. The plan is
  // only remade once the box is toggled.
  OverwriteCheckBox->setChecked(review.Options.OverwriteDecoderChanges);
  ClearAndWriteAllCheckBox = new QCheckBox(QString::fromLatin1(ClearAndWriteAllCaption), this);
  ClearAndWriteAllCheckBox->setObjectName(QStringLiteral("ClearAndWriteAllCheckBox"));
  ClearAndWriteAllCheckBox->setAccessibleName(QStringLiteral("Clear the decoder's codes and write them all"));

  auto *buttons = new QDialogButtonBox(this);
  SendButton = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
  SendButton->setObjectName(QStringLiteral("SendButton"));
  SendButton->setAccessibleName(QStringLiteral("Send"));
  CancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The overwrite choice decides which items are written, so the plan is remade. Clearing and
  // writing everything does not change the plan, so that toggle only redraws, which keeps the
  // visibility rules current.
  connect(OverwriteCheckBox, &QCheckBox::toggled, this, [this] {
    MakePlan();
    ShowPlan();
  });
  connect(ClearAndWriteAllCheckBox, &QCheckBox::toggled, this, [this] { ShowPlan(); });

  auto *warning = new QHBoxLayout;
  warning->addWidget(WarningIcon);
  warning->addWidget(WarningLabel, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(warning);
  layout->addWidget(SummaryLabel);
  layout->addWidget(PlanTable, 1);
  layout->addWidget(OverwriteCheckBox);
  layout->addWidget(ClearAndWriteAllCheckBox);
  layout->addWidget(buttons);
  setTabOrder(PlanTable, OverwriteCheckBox);
  setTabOrder(OverwriteCheckBox, ClearAndWriteAllCheckBox);
  setTabOrder(ClearAndWriteAllCheckBox, SendButton);
  setTabOrder(SendButton, CancelButton);

  // This is true when the current plan, or one made with the overwrite choice reversed, has items
  // changed at the decoder. It is worked out once so that the check box stays visible even when
  // toggling empties that group.
  HasDecoderChanges_ =
      !Plan_.ItemsIn(TPlanGroup::ChangedAtDecoder).empty() ||
      !MakeSendPlan(review.Decoder, review.Wanted, review.Origin,
                    {review.Options.Settings, review.Options.Users, !review.Options.OverwriteDecoderChanges})
           .ItemsIn(TPlanGroup::ChangedAtDecoder)
           .empty();
  ShowPlan();
  (Plan_.IsEmpty() ? CancelButton : SendButton)->setFocus(Qt::OtherFocusReason);
  resize(620, 440);
}

// All the review's options are kept except the overwrite choice, which is taken from the check
// box.
void TReviewSendForm::MakePlan() {
  TSendPlanOptions options = Review_.Options;
  options.OverwriteDecoderChanges = OverwriteCheckBox->isChecked();
  Plan_ = MakeSendPlan(Review_.Decoder, Review_.Wanted, Review_.Origin, options);
}

void TReviewSendForm::ShowPlan() {
  // An empty warning hides both the icon and the label.
  const QString warning = Latin1Text(Plan_.ErasedWarning());
  WarningIcon->setVisible(!warning.isEmpty());
  WarningLabel->setVisible(!warning.isEmpty());
  WarningLabel->setText(warning);
  SummaryLabel->setText(Latin1Text(Plan_.Summary()));

  // The table is emptied and rebuilt from scratch. Groups are added in PlanGroups order, and a
  // group with no items gets no caption row.
  PlanTable->setRowCount(0);
  for (const TPlanGroup group : PlanGroups) {
    const std::vector<const TPlanItem *> items = Plan_.ItemsIn(group);
    if (items.empty())
      continue;
    AddGroupRow(*PlanTable, group);
    for (const TPlanItem *item : items)
      AddDifferenceRows(*PlanTable, ShownDifferences(*item));
  }
  FitDifferencesTable(*PlanTable);
  // With no rows at all, the table is hidden rather than shown empty.
  PlanTable->setVisible(PlanTable->rowCount() > 0);

  OverwriteCheckBox->setVisible(HasDecoderChanges_);
  // A full Send clears the codes, so it is offered only when the Send writes users.
  ClearAndWriteAllCheckBox->setVisible(Review_.Options.Users && !Plan_.IsEmpty());
  // An empty plan sends nothing: only Close, which Enter and Escape both press.
  const bool sends = !Plan_.IsEmpty();
  SendButton->setVisible(sends);
  SendButton->setDefault(sends);
  CancelButton->setText(sends ? QStringLiteral("Cancel") : QStringLiteral("Close"));
  CancelButton->setAccessibleName(CancelButton->text());
  CancelButton->setDefault(!sends);
  // Toggling a choice with the keyboard leaves the focus on it, unless it went with the button.
  if (!sends && SendButton->hasFocus())
    CancelButton->setFocus(Qt::OtherFocusReason);
}

// An empty plan writes nothing whatever the answer; it answers Send so that the window takes
// over the changes kept at the decoder, as after any successful Send.
ILinkHost::TReviewAnswer TReviewSendForm::Answer() const {
  // The Send is answered "yes" on Accept, or whenever the plan is empty. "Clear and write all"
  // counts only when the plan sends, the box is not hidden and it is checked.
  const bool sends = !Plan_.IsEmpty();
  return {result() == QDialog::Accepted || !sends, OverwriteCheckBox->isChecked(),
          sends && !ClearAndWriteAllCheckBox->isHidden() && ClearAndWriteAllCheckBox->isChecked()};
}

ILinkHost::TReviewAnswer TReviewSendForm::Execute(QWidget *owner, const ILinkHost::TSendReview &review) {
  // The form lives on the stack, so Answer is read after exec returns and before the check boxes
  // are destroyed.
  TReviewSendForm form(owner, review);
  form.exec();
  return form.Answer();
}
