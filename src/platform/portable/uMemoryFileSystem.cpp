/*
 * Keeps file names in a map behind one lock, and passes each path through Normalise before storing
 * or looking it up.
 */
#include "platform/portable/uMemoryFileSystem.h"

namespace lumar::platform {
namespace {

// Folds ASCII letters only: "C:/App/X.EXE" becomes "c:\app\x.exe", while other bytes stay as they
// are.
std::string Normalise(const std::string& Path) {
  std::string result = Path;
  for (char& c : result) {
    if (c == '/') c = '\\';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

}  // namespace

void TMemoryFileSystem::AddFile(const std::string& Path, int ProductMajor) {
  std::lock_guard<std::mutex> guard(FLock);
  FFiles[Normalise(Path)] = ProductMajor;
}

void TMemoryFileSystem::RemoveFile(const std::string& Path) {
  std::lock_guard<std::mutex> guard(FLock);
  FFiles.erase(Normalise(Path));
}

bool TMemoryFileSystem::FileExists(const std::string& Path) const {
  std::lock_guard<std::mutex> guard(FLock);
  return !Path.empty() && FFiles.count(Normalise(Path)) > 0;
}

int TMemoryFileSystem::ProductMajorVersion(const std::string& Path) const {
  std::lock_guard<std::mutex> guard(FLock);
  auto found = FFiles.find(Normalise(Path));
  // An absent file also gives 0, so only FileExists can tell it from one without a version.
  return found == FFiles.end() ? 0 : found->second;
}

}  // namespace lumar::platform
