// Discovery of registered Illustrator versions and the connection to one, on the simulated
// registry, file system and COM runtime.

#include <ostream>

#include <gtest/gtest.h>

#include "hostsim/uSimulatedHost.h"
#include "illustrator/uIllustratorConnection.h"
#include "platform/uComErrors.h"

namespace lumar {
namespace {

using hostsim::TSimulatedInstall;
using platform::rrClassesRoot;
using platform::rrCurrentUser;
using platform::rrLocalMachine;
using platform::rv32;
using platform::rv64;

// Describes an installation whose parts all follow from Major. The digits are padded with zeros to
// the 12 characters of a class ID's last group: 27 gives 000000000027, and 27 with suffix "1"
// gives 000000000271, a second class with the same major. Major and ClassSuffix together must not
// exceed 12 characters, since the padding length is unsigned.
TSimulatedInstall Install(int Major, const std::string& ClassSuffix = "") {
  TSimulatedInstall install;
  install.ProgID = "Illustrator.Application." + std::to_string(Major);
  const std::string digits = std::to_string(Major) + ClassSuffix;
  install.ClassID = "{00000000-0000-0000-0000-" + std::string(12 - digits.size(), '0') + digits + "}";
  install.ServerPath = "C:\\Program Files\\Adobe\\Illustrator " + std::to_string(Major) + "\\Support Files\\Illustrator.exe";
  // The major version that discovery expects comes from the server file, not from the ProgID;
  // tests set it to 0 for a file whose version cannot be read.
  install.FileMajor = Major;
  install.App.Version = std::to_string(Major) + ".0.1";
  install.App.BuildNumber = "100";
  // Tests about the bare Illustrator.Application name write its registry keys by hand, so they
  // control which of them exist.
  install.VersionIndependent = false;
  return install;
}

// Gives each test a fresh simulated machine with COM initialized. DiscoverIllustrator and the
// connect functions take no environment argument, yet they see what was added to env, so it has to
// exist before they are called.
class ConnectionTest : public ::testing::Test {
 protected:
  hostsim::TSimulatedEnvironment env;

  // A successful HRESULT is zero or positive, so already initialized counts as success too.
  // TearDown holds the matching Uninitialize.
  void SetUp() override { ASSERT_GE(env.Com().InitializeApartment(), 0); }
  void TearDown() override { env.Com().Uninitialize(); }

