/*
 * Builds the read-only differences table and the resizable dialog that shows it, with a count
 * label above and a default Close button. The table helpers are free functions that take any
 * table: create it with NewDifferencesTable, append rows with AddDifferenceRows, then call
 * FitDifferencesTable once the rows are in. ShowComparison shows an information box when there are
 * no differences, and the modal form otherwise.
 */
#include "ui/CompareForm.h"

#include "ui/MessageBoxes.h"
#include "ui/WidgetHelpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem *Cell(const std::string &text) {
  auto *cell = new QTableWidgetItem(Latin1Text(text));
  // Enabled and selectable but without the editable flag, so cells can be picked but not changed.
  cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return cell;
}

QString CountText(std::size_t count) {
  // Only exactly one takes the singular: 0 gives "0 differences".
  return count == 1 ? QStringLiteral("1 difference") : QStringLiteral("%1 differences").arg(count);
}

} // namespace

QTableWidget *NewDifferencesTable(QWidget *parent, const QStringList &captions) {
  auto *table = new QTableWidget(0, 3, parent);
  table->setObjectName(QStringLiteral("DifferencesTable"));
  SetAccessibleText(table, QStringLiteral("Differences"));
  table->setHorizontalHeaderLabels(captions);
  table->verticalHeader()->hide();
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  return table;
}

void AddDifferenceRows(QTableWidget &table, std::span<const TConfigDifference> differences) {
  for (const TConfigDifference &difference : differences) {
    // Rows go after any already present, so two calls append both lists.
    const int row = table.rowCount();
    table.insertRow(row);
    table.setItem(row, 0, Cell(difference.Item));
    table.setItem(row, 1, Cell(ShownValue(difference.Left)));
    table.setItem(row, 2, Cell(ShownValue(difference.Right)));
  }
}

void FitDifferencesTable(QTableWidget &table) {
  // Columns are sized to the rows already present, so it must run after the rows are added; the
  // last column then stretches to take the remaining width.
  table.resizeColumnsToContents();
  table.horizontalHeader()->setStretchLastSection(true);
}

TCompareForm::TCompareForm(QWidget *owner, const std::vector<TConfigDifference> &differences)
    : QDialog(owner) {
  setObjectName(QStringLiteral("CompareForm"));
  setWindowTitle(QString::fromLatin1(CompareCaption));
  setSizeGripEnabled(true);

  auto *count = new QLabel(CountText(differences.size()), this);
  count->setObjectName(QStringLiteral("DifferenceCountLabel"));

  DifferencesTable = NewDifferencesTable(
      this, {QStringLiteral("Item"), QStringLiteral("In the window"), QStringLiteral("In the decoder")});
  AddDifferenceRows(*DifferencesTable, differences);
  FitDifferencesTable(*DifferencesTable);

  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setDefault(true);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(count);
  layout->addWidget(DifferencesTable, 1);
  layout->addWidget(CloseButton, 0, Qt::AlignRight);
  resize(560, 400);
}

void ShowComparison(QWidget *owner, const std::vector<TConfigDifference> &differences) {
  if (differences.empty()) {
    MessageBoxes().Show(owner, QString::fromLatin1(CompareEqualText), QString::fromLatin1(CompareCaption),
                        IMessageBoxes::TIcon::Information, IMessageBoxes::TButtons::OK);
    return;
  }
  // exec blocks until the form is closed, and the form is destroyed on return.
  TCompareForm form(owner, differences);
  form.exec();
}
