#include "app/uProgramStart.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "app/uNestCommand.h"
#include "geometry/uExceptions.h"
#include "illustrator/uIllustratorConnection.h"
#include "nesting/uNestModels.h"
#include "platform/uPlatform.h"
#include "selfcheck/uCheckLog.h"
#include "selfcheck/uGeometryDiagnostics.h"
#include "selfcheck/uIllustratorDiagnostics.h"
#include "selfcheck/uNestingDiagnostics.h"

namespace lumar {

namespace {

// Points standard output (C and C++ streams) at the log file for the rest of the run. The
// file is created first on its own: a failed freopen would leave no standard output at all.
class TLogRedirect {
 public:
  explicit TLogRedirect(const std::string& path) {
    std::FILE* probe = std::fopen(path.c_str(), "wb");
    if (!probe) throw Exception("Günlük dosyası oluşturulamadı: " + path);
    std::fclose(probe);
    std::cout.flush();
    if (!std::freopen(path.c_str(), "wb", stdout)) throw Exception("Günlük dosyası oluşturulamadı: " + path);
  }
  ~TLogRedirect() {
    std::cout.flush();
    std::fflush(stdout);
    std::fclose(stdout);
  }
};

void RunOfflineChecks() {
  const auto start = std::chrono::steady_clock::now();
  const std::vector<TIllustratorInstall> installs = DiscoverIllustrator();
  for (const TIllustratorInstall& install : installs) WriteLogLine(install.DisplayName() + " -> " + install.Server);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  WriteLogLine("Illustrator registry discovery milliseconds: " + std::to_string(ms.count()));
  // Undocumented, for the program's own tests: names one check that fails on purpose, so
  // that the failure path of a run (last log line, exit code) can be exercised end to end.
  const char* forced = std::getenv("LUMAR_FORCE_FAIL_CHECK");
  const std::string forced_failure = forced ? forced : "";
  RunGeometryChecks(forced_failure);
  RunNestingChecks(forced_failure);
}

}  // namespace

int RunTests(const std::vector<std::string>& Args, bool Live) {
  int exit_code = 1;
  const std::string log_path =
      Args.size() >= 2 ? Args[1] : platform::ExecutableFolder() + (Live ? "IllustratorTests.log" : "SelfTests.log");
  std::optional<TLogRedirect> log;
  try {
    log.emplace(log_path);
  } catch (const Exception& e) {
    std::cerr << "lumar: " << e.what() << "\n";
    return 1;
  }
  try {
    if (Live) {
      const std::string prog_id = Args.size() >= 3 ? Args[2] : "";
      const bool current_selection = Args.size() >= 4 && SameSwitch(Args[3], "--current-selection");
      RunIllustratorChecks(prog_id, current_selection);
    } else {
      RunOfflineChecks();
    }
    exit_code = 0;
  } catch (const Exception& e) {
    WriteLogLine(std::string(e.ClassName()) + ": " + e.what());
  } catch (const std::exception& e) {
    WriteLogLine(std::string("Exception: ") + e.what());
  }
  return exit_code;
}

std::string ProgramUsage() {
  return "Kullanım: lumar [GİRDİ.svg|GİRDİ.dxf]   pencereyi açar (dosya verilirse onunla)\n"
         "  lumar nest GİRDİ.svg|GİRDİ.dxf [seçenekler]\n"
         "                                    pencere açmadan yerleştirir (aşağıda)\n"
         "  lumar --self-test [GÜNLÜK]        geometri ve yerleşim denetimleri\n"
         "  lumar --illustrator-test [GÜNLÜK [PROGID [--current-selection]]]\n"
         "                                    çalışan Illustrator ile gidiş-dönüş denetimi\n"
         "  lumar --ui-test [GÜNLÜK]          pencereyi bir kez açıp kapatır\n"
         "  lumar --help                      bu metni göster\n"
         "Denetimler günlüklerini verilen yola, yoksa programın klasörüne yazar (SelfTests.log,\n"
         "IllustratorTests.log, Startup.log); çıkış kodu 0 başarı, 1 hata.\n"
         "\n" +
         NestUsage();
}

int RunProgram(const std::vector<std::string>& Args) {
  EngineOptions().DecimalSeparator = platform::UserDecimalSeparator();
  for (const std::string& arg : Args)
    if (IsJobTestSwitch(arg)) EngineOptions().JobTestLines = true;
  const std::string first = Args.empty() ? "" : Args[0];
  if (SameSwitch(first, "--illustrator-test")) return RunTests(Args, true);
  if (SameSwitch(first, "--self-test")) return RunTests(Args, false);
  // The check modes above write their logs through standard output; the modes below may
  // write to a console.
  platform::UseUtf8Console();
  if (SameSwitch(first, "nest")) return RunNestCommand(Args);
  if (SameSwitch(first, "--ui-test")) return RunWindow(Args, true);
  if (IsHelpSwitch(first)) {
    std::cout << ProgramUsage();
    return 0;
  }
  if (IsSvgPath(first) || IsDxfPath(first)) return RunWindow(Args, false, first);
  // Where the window can open, any other argument opens it (the toolkit takes its own
  // options, e.g. -style); elsewhere an option nobody takes is a typing mistake.
  if (!WindowCanOpen(Args) && first.size() > 1 && first[0] == '-' && !IsJobTestSwitch(first)) {
    std::cerr << "lumar: Bilinmeyen seçenek: " << first << "\n\n" << ProgramUsage();
    return 2;
  }
  return RunWindow(Args, false);
}

}  // namespace lumar
