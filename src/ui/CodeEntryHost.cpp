/*
 * Helpers shared by the Batch Add and Bulk Add dialogs: placement beside the owner window, the
 * message boxes after a code run, the finishing callbacks, the output-mode list, the
 * Help/Cancel/OK buttons with an F1 shortcut, key filtering, and setting text without signals.
 */
#include "ui/CodeEntryHost.h"

#include "model/SettingsTable.h"
#include "ui/MessageBoxes.h"
#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QWidget>

#include <algorithm>

void PlaceCodeEntryDialog(QDialog &dialog, const QWidget *owner) {
  if (owner != nullptr)
    dialog.move(owner->frameGeometry().topLeft() + QPoint(20, 50));
}

void ShowCodeRunMessages(QWidget *owner, const TCodeRunOutcome &outcome) {
  IMessageBoxes &boxes = MessageBoxes();
  // Each check shows its own box, so one outcome can raise up to three, in this order: excess
  // warning, duplicates, invalid codes.
  if (outcome.Excess)
    boxes.Show(owner, ExcessCodesText, ExcessCodesCaption, IMessageBoxes::TIcon::Warning,
               IMessageBoxes::TButtons::OK);
  if (outcome.HasDuplicates())
    boxes.Error(owner, DuplicateCodesText, CodeErrorCaption);
  if (outcome.HasInvalid())
    boxes.Error(owner, InvalidCodesText, CodeErrorCaption);
}

void FinishCodeEntry(const TCodeEntryHost &host) {
  // Either callback may be empty and is then skipped.
  if (host.RestoreStatusText)
    host.RestoreStatusText();
  if (host.RefreshGrid)
    host.RefreshGrid();
}

QComboBox *MakeOutputComboBox(QWidget *parent, const QString &name) {
  auto *list = new QComboBox(parent);
  list->setObjectName(name);
  for (const std::string_view mode : OutputModeTexts)
    list->addItem(Latin1Text(mode));
  list->setCurrentIndex(omMomentary);
  return list;
}

TOutputMode SelectedMode(const QComboBox *list) {
  // currentIndex is -1 for an empty or unset list; the clamp turns that, or any index past
  // omToggle, into a valid mode.
  return static_cast<TOutputMode>(std::clamp(list->currentIndex(), 0, static_cast<int>(omToggle)));
}

TDialogButtons MakeDialogButtons(QWidget *parent) {
  const auto make = [parent](const QString &name, const QString &caption, const QIcon &icon = {}) {
    auto *button = new QPushButton(icon, caption, parent);
    button->setObjectName(name);
    return button;
  };
  // Braced in the struct's member order, so the buttons are made Help, Cancel, OK.
  const TDialogButtons buttons{
      make("HelpButton", "&Help", parent->style()->standardIcon(QStyle::SP_DialogHelpButton)),
      make("CancelButton", "&Cancel"), make("OKButton", "&OK")};
  buttons.OK->setDefault(true);
  // F1 as in the main window, whose shortcut a modal dialog keeps from firing: this dialog's help.
  auto *helpKey = new QShortcut(QKeySequence::HelpContents, parent);
  QObject::connect(helpKey, &QShortcut::activated, buttons.Help, &QPushButton::click);
  return buttons;
}

bool IsRefusedCharacter(const QKeyEvent &key, const QString &allowed) {
  const QString text = key.text();
  if (text.isEmpty())
    return false;
  const QChar c = text.front();
  // Control characters and DEL are never refused, nor are keys with no text such as arrows or lone
  // modifiers; only the first character is checked.
  if (c.unicode() < 0x20 || c.unicode() == 0x7F)
    return false;
  return !allowed.contains(c);
}

void SetTextQuietly(QLineEdit *edit, const QString &text) {
  // Identical text returns early, leaving the caret and selection untouched.
  if (edit->text() == text)
    return;
  const int caret = edit->cursorPosition();
  const QSignalBlocker quiet(edit);
  edit->setText(text);
  // The caret is held within the new text: caret 5 with new text "12" goes to 2.
  edit->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
}
