// Runs the built program in each of its modes and reads the logs it leaves.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/uExampleFiles.h"

namespace lumar {
namespace {

namespace fs = std::filesystem;

// LUMAR_EXECUTABLE comes from the build as a macro. The tests start this program as a separate
// process, and its folder is also where they look for logs written without a given path.
const fs::path kExecutable = LUMAR_EXECUTABLE;

// GoogleTest builds a new fixture object for each test, so the constructor and destructor give
// every test its own folder and clear it away afterwards.
class ProgramStartTest : public ::testing::Test {
 protected:
  ProgramStartTest() {
    // The process id keeps test processes that run at the same time apart, and the test name
    // separates tests within one process.
    FFolder = fs::temp_directory_path() /
              ("lumar_start_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FFolder);
  }
  ~ProgramStartTest() override { fs::remove_all(FFolder); }

  // Builds a path without creating the file, so a test can tell whether the program wrote it.
  fs::path Log(const std::string& Name) const { return FFolder / Name; }

  // Runs the program with Arguments (each quoted) and Environment assignments; returns its
  // exit code.
  static int Run(const std::vector<std::string>& Arguments, const std::string& Environment = "") {
    // Environment is pasted in unquoted, ahead of the command, so a caller must quote values that
    // contain spaces. It follows the offscreen setting, so an assignment to the same variable
    // there would win.
    std::string command = "QT_QPA_PLATFORM=offscreen " + Environment + " '" + kExecutable.string() + "'";
    // Single quotes keep spaces and backslashes intact and let an empty argument still count as
    // one. An argument must not itself contain a single quote.
    for (const std::string& argument : Arguments) command += " '" + argument + "'";
    command += " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // Exit codes run from 0 to 255, so -1 cannot be mistaken for an expected code when the command
    // did not end normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The log's lines; every line must end with CR LF.
  static std::vector<std::string> Lines(const fs::path& Path) {
    // Binary mode keeps the CR bytes, which the line-ending check depends on.
    std::ifstream file(Path, std::ios::binary);
    EXPECT_TRUE(file.good()) << Path;
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      // For "a\r\nb\r\n" the search finds 1, start moves to 3, then it finds 4 and start becomes
      // 6, the text's size, which ends the loop with two lines. An empty file gives no lines.
      const std::size_t end = text.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "unterminated last line in " << Path;
      // EXPECT_NE records the failure but carries on, and ASSERT_ macros need a void function, so
      // the loop has to be left by hand. The unterminated rest is not returned.
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      // The search stops only at CR LF, so a bare LF would otherwise stay hidden inside a line.
      EXPECT_EQ(lines.back().find('\n'), std::string::npos) << lines.back();
      start = end + 2;
    }
    return lines;
  }

  // Searching backwards from position 0 can match only at the very start, so the rest of the text
  // is not scanned.
  static bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

  fs::path FFolder;
};

const char kDiscoveryLine[] =
    "Illustrator 29  (Illustrator.Application.Simulated) -> C:\\Program Files\\Lumar\\Simulated Illustrator\\Illustrator.exe";

TEST_F(ProgramStartTest, SelfTestLogsDiscoveryAndBothSuitesWithCapitalLetterSwitch) {
  const fs::path log = Log("self.log");
  ASSERT_EQ(Run({"--SELF-TEST", log.string()}), 0);
  const std::vector<std::string> lines = Lines(log);
  // 2 opening lines + 158 geometry passes + their summary + 39 nesting passes + the timing line +
  // 1 last pass + the final summary = 203. Stopping here on a mismatch also keeps the fixed
  // indexes below in range.
  ASSERT_EQ(lines.size(), 203u);
  EXPECT_EQ(lines[0], kDiscoveryLine);
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("Illustrator registry discovery milliseconds: \\d+"))) << lines[1];
  for (std::size_t i = 2; i < 160; ++i) EXPECT_TRUE(StartsWith(lines[i], "PASS: ")) << i << ": " << lines[i];
  EXPECT_EQ(lines[160], "SUCCESS: 158 geometry checks passed.");
  for (std::size_t i = 161; i < 200; ++i) EXPECT_TRUE(StartsWith(lines[i], "PASS: ")) << i << ": " << lines[i];
  // The time differs from run to run, so just its form is checked: seconds with three decimals.
  EXPECT_TRUE(std::regex_match(lines[200], std::regex("Dense contour job elapsed seconds: \\d+\\.\\d{3}"))) << lines[200];
  EXPECT_TRUE(StartsWith(lines[201], "PASS: ")) << lines[201];
  EXPECT_EQ(lines[202], "SUCCESS: 40 nesting checks passed.");
}

TEST_F(ProgramStartTest, LogGoesToTheGivenPathOrBesideTheExecutable) {
  const fs::path beside = kExecutable.parent_path() / "SelfTests.log";
  // A log left by an earlier run would make both existence checks below meaningless.
  fs::remove(beside);
  ASSERT_EQ(Run({"--self-test", Log("given.log").string()}), 0);
  EXPECT_FALSE(fs::exists(beside));
  EXPECT_EQ(Lines(Log("given.log")).back(), "SUCCESS: 40 nesting checks passed.");

  ASSERT_EQ(Run({"--self-test"}), 0);
  ASSERT_TRUE(fs::exists(beside));
  EXPECT_EQ(Lines(beside).back(), "SUCCESS: 40 nesting checks passed.");
}

// Check is both the name handed to the program and the text expected in its last log line.
// GeometryPassed tells whether the geometry summary must already be in the log by then.
struct TForcedFailure {
  const char* Check;
  bool GeometryPassed;
};

TEST_F(ProgramStartTest, FailedCheckEndsTheRunWithExitCodeOneAndItsLine) {
  // The first check fails inside the geometry suite, so its summary is missing; the second comes
  // after that suite has finished.
  const TForcedFailure cases[] = {{"Hole point is empty", false},
                                  {"Nineteen dense contours placed within search budget", true}};
  for (const TForcedFailure& c : cases) {
    SCOPED_TRACE(c.Check);
    const fs::path log = Log("failed.log");
    // The inner quotes are needed because Run does not quote Environment and the check names
    // contain spaces.
    ASSERT_EQ(Run({"--self-test", log.string()}, std::string("LUMAR_FORCE_FAIL_CHECK='") + c.Check + "'"), 1);
    const std::vector<std::string> lines = Lines(log);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], kDiscoveryLine);
    EXPECT_EQ(lines.back(), std::string("Exception: FAIL: ") + c.Check);
    EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "PASS: ") || StartsWith(lines[lines.size() - 2], "Dense "));
    const bool geometry_done =
        std::find(lines.begin(), lines.end(), "SUCCESS: 158 geometry checks passed.") != lines.end();
    EXPECT_EQ(geometry_done, c.GeometryPassed);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "SUCCESS: 40 nesting checks passed."), lines.end());
  }
}