  // Runs a new discovery on each call and keeps its order, so comparing the result checks the
  // sorting and the absence of duplicates as well.
  std::vector<std::string> ProgIDs() {
    std::vector<std::string> names;
    for (const TIllustratorInstall& install : DiscoverIllustrator()) names.push_back(install.ProgID);
    return names;
  }
};

// Returns the message of whatever standard exception Call throws, or a fixed marker if it throws
// none, so success and failure can both be compared as text.
template <typename F>
std::string FailureText(F&& Call) {
  try {
    Call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "<no exception>";
}

// A quoted command gives what lies between the quotes, or all the rest if the closing quote is
// missing. An unquoted one is cut right after ".exe" in any letter case, even with no space behind
// it, and stays whole if there is no ".exe". Surrounding blanks and control characters are
// dropped, and an empty command gives an empty path.
TEST(ServerFileTest, TakesTheExecutableOutOfTheCommandLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"C:\\Program Files\\Adobe\\Illustrator.exe\" /Automation", "C:\\Program Files\\Adobe\\Illustrator.exe"},
      {"\"C:\\Program Files\\Adobe\\Illustrator.exe\"", "C:\\Program Files\\Adobe\\Illustrator.exe"},
      {"\"C:\\Unclosed\\Illustrator.exe /Automation", "C:\\Unclosed\\Illustrator.exe /Automation"},
      {"C:\\Adobe\\Illustrator.exe /Automation -Embedding", "C:\\Adobe\\Illustrator.exe"},
      {"C:\\Adobe\\ILLUSTRATOR.EXE/Automation", "C:\\Adobe\\ILLUSTRATOR.EXE"},
      {"C:\\Adobe\\Illustrator /Automation", "C:\\Adobe\\Illustrator /Automation"},
      {"  \t\"C:\\A B\\Illustrator.exe\"  /x \r\n", "C:\\A B\\Illustrator.exe"},
      {" \x01 C:\\Adobe\\Illustrator.exe \x02", "C:\\Adobe\\Illustrator.exe"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(ServerFile(command), expected) << command;
}

TEST(DisplayNameTest, ShowsTheMajorVersionWhenKnown) {
  TIllustratorInstall install{"Illustrator.Application.27", "C:\\x\\Illustrator.exe", "{X}", 27};
  EXPECT_EQ(install.DisplayName(), "Illustrator 27  (Illustrator.Application.27)");
  // Zero and negative majors both mean unknown, and then the ProgID stands alone.
  install.ExpectedMajor = 0;
  EXPECT_EQ(install.DisplayName(), "Illustrator.Application.27");
  install.ExpectedMajor = -1;
  EXPECT_EQ(install.DisplayName(), "Illustrator.Application.27");
}

TEST_F(ConnectionTest, ReadDefaultAcceptsALeadingBackslashAndMissingKeys) {
  // The value is written below Software\Classes of the local machine and read through the classes
  // root, which shows that the simulated registry maps one onto the other.
  env.Registry().SetDefault(rrLocalMachine, rv64, "Software\\Classes\\Some.Key", "value");
  EXPECT_EQ(ReadDefault(env.Registry(), rrClassesRoot, rv64, "\\Some.Key"), "value");
  EXPECT_EQ(ReadDefault(env.Registry(), rrClassesRoot, rv64, "Some.Key"), "value");
  EXPECT_EQ(ReadDefault(env.Registry(), rrClassesRoot, rv64, "\\Missing.Key"), "");
  // A key that exists without a default value reads the same as a missing key: as an empty string.
  env.Registry().AddKey(rrLocalMachine, rv64, "Software\\Classes\\No.Default");
  EXPECT_EQ(ReadDefault(env.Registry(), rrClassesRoot, rv64, "No.Default"), "");
}

TEST_F(ConnectionTest, NothingRegisteredGivesAnEmptyListAndNoConnection) {
  EXPECT_TRUE(DiscoverIllustrator().empty());
  std::string version = "stale";
  // With an empty list the call fails at once, even though launching is allowed.
  EXPECT_EQ(FailureText([&] { ConnectPreferredIllustrator({}, -1, true, version); }),
            "Kayıtlı Illustrator kurulumu bulunamadı.");
}

TEST_F(ConnectionTest, BuiltInInstallationIsListedUnderItsVersionedName) {
  env.AddInstall(hostsim::BuiltInInstall());
  const auto list = DiscoverIllustrator();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].ProgID, hostsim::kBuiltInProgID);
  EXPECT_EQ(list[0].ClassID, hostsim::kBuiltInClassID);
  EXPECT_EQ(list[0].Server, hostsim::kBuiltInServer);
  EXPECT_EQ(list[0].ExpectedMajor, 29);
}

TEST_F(ConnectionTest, SameInstallationInBothViewsIsListedOnce) {
  TSimulatedInstall install = Install(27);
  // The 64-bit and 32-bit registry views each hold the full registration, so a scan of both meets
  // the same ProgID twice.
  install.Views = {rv64, rv32};
  env.AddInstall(install);
  EXPECT_EQ(ProgIDs(), (std::vector<std::string>{"Illustrator.Application.27"}));
}

TEST_F(ConnectionTest, CurrentUserRegistrationsAreFoundToo) {
  TSimulatedInstall install = Install(28);
  // Both the root and the view differ from the other tests' usual place, so a scan limited to the
  // local machine or to the 64-bit view would find nothing.
  install.Root = rrCurrentUser;
  install.Views = {rv32};
  env.AddInstall(install);
  EXPECT_EQ(ProgIDs(), (std::vector<std::string>{"Illustrator.Application.28"}));
}

// The bare name and a versioned one for the same class and server: one entry, versioned.
struct TBareNameCase {
  const char* Label;
  bool CurVer;           // the bare name's CurVer names the versioned ProgID
  bool VersionedKey;     // the versioned ProgID has its own key
  bool BareIn32Only;     // the bare name is met in the second view only
  const char* Expected;  // the one listed ProgID
};

// GoogleTest prints parameters through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& Out, const TBareNameCase& Case) { return Out << Case.Label; }

class BareNameCases : public ConnectionTest, public ::testing::WithParamInterface<TBareNameCase> {};

// Builds the registry state a case describes in steps: register the versioned name, point the bare
// one at the same class, then remove what the case says is absent.
TEST_P(BareNameCases, GiveOneEntry) {
  const TBareNameCase& c = GetParam();
  TSimulatedInstall install = Install(27);
  install.Views = {c.BareIn32Only ? rv32 : rv64};
  env.AddInstall(install);
  const platform::TRegistryView bareView = c.BareIn32Only ? rv32 : rv64;
  const std::string classes = "Software\\Classes\\";
  env.Registry().SetDefault(rrLocalMachine, bareView, classes + "Illustrator.Application\\CLSID", install.ClassID);
  if (c.CurVer)
    env.Registry().SetDefault(rrLocalMachine, bareView, classes + "Illustrator.Application\\CurVer", install.ProgID);
  // Only the ProgID key goes away; the class registration with its server stays, so the bare name
  // still leads to a usable installation.
  if (!c.VersionedKey) env.Registry().RemoveKey(rrLocalMachine, bareView, classes + install.ProgID);
  if (c.BareIn32Only) {
    // The versioned name in the first view, the bare one in the second.
    TSimulatedInstall first = install;
    // The installation was first registered in the 32-bit view. Adding it to the 64-bit view and
    // then removing the versioned key from the 32-bit one leaves each name in a view of its own,
    // while the class is known in both.
    first.Views = {rv64};
    env.AddInstall(first);
    env.Registry().RemoveKey(rrLocalMachine, rv32, classes + install.ProgID);
  }
  EXPECT_EQ(ProgIDs(), (std::vector<std::string>{c.Expected}));
}

// The versioned name wins whenever its key exists, with or without CurVer and in whichever view
// the bare name sits. If that key is missing, the bare name stays, even if CurVer still mentions
// the versioned one. Labels become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Registry, BareNameCases,
    ::testing::Values(TBareNameCase{"CurVerRenamesTheBareEntry", true, true, false, "Illustrator.Application.27"},
                      TBareNameCase{"CurVerWithoutItsOwnKeyKeepsTheBareName", true, false, false,
                                    "Illustrator.Application"},
                      TBareNameCase{"LaterVersionedNameReplacesTheBareOne", false, true, false,
                                    "Illustrator.Application.27"},
                      TBareNameCase{"BareNameInTheSecondViewDoesNotReplace", false, true, true,
                                    "Illustrator.Application.27"},
                      TBareNameCase{"BareNameAloneStaysBare", false, false, false, "Illustrator.Application"}),
    [](const ::testing::TestParamInfo<TBareNameCase>& tp) { return std::string(tp.param.Label); });

