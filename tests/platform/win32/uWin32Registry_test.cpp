/*
 * Runs the Windows implementations of the registry, COM runtime, file system and text conversion
 * against the real system. The registry tests write keys under HKEY_LOCAL_MACHINE with the raw
 * API, which needs the right to write there, and read them back through the wrapper; the fixture
 * removes the keys after each test. The file test works on a copy of the running program in a
 * temporary folder. Paths and values cross between UTF-16 on the Windows side and UTF-8 on the
 * wrapper side throughout.
 */
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/uComErrors.h"
#include "platform/win32/uWin32Com.h"
#include "platform/win32/uWin32Registry.h"
#include "platform/win32/uWin32Text.h"

namespace lumar::platform {
namespace {

constexpr wchar_t kTestKey[] = L"Software\\LumarWin32Tests";

// Writes keys for one test under HKLM\Software\LumarWin32Tests (both views) and
// HKLM\Software\Classes, and removes them afterwards.
class Win32RegistryTest : public testing::Test {
 protected:
  void TearDown() override {
    // The two views hold separate copies of the test key, so each has to be deleted on its own.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) RegDeleteKeyTree(HKEY_LOCAL_MACHINE, kTestKey, view);
    RegDeleteKeyTree(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Lumar.Win32Tests.1", KEY_WOW64_64KEY);
  }

  static void RegDeleteKeyTree(HKEY Root, const wchar_t* Path, REGSAM View) {
    HKEY key = nullptr;
    // A key that the test did not create is no error here, since TearDown runs after every test of
    // the fixture.
    if (RegOpenKeyExW(Root, Path, 0, KEY_ALL_ACCESS | View, &key) != ERROR_SUCCESS) return;
    // With a null subkey this empties the key but leaves the key itself, so RegDeleteKeyExW must
    // follow. That call takes the view as its own argument, because it opens the path again from
    // Root.
    RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
    RegDeleteKeyExW(Root, Path, View, 0);
  }

  // Creates Root\Path in View with a default value of Type.
  static void Write(HKEY Root, const std::wstring& Path, REGSAM View, const std::wstring& Value, DWORD Type = REG_SZ) {
    HKEY key = nullptr;
    // A failed assertion returns from Write at once, before the null key is used; the calling test
    // itself carries on.
    ASSERT_EQ(RegCreateKeyExW(Root, Path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | View, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const auto* bytes = reinterpret_cast<const BYTE*>(Value.c_str());
    // The size is in bytes and includes the terminating null: "ab" is stored as (2 + 1) * 2 = 6
    // bytes.
    EXPECT_EQ(RegSetValueExW(key, nullptr, 0, Type, bytes, static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  TWin32Registry FRegistry;
};

// Each key is written to one view and looked up in both, so a wrapper that ignored the view would
// fail on the two nullopt lines or list both names.
TEST_F(Win32RegistryTest, EachViewReadsItsOwnKeys) {
  const std::wstring base = kTestKey;
  Write(HKEY_LOCAL_MACHINE, base + L"\\Only64", KEY_WOW64_64KEY, L"64-bit");
  Write(HKEY_LOCAL_MACHINE, base + L"\\Only32", KEY_WOW64_32KEY, L"32-bit");

  EXPECT_EQ(FRegistry.DefaultValue(rrLocalMachine, rv64, "Software\\LumarWin32Tests\\Only64"), "64-bit");
  EXPECT_EQ(FRegistry.DefaultValue(rrLocalMachine, rv32, "Software\\LumarWin32Tests\\Only32"), "32-bit");
  EXPECT_EQ(FRegistry.DefaultValue(rrLocalMachine, rv32, "Software\\LumarWin32Tests\\Only64"), std::nullopt);
  EXPECT_EQ(FRegistry.DefaultValue(rrLocalMachine, rv64, "Software\\LumarWin32Tests\\Only32"), std::nullopt);
  EXPECT_EQ(FRegistry.SubkeyNames(rrLocalMachine, rv64, "Software\\LumarWin32Tests"),
            std::vector<std::string>{"Only64"});
  // The different letter case is deliberate: registry paths are matched without regard to case.
  EXPECT_EQ(FRegistry.SubkeyNames(rrLocalMachine, rv32, "SOFTWARE\\lumarwin32tests"),
            std::vector<std::string>{"Only32"});
}

TEST_F(Win32RegistryTest, DefaultValuesAreTextExpandedAndMissingOnesAreEmpty) {
  const std::wstring base = kTestKey;
  Write(HKEY_LOCAL_MACHINE, base + L"\\Turkish", KEY_WOW64_64KEY, L"\u00C7izim \u011F\u00FC\u015F");
  Write(HKEY_LOCAL_MACHINE, base + L"\\Expand", KEY_WOW64_64KEY, L"%SystemRoot%\\x.exe", REG_EXPAND_SZ);
  // The bytes are the same as for a string, so it is the REG_BINARY type alone that must make the
  // value count as missing.
  Write(HKEY_LOCAL_MACHINE, base + L"\\Binary", KEY_WOW64_64KEY, L"ab", REG_BINARY);

  EXPECT_EQ(FRegistry.DefaultValue(rrLocalMachine, rv64, "Software\\LumarWin32Tests\\Turkish"),
            "\xC3\x87izim \xC4\x9F\xC3\xBC\xC5\x9F");
  wchar_t root[MAX_PATH] = {};
  // The expected path is built from this machine's own variable, as the Windows folder is not the
  // same everywhere.
  ASSERT_GT(GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH), 0u);
  EXPECT_EQ(FRegistry.DefaultValue(rrLocalMachine, rv64, "Software\\LumarWin32Tests\\Expand"),
            WideToUtf8(std::wstring(root) + L"\\x.exe"));
  EXPECT_EQ(FRegistry.DefaultValue(rrLocalMachine, rv64, "Software\\LumarWin32Tests\\Binary"), std::nullopt);
  EXPECT_EQ(FRegistry.DefaultValue(rrLocalMachine, rv64, "Software\\LumarWin32Tests\\Absent"), std::nullopt);
  EXPECT_TRUE(FRegistry.SubkeyNames(rrLocalMachine, rv64, "Software\\LumarWin32Tests\\Absent").empty());
}

// Machine-wide, as installers register (Wine does not merge the user's classes into the root).
TEST_F(Win32RegistryTest, ClassesAppearUnderClassesRootAndNameTheirClass) {
  const std::wstring key = L"Software\\Classes\\Lumar.Win32Tests.1\\CLSID";
  Write(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY, L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(FRegistry.DefaultValue(rrClassesRoot, rv64, "Lumar.Win32Tests.1\\CLSID"),
            "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");

  TWin32ComRuntime com;
  // Any non-negative HRESULT is a success, including the one for an apartment that was already
  // initialised, and each success needs the Uninitialize below.
  ASSERT_GE(com.InitializeApartment(), 0);
  EXPECT_EQ(com.ClassIdFromProgID("Lumar.Win32Tests.1"), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  try {
    com.ClassIdFromProgID("Lumar.Win32Tests.Absent");
    // Reached only if the lookup of the absent name raised nothing, which would otherwise pass
    // unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const EOleSysError& error) {
    EXPECT_EQ(error.Code, kHrInvalidClassString);
  }
  com.Uninitialize();
}

TEST(Win32Com, NewGuidsAreUpperCaseRegistryTextAndDiffer) {
  TWin32ComRuntime com;
  const std::string first = com.NewGuid(), second = com.NewGuid();
  // 32 hex digits, 4 dashes and 2 braces make 38 characters. The brace is index 0 and eight digits
  // fill 1 to 8, so the dashes fall at 9, 14, 19 and 24.
  ASSERT_EQ(first.size(), 38u);
  EXPECT_EQ(first.front(), '{');
  EXPECT_EQ(first.back(), '}');
  for (std::size_t i : {9u, 14u, 19u, 24u}) EXPECT_EQ(first[i], '-') << first;
  for (char c : first) EXPECT_TRUE(!std::islower(static_cast<unsigned char>(c))) << first;
  EXPECT_NE(first, second);
  GUID parsed{};
  // The system's own parser has to accept the text too, not just the shape tested above.
  EXPECT_EQ(CLSIDFromString(Utf8ToWide(first).c_str(), &parsed), S_OK);
}

TEST(Win32Com, ErrorTextsComeFromTheSystemOrNameTheCode) {
  TWin32ComRuntime com;
  // The system text depends on the Windows language, so the test asks merely for something other
  // than blanks.
  EXPECT_NE(com.ErrorText(kHrClassNotRegistered).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(com.ErrorText(static_cast<std::int32_t>(0xA0001234u)), "Bilinmeyen hata (0xA0001234)");
}

// The version resource of this test program (uWin32TestVersion.rc): product 31.4, file 7.1.
TEST(Win32Files, ProductMajorVersionComesFromTheVersionResource) {
  wchar_t own[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
  const std::filesystem::path program(own);
  // The folder and file names hold letters outside ASCII, so a path that went through an ANSI code
  // page could fail to open.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"Lumar \u00C7izim \u011F";
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / L"s\u00FCr\u00FCm.exe";
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path text = folder / L"plain.txt";
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // it is examined.
  std::ofstream(text) << "no resources";

  TWin32FileSystem files;
  EXPECT_EQ(files.ProductMajorVersion(WideToUtf8(program.wstring())), 31);
  EXPECT_EQ(files.ProductMajorVersion(WideToUtf8(copy.wstring())), 31);
  // Zero stands for no version, both for a file without resources and for one that does not exist.
  EXPECT_EQ(files.ProductMajorVersion(WideToUtf8(text.wstring())), 0);
  EXPECT_EQ(files.ProductMajorVersion(WideToUtf8((folder / L"absent.exe").wstring())), 0);
  EXPECT_TRUE(files.FileExists(WideToUtf8(copy.wstring())));
  // A folder exists on disk but does not count as a file.
  EXPECT_FALSE(files.FileExists(WideToUtf8(folder.wstring())));
  EXPECT_FALSE(files.FileExists(""));
  std::filesystem::remove_all(folder);
}

TEST(Win32Text, Utf8AndUtf16RoundTrip) {
  const std::string text = "\xC3\x96rnek \xC4\xB1\xC4\x9F\xC5\x9F \xF0\x9F\x93\x90";  // "Örnek ığş 📐"
  const std::wstring wide = Utf8ToWide(text);
  // The last character lies above U+FFFF and becomes a surrogate pair, so 18 UTF-8 bytes turn into
  // 12 UTF-16 units.
  EXPECT_EQ(wide, L"\u00D6rnek \u0131\u011F\u015F \U0001F4D0");
  EXPECT_EQ(WideToUtf8(wide), text);
  EXPECT_EQ(Utf8ToWide(""), L"");
}

}  // namespace
}  // namespace lumar::platform
