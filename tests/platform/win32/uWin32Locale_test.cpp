/*
 * Checks that the reported decimal separator follows the Windows user setting while the C locale
 * keeps its point. A scoped object changes the real setting and puts the saved one back on
 * destruction, also when an assertion leaves the test early.
 */
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>

#include "platform/uPlatform.h"

namespace lumar::platform {
namespace {

// Sets the user's decimal separator (as the regional settings do) for its lifetime.
class TUserDecimalSeparator {
 public:
  explicit TUserDecimalSeparator(const wchar_t* Separator) {
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, FSaved, 8);
    FChanged = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Separator) != 0;
  }
  ~TUserDecimalSeparator() {
    if (FChanged) SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, FSaved);
  }
  bool Changed() const { return FChanged; }

 private:
  wchar_t FSaved[8] = {};
  bool FChanged = false;
};

TEST(Win32Locale, DecimalSeparatorFollowsTheUsersSettingAndLeavesTheProcessLocaleAlone) {
  // U+066B lies outside ASCII and must come back as its two UTF-8 bytes, D9 AB.
  for (const auto& [wide, expected] : {std::pair{L",", ","}, std::pair{L".", "."}, std::pair{L"\u066B", "\xD9\xAB"}}) {
    TUserDecimalSeparator setting(wide);
    ASSERT_TRUE(setting.Changed());
    EXPECT_EQ(UserDecimalSeparator(), expected);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  }
}

}  // namespace
}  // namespace lumar::platform