TEST_F(ConnectionTest, CurVerNamingAnotherClassLeavesTheBareEntry) {
  env.AddInstall(Install(27));
  TSimulatedInstall other = Install(26);
  env.AddInstall(other);
  const std::string classes = "Software\\Classes\\";
  // The bare name has the same class as version 26 and folds into that entry, which is why two
  // items are expected and not three. Following CurVer without comparing classes would have listed
  // 26's server under 27's name.
  env.Registry().SetDefault(rrLocalMachine, rv64, classes + "Illustrator.Application\\CLSID", other.ClassID);
  env.Registry().SetDefault(rrLocalMachine, rv64, classes + "Illustrator.Application\\CurVer",
                            "Illustrator.Application.27");
  // The bare name points at 26's class; its CurVer names 27, whose class differs.
  const auto list = DiscoverIllustrator();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ProgID, "Illustrator.Application.27");
  EXPECT_EQ(list[1].ProgID, "Illustrator.Application.26");
}

TEST_F(ConnectionTest, NewestMajorFirstThenProgIDAndUnreadableVersionsLast) {
  TSimulatedInstall unreadable = Install(30);
  // With no readable file version this entry sorts last, although its ProgID ends in 30, and its
  // display name carries no major.
  unreadable.FileMajor = 0;
  env.AddInstall(unreadable);
  env.AddInstall(Install(26));
  env.AddInstall(Install(27));
  // Shares major 27 with the entry before it but has its own class ID and path, so the two must
  // not be merged and the ProgID decides their order. Its lower-case prefix also shows that the
  // name is matched without regard to case.
  TSimulatedInstall twin = Install(27, "1");
  twin.ProgID = "illustrator.application.27b";
  twin.ServerPath = "D:\\Adobe\\Illustrator.exe";
  env.AddInstall(twin);
  const auto list = DiscoverIllustrator();
  std::vector<std::string> shown;
  for (const auto& install : list) shown.push_back(install.DisplayName());
  EXPECT_EQ(shown, (std::vector<std::string>{"Illustrator 27  (Illustrator.Application.27)",
                                             "Illustrator 27  (illustrator.application.27b)",
                                             "Illustrator 26  (Illustrator.Application.26)",
                                             "Illustrator.Application.30"}));
}

