#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/uPlatform.h"

namespace lumar::platform {

// A registry held in memory: the local-machine and current-user roots, each in a 64-bit and
// a 32-bit view. Key names keep the letter case they were created with and are looked up
// without regard to case. As on Windows, the classes root is a merged view of
// "Software\Classes" under the current user and under the local machine (the current user's
// key wins where both exist); writes to the classes root go to the local machine's.
// Thread-safe: discovery may read while a test edits.
class TMemoryRegistry final : public IRegistry {
 public:
  TMemoryRegistry();
  ~TMemoryRegistry() override;

  // Creates the key and its missing parents.
  void AddKey(TRegistryRoot Root, TRegistryView View, const std::string& Path);
  // Creates the key if needed and sets its default value.
  void SetDefault(TRegistryRoot Root, TRegistryView View, const std::string& Path,
                  const std::string& Value);
  // Deletes the key with its subkeys; nothing happens when it does not exist.
  void RemoveKey(TRegistryRoot Root, TRegistryView View, const std::string& Path);

  std::vector<std::string> SubkeyNames(TRegistryRoot Root, TRegistryView View,
                                       const std::string& Path) const override;
  std::optional<std::string> DefaultValue(TRegistryRoot Root, TRegistryView View,
                                          const std::string& Path) const override;

 private:
  struct TKey;
  TKey* Find(TRegistryRoot Root, TRegistryView View, const std::string& Path) const;
  TKey& Create(TRegistryRoot Root, TRegistryView View, const std::string& Path);

  mutable std::mutex FLock;
  std::unique_ptr<TKey> FRoots[2][2];  // [local machine, current user][64-bit, 32-bit]
};

}  // namespace lumar::platform
