#pragma once

// Finding the Illustrator versions registered for COM automation and connecting to one.
// Everything goes through platform::CurrentPlatform(): the registry and the file system for
// discovery, the COM runtime for the connection. Discovery runs on any thread and changes
// nothing; a connection is used only on the thread that made it, which must have a COM
// apartment.

#include <string>
#include <vector>

#include "platform/uPlatform.h"

namespace lumar {

struct TIllustratorInstall {
  std::string ProgID;     // "Illustrator.Application.<n>", or the bare name when no versioned one is known
  std::string Server;     // full path of the registered local server ("...\\Illustrator.exe")
  std::string ClassID;    // registry text form, braces included
  int ExpectedMajor = 0;  // major product version of Server; 0 when unreadable

  // "Illustrator 27  (Illustrator.Application.27)", or the bare ProgID without a major version.
  std::string DisplayName() const;
};

// Every registered installation, each (class ID, server) pair once, newest major version
// first, then by ProgID (letter case ignored). Empty when there is none.
std::vector<TIllustratorInstall> DiscoverIllustrator();

// Attaches to the running instance of Install.ProgID, or starts one when AllowLaunch, and
// checks that it reports the expected major version. Version receives the application's
// version text. Raises Exception with the user's text, or the COM runtime's EOleSysError.
platform::TAutomationApp ConnectIllustrator(const TIllustratorInstall& Install, bool AllowLaunch,
                                            std::string& Version);

// SelectedIndex >= 0 connects to that entry; a negative index tries every entry without
// launching and, failing that, launches the first one when AllowLaunch.
platform::TAutomationApp ConnectPreferredIllustrator(const std::vector<TIllustratorInstall>& Installs,
                                                     int SelectedIndex, bool AllowLaunch,
                                                     std::string& Version);

// Default value of Key (a path under Root, a leading backslash allowed) in View; empty when
// the key cannot be opened or has no default value.
std::string ReadDefault(const platform::IRegistry& Registry, platform::TRegistryRoot Root,
                        platform::TRegistryView View, const std::string& Key);

// The executable path of a LocalServer32 command line, without quotes and arguments.
std::string ServerFile(const std::string& Command);

// Major product version from the file's version resource; 0 when it cannot be read.
int ServerMajor(const std::string& FileName);

}  // namespace lumar
