#pragma once

// The Windows facilities the program calls, each behind one small interface. Windows builds
// implement them on Win32/COM (win32/); every other build uses the portable substitutes
// (portable/), which the built-in simulated Illustrator fills. Tests swap in fixtures with
// TScopedPlatform. Strings are UTF-8 throughout.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/uExceptions.h"

namespace lumar::platform {

// A failed COM or system call: HRESULT-style code and the system's text for it.
class EOleSysError : public Exception {
 public:
  EOleSysError(const std::string& message, std::int32_t code) : Exception(message), Code(code) {}
  const char* ClassName() const noexcept override { return "EOleSysError"; }
  std::int32_t Code;
};

enum TRegistryRoot : std::uint8_t { rrLocalMachine = 0, rrCurrentUser = 1, rrClassesRoot = 2 };
// Which registry view a key is opened in (KEY_WOW64_64KEY / KEY_WOW64_32KEY).
enum TRegistryView : std::uint8_t { rv64 = 0, rv32 = 1 };

// Read-only registry. Paths are relative to the root, separated by backslashes, without a
// leading backslash ("Software\\Classes"). Letter case is ignored, as Windows does.
class IRegistry {
 public:
  virtual ~IRegistry() = default;
  // Direct subkey names; empty when the key cannot be opened.
  virtual std::vector<std::string> SubkeyNames(TRegistryRoot Root, TRegistryView View,
                                               const std::string& Path) const = 0;
  // The key's default value as text; nullopt when the key cannot be opened or has none.
  virtual std::optional<std::string> DefaultValue(TRegistryRoot Root, TRegistryView View,
                                                  const std::string& Path) const = 0;
};

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  virtual bool FileExists(const std::string& Path) const = 0;
  // Major product version from the file's version resource; 0 when it cannot be read.
  virtual int ProductMajorVersion(const std::string& Path) const = 0;
};

// Identity of a COM object (its IUnknown); two identities are the same object exactly when
// their pointers are equal. Holding one keeps the object alive.
using TObjectIdentity = std::shared_ptr<void>;

// The late-bound members of Illustrator's application object that the program calls.
// Every failure raises EOleSysError (a script that cannot run makes DoJavaScript fail).
// Not thread-safe: used only on the thread that obtained it.
class IAutomationApp {
 public:
  virtual ~IAutomationApp() = default;
  virtual std::string Version() = 0;
  virtual std::int32_t DocumentsCount() = 0;
  virtual TObjectIdentity ActiveDocumentIdentity() = 0;
  // Runs the code in the host's script engine; returns the last statement's value as text.
  virtual std::string DoJavaScript(const std::string& Code) = 0;
};
using TAutomationApp = std::shared_ptr<IAutomationApp>;

// COM apartment and activation. Result codes follow HRESULT: >= 0 success (S_FALSE = 1 means
// already initialised), < 0 failure.
class IComRuntime {
 public:
  virtual ~IComRuntime() = default;
  virtual std::int32_t InitializeApartment() = 0;  // single-threaded apartment
  virtual void Uninitialize() = 0;
  // The system's text for a result code.
  virtual std::string ErrorText(std::int32_t Code) const = 0;
  // Class ID in registry text form with braces; raises EOleSysError when not registered.
  virtual std::string ClassIdFromProgID(const std::string& ProgID) = 0;
  // The running instance registered for ProgID; raises EOleSysError when there is none.
  virtual TAutomationApp GetActiveObject(const std::string& ProgID) = 0;
  // Starts a new instance; raises EOleSysError on failure.
  virtual TAutomationApp CreateInstance(const std::string& ProgID) = 0;
  // A new GUID in registry text form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case).
  virtual std::string NewGuid() = 0;
};

// Manual- or auto-reset event with a wait that also ends when the calling thread's message
// queue receives input (MsgWaitForMultipleObjects on Windows).
class IEvent {
 public:
  virtual ~IEvent() = default;
  virtual void Set() = 0;
  virtual void Reset() = 0;
  // True when signalled within the timeout (0 = poll). Auto-reset events are consumed.
  virtual bool Wait(std::uint32_t TimeoutMs) = 0;
};

enum TWakeResult : std::uint8_t { wrSignalled = 0, wrMessages = 1, wrFailed = 2 };

class IThreading {
 public:
  virtual ~IThreading() = default;
  virtual std::unique_ptr<IEvent> CreateEvent(bool ManualReset) = 0;
  // Waits without timeout until Event is signalled (wrSignalled) or the calling thread's
  // message queue has input (wrMessages).
  virtual TWakeResult WaitForEventOrMessages(IEvent& Event) = 0;
  // Dispatches every pending message of the calling thread's queue.
  virtual void PumpMessages() = 0;
};

// Raw data embedded in the program (the bridge script "LUMAR_BRIDGE"); raises EOleSysError
// when absent.
std::string LoadRawResource(const std::string& Name);

// The folder of the running executable, with a trailing separator (the log folder); the
// current folder when it cannot be found.
std::string ExecutableFolder();

// The program's arguments after its name, as UTF-8. Windows hands a console program its
// arguments in the ANSI code page, so there they come from the UTF-16 command line instead.
std::vector<std::string> ProgramArguments(int Count, char** Values);

// Standard output and error (std::cout, std::cerr) that are consoles show the program's UTF-8
// text whatever the console's code page; files and pipes get the bytes as written. Windows
// only (elsewhere terminals take UTF-8); call once at start, before any output.
void UseUtf8Console();

// The user's decimal separator for numbers shown in the window ("," for Turkish settings);
// "." when the setting cannot be read. Never changes the process's locale.
std::string UserDecimalSeparator();

struct TPlatform {
  IRegistry* Registry = nullptr;
  IFileSystem* Files = nullptr;
  IComRuntime* Com = nullptr;
  IThreading* Threads = nullptr;
};

// The platform in use: the Windows one, or the portable substitutes elsewhere.
TPlatform& CurrentPlatform();

// Replaces parts of the current platform for its lifetime (tests, the simulated host).
class TScopedPlatform {
 public:
  explicit TScopedPlatform(const TPlatform& Replacement);
  ~TScopedPlatform();
  TScopedPlatform(const TScopedPlatform&) = delete;
  TScopedPlatform& operator=(const TScopedPlatform&) = delete;

 private:
  TPlatform FSaved;
};

}  // namespace lumar::platform