// A log that cannot be created ends the run with exit code 1 and says so on standard error.
TEST_F(ProgramStartTest, ALogThatCannotBeCreatedIsReportedInTurkish) {
  for (const char* mode : {"--self-test", "--illustrator-test", "--ui-test"}) {
    SCOPED_TRACE(mode);
    const fs::path err = Log("err.txt");
    // Run discards standard error, which is what this test reads, so the command is put together
    // here.
    const std::string command = "QT_QPA_PLATFORM=offscreen '" + kExecutable.string() + "' " + mode +
                                " /no/such/dir/x.log >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream file(err);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("lumar: Günlük dosyası oluşturulamadı: /no/such/dir/x.log\n"), std::string::npos)
        << text.str();
    // The C++ runtime typically prints this word when an exception goes uncaught, so its absence
    // shows the error was handled.
    EXPECT_EQ(text.str().find("terminate"), std::string::npos) << text.str();
  }
}

TEST_F(ProgramStartTest, UiTestWritesExactlyOneLine) {
  const fs::path beside = kExecutable.parent_path() / "Startup.log";
  fs::remove(beside);
  struct TCase {
    std::vector<std::string> Arguments;
    fs::path Log;
  };
  const TCase cases[] = {{{"--ui-test", Log("startup.log").string()}, Log("startup.log")},
                         {{"--UI-Test", Log("other.log").string()}, Log("other.log")},
                         {{"--ui-test"}, beside}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Log.string());
    ASSERT_EQ(Run(c.Arguments), 0);
    std::ifstream file(c.Log, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Comparing the whole file catches an extra line as well as a missing CR LF.
    EXPECT_EQ(text.str(), "PASS: Main form created and shown: Lumar\r\n");
  }
}

TEST_F(ProgramStartTest, IllustratorTestRunsTheScratchRoundTripOnTheSimulatedHost) {
  const fs::path log = Log("illustrator.log");
  ASSERT_EQ(Run({"--illustrator-test", log.string()}), 0);
  const std::vector<std::string> lines = Lines(log);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Illustrator 29.0.0 · simulated");
  int passed = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(StartsWith(lines[i], "PASS: ") || StartsWith(lines[i], "Undo: ")) << lines[i];
    passed += StartsWith(lines[i], "PASS: ");
  }
  EXPECT_GE(passed, 10);
}

