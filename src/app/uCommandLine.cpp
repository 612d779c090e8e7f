/*
 * Answers yes-or-no questions about arguments, environment and standard output without keeping
 * state; the switch tests share one comparison that ignores ASCII case.
 */
#include "app/uCommandLine.h"

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#else
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#endif

namespace lumar {

// Only Argument is folded to lower case, so a capital in Switch would never match.
bool SameSwitch(const std::string& Argument, const char* Switch) {
  const std::string expected = Switch;
  if (Argument.size() != expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const char a = Argument[i] >= 'A' && Argument[i] <= 'Z' ? char(Argument[i] - 'A' + 'a') : Argument[i];
    if (a != expected[i]) return false;
  }
  return true;
}

bool IsJobTestSwitch(const std::string& Argument) {
  // Exactly one prefix character is dropped: "/Job-Test" matches, while "--job-test" leaves
  // "-job-test" and fails on length.
  return Argument.size() > 1 && (Argument[0] == '-' || Argument[0] == '/') && SameSwitch(Argument.substr(1), "job-test");
}

bool IsHelpSwitch(const std::string& Argument) {
  return Argument == "-h" || Argument == "/?" || SameSwitch(Argument, "--help");
}

bool WindowCanOpen(const std::vector<std::string>& Args) {
#ifdef _WIN32
  return true;
#else
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    if (value && *value) return true;
  }
  return std::find(Args.begin(), Args.end(), "-platform") != Args.end();
#endif
}

// False when output is redirected to a file or pipe.
bool StandardOutputIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

}  // namespace lumar
