// The live round-trip checks run against the simulated Illustrator: every check passes on a
// faithful host, failures end the run with their text, and the scratch document never stays.

#include <sstream>

#include <gtest/gtest.h>

#include "hostsim/uSimulatedHost.h"
#include "platform/uComErrors.h"
#include "selfcheck/uIllustratorDiagnostics.h"

namespace lumar {
namespace {

// Cuts the captured text at each CR LF. For "A\r\nB\r\n" the start moves from 0 to 3 to 6, and 6
// is the size of the text. Text after the last terminator is not returned as a line; it leaves the
// start short of the size and fails the test. An empty log gives an empty list and passes.
std::vector<std::string> Lines(const std::string& Log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = Log.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(Log.substr(start, end - start));
  EXPECT_EQ(start, Log.size()) << "unterminated last line";
  return lines;
}

class DiagnosticsTest : public ::testing::Test {
 protected:
  hostsim::TSimulatedEnvironment env;
  // Shared with the environment's running instance, so a test can still count documents or compare
  // state after the run has ended.
  std::shared_ptr<hostsim::TSimulatedIllustrator> app;
  std::vector<std::string> log;

  // Registers the install before starting an instance of it. Tests that need Illustrator present
  // but not running call AddInstall alone.
  void StartHost() {
    env.AddInstall(hostsim::BuiltInInstall());
    app = env.StartInstance(hostsim::BuiltInInstall());
  }

  // Runs the checks, keeps the log lines, and returns the text of the error that ended the
  // run ("" when none did).
  std::string Run(const std::string& ProgID, bool CurrentSelection) {
    // The failure text is all a caller sees of an exception, so a test that needs the error code
    // has to call RunIllustratorChecks itself.
    std::string failure;
    ::testing::internal::CaptureStdout();
    try {
      RunIllustratorChecks(ProgID, CurrentSelection);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    // Reading the capture also ends it, so this stands after the catch and runs on both paths.
    // Lines printed before a failure are kept that way, and the next Run can start a new capture.
    log = Lines(::testing::internal::GetCapturedStdout());
    return failure;
  }

  // The calling thread holds no COM apartment any more.
  void ExpectApartmentReleased() {
    // Probes with an activation that needs COM. Success means the run left its apartment open; a
    // COM error with another code fails as well, because it would not prove the release.
    try {
      env.Com().GetActiveObject(hostsim::kBuiltInProgID);
      ADD_FAILURE() << "activation worked without an apartment";
    } catch (const platform::EOleSysError& error) {
      EXPECT_EQ(error.Code, platform::kHrNotInitialized);
    }
  }
};

// The whole log in order, compared line by line. The failure test below takes the first ten
// entries as its own expectation, so a line added or removed among those ten means changing its
// count too.
const std::vector<std::string> kRoundTripLog = {
    "Illustrator 29.0.0 · simulated",
    "PASS: Scratch document with redundant closing nodes on a rectangle and a Bezier path",
    "PASS: Read three top-level Illustrator items",
    "PASS: Read expected source identities",
    "PASS: Point-to-mm conversion",
    "PASS: Compound path has a real hole",
    "PASS: Group kept as one two-contour part",
    "PASS: Native Bezier handles produced a curved contour",
    "PASS: Motor placed all three parts",
    "PASS: Rectangle rotated 90 degrees",
    "PASS: Native export reported a result layer",
    "PASS: Exported mm position, native vector structure and untouched source (ok)",
    "Undo: one step",
    "PASS: Changed source blocked before export",
};

TEST_F(DiagnosticsTest, ScratchRoundTripPassesEveryCheckAndLeavesNothingBehind) {
  StartHost();
  EXPECT_EQ(Run("", false), "");
  EXPECT_EQ(log, kRoundTripLog);
  EXPECT_EQ(app->DocumentsCount(), 0);
  ExpectApartmentReleased();
}

TEST_F(DiagnosticsTest, FailureInsideTheRunStillClosesTheScratchDocument) {
  StartHost();
  // Makes a duplicate operation fail in the middle of the export. The host's own text must come
  // out of the run unchanged.
  app->InjectFault("duplicate", 2, "Kopya reddedildi");
  // The ProgID is given in capitals on purpose of the comparison: the run still finds the host and
  // gets as far as the export.
  EXPECT_EQ(Run("ILLUSTRATOR.APPLICATION.SIMULATED", false), "Kopya reddedildi");
  // Ten entries reach up to "PASS: Rectangle rotated 90 degrees". The next one reports the native
  // export, which the injected fault prevents.
  const std::vector<std::string> expected(kRoundTripLog.begin(), kRoundTripLog.begin() + 10);
  EXPECT_EQ(log, expected);
  EXPECT_EQ(app->DocumentsCount(), 0);
  ExpectApartmentReleased();
}

// Forwards to the simulated application and opens another document right after the script
// that moves the source rectangle, so that the program's own guard stops the last export.
class TInterferingApp final : public platform::IAutomationApp {
 public:
  explicit TInterferingApp(std::shared_ptr<hostsim::TSimulatedIllustrator> Inner) : FInner(std::move(Inner)) {}
  std::string Version() override { return FInner->Version(); }
  // The count and the identity come from the real host, so the document added below is visible to
  // whoever compares them.
  std::int32_t DocumentsCount() override { return FInner->DocumentsCount(); }
  platform::TObjectIdentity ActiveDocumentIdentity() override { return FInner->ActiveDocumentIdentity(); }
  // The inner host runs the script to its end first, and its reply is returned untouched. The
  // caller notices the new document at its next look at the host, not through a script error.
  std::string DoJavaScript(const std::string& Code) override {
    std::string reply = FInner->DoJavaScript(Code);
    // The trigger is literal script text. If the move in the checks were written differently, no
    // document would be added and the test would fail for want of an error. The fixture script
    // goes straight to the inner host, so it does not pass through this method again.
    if (Code.find("translate(1, 0)") != std::string::npos) FInner->RunFixtureScript("host.addDocument({});");
    return reply;
  }

