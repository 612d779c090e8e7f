#pragma once

#include <cstdint>
#include <string>

namespace lumar::platform {

// The text a Turkish Windows gives for a result code, for the codes the substitutes raise;
// "Bilinmeyen hata (0x…)" for any other code.
std::string SubstituteErrorText(std::int32_t Code);

}  // namespace lumar::platform
