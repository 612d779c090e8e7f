#pragma once

// The log of the window modes: "--ui-test" writes its one line there, and a window that cannot
// start writes why. Shared by the window start of every toolkit.

#include <exception>
#include <string>
#include <vector>

namespace lumar {

// The log's path: the argument after "--ui-test" when given, else Startup.log beside the
// executable.
std::string StartupLogPath(const std::vector<std::string>& Args, bool SmokeTest);

// Creates (or overwrites) Path with one CR LF terminated line; raises Exception when it cannot.
void WriteSingleLineLog(const std::string& Path, const std::string& Line);

// Writes "EClassName: message" of Error to the log at Path; when the log cannot be created
// either, both texts go to standard error.
void LogStartFailure(const std::string& Path, const std::exception& Error);

// The line "--ui-test" writes once the window is shown, with the window's caption.
std::string WindowShownLine(const std::string& Caption);

}  // namespace lumar