// One way to spoil a valid installation. Change is a plain function pointer, so the lambdas in the
// case table cannot capture anything.
struct TSkippedCase {
  const char* Label;
  void (*Change)(TSimulatedInstall&);
};

std::ostream& operator<<(std::ostream& Out, const TSkippedCase& Case) { return Out << Case.Label; }

class SkippedCandidates : public ConnectionTest, public ::testing::WithParamInterface<TSkippedCase> {};

TEST_P(SkippedCandidates, AreNotListed) {
  TSimulatedInstall broken = Install(27);
  GetParam().Change(broken);
  env.AddInstall(broken);
  // A valid neighbour shows that the broken candidate is passed over without ending the scan; an
  // empty list alone would not prove that.
  env.AddInstall(Install(26));
  EXPECT_EQ(ProgIDs(), (std::vector<std::string>{"Illustrator.Application.26"}));
}

// Each case breaks one condition for being listed: the file must be named Illustrator.exe exactly
// and exist, the class ID must be well formed and in braces, there must be a server command, and
// the ProgID must have the right prefix followed by a dot.
INSTANTIATE_TEST_SUITE_P(
    Registry, SkippedCandidates,
    ::testing::Values(
        TSkippedCase{"OtherExecutable", [](TSimulatedInstall& i) { i.ServerPath = "C:\\Adobe\\Photoshop.exe"; }},
        TSkippedCase{"ServerNameOnlyContainsIllustrator",
                     [](TSimulatedInstall& i) { i.ServerPath = "C:\\Adobe\\MyIllustrator.exe"; }},
        TSkippedCase{"MissingFile", [](TSimulatedInstall& i) { i.ServerFileExists = false; }},
        TSkippedCase{"InvalidClassId", [](TSimulatedInstall& i) { i.ClassID = "{not-a-class-id}"; }},
        TSkippedCase{"ClassIdWithoutBraces",
                     [](TSimulatedInstall& i) { i.ClassID = "00000000-0000-0000-0000-000000000027"; }},
        TSkippedCase{"EmptyClassId", [](TSimulatedInstall& i) { i.ClassID = ""; }},
        TSkippedCase{"NoLocalServer", [](TSimulatedInstall& i) { i.ServerCommand = " "; }},
        TSkippedCase{"OtherNamePrefix", [](TSimulatedInstall& i) { i.ProgID = "Illustrator.ApplicationX.27"; }}),
    [](const ::testing::TestParamInfo<TSkippedCase>& tp) { return std::string(tp.param.Label); });

