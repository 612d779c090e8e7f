#include "platform/uPlatform.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "platform/portable/uMemoryFileSystem.h"
#include "platform/portable/uMemoryRegistry.h"
#include "platform/uComErrors.h"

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

}  // namespace
}  // namespace lumar::platform