TEST_F(ProgramStartTest, IllustratorTestTakesProgIdAndCurrentSelectionByPosition) {
  const fs::path log = Log("illustrator.log");
  // The simulated host starts without a document, so the current selection cannot be read.
  ASSERT_EQ(Run({"--illustrator-test", log.string(), "", "--CURRENT-SELECTION"}), 1);
  EXPECT_EQ(Lines(log).back(), "Exception: Illustrator’da açık belge yok.");

  ASSERT_EQ(Run({"--illustrator-test", log.string(), "Illustrator.Application.99"}), 1);
  const std::vector<std::string> lines = Lines(log);
  // The same log path was used by the run above, so a single line also shows that the log is
  // started afresh.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(StartsWith(lines[0], "Exception: Etkin Illustrator sürümü bulunamadı.")) << lines[0];
}

// Without any display: no X, no Wayland, and Qt not told where to draw.
struct TNoDisplayCase {
  std::vector<std::string> Arguments;
  int ExitCode;
  const char* Out;  // what standard output starts with ("" for nothing at all)
  const char* Err;  // what standard error starts with ("" for nothing, null: not looked at)
};

TEST_F(ProgramStartTest, WithoutADisplayOnlyTheWindowIsRefused) {
  const std::string png = Log("layout.png").string();
  const std::string gaskets = (testing::kExamples / "gaskets.svg").string();
  // The table below keeps pointers into this string and no_display, so both must outlive it.
  const std::string usage = "Kullanım: lumar [GİRDİ.svg|GİRDİ.dxf]";
  const std::string no_display = "Pencere açılamadı: ekran yok (DISPLAY ve WAYLAND_DISPLAY boş); pencere olmadan "
                                 "yerleştirmek için lumar nest GİRDİ.svg, yardım için lumar --help yazın.\n";
  // Help, command errors, nesting with a preview and the UI test must all work without a display.
  // Wrong usage gives 2, a refused window 1.
  const TNoDisplayCase cases[] = {
      {{"--help"}, 0, usage.c_str(), ""},
      {{"-h"}, 0, usage.c_str(), ""},
      {{"--selftest"}, 2, "", "lumar: Bilinmeyen seçenek: --selftest\n\nKullanım: lumar"},
      {{"nest", "--help"}, 0, "Kullanım: lumar nest ", ""},
      {{"nest", gaskets, "--width"}, 2, "",
       "lumar nest: --width için bir değer gerekli.\n\nKullanım: lumar nest "},
      {{}, 1, "", no_display.c_str()},
      {{gaskets}, 1, "", no_display.c_str()},
      // Qt's note about the missing desktop session's runtime folder may come on standard error.
      {{"--ui-test", Log("startup.log").string()}, 0, "", nullptr},
      {{"nest", gaskets, "-o", Log("out.svg").string(), "--no-improve",
        "--preview", png},
       0, "", ""},
  };
  for (const TNoDisplayCase& c : cases) {
    // Run would set the offscreen platform, so the command is built here, with the display
    // variables removed even if the test's own environment has them.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + kExecutable.string() + "'";
    for (const std::string& argument : c.Arguments) command += " '" + argument + "'";
    SCOPED_TRACE(command);
    const fs::path out = Log("out.txt"), err = Log("err.txt");
    const int status = std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.ExitCode);
    const std::string out_text = testing::ReadFile(out), err_text = testing::ReadFile(err);
    if (*c.Out) {
      EXPECT_TRUE(StartsWith(out_text, c.Out)) << out_text;
    }
    if (c.Err) {
      // An empty prefix would match any text, so "" is checked separately as no output at all.
      EXPECT_TRUE(*c.Err ? StartsWith(err_text, c.Err) : err_text.empty()) << err_text;
    }
  }
  // Qt's own switch names where to draw: the window opens (and is ended here while it runs).
  const int status = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 2 '" +
                                  kExecutable.string() + "' -platform offscreen >/dev/null 2>&1")
                                     .c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // timeout returns 124 when it had to stop the command, so this code shows the program was still
  // running after 2 seconds. Had it quit early, its own exit code would appear.
  EXPECT_EQ(WEXITSTATUS(status), 124);
  // The preview comes from the table's last case, so it can be checked only after the loop.
  EXPECT_TRUE(fs::file_size(png) > 1000);
  EXPECT_EQ(Lines(Log("startup.log")), std::vector<std::string>{"PASS: Main form created and shown: Lumar"});
}

}  // namespace
}  // namespace lumar
