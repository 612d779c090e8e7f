/*
 * Builds all the row texts first, parts and then corrections, and only afterwards touches the
 * widget, so an unchanged list causes no item updates.
 */
#include "app/uPartsList.h"

#include <QListWidget>
#include <QStringList>

#include "app/uNestSummary.h"

namespace lumar {

void ShowPartsList(QListWidget& List, const std::vector<TNestPart>& Parts, const std::vector<std::int32_t>& Unplaced) {
  const int count = static_cast<int>(Parts.size());
  std::vector<bool> unplaced(Parts.size(), false);
  for (const std::int32_t index : Unplaced) {
    // The sign is tested before the cast, since a negative index would become a huge unsigned one.
    if (index >= 0 && index < count) unplaced[static_cast<std::size_t>(index)] = true;
  }
  QStringList rows;
  rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    const QString name = QString::fromStdString(Parts[static_cast<std::size_t>(i)].Name);
    // Both values go into one arg call, which replaces them in a single pass; with chained calls a
    // part name containing "%1" would itself be substituted.
    rows << (unplaced[static_cast<std::size_t>(i)]
                 ? QStringLiteral("%1. %2 (yerleşmedi)").arg(QString::number(i + 1), name)
                 : QStringLiteral("%1. %2").arg(QString::number(i + 1), name));
  }
  for (const TNestPart& part : Parts) {
    if (const std::string line = CorrectionLine(part); !line.empty()) rows << QString::fromStdString(line);
  }
  if (List.count() != rows.size()) {
    List.clear();
    List.addItems(rows);
    return;
  }
  for (int i = 0; i < rows.size(); ++i) {
    QListWidgetItem* item = List.item(i);
    if (item->text() != rows[i]) item->setText(rows[i]);
  }
}

}  // namespace lumar