 private:
  std::shared_ptr<hostsim::TSimulatedIllustrator> FInner;
};

TEST_F(DiagnosticsTest, ProgramSideDocumentChangeIsAFailureNotARejection) {
  StartHost();
  // Registered after StartHost under the same class ID, so the run picks up this wrapper instead
  // of the plain host. The app member still refers to the host inside it.
  env.Com().RegisterActiveObject(hostsim::kBuiltInClassID, std::make_shared<TInterferingApp>(app));
  EXPECT_EQ(Run("", false), "Aktif belge değişti. Seçimi yeniden okuyun.");
  // The last line before the changed-source check. A final PASS line would mean that the document
  // change had been counted as the expected rejection.
  EXPECT_EQ(log.back(), "Undo: one step");
  // Only the interfering document is left.
  EXPECT_EQ(app->DocumentsCount(), 1);
}

TEST_F(DiagnosticsTest, WithoutARunningIllustratorNothingIsCreated) {
  // An install without an instance: the ProgID can be resolved, but there is no active object to
  // attach to.
  env.AddInstall(hostsim::BuiltInInstall());
  // The message has three parts: the general sentence, the advice for this ProgID, and the COM
  // error text in brackets.
  EXPECT_EQ(Run("", false),
            std::string("Etkin Illustrator sürümü bulunamadı. ") + hostsim::kBuiltInProgID +
                " için açık bir COM oturumu bulunamadı. Gerekirse Illustrator başlatma seçeneğini işaretleyin. (" +
                env.Com().ErrorText(platform::kHrUnavailable) + ")");
  EXPECT_TRUE(log.empty());
  // The run attaches to a running host and must not start one itself.
  EXPECT_TRUE(env.Launched().empty());
  ExpectApartmentReleased();
}

TEST_F(DiagnosticsTest, UnknownProgIDLeavesTheFailureTextEmpty) {
  StartHost();
  // The trailing space belongs to the text. It is where the reason follows in the previous test,
  // and for this ProgID no reason is added.
  EXPECT_EQ(Run("Illustrator.Application.12", false), "Etkin Illustrator sürümü bulunamadı. ");
  EXPECT_EQ(app->DocumentsCount(), 0);
}

TEST_F(DiagnosticsTest, ActiveIllustratorMatchesTheProgIDWithoutRegardToCase) {
  StartHost();
  // ActiveIllustrator is called directly here, so the test opens the apartment itself and closes
  // it at the end. Any result of zero or above is success for an HRESULT.
  ASSERT_GE(env.Com().InitializeApartment(), 0);
  std::string version;
  EXPECT_EQ(ActiveIllustrator("illustrator.application.simulated", version), app);
  EXPECT_EQ(version, "29.0.0");
  EXPECT_EQ(ActiveIllustrator("", version), app);
  env.Com().Uninitialize();
}

TEST_F(DiagnosticsTest, ApartmentFailureIsRaised) {
  StartHost();
  // Called without Run because both the code and the text of the error are checked.
  env.Com().FailInitialization(platform::kHrChangedMode);
  try {
    RunIllustratorChecks("", false);
    ADD_FAILURE() << "ran without an apartment";
  } catch (const platform::EOleSysError& error) {
    EXPECT_EQ(error.Code, platform::kHrChangedMode);
    EXPECT_EQ(std::string(error.what()), env.Com().ErrorText(platform::kHrChangedMode));
  }
  env.Com().FailInitialization(std::nullopt);
  EXPECT_EQ(app->DocumentsCount(), 0);
}

TEST_F(DiagnosticsTest, CurrentSelectionIsReadAndNestedWithoutChangingTheDocument) {
  StartHost();
  // A and C are selected and B between them is not, so two parts are expected and B must not be
  // counted.
  app->RunFixtureScript(
      "host.addDocument({layers: [{kind: 'layer', children: ["
      "{kind: 'path', name: 'A', selected: true, points: [[0, 0], [100, 0], [100, 50], [0, 50]]},"
      "{kind: 'path', name: 'B', points: [[200, 0], [250, 0], [250, 50], [200, 50]]},"
      "{kind: 'path', name: 'C', selected: true, points: [[300, 0], [350, 0], [325, 40]]}]}]});");
  // Taken after the fixture has built the document, so that a later difference can come only from
  // the run.
  const std::string before = app->DocumentState();
  EXPECT_EQ(Run(hostsim::kBuiltInProgID, true), "");
  EXPECT_EQ(log, (std::vector<std::string>{"PASS: Read 2 parts from the current selection",
                                           "PASS: Nesting processed 2 parts and placed 2"}));
  EXPECT_EQ(app->DocumentState(), before);
  ExpectApartmentReleased();
}

TEST_F(DiagnosticsTest, CurrentSelectionWithNothingSelectedFails) {
  StartHost();
  app->RunFixtureScript("host.addDocument({});");
  EXPECT_EQ(Run("", true), "Illustrator'da kapali vektorleri secin.");
  // The read fails before its first PASS line, and the count of one shows that the user's document
  // stays open.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(app->DocumentsCount(), 1);
}

}  // namespace
}  // namespace lumar
