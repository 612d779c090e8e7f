/*
 * Drives the portable COM runtime against an in-memory registry and file system, so lookup,
 * activation and error texts can be tested without a real COM server. The fixture hands both
 * stores to the runtime and the tests fill them afterwards, so the runtime has to see later
 * changes. Activation goes from ProgID to class ID, then to a running object or to a server
 * command, its file and a factory, and it needs an initialised apartment first. The last two tests
 * feed tables of text to the free functions that normalise class IDs and cut command lines.
 */
#include "platform/portable/uProcessComRuntime.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "platform/portable/uMemoryFileSystem.h"
#include "platform/portable/uMemoryRegistry.h"
#include "platform/uComErrors.h"

namespace lumar::platform {
namespace {

const char kClass[] = "{11111111-2222-3333-4444-555555555555}";
const char kServer[] = "C:\\Apps\\Illustrator.exe";

// The tests compare shared pointers to this object and do not call its methods, so the fixed
// answers are there to complete the interface.
class TFakeApp final : public IAutomationApp {
 public:
  explicit TFakeApp(std::string Version) : FVersion(std::move(Version)) {}
  std::string Version() override { return FVersion; }
  std::int32_t DocumentsCount() override { return 0; }
  TObjectIdentity ActiveDocumentIdentity() override { return nullptr; }
  std::string DoJavaScript(const std::string&) override { return ""; }

 private:
  std::string FVersion;
};

class ProcessComRuntime : public ::testing::Test {
 protected:
  ProcessComRuntime() : Com(Registry, Files) {}

  void Register(const std::string& ProgID, const std::string& ClassID) {
    Registry.SetDefault(rrLocalMachine, rv64, "Software\\Classes\\" + ProgID + "\\CLSID", ClassID);
  }
  void RegisterServer(const std::string& ClassID, const std::string& Command) {
    Registry.SetDefault(rrLocalMachine, rv64, "Software\\Classes\\CLSID\\" + ClassID + "\\LocalServer32", Command);
  }
  // Runs Call and returns the HRESULT it raised (0 when it raised nothing).
  template <typename F>
  std::int32_t RaisedCode(F&& Call, std::string* Text = nullptr) {
    try {
      Call();
    } catch (const EOleSysError& error) {
      // Text is written just when an EOleSysError arrives; an exception of another type passes
      // through and fails the test.
      if (Text) *Text = error.what();
      return error.Code;
    }
    return 0;
  }

