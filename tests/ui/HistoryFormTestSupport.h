#pragma once

#include "ui/HistoryForm.h"

#include <QString>
#include <QTreeWidget>

// Chooses, in the History window, the line of `backup` under whichever decoder lists it; false
// when no line holds it.
inline bool ChooseBackupLine(THistoryForm &history, const QString &backup) {
  for (int decoder = 0; decoder < history.DecodersList->topLevelItemCount(); ++decoder) {
    history.ChooseDecoder(decoder);
    for (int line = 0; line < history.EntriesList->topLevelItemCount(); ++line) {
      QTreeWidgetItem *item = history.EntriesList->topLevelItem(line);
      if (!backup.isEmpty() && item->data(0, THistoryForm::BackupRole).toString() == backup) {
        history.EntriesList->setCurrentItem(item);
        return true;
      }
    }
  }
  return false;
}
