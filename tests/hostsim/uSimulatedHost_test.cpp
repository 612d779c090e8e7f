/*
 * Exercises the simulated COM host through the platform services that application code uses. A
 * test describes an install, adds it to an environment, then reads the outcome back from the
 * registry, the file system and COM activation. Constructing an environment swaps the process-wide
 * platform and destroying it puts the previous one back, so scope decides which host a call
 * reaches. The built-in host is instead one shared environment handed out by reference.
 */
#include "hostsim/uSimulatedHost.h"

#include <gtest/gtest.h>

#include "platform/uComErrors.h"

namespace lumar::hostsim {
namespace {

using platform::CurrentPlatform;
using platform::rrClassesRoot;
using platform::rrCurrentUser;
using platform::rv32;
using platform::rv64;

// Turns a COM failure into its error code so that a test can compare it. A call that returns
// normally gives 0, which differs from the failure codes expected here; an exception of another
// type passes through and fails the test.
std::int32_t RaisedCode(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const platform::EOleSysError& error) {
    return error.Code;
  }
  return 0;
}

// Initialises the COM apartment of the test's thread for the test's duration.
struct TApartment {
  TApartment() { CurrentPlatform().Com->InitializeApartment(); }
  ~TApartment() { CurrentPlatform().Com->Uninitialize(); }
};

TEST(BuiltInHost, IsRegisteredRunningAndSaysItIsSimulated) {
  TSimulatedEnvironment& environment = InstallBuiltInHost();
  EXPECT_EQ(&InstallBuiltInHost(), &environment);
  const auto& registry = *CurrentPlatform().Registry;
  EXPECT_EQ(registry.DefaultValue(rrClassesRoot, rv64, "Illustrator.Application\\CurVer"), kBuiltInProgID);
  EXPECT_EQ(registry.DefaultValue(rrClassesRoot, rv64, "Illustrator.Application\\CLSID"), kBuiltInClassID);
  EXPECT_EQ(registry.DefaultValue(rrClassesRoot, rv64, "Illustrator.Application.Simulated\\CLSID"), kBuiltInClassID);
  auto command = registry.DefaultValue(rrClassesRoot, rv64, std::string("CLSID\\") + kBuiltInClassID + "\\LocalServer32");
  // An assertion rather than an expectation, because the optional is dereferenced next.
  ASSERT_TRUE(command.has_value());
  const std::string server = platform::ServerExecutable(*command);
  EXPECT_EQ(server, kBuiltInServer);
  EXPECT_NE(server.find("Simulated"), std::string::npos);
  EXPECT_TRUE(CurrentPlatform().Files->FileExists(server));
  EXPECT_EQ(CurrentPlatform().Files->ProductMajorVersion(server), 29);

  TApartment apartment;
  auto& com = *CurrentPlatform().Com;
  auto running = com.GetActiveObject(kBuiltInProgID);
  EXPECT_EQ(com.GetActiveObject("Illustrator.Application"), running);
  EXPECT_EQ(running->Version(), "29.0.0");
  EXPECT_EQ(running->DoJavaScript("app.buildNumber + ' ' + app.path"),
            "simulated C:\\Program Files\\Lumar\\Simulated Illustrator");
  // Creating an instance starts a second application even though one is already running.
  // Launched() lists just the created one, so the count is 1, not 2.
  auto launched = com.CreateInstance(kBuiltInProgID);
  EXPECT_NE(launched, running);
  ASSERT_EQ(environment.Launched().size(), 1u);
  EXPECT_EQ(environment.Launched()[0], launched);
}

TEST(SimulatedEnvironment, StartsEmptyAndRestoresThePlatformItReplaced) {
  // A copy, so that it keeps the old service pointers while the environment has its own installed.
  const platform::TPlatform before = CurrentPlatform();
  {
    TSimulatedEnvironment environment;
    EXPECT_EQ(CurrentPlatform().Registry, &environment.Registry());
    EXPECT_EQ(CurrentPlatform().Com, &environment.Com());
    // The thread service is carried over from the previous platform, not replaced.
    EXPECT_EQ(CurrentPlatform().Threads, before.Threads);
    EXPECT_TRUE(CurrentPlatform().Registry->SubkeyNames(rrClassesRoot, rv64, "").empty());
    EXPECT_EQ(RaisedCode([] { CurrentPlatform().Com->ClassIdFromProgID("Illustrator.Application"); }),
              platform::kHrInvalidClassString);
  }
  EXPECT_EQ(CurrentPlatform().Registry, before.Registry);
  EXPECT_EQ(CurrentPlatform().Com, before.Com);
}

TEST(SimulatedEnvironment, InstallsGoToTheRequestedViewsAndRoot) {
  TSimulatedEnvironment environment;
  TSimulatedInstall old;
  old.ProgID = "Illustrator.Application.27";
  old.ClassID = "{00000027-0000-0000-0000-000000000000}";
  old.ServerPath = "C:\\Adobe 27\\Illustrator.exe";
  old.FileMajor = 27;
  old.Views = {rv64, rv32};
  old.Root = rrCurrentUser;
  // Leaves out the plain "Illustrator.Application" key, which the lookup at the end expects to be
  // absent.
  old.VersionIndependent = false;
  environment.AddInstall(old);
  const auto& registry = environment.Registry();
  for (auto view : {rv64, rv32}) {
    EXPECT_EQ(registry.DefaultValue(rrCurrentUser, view, "Software\\Classes\\Illustrator.Application.27\\CLSID"),
              old.ClassID);
    // The install was written under the current user, yet its class is found through the classes
    // root, which also shows per-user registrations. The command is the quoted server path
    // followed by /Automation.
    EXPECT_EQ(registry.DefaultValue(rrClassesRoot, view, "CLSID\\" + old.ClassID + "\\LocalServer32"),
              "\"C:\\Adobe 27\\Illustrator.exe\" /Automation");
  }
  EXPECT_EQ(registry.DefaultValue(rrClassesRoot, rv64, "Illustrator.Application\\CLSID"), std::nullopt);
  EXPECT_EQ(environment.Files().ProductMajorVersion(old.ServerPath), 27);
}

TEST(SimulatedEnvironment, FixturesForConnectionFailures) {
  TSimulatedEnvironment environment;
  // Declared after the environment so that it is destroyed first: Uninitialize then reaches the
  // same COM service that was initialised.
  TApartment apartment;
  auto& com = environment.Com();

  TSimulatedInstall missingFile;
  missingFile.ProgID = "Illustrator.Application.26";
  missingFile.ClassID = "{00000026-0000-0000-0000-000000000000}";
  missingFile.ServerFileExists = false;
  missingFile.VersionIndependent = false;
  environment.AddInstall(missingFile);
  EXPECT_FALSE(environment.Files().FileExists(missingFile.ServerPath));
  EXPECT_EQ(RaisedCode([&] { com.CreateInstance(missingFile.ProgID); }), platform::kHrFileNotFound);

  TSimulatedInstall notLaunchable;
  notLaunchable.ProgID = "Illustrator.Application.25";
  notLaunchable.ClassID = "{00000025-0000-0000-0000-000000000000}";
  notLaunchable.ServerPath = "C:\\Other\\Illustrator.exe";
  notLaunchable.Launchable = false;
  notLaunchable.VersionIndependent = false;
  environment.AddInstall(notLaunchable);
  // The install is registered but nothing is running, so attaching and launching fail with
  // different codes.
  EXPECT_EQ(RaisedCode([&] { com.GetActiveObject(notLaunchable.ProgID); }), platform::kHrUnavailable);
  EXPECT_EQ(RaisedCode([&] { com.CreateInstance(notLaunchable.ProgID); }), platform::kHrServerExecFailure);

  TSimulatedInstall mismatch;
  // The ids keep their defaults, which are the built-in ones, so the lookups below use the
  // built-in constants.
  mismatch.App.Version = "25.0.0";
  environment.AddInstall(mismatch);
  auto running = environment.StartInstance(mismatch);
  EXPECT_EQ(com.GetActiveObject(kBuiltInProgID)->Version(), "25.0.0");
  EXPECT_EQ(environment.RunningInstance(kBuiltInClassID), running);

  environment.StopInstance(kBuiltInClassID);
  EXPECT_EQ(environment.RunningInstance(kBuiltInClassID), nullptr);
  EXPECT_EQ(RaisedCode([&] { com.GetActiveObject(kBuiltInProgID); }), platform::kHrUnavailable);
  // The pointer outlives the stopped application, but calls through it fail as a lost server.
  EXPECT_EQ(RaisedCode([&] { running->DoJavaScript("1"); }), platform::kHrServerUnavailable);

  // Launching registers the new application as the running one.
  auto launched = com.CreateInstance("Illustrator.Application");
  // Stopping the instance left the install registered, so a new launch works and reports the
  // configured version again.
  EXPECT_EQ(launched->Version(), "25.0.0");
  EXPECT_EQ(com.GetActiveObject(kBuiltInProgID), launched);
}

TEST(SimulatedEnvironment, ServerCommandCanNameAnotherProgram) {
  TSimulatedEnvironment environment;
  TSimulatedInstall wrong;
  // An explicit command is registered exactly as given, without the quotes and /Automation that a
  // command built from ServerPath gets.
  wrong.ServerCommand = "C:\\Windows\\notepad.exe /A";
  wrong.ServerPath = "C:\\Windows\\notepad.exe";
  environment.AddInstall(wrong);
  EXPECT_EQ(environment.Registry().DefaultValue(rrClassesRoot, rv64, std::string("CLSID\\") + kBuiltInClassID +
                                                                         "\\LocalServer32"),
            "C:\\Windows\\notepad.exe /A");
}

}  // namespace
}  // namespace lumar::hostsim
