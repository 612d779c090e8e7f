#pragma once

#include "platform/uPlatform.h"

namespace lumar::platform {

// The Windows registry, read-only, through RegOpenKeyExW with the view's WOW64 flag.
class TWin32Registry final : public IRegistry {
 public:
  std::vector<std::string> SubkeyNames(TRegistryRoot Root, TRegistryView View,
                                       const std::string& Path) const override;
  std::optional<std::string> DefaultValue(TRegistryRoot Root, TRegistryView View,
                                          const std::string& Path) const override;
};

// Files and their version resources (GetFileVersionInfoW).
class TWin32FileSystem final : public IFileSystem {
 public:
  bool FileExists(const std::string& Path) const override;
  int ProductMajorVersion(const std::string& Path) const override;
};

}  // namespace lumar::platform
