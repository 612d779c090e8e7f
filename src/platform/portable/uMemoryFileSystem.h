#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/uPlatform.h"

namespace lumar::platform {

// Files that exist only by name, each with the major product version of its version resource.
// Paths are compared as Windows compares them: without regard to letter case, with "/" and
// "\" alike. Thread-safe.
class TMemoryFileSystem final : public IFileSystem {
 public:
  // ProductMajor 0 stands for a file without a readable version resource.
  void AddFile(const std::string& Path, int ProductMajor = 0);
  void RemoveFile(const std::string& Path);

  bool FileExists(const std::string& Path) const override;
  int ProductMajorVersion(const std::string& Path) const override;

 private:
  mutable std::mutex FLock;
  std::map<std::string, int> FFiles;  // normalised path -> product major
};

}  // namespace lumar::platform
