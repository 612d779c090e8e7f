#include "platform/uPlatform.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>

#include "platform/portable/uMemoryFileSystem.h"
#include "platform/portable/uMemoryRegistry.h"
#include "platform/uComErrors.h"
#include "platform/uComRetry.h"
#include "platform/uUtf8Path.h"

namespace lumar::platform {
namespace {

TEST(ScopedPlatform, ReplacesTheGivenPartsAndRestoresThem) {
  const TPlatform before = CurrentPlatform();
  TMemoryRegistry registry;
  TMemoryFileSystem files;
  {
    TScopedPlatform outer(TPlatform{&registry, nullptr, nullptr, nullptr});
    EXPECT_EQ(CurrentPlatform().Registry, &registry);
    EXPECT_EQ(CurrentPlatform().Files, before.Files);
    EXPECT_EQ(CurrentPlatform().Com, before.Com);
    {
      TScopedPlatform inner(TPlatform{nullptr, &files, nullptr, nullptr});
      EXPECT_EQ(CurrentPlatform().Registry, &registry);
      EXPECT_EQ(CurrentPlatform().Files, &files);
    }
    EXPECT_EQ(CurrentPlatform().Files, before.Files);
  }
  EXPECT_EQ(CurrentPlatform().Registry, before.Registry);
}

TEST(RawResources, EmbeddedBytesComeBackUnchanged) {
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

TEST(UserDecimalSeparator, IsOneOfTheUsualMarksAndLeavesTheProcessLocaleAlone) {
  std::string separator = UserDecimalSeparator();
  EXPECT_TRUE(separator == "." || separator == "," || separator == "\xD9\xAB") << separator;
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST(RejectedCalls, BusyServerIsRetriedUntilTheCapAndARefusalIsFinal) {
  struct TCase {
    std::uint32_t ElapsedMs;
    bool RetryLater;
    std::int32_t Delay;
  };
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
  EXPECT_TRUE(std::filesystem::exists(Utf8Path(folder + "platform_tests.exe"))) << folder;
#else
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "platform_tests")) << folder;

  char name[] = "lumar", command[] = "nest", path[] = "\xC3\xA7izim \xC4\x9F.svg";
  char* values[] = {name, command, path};
  EXPECT_EQ(ProgramArguments(3, values), (std::vector<std::string>{"nest", "\xC3\xA7izim \xC4\x9F.svg"}));
  EXPECT_TRUE(ProgramArguments(0, values).empty());
#endif
}

}  // namespace
}  // namespace lumar::platform
