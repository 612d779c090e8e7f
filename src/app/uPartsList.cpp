/*
 * Updates the list widget in place while the row count stays the same, so existing items survive
 * and unchanged ones are not touched; empty Rows clear the list.
 */
#include "app/uPartsList.h"

#include <QListWidget>
#include <QStringList>

namespace lumar {

void ShowPartsList(QListWidget& List, const std::vector<std::string>& Rows) {
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(Rows.size()));
  for (const std::string& row : Rows) rows << QString::fromStdString(row);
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
