/*
 * Tests the services the program takes from its platform: the replaceable TPlatform parts,
 * embedded resources, the user's decimal separator, the retry delay for rejected calls, and the
 * program's folder and arguments. Process-wide state is changed only through scoped objects that
 * put it back. Blocks under _WIN32 hold what differs between systems, such as the path separator
 * and the source of error texts.
 */
#include "platform/uPlatform.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/portable/uMemoryFileSystem.h"
#include "platform/portable/uMemoryRegistry.h"
#include "platform/uComErrors.h"
#include "platform/uComRetry.h"
#include "platform/uUtf8Path.h"

namespace lumar::platform {
namespace {

TEST(ScopedPlatform, ReplacesTheGivenPartsAndRestoresThem) {
  const TPlatform before = CurrentPlatform();
  // Declared outside the scopes below because TPlatform holds plain pointers to them.
  TMemoryRegistry registry;
  TMemoryFileSystem files;
  {
    // A null part means "leave as it is", so only the registry is replaced.
    TScopedPlatform outer(TPlatform{&registry, nullptr, nullptr, nullptr});
    EXPECT_EQ(CurrentPlatform().Registry, &registry);
    EXPECT_EQ(CurrentPlatform().Files, before.Files);
    EXPECT_EQ(CurrentPlatform().Com, before.Com);
    {
      // Null falls back to what is current now, not to the original platform: the outer registry
      // stays visible in here.
      TScopedPlatform inner(TPlatform{nullptr, &files, nullptr, nullptr});
      EXPECT_EQ(CurrentPlatform().Registry, &registry);
      EXPECT_EQ(CurrentPlatform().Files, &files);
    }
    EXPECT_EQ(CurrentPlatform().Files, before.Files);
  }
  EXPECT_EQ(CurrentPlatform().Registry, before.Registry);
}

TEST(RawResources, EmbeddedBytesComeBackUnchanged) {
  // The explicit length of 25 keeps the zero byte and what follows; without it the string would
  // end at the zero. The literal is split because a hex escape takes in further hex digits, and
  // the "e" of "end" is one.
  const std::string expected("\xC3\x96rnek veri\nline two\x01\x00" "end", 25);
  EXPECT_EQ(LoadRawResource("LUMAR_TEST_SAMPLE"), expected);
}

TEST(RawResources, MissingResourceRaisesThePlatformError) {
  try {
    LoadRawResource("LUMAR_NOT_EMBEDDED");
    FAIL() << "no error";
  } catch (const EOleSysError& error) {
    EXPECT_EQ(error.Code, kHrResourceNotFound);
#ifdef _WIN32
    EXPECT_GT(std::strlen(error.what()), 0u);  // the system's text, in the system's language
#else
    EXPECT_STREQ(error.what(), "Belirtilen kaynak adı görüntü dosyasında bulunamıyor.");
#endif
  }
}

#ifndef _WIN32
// The user's number setting as POSIX systems give it (Windows: win32/uWin32Locale_test.cpp).

// Sets an environment variable (or removes it, for nullptr) until the end of the scope.
class ScopedEnvironment {
 public:
  // Keeps the name pointer without copying the text, so the name must outlive the object; string
  // literals do.
  ScopedEnvironment(const char* name, const char* value) : FName(name) {
    // The old value is copied before Set runs, since changing the environment can invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) FOld = old;
    Set(value);
  }
  // An empty FOld means the variable did not exist, so it is removed again instead of being set to
  // an empty string.
  ~ScopedEnvironment() { Set(FOld ? FOld->c_str() : nullptr); }

 private:
  void Set(const char* value) {
    if (value) {
      setenv(FName, value, 1);
    } else {
      unsetenv(FName);
    }
  }
  const char* FName;
  std::optional<std::string> FOld;
};

// The Turkish locale comes from the build tree (LOCPATH), so the test does not depend on the
// locales the machine has generated.
TEST(UserDecimalSeparator, FollowsTheUsersNumberSettingAndLeavesTheProcessLocaleAlone) {
  const ScopedEnvironment locales("LOCPATH", LUMAR_TEST_LOCALES);
  // Pins the fallback used when neither LC_ALL nor LC_NUMERIC is set; otherwise the developer's
  // own LANG would decide the result.
  const ScopedEnvironment language("LANG", "C");
  struct Case {
    const char* all;
    const char* numeric;
    const char* separator;
  };
  // LC_ALL and LC_NUMERIC each have to work alone, and a locale that does not exist must fall back
  // to a point instead of failing.
  for (const Case& c : {Case{"tr_TR.UTF-8", nullptr, ","}, Case{nullptr, "tr_TR.UTF-8", ","}, Case{"C", nullptr, "."},
                        Case{nullptr, nullptr, "."}, Case{"xx_NOWHERE.UTF-8", nullptr, "."}}) {
    // Recreated in each round, so one case's variables are restored before the next begins.
    const ScopedEnvironment all("LC_ALL", c.all);
    const ScopedEnvironment numeric("LC_NUMERIC", c.numeric);
    EXPECT_EQ(UserDecimalSeparator(), c.separator)
        << "LC_ALL=" << (c.all ? c.all : "") << " LC_NUMERIC=" << (c.numeric ? c.numeric : "");
  }
  // A process starts in the "C" locale, so a comma here would mean the query had switched the
  // locale for the whole program and changed how numbers are printed and parsed.
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}
#endif

TEST(RejectedCalls, BusyServerIsRetriedUntilTheCapAndARefusalIsFinal) {
  struct TCase {
    std::uint32_t ElapsedMs;
    bool RetryLater;
    std::int32_t Delay;
  };
  // The delay is in milliseconds and -1 means give up. The cap itself is excluded: at 59999 one
  // more try follows after 250, at 60000 none does. A refusal without RetryLater is final even at
  // 0.
  const TCase cases[] = {{0, true, 250},     {59999, true, 250}, {60000, true, -1},
                         {120000, true, -1}, {0, false, -1},     {30000, false, -1}};
  for (const TCase& c : cases) {
    EXPECT_EQ(RejectedCallRetryDelay(c.ElapsedMs, c.RetryLater), c.Delay) << c.ElapsedMs << " " << c.RetryLater;
  }
}

TEST(ProgramStart, ExecutableFolderHoldsThisProgramAndArgumentsStayUtf8) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
#ifdef _WIN32
  // Windows: the arguments come from this process's own command line, whatever argv holds
  // (scripts/test-windows.sh passes a Turkish file name to lumar.exe).
  EXPECT_EQ(folder.back(), '\\');
  // The folder ends in a separator, so a file name can be appended directly.
  EXPECT_TRUE(std::filesystem::exists(Utf8Path(folder + "platform_tests.exe"))) << folder;
#else
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "platform_tests")) << folder;

  // Writable arrays, because argv is made of char* and a string literal can't be converted to
  // that.
  char name[] = "lumar", command[] = "nest", path[] = "\xC3\xA7izim \xC4\x9F.svg";
  char* values[] = {name, command, path};
  // The program name is dropped and the UTF-8 bytes of the path pass through unchanged.
  EXPECT_EQ(ProgramArguments(3, values), (std::vector<std::string>{"nest", "\xC3\xA7izim \xC4\x9F.svg"}));
  // With a count of 0 there is no program name to skip, so the result must be empty and values
  // must not be read.
  EXPECT_TRUE(ProgramArguments(0, values).empty());
#endif
}

}  // namespace
}  // namespace lumar::platform
