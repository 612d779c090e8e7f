#pragma once

// The layout as a picture file, for "lumar nest --preview".

#include <string>

#include "nesting/uNestModels.h"

namespace lumar {

// Draws the layout as the window's preview does into a PNG file whose longer side is 1600
// pixels. Raises Exception when the file cannot be written, or when the program was built
// without the window (its drawing code comes with it).
void WritePreviewImage(const TNestResult& Layout, const std::string& Path);

}  // namespace lumar
