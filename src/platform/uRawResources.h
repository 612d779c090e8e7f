#pragma once

// Raw data compiled into the program by lumar_embed_resource() (cmake/EmbedResource.cmake).
// Builds outside Windows register each blob at start-up through a generated source file;
// Windows builds use RCDATA resources instead and never consult this table.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumar::platform {

// Registers Data under Name during static initialisation. Data must live for the whole run
// (the generated files pass static arrays). A second registration of a name is ignored.
struct TRawResourceRegistration {
  TRawResourceRegistration(const char* Name, const unsigned char* Data, std::size_t Size);
};

// The registered bytes, or nullopt when nothing was registered under Name.
std::optional<std::string_view> FindRegisteredResource(const std::string& Name);

}  // namespace lumar::platform
