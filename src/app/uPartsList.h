#pragma once

// The window's parts list brought to a given set of rows (PartsListRows).

#include <string>
#include <vector>

class QListWidget;

namespace lumar {

// Brings List to Rows. A list with another number of rows is refilled in one insertion,
// which lays the view out once rather than once per row; otherwise only rows whose text
// changes are rewritten.
void ShowPartsList(QListWidget& List, const std::vector<std::string>& Rows);

}  // namespace lumar