// Cutting this command at its first space would give "C:\Program". The path has to be taken up to
// ".exe", which yields the same ServerPath that Install built.
TEST_F(ConnectionTest, UnquotedServerCommandWithSpacesAndArgumentsIsUnderstood) {
  TSimulatedInstall install = Install(27);
  install.ServerCommand = "C:\\Program Files\\Adobe\\Illustrator 27\\Support Files\\Illustrator.exe /Automation";
  env.AddInstall(install);
  const auto list = DiscoverIllustrator();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Server, install.ServerPath);
}

TEST_F(ConnectionTest, AttachesToTheRunningInstance) {
  const TSimulatedInstall install = Install(27);
  env.AddInstall(install);
  const auto running = env.StartInstance(install);
  std::string version;
  const auto app = ConnectIllustrator(DiscoverIllustrator()[0], false, version);
  // The very same object must come back, and nothing may be launched, even though the instance was
  // started before the connection was asked for.
  EXPECT_EQ(app, running);
  EXPECT_EQ(version, "27.0.1");
  EXPECT_TRUE(env.Launched().empty());
}

TEST_F(ConnectionTest, ChangedRegistrationIsRejected) {
  const TSimulatedInstall install = Install(27);
  env.AddInstall(install);
  env.StartInstance(install);
  // Taken before the registry changes below, so it plays the part of a list the user has been
  // looking at for a while.
  const TIllustratorInstall listed = DiscoverIllustrator()[0];
  env.Registry().SetDefault(rrLocalMachine, rv64, "Software\\Classes\\" + install.ProgID + "\\CLSID",
                            "{11111111-0000-0000-0000-000000000027}");
  std::string version = "stale";
  // Connecting reads the ProgID's class again and compares it with the listed one. An instance is
  // running and launching is allowed, so the changed class is what causes this failure.
  EXPECT_EQ(FailureText([&] { ConnectIllustrator(listed, true, version); }),
            "Illustrator COM kaydı değişti. Sürümleri yeniden tara.");
  // The old text must not survive a failed connection, or it could be taken for the version of a
  // connected application.
  EXPECT_EQ(version, "");

  // A ProgID that is gone fails with the COM runtime's own error.
  env.Registry().RemoveKey(rrLocalMachine, rv64, "Software\\Classes\\" + install.ProgID);
  try {
    ConnectIllustrator(listed, true, version);
    ADD_FAILURE() << "connected";
  } catch (const platform::EOleSysError& error) {
    EXPECT_EQ(error.Code, platform::kHrInvalidClassString);
  }
}

TEST_F(ConnectionTest, ClassIdIsComparedWithoutRegardToCase) {
  TSimulatedInstall install = Install(27);
  // Letters are needed here, because the IDs made by Install consist of digits and would look the
  // same in either case.
  install.ClassID = "{ABCDEF00-0000-0000-0000-000000000027}";
  env.AddInstall(install);
  env.StartInstance(install);
  TIllustratorInstall listed = DiscoverIllustrator()[0];
  listed.ClassID = "{abcdef00-0000-0000-0000-000000000027}";
  std::string version;
  EXPECT_NO_THROW(ConnectIllustrator(listed, false, version));
}

TEST_F(ConnectionTest, NoRunningInstanceFailsOrLaunchesOne) {
  const TSimulatedInstall install = Install(27);
  env.AddInstall(install);
  const TIllustratorInstall listed = DiscoverIllustrator()[0];
  std::string version;
  const std::string text = FailureText([&] { ConnectIllustrator(listed, false, version); });
  // The message wraps the COM runtime's own text in parentheses. That part is fetched from env so
  // the test does not repeat its wording.
  EXPECT_EQ(text, "Illustrator.Application.27 için açık bir COM oturumu bulunamadı. Gerekirse Illustrator "
                  "başlatma seçeneğini işaretleyin. (" +
                      env.Com().ErrorText(platform::kHrUnavailable) + ")");
  EXPECT_TRUE(env.Launched().empty());

  const auto app = ConnectIllustrator(listed, true, version);
  ASSERT_EQ(env.Launched().size(), 1u);
  // Launched records what the connection itself started, so the returned application must be that
  // new instance.
  EXPECT_EQ(app, env.Launched()[0]);
  EXPECT_EQ(version, "27.0.1");
}

