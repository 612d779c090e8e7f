#pragma once

// The message a DXF text is refused with, for tests of the reader.

#include <string>

#include "formats/dxf/uDxfRead.h"

namespace lumar::formats {

// The EDxfError's text, or "" when the text is read.
inline std::string ErrorOf(const std::string& Text) {
  try {
    ReadDxf(Text);
  } catch (const EDxfError& error) {
    return error.what();
  }
  return "";
}

}  // namespace lumar::formats
