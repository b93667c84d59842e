/*
 * Builds a modal dialog with three length-limited line edits filled from a TDecoderNames, and OK
 * and Cancel buttons wired to accept and reject. Execute creates the dialog on the stack and runs
 * it. It writes the cleaned texts back into the caller's names only when OK was pressed and they
 * differ from what was passed in. Names() reads the edits and cleans each with the same limit its
 * edit enforces.
 */
#include "ui/DecoderDetailsForm.h"

#include "ui/WidgetHelpers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *AddField(QWidget *dialog, QFormLayout &form, const char *name, const QString &caption,
                    const std::string &text, int maxLength) {
  auto *edit = new QLineEdit(Utf8Text(text), dialog);
  edit->setObjectName(name);
  edit->setMaxLength(maxLength);
  // The label's object name comes from the edit's, so "SiteNameEdit" gets "SiteNameLabel"; the
  // edit is handed to MakeLabel with the caption.
  form.addRow(MakeLabel(dialog, QString(name).replace("Edit", "Label"), caption, edit), edit);
  return edit;
}

} // namespace

TDecoderDetails::TDecoderDetails(QWidget *owner, const TDecoderNames &names) : QDialog(owner) {
  setObjectName("DecoderDetailsForm");
  setWindowTitle(DecoderDetailsCaption);

  auto *form = new QFormLayout;
  SiteNameEdit = AddField(this, *form, "SiteNameEdit", "&Site", names.Site, MaxDecoderNameLength);
  DecoderNameEdit = AddField(this, *form, "DecoderNameEdit", "&Decoder", names.Decoder, MaxDecoderNameLength);
  NoteEdit = AddField(this, *form, "NoteEdit", "&Note", names.Note, MaxNoteLength);
  SiteNameEdit->setPlaceholderText("Smith St Office");
  DecoderNameEdit->setPlaceholderText("Front door");

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->setObjectName("Buttons");
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Buttons);
  setMinimumWidth(380);
}

TDecoderNames TDecoderDetails::Names() const {
  return {CleanUserText(Utf8String(SiteNameEdit->text()), MaxDecoderNameLength),
          CleanUserText(Utf8String(DecoderNameEdit->text()), MaxDecoderNameLength),
          CleanUserText(Utf8String(NoteEdit->text()), MaxNoteLength)};
}

bool TDecoderDetails::Execute(QWidget *owner, TDecoderNames &names) {
  TDecoderDetails dialog(owner, names);
  // Cancel returns false with `names` untouched. So does an OK whose cleaned names equal the ones
  // passed in, which means an unchanged OK reports no change.
  if (dialog.exec() != QDialog::Accepted || dialog.Names() == names)
    return false;
  // The dialog still exists after exec, so Names() reads the edits as they were left.
  names = dialog.Names();
  return true;
}
