/*
 * Stands in for an installed Illustrator by filling a simulated registry, file table and COM
 * layer, which the constructor hands to a platform scope. AddInstall writes the keys that lead
 * from ProgID to CLSID to server command, and can add a factory that creates an instance per
 * launch. StartInstance instead publishes a running instance under its class ID, where
 * RunningInstance and StopInstance find it.
 */
#include "hostsim/uSimulatedHost.h"

namespace lumar::hostsim {

TSimulatedInstall BuiltInInstall() { return TSimulatedInstall{}; }

TSimulatedEnvironment::TSimulatedEnvironment() : FCom(FRegistry, FFiles) {
  platform::TPlatform replacement;
  replacement.Registry = &FRegistry;
  replacement.Files = &FFiles;
  replacement.Com = &FCom;
  // The scope receives pointers to this object's own members, so they must stay valid for as long
  // as it uses them.
  FScope = std::make_unique<platform::TScopedPlatform>(replacement);
}

TSimulatedEnvironment::~TSimulatedEnvironment() = default;

void TSimulatedEnvironment::AddInstall(const TSimulatedInstall& Install) {
  // Quotes keep a path with spaces as one token: C:\A B\x.exe becomes "C:\A B\x.exe" /Automation.
  std::string command = Install.ServerCommand.empty() ? "\"" + Install.ServerPath + "\" /Automation"
                                                      : Install.ServerCommand;
  for (platform::TRegistryView view : Install.Views) {
    const std::string classes = "Software\\Classes\\";
    FRegistry.SetDefault(Install.Root, view, classes + Install.ProgID, Install.App.Name);
    FRegistry.SetDefault(Install.Root, view, classes + Install.ProgID + "\\CLSID", Install.ClassID);
    if (Install.VersionIndependent) {
      FRegistry.SetDefault(Install.Root, view, classes + "Illustrator.Application", Install.App.Name);
      FRegistry.SetDefault(Install.Root, view, classes + "Illustrator.Application\\CLSID", Install.ClassID);
      FRegistry.SetDefault(Install.Root, view, classes + "Illustrator.Application\\CurVer", Install.ProgID);
    }
    const std::string classKey = classes + "CLSID\\" + Install.ClassID;
    FRegistry.SetDefault(Install.Root, view, classKey, Install.App.Name);
    FRegistry.SetDefault(Install.Root, view, classKey + "\\LocalServer32", command);
    FRegistry.SetDefault(Install.Root, view, classKey + "\\ProgID", Install.ProgID);
  }
  if (Install.ServerFileExists) FFiles.AddFile(Install.ServerPath, Install.FileMajor);
  if (Install.Launchable) {
    TSimulatedAppInfo info = Install.App;
    // Captures a copy of the app info, so Install may go away, but also this, so the factory must
    // not run after the environment is gone.
    FCom.RegisterClassFactory(Install.ClassID, [this, info]() -> platform::TAutomationApp {
      auto app = std::make_shared<TSimulatedIllustrator>(info);
      std::lock_guard<std::mutex> guard(FLock);
      FLaunched.push_back(app);
      return app;
    });
  }
}

std::shared_ptr<TSimulatedIllustrator> TSimulatedEnvironment::StartInstance(const TSimulatedInstall& Install) {
  auto app = std::make_shared<TSimulatedIllustrator>(Install.App);
  FCom.RegisterActiveObject(Install.ClassID, app);
  return app;
}

void TSimulatedEnvironment::StopInstance(const std::string& ClassID) {
  // Looked up before the revocation, which removes the entry the lookup needs; null if nothing
  // suitable is running.
  auto app = RunningInstance(ClassID);
  FCom.RevokeActiveObject(ClassID);
  if (app) app->Disconnect();
}

std::shared_ptr<TSimulatedIllustrator> TSimulatedEnvironment::RunningInstance(const std::string& ClassID) const {
  return std::dynamic_pointer_cast<TSimulatedIllustrator>(FCom.ActiveObject(ClassID));
}

std::vector<std::shared_ptr<TSimulatedIllustrator>> TSimulatedEnvironment::Launched() const {
  // The copy is made under the lock that the factory takes to append.
  std::lock_guard<std::mutex> guard(FLock);
  return FLaunched;
}

TSimulatedEnvironment& InstallBuiltInHost() {
  // Initialised once, even with concurrent first calls; later calls return the same environment.
  static TSimulatedEnvironment* environment = [] {
    auto* created = new TSimulatedEnvironment();  // lives until the process ends
    created->AddInstall(BuiltInInstall());
    created->StartInstance(BuiltInInstall());
    return created;
  }();
  return *environment;
}

}  // namespace lumar::hostsim