TEST_F(ConnectionTest, FailedLaunchPropagatesTheComError) {
  TSimulatedInstall install = Install(27);
  install.Launchable = false;
  env.AddInstall(install);
  std::string version;
  try {
    ConnectIllustrator(DiscoverIllustrator()[0], true, version);
    ADD_FAILURE() << "connected";
  } catch (const platform::EOleSysError& error) {
    // Unlike a missing session, which gets a message of its own, a failed launch keeps its COM
    // error type and code.
    EXPECT_EQ(error.Code, platform::kHrServerExecFailure);
  }
}

// FileMajor is what the server file promises, with 0 for no expectation; Reported is what the
// running application answers.
struct TVersionCase {
  const char* Label;
  int FileMajor;
  const char* Reported;
  bool Accepted;
};

std::ostream& operator<<(std::ostream& Out, const TVersionCase& Case) { return Out << Case.Label; }

class VersionCheck : public ConnectionTest, public ::testing::WithParamInterface<TVersionCase> {};

TEST_P(VersionCheck, AcceptsOnlyTheExpectedMajor) {
  TSimulatedInstall install = Install(27);
  install.FileMajor = GetParam().FileMajor;
  install.App.Version = GetParam().Reported;
  env.AddInstall(install);
  env.StartInstance(install);
  std::string version;
  const std::string text = FailureText([&] { ConnectIllustrator(DiscoverIllustrator()[0], false, version); });
  // The version is filled in before it is judged, so the caller has it even when the connection is
  // refused.
  EXPECT_EQ(version, GetParam().Reported);
  if (GetParam().Accepted) {
    EXPECT_EQ(text, "<no exception>");
  } else {
    // The reported text goes into the message unchanged; for the empty version this leaves two
    // spaces in a row.
    EXPECT_EQ(text, "Illustrator.Application.27 için Illustrator " + std::string(GetParam().Reported) +
                        " döndü. Bağlantıyı ve sürümü kontrol edin.");
  }
}

// The part before the first dot must be a positive number, so "27" passes without a dot while
// "abc.1", "x27.0", "0.9" and an empty text fail. If the file gave a major, it must also match:
// 25.4.1 is refused where 27 is expected, but 31.0 is fine without an expectation.
INSTANTIATE_TEST_SUITE_P(Majors, VersionCheck,
                         ::testing::Values(TVersionCase{"Expected", 27, "27.3.1", true},
                                           TVersionCase{"NoDot", 27, "27", true},
                                           TVersionCase{"Mismatch", 27, "25.4.1", false},
                                           TVersionCase{"NotANumber", 27, "abc.1", false},
                                           TVersionCase{"NotANumberWithoutExpectation", 0, "x27.0", false},
                                           TVersionCase{"ZeroMajor", 0, "0.9", false},
                                           TVersionCase{"EmptyVersion", 0, "", false},
                                           TVersionCase{"AnyMajorWithoutExpectation", 0, "31.0", true}),
                         [](const ::testing::TestParamInfo<TVersionCase>& tp) {
                           return std::string(tp.param.Label);
                         });

// Two registered versions with none running. The list is sorted newest first, so index 0 is 27 and
// index 1 is 26; the tests pass these indexes, or -1 for the automatic choice.
class PreferredTest : public ConnectionTest {
 protected:
  TSimulatedInstall v27 = Install(27);
  TSimulatedInstall v26 = Install(26);
  std::vector<TIllustratorInstall> list;
  std::string version;

  void SetUp() override {
    // Must come first, since it initializes the COM apartment that the steps below run in.
    ConnectionTest::SetUp();
    env.AddInstall(v27);
    env.AddInstall(v26);
    list = DiscoverIllustrator();
    ASSERT_EQ(list.size(), 2u);
  }

