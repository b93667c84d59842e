#pragma once

#include "model/DecoderConfiguration.h"

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

inline constexpr const char *DecoderDetailsCaption = "Decoder Details";

// The site's and the decoder's names and the decoder's note, which the backups, the journal and
// the History window know the decoder by. OK keeps them cleaned as the users' names are; Cancel
// changes nothing.
class TDecoderDetails : public QDialog {
  Q_OBJECT
public:
  TDecoderDetails(QWidget *owner, const TDecoderNames &names);

  // The names as entered, cleaned and within their limits.
  TDecoderNames Names() const;

  // Shows the dialog for `names`; true (and `names` changed) when OK took a change.
  static bool Execute(QWidget *owner, TDecoderNames &names);

  QLineEdit *SiteNameEdit = nullptr;
  QLineEdit *DecoderNameEdit = nullptr;
  QLineEdit *NoteEdit = nullptr;
  QDialogButtonBox *Buttons = nullptr;
};