  // Both stores must stay declared before Com: members are constructed in declaration order, Com
  // takes them in its constructor, and they are destroyed after it.
  TMemoryRegistry Registry;
  TMemoryFileSystem Files;
  TProcessComRuntime Com;
};

// The second call on one thread reports kHrFalse but still counts, so two Uninitialize calls are
// needed before the thread gets kHrOk again. The other thread starts from its own zero count,
// although this one already holds two.
TEST_F(ProcessComRuntime, ApartmentIsCountedPerThread) {
  EXPECT_EQ(Com.InitializeApartment(), kHrOk);
  EXPECT_EQ(Com.InitializeApartment(), kHrFalse);
  std::int32_t other = -1;
  std::thread([&] { other = Com.InitializeApartment(); }).join();
  EXPECT_EQ(other, kHrOk);
  Com.Uninitialize();
  Com.Uninitialize();
  EXPECT_EQ(Com.InitializeApartment(), kHrOk);
}

// The forced code must leave the count at zero. Two things show it: activation is still refused,
// and the first call after clearing the override returns kHrOk, not the kHrFalse of a nested call.
TEST_F(ProcessComRuntime, ForcedInitialisationFailureIsReturnedNotCounted) {
  Com.FailInitialization(kHrChangedMode);
  EXPECT_EQ(Com.InitializeApartment(), kHrChangedMode);
  Register("P", kClass);
  EXPECT_EQ(RaisedCode([&] { Com.GetActiveObject("P"); }), kHrNotInitialized);
  Com.FailInitialization(std::nullopt);
  EXPECT_EQ(Com.InitializeApartment(), kHrOk);
}

TEST_F(ProcessComRuntime, ClassIdFromProgIdReadsTheClassesRoot) {
  Register("Illustrator.Application.28", "{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}");
  // The version-independent name has no CLSID key here, so the lookup has to follow CurVer to the
  // versioned name. The link is in the user's hive and its target in the machine's, so both hives
  // must be searched.
  Registry.SetDefault(rrCurrentUser, rv64, "Software\\Classes\\Illustrator.Application\\CurVer",
                      "Illustrator.Application.28");
  // Present in the 32-bit view alone, so a lookup that stopped at the 64-bit view would miss it.
  Registry.SetDefault(rrLocalMachine, rv32, "Software\\Classes\\Only32\\CLSID", kClass);
  Register("Broken", "not a class id");
  // Upper case with braces, as StringFromGUID2 writes it, whatever the registry holds.
  EXPECT_EQ(Com.ClassIdFromProgID("illustrator.application.28"), "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
  EXPECT_EQ(Com.ClassIdFromProgID("Illustrator.Application"), "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
  EXPECT_EQ(Com.ClassIdFromProgID("Only32"), kClass);
  // Three ways to fail share one code and text: no key at all, a default value that is no class
  // ID, and an empty name.
  for (const char* bad : {"Missing.Application", "Broken", ""}) {
    std::string text;
    EXPECT_EQ(RaisedCode([&] { Com.ClassIdFromProgID(bad); }, &text), kHrInvalidClassString) << bad;
    EXPECT_EQ(text, "Geçersiz sınıf dizesi");
  }
}

TEST_F(ProcessComRuntime, ActivationNeedsAnApartment) {
  Register("P", kClass);
  EXPECT_EQ(RaisedCode([&] { Com.GetActiveObject("P"); }), kHrNotInitialized);
  EXPECT_EQ(RaisedCode([&] { Com.CreateInstance("P"); }), kHrNotInitialized);
}

TEST_F(ProcessComRuntime, GetActiveObjectFindsTheRunningInstanceOfTheClass) {
  Com.InitializeApartment();
  Register("P", kClass);
  std::string text;
  // The ProgID resolves to a class, but no object is registered as running for it, which gives a
  // different error from an unknown ProgID.
  EXPECT_EQ(RaisedCode([&] { Com.GetActiveObject("P"); }, &text), kHrUnavailable);
  EXPECT_EQ(text, "İşlem kullanılamıyor");
  auto running = std::make_shared<TFakeApp>("28.1");
  // Objects are registered by class ID and fetched by ProgID, so "P" must first resolve to kClass.
  // Revoking by the same class ID ends the lookup again.
  Com.RegisterActiveObject("{11111111-2222-3333-4444-555555555555}", running);
  EXPECT_EQ(Com.GetActiveObject("P"), running);
  Com.RevokeActiveObject(kClass);
  EXPECT_EQ(RaisedCode([&] { Com.GetActiveObject("P"); }), kHrUnavailable);
  Com.Uninitialize();
}

TEST_F(ProcessComRuntime, CreateInstanceChecksServerKeyFileAndFactory) {
  Com.InitializeApartment();
  Register("P", kClass);
  // Each step removes one obstacle and exposes the next: no LocalServer32 key, a command whose
  // file does not exist, then a file without a class factory. The order of these checks in the
  // runtime is therefore fixed by the expected codes.
  EXPECT_EQ(RaisedCode([&] { Com.CreateInstance("P"); }), kHrClassNotRegistered);
  RegisterServer(kClass, std::string("\"") + kServer + "\" /Automation");
  EXPECT_EQ(RaisedCode([&] { Com.CreateInstance("P"); }), kHrFileNotFound);
  Files.AddFile(kServer, 28);
  EXPECT_EQ(RaisedCode([&] { Com.CreateInstance("P"); }), kHrServerExecFailure);

  int launches = 0;
  // The factory runs once per CreateInstance, so launches reaches 2 shows that a running instance
  // is not reused.
  Com.RegisterClassFactory(kClass, [&] {
    ++launches;
    return std::make_shared<TFakeApp>("28.0");
  });
  auto first = Com.CreateInstance("P");
  auto second = Com.CreateInstance("P");
  EXPECT_EQ(launches, 2);
  EXPECT_NE(first, second);
  // The first launched server registered itself as the running instance.
  EXPECT_EQ(Com.GetActiveObject("P"), first);
  Com.Uninitialize();
}

TEST_F(ProcessComRuntime, NewGuidsAreRegistryTextAndDistinct) {
  // The fixed 4 and the [89AB] digit are the version and variant marks of a random GUID.
  const std::regex format("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string guid = Com.NewGuid();
    EXPECT_TRUE(std::regex_match(guid, format)) << guid;
    seen.insert(guid);
  }
  // The set drops duplicates, so a single repeat among the 200 would make it smaller.
  EXPECT_EQ(seen.size(), 200u);
}

TEST_F(ProcessComRuntime, ErrorTextsAreTheSystemsTurkishTexts) {
  EXPECT_EQ(Com.ErrorText(kHrClassNotRegistered), "Sınıf kayıtlı değil");
  EXPECT_EQ(Com.ErrorText(kHrNotInitialized), "CoInitialize çağrılmadı.");
  // An unknown code falls back to a text with eight hex digits. This one does not fit a positive
  // 32-bit integer, so the negative value must be printed by its unsigned bits.
  EXPECT_EQ(Com.ErrorText(static_cast<std::int32_t>(0x8123ABCDu)), "Bilinmeyen hata (0x8123ABCD)");
}

// The rejected rows each break one rule: braces missing, eleven digits in the last group, an
// underscore for a dash, G as a digit, and empty text.
TEST(ClassIdText, IsNormalisedOrRejected) {
  struct {
    const char* Text;
    const char* Expected;  // nullptr: rejected
  } const cases[] = {
      {"{0a1b2c3d-4e5f-6789-abcd-ef0123456789}", "{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}"},
      {"{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}", "{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}"},
      {"0A1B2C3D-4E5F-6789-ABCD-EF0123456789", nullptr},
      {"{0A1B2C3D-4E5F-6789-ABCD-EF012345678}", nullptr},
      {"{0A1B2C3D-4E5F-6789-ABCD_EF0123456789}", nullptr},
      {"{0A1B2C3D-4E5F-6789-ABCD-EF012345678G}", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto normal = NormaliseClassId(c.Text);
    if (c.Expected) {
      // Comparing the optional itself, without dereferencing it, turns an unexpected rejection
      // into a normal test failure.
      EXPECT_EQ(normal, std::string(c.Expected)) << c.Text;
    } else {
      EXPECT_EQ(normal, std::nullopt) << c.Text;
    }
  }
}

// A quoted path ends at the closing quote, or at the end of the text when that is missing. An
// unquoted one loses leading blanks and ends after ".exe" in either case; without that extension
// the whole text is kept, and blanks alone give an empty path.
TEST(ServerExecutable, CutsTheCommandLineAfterTheProgram) {
  struct {
    const char* Command;
    const char* Path;
  } const cases[] = {
      {"\"C:\\Program Files\\Adobe\\Illustrator.exe\" /Automation", "C:\\Program Files\\Adobe\\Illustrator.exe"},
      {"  C:\\Apps\\Illustrator.EXE /Automation\r\n", "C:\\Apps\\Illustrator.EXE"},
      {"\"C:\\Unterminated\\Illustrator.exe", "C:\\Unterminated\\Illustrator.exe"},
      {"C:\\NoExtension\\Illustrator", "C:\\NoExtension\\Illustrator"},
      {" \t ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerExecutable(c.Command), c.Path) << c.Command;
}

}  // namespace
}  // namespace lumar::platform