  // The text expected when a version has no running session and launching was not allowed.
  std::string NoSession(const std::string& ProgID) {
    return ProgID + " için açık bir COM oturumu bulunamadı. Gerekirse Illustrator başlatma seçeneğini işaretleyin. (" +
           env.Com().ErrorText(platform::kHrUnavailable) + ")";
  }
};

TEST_F(PreferredTest, AutomaticChoiceTakesTheNewestRunningVersion) {
  // The older version starts first, so picking 27 cannot be a result of start order.
  env.StartInstance(v26);
  const auto newest = env.StartInstance(v27);
  EXPECT_EQ(ConnectPreferredIllustrator(list, -1, false, version), newest);
  EXPECT_EQ(version, "27.0.1");
}

TEST_F(PreferredTest, AutomaticChoiceFallsBackToAnOlderRunningVersion) {
  const auto older = env.StartInstance(v26);
  // Launching is allowed here, yet a running older version is preferred to starting the newest.
  EXPECT_EQ(ConnectPreferredIllustrator(list, -1, true, version), older);
  EXPECT_EQ(version, "26.0.1");
  EXPECT_TRUE(env.Launched().empty());
}

TEST_F(PreferredTest, AutomaticChoiceSkipsAMismatchedInstance) {
  TSimulatedInstall wrong = v27;
  // Only the running instance reports 25.0; the registration still promises 27. The automatic
  // choice treats this mismatch like a missing session and moves on to 26.
  wrong.App.Version = "25.0";
  env.StartInstance(wrong);
  const auto older = env.StartInstance(v26);
  EXPECT_EQ(ConnectPreferredIllustrator(list, -1, false, version), older);
}

TEST_F(PreferredTest, AutomaticChoiceWithoutSessionsReportsTheLastFailure) {
  // Versions are tried from newest to oldest, so the failure quoted at the end is the one for 26.
  EXPECT_EQ(FailureText([&] { ConnectPreferredIllustrator(list, -1, false, version); }),
            "Kayıtlı sürümlerde açık Illustrator COM oturumu bulunamadı. " + NoSession("Illustrator.Application.26"));
  EXPECT_TRUE(env.Launched().empty());
}

TEST_F(PreferredTest, AutomaticChoiceLaunchesTheNewestWhenAllowed) {
  ConnectPreferredIllustrator(list, -1, true, version);
  // After no running session is found, exactly one version is started, the first in the list.
  ASSERT_EQ(env.Launched().size(), 1u);
  EXPECT_EQ(env.Launched()[0]->Info().Version, "27.0.1");
  EXPECT_EQ(version, "27.0.1");
}

TEST_F(PreferredTest, ChosenEntryIsConnectedWithTheCallersLaunchSetting) {
  const auto newest = env.StartInstance(v27);
  // An explicit choice has no fallback: 26 is not running, so this fails although 27 is.
  EXPECT_EQ(FailureText([&] { ConnectPreferredIllustrator(list, 1, false, version); }),
            NoSession("Illustrator.Application.26"));
  ConnectPreferredIllustrator(list, 1, true, version);
  EXPECT_EQ(version, "26.0.1");
  ASSERT_EQ(env.Launched().size(), 1u);
  EXPECT_EQ(ConnectPreferredIllustrator(list, 0, false, version), newest);
}

TEST_F(PreferredTest, ChosenIndexBeyondTheListIsRejected) {
  env.StartInstance(v27);
  // The list has 2 entries, so 2 is the first index past its end. With 27 running and launching
  // allowed, treating such an index as the automatic choice would connect instead of failing.
  for (int index : {2, 3, 100}) {
    EXPECT_EQ(FailureText([&] { ConnectPreferredIllustrator(list, index, true, version); }),
              "Seçilen Illustrator sürümü listede yok. Sürümleri yeniden tara.");
  }
  EXPECT_TRUE(env.Launched().empty());
}

}  // namespace
}  // namespace lumar
