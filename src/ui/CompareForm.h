#pragma once

#include "model/ConfigComparison.h"

#include <QDialog>
#include <QStringList>

#include <span>
#include <vector>

class QPushButton;
class QTableWidget;

inline constexpr const char *CompareCaption = "Compare with Decoder";
inline constexpr const char *CompareEqualText =
    "The decoder holds the same settings and codes as the window.";

// The differences between the window and the decoder, one a row: Item, In the window, In the
// decoder. Resizable, so long lists and long choice texts can be read whole.
class TCompareForm : public QDialog {
  Q_OBJECT
public:
  TCompareForm(QWidget *owner, const std::vector<TConfigDifference> &differences);

  QTableWidget *DifferencesTable = nullptr;
  QPushButton *CloseButton = nullptr;
};

// A read-only table of differences, one a row, under the three column captions; resizable
// columns, whole rows selected. The review of a Send shows its plan in the same table.
QTableWidget *NewDifferencesTable(QWidget *parent, const QStringList &captions);
// Appends one row for each difference: its item, its left value, its right value.
void AddDifferenceRows(QTableWidget &table, std::span<const TConfigDifference> differences);
// Sizes the columns to what the rows hold, the last one taking the rest of the width.
void FitDifferencesTable(QTableWidget &table);

// Shows the differences in a TCompareForm, or the equal message when there are none.
void ShowComparison(QWidget *owner, const std::vector<TConfigDifference> &differences);
