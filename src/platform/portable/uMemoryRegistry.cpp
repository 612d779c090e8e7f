/*
 * Stores each root and view as a tree of keys and walks it one path part at a time. Reads go
 * through Find, which leaves the tree unchanged, and writes go through Create, which fills in
 * missing keys. Neither takes FLock, so the public methods must hold it before calling them. Reads
 * of the classes root look under the current user and then the local machine, while writes and
 * removals go to the local machine alone.
 */
#include "platform/portable/uMemoryRegistry.h"

#include <algorithm>

namespace lumar::platform {

struct TMemoryRegistry::TKey {
  std::string Name;
  std::optional<std::string> Default;
  std::map<std::string, std::unique_ptr<TKey>> Subkeys;  // by lower-case name, so sorted
};

namespace {

std::string Lower(const std::string& Text) {
  std::string result = Text;
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return result;
}

std::vector<std::string> SplitPath(const std::string& Path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : Path) {
    if (c == '\\') {
      // Empty parts are dropped, so leading, trailing and doubled backslashes do not matter:
      // "\A\\B\" gives A and B. RemoveKey relies on this for its parent path.
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string ClassesPath(const std::string& Path) { return "Software\\Classes\\" + Path; }

}  // namespace

TMemoryRegistry::TMemoryRegistry() {
  for (auto& root : FRoots)
    for (auto& view : root) view = std::make_unique<TKey>();
}

TMemoryRegistry::~TMemoryRegistry() = default;

// Callers must translate rrClassesRoot first, because here it would select the local machine's
// tree without the "Software\Classes" prefix. An empty path gives the root key, and a missing part
// gives null.
TMemoryRegistry::TKey* TMemoryRegistry::Find(TRegistryRoot Root, TRegistryView View,
                                             const std::string& Path) const {
  TKey* key = FRoots[Root == rrCurrentUser ? 1 : 0][View == rv32 ? 1 : 0].get();
  for (const auto& part : SplitPath(Path)) {
    auto found = key->Subkeys.find(Lower(part));
    if (found == key->Subkeys.end()) return nullptr;
    key = found->second.get();
  }
  return key;
}

TMemoryRegistry::TKey& TMemoryRegistry::Create(TRegistryRoot Root, TRegistryView View,
                                               const std::string& Path) {
  if (Root == rrClassesRoot) return Create(rrLocalMachine, View, ClassesPath(Path));
  TKey* key = FRoots[Root == rrCurrentUser ? 1 : 0][View == rv32 ? 1 : 0].get();
  for (const auto& part : SplitPath(Path)) {
    auto& slot = key->Subkeys[Lower(part)];
    // The name is set only on creation, so adding "APP" after "App" reaches the same key and keeps
    // "App".
    if (!slot) {
      slot = std::make_unique<TKey>();
      slot->Name = part;
    }
    key = slot.get();
  }
  return *key;
}

void TMemoryRegistry::AddKey(TRegistryRoot Root, TRegistryView View, const std::string& Path) {
  std::lock_guard<std::mutex> guard(FLock);
  Create(Root, View, Path);
}

void TMemoryRegistry::SetDefault(TRegistryRoot Root, TRegistryView View,
                                 const std::string& Path, const std::string& Value) {
  std::lock_guard<std::mutex> guard(FLock);
  Create(Root, View, Path).Default = Value;
}

void TMemoryRegistry::RemoveKey(TRegistryRoot Root, TRegistryView View,
                                const std::string& Path) {
  if (Root == rrClassesRoot) {
    // This call comes before FLock is taken, since std::mutex must not be locked twice by one
    // thread.
    RemoveKey(rrLocalMachine, View, ClassesPath(Path));
    return;
  }
  std::lock_guard<std::mutex> guard(FLock);
  auto parts = SplitPath(Path);
  // An empty path means the root itself, which has no parent to be erased from and must stay.
  if (parts.empty()) return;
  std::string last = Lower(parts.back());
  parts.pop_back();
  std::string parentPath;
  for (const auto& part : parts) parentPath += part + "\\";
  if (TKey* parent = Find(Root, View, parentPath)) parent->Subkeys.erase(last);
}

std::vector<std::string> TMemoryRegistry::SubkeyNames(TRegistryRoot Root, TRegistryView View,
                                                      const std::string& Path) const {
  std::lock_guard<std::mutex> guard(FLock);
  std::map<std::string, std::string> names;  // lower-case -> name as created
  auto collect = [&](const TKey* key) {
    if (!key) return;
    // emplace keeps the first entry for a name, so the current user's spelling wins when both
    // trees hold the key.
    for (const auto& [lower, child] : key->Subkeys) names.emplace(lower, child->Name);
  };
  if (Root == rrClassesRoot) {
    collect(Find(rrCurrentUser, View, ClassesPath(Path)));
    collect(Find(rrLocalMachine, View, ClassesPath(Path)));
  } else {
    collect(Find(Root, View, Path));
  }
  std::vector<std::string> result;
  result.reserve(names.size());
  for (auto& entry : names) result.push_back(entry.second);
  return result;
}

std::optional<std::string> TMemoryRegistry::DefaultValue(TRegistryRoot Root, TRegistryView View,
                                                         const std::string& Path) const {
  std::lock_guard<std::mutex> guard(FLock);
  const TKey* key = nullptr;
  if (Root == rrClassesRoot) {
    key = Find(rrCurrentUser, View, ClassesPath(Path));
    // The fallback depends on the key, not its value: a current-user key without a default hides
    // the machine's default and gives nullopt.
    if (!key) key = Find(rrLocalMachine, View, ClassesPath(Path));
  } else {
    key = Find(Root, View, Path);
  }
  if (!key) return std::nullopt;
  return key->Default;
}

}  // namespace lumar::platform
