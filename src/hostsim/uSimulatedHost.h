#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/uSimulatedIllustrator.h"
#include "platform/portable/uMemoryFileSystem.h"
#include "platform/portable/uMemoryRegistry.h"
#include "platform/portable/uProcessComRuntime.h"
#include "platform/uPlatform.h"

namespace lumar::hostsim {

// The built-in simulated installation. Its ProgID and server path name the simulated host, so
// the version list, the discovery log and the connection texts all say so.
inline constexpr char kBuiltInProgID[] = "Illustrator.Application.Simulated";
inline constexpr char kBuiltInClassID[] = "{4C554D41-5253-494D-8029-494C4C555354}";
inline constexpr char kBuiltInServer[] = "C:\\Program Files\\Lumar\\Simulated Illustrator\\Illustrator.exe";

// One registered Illustrator version, as an installer leaves it in the registry and on disk.
struct TSimulatedInstall {
  std::string ProgID = kBuiltInProgID;
  std::string ClassID = kBuiltInClassID;
  // The server file; it exists (with FileMajor in its version resource) when ServerFileExists.
  std::string ServerPath = kBuiltInServer;
  // LocalServer32's default value; empty means the quoted ServerPath followed by " /Automation".
  std::string ServerCommand;
  bool ServerFileExists = true;
  int FileMajor = 29;  // 0: the file has no readable version resource
  // Registry views and root the keys are written to (under Software\Classes).
  std::vector<platform::TRegistryView> Views{platform::rv64};
  platform::TRegistryRoot Root = platform::rrLocalMachine;
  // Also registers "Illustrator.Application" (same class) with CurVer naming ProgID.
  bool VersionIndependent = true;
  // Whether starting an instance works (a COM class factory is registered).
  bool Launchable = true;
  // What instances of this installation report.
  TSimulatedAppInfo App;
};

// The built-in installation: Illustrator 29, simulated.
TSimulatedInstall BuiltInInstall();

// An in-memory registry, file system and COM runtime, made the current platform for the
// environment's lifetime (TScopedPlatform; threading stays as it was). Starts empty: add
// installations and running instances to build the situation a test needs. Create and
// destroy it on one thread, before and after the threads that use the platform.
class TSimulatedEnvironment {
 public:
  TSimulatedEnvironment();
  ~TSimulatedEnvironment();
  TSimulatedEnvironment(const TSimulatedEnvironment&) = delete;
  TSimulatedEnvironment& operator=(const TSimulatedEnvironment&) = delete;

  platform::TMemoryRegistry& Registry() { return FRegistry; }
  platform::TMemoryFileSystem& Files() { return FFiles; }
  platform::TProcessComRuntime& Com() { return FCom; }

  // Writes the registry keys and the server file of Install and, when it is launchable,
  // registers the class so that CreateInstance starts a new simulated application.
  void AddInstall(const TSimulatedInstall& Install);
  // A new simulated application reporting Install.App, registered as the running instance
  // of Install.ClassID (replacing any earlier one).
  std::shared_ptr<TSimulatedIllustrator> StartInstance(const TSimulatedInstall& Install);
  // Removes the running instance of ClassID and disconnects it, as if Illustrator quit.
  void StopInstance(const std::string& ClassID);
  // The running instance of ClassID, or null.
  std::shared_ptr<TSimulatedIllustrator> RunningInstance(const std::string& ClassID) const;
  // Every application started through CreateInstance so far, oldest first.
  std::vector<std::shared_ptr<TSimulatedIllustrator>> Launched() const;

 private:
  platform::TMemoryRegistry FRegistry;
  platform::TMemoryFileSystem FFiles;
  platform::TProcessComRuntime FCom;
  std::unique_ptr<platform::TScopedPlatform> FScope;
  mutable std::mutex FLock;
  std::vector<std::shared_ptr<TSimulatedIllustrator>> FLaunched;
};

// Installs the built-in simulated Illustrator for the rest of the process: the registry keys
// of BuiltInInstall() (64-bit view, local machine, with "Illustrator.Application" and CurVer),
// its server file and COM class, and one running instance, so that discovery lists it and a
// connection attaches without starting anything. Idempotent; returns the environment.
// Call it on the main thread before other threads use the platform.
TSimulatedEnvironment& InstallBuiltInHost();

}  // namespace lumar::hostsim
