// The platform of builds outside Windows: empty in-memory registry and file system, the
// in-process COM runtime over them, and standard-library threading. The built-in simulated
// Illustrator (hostsim) installs itself over these.

#include <langinfo.h>
#include <locale.h>

#include <filesystem>

#include "platform/portable/uMemoryFileSystem.h"
#include "platform/portable/uMemoryRegistry.h"
#include "platform/portable/uPortableThreading.h"
#include "platform/portable/uProcessComRuntime.h"
#include "platform/uComErrors.h"
#include "platform/uPlatform.h"
#include "platform/uRawResources.h"

namespace lumar::platform {

TPlatform& CurrentPlatform() {
  static TMemoryRegistry registry;
  static TMemoryFileSystem files;
  static TProcessComRuntime com(registry, files);
  static TPortableThreading threads;
  static TPlatform platform{&registry, &files, &com, &threads};
  return platform;
}

std::string LoadRawResource(const std::string& Name) {
  auto data = FindRegisteredResource(Name);
  if (!data) RaiseSubstituteError(kHrResourceNotFound);
  return std::string(*data);
}

std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::current_path(error) : exe.parent_path();
  return (folder / "").string();
}

std::vector<std::string> ProgramArguments(int Count, char** Values) {
  return std::vector<std::string>(Values + (Count > 0 ? 1 : 0), Values + (Count > 0 ? Count : 0));
}

void UseUtf8Console() {}

std::string UserDecimalSeparator() {
  // A private locale object: setlocale would change number formatting for the whole process.
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return ".";
  std::string separator = nl_langinfo_l(RADIXCHAR, user);
  freelocale(user);
  return separator.empty() ? "." : separator;
}

}  // namespace lumar::platform
