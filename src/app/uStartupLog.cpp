/*
 * Chooses where the window modes log, writes that log as a single line, and falls back to standard
 * error when a start failure cannot be written.
 */
#include "app/uStartupLog.h"

#include <fstream>
#include <iostream>

#include "geometry/uExceptions.h"
#include "platform/uPlatform.h"
#include "platform/uUtf8Path.h"

namespace lumar {

std::string StartupLogPath(const std::vector<std::string>& Args, bool SmokeTest) {
  // Args[0] is the switch itself, so a path is there only from two arguments on.
  return SmokeTest && Args.size() >= 2 ? Args[1] : platform::ExecutableFolder() + "Startup.log";
}

void WriteSingleLineLog(const std::string& Path, const std::string& Line) {
  std::ofstream log(platform::Utf8Path(Path), std::ios::binary | std::ios::trunc);
  if (!log) throw Exception("Günlük dosyası oluşturulamadı: " + Path);
  log << Line << "\r\n";
}

void LogStartFailure(const std::string& Path, const std::exception& Error) {
  const auto* own = dynamic_cast<const Exception*>(&Error);
  try {
    WriteSingleLineLog(Path, std::string(own ? own->ClassName() : "Exception") + ": " + Error.what());
  } catch (const std::exception& unwritten) {
    std::cerr << "lumar: " << FailureText(Error) << "\n";
    // When Error was itself the failure to create this log, both texts are equal and one line is
    // enough.
    if (std::string(unwritten.what()) != Error.what()) std::cerr << "lumar: " << FailureText(unwritten) << "\n";
  }
}

std::string WindowShownLine(const std::string& Caption) { return "PASS: Main form created and shown: " + Caption; }

}  // namespace lumar
