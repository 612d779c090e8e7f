#pragma once

// The rows of the window's parts list: "%d. %s" per part (position counted from 1, the
// part's name), "%d. %s (yerleşmedi)" for the parts a layout left unplaced; after them one
// "Düzeltildi: NAME — …" row for each part whose drawing reading had to resolve.

#include <cstdint>
#include <vector>

#include "nesting/uNestModels.h"

class QListWidget;

namespace lumar {

// Brings List to one row per part of Parts and one per correction, marking the rows whose
// indexes are in Unplaced (indexes outside Parts are ignored). A list with another number of
// rows is refilled in one insertion, which lays the view out once rather than once per row;
// otherwise only rows whose text changes are rewritten.
void ShowPartsList(QListWidget& List, const std::vector<TNestPart>& Parts,
                   const std::vector<std::int32_t>& Unplaced = {});

}  // namespace lumar
