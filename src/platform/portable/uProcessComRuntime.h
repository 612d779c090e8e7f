#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/uPlatform.h"

namespace lumar::platform {

// Creates a new instance of a registered class, as a local server launch would.
using TClassFactory = std::function<TAutomationApp()>;

// COM activation within this process. ProgIDs resolve through the registry it is given,
// exactly as CLSIDFromProgID reads the classes root; a class ID names a factory (the
// "executable") and at most one running instance (the running-object table). Creating an
// instance checks that the class's LocalServer32 file exists, calls the factory, and registers
// the new instance as running when none is, as a launched server registers itself.
// Apartments are counted per thread; activation on a thread without one fails with
// CO_E_NOTINITIALIZED. Failures raise EOleSysError with Windows' codes and Turkish texts.
// Thread-safe.
class TProcessComRuntime final : public IComRuntime {
 public:
  TProcessComRuntime(const IRegistry& Registry, const IFileSystem& Files);

  void RegisterClassFactory(const std::string& ClassID, TClassFactory Factory);
  void RevokeClassFactory(const std::string& ClassID);
  void RegisterActiveObject(const std::string& ClassID, TAutomationApp App);
  void RevokeActiveObject(const std::string& ClassID);
  // The running instance of a class, or null.
  TAutomationApp ActiveObject(const std::string& ClassID) const;
  // Makes every later InitializeApartment return Code (a failure code) until reset with nullopt.
  void FailInitialization(std::optional<std::int32_t> Code);

  std::int32_t InitializeApartment() override;
  void Uninitialize() override;
  std::string ErrorText(std::int32_t Code) const override;
  std::string ClassIdFromProgID(const std::string& ProgID) override;
  TAutomationApp GetActiveObject(const std::string& ProgID) override;
  TAutomationApp CreateInstance(const std::string& ProgID) override;
  std::string NewGuid() override;

 private:
  void RequireApartment() const;

  const IRegistry& FRegistry;
  const IFileSystem& FFiles;
  mutable std::mutex FLock;
  std::map<std::string, TClassFactory> FFactories;     // by upper-case class ID
  std::map<std::string, TAutomationApp> FRunning;      // by upper-case class ID
  std::map<std::thread::id, int> FApartments;          // initialisations per thread
  std::optional<std::int32_t> FInitFailure;
};

// Canonical registry text of a class ID ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper
// case), or nullopt when Text is not one.
std::optional<std::string> NormaliseClassId(const std::string& Text);

// The executable path of a LocalServer32 command line: the quoted part when it starts with a
// quote, else everything up to and including ".exe", else the whole trimmed text.
std::string ServerExecutable(const std::string& Command);

[[noreturn]] void RaiseSubstituteError(std::int32_t Code);

}  // namespace lumar::platform
