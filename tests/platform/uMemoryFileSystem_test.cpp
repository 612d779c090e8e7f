/*
 * Checks that the in-memory file system finds a file whatever the letter case or slash direction
 * of the path, and that a folder or an empty path does not count as a file.
 */
#include "platform/portable/uMemoryFileSystem.h"

#include <gtest/gtest.h>

namespace lumar::platform {
namespace {

TEST(MemoryFileSystem, ComparesPathsAsWindowsDoes) {
  TMemoryFileSystem files;
  files.AddFile("C:\\Program Files\\Adobe\\Illustrator.exe", 28);
  // Added without a version, so it exists but reports 0, the same number a missing file gives.
  files.AddFile("C:\\NoVersion\\Illustrator.exe");
  struct {
    const char* Path;
    bool Exists;
    int Major;
  } const cases[] = {
      {"C:\\Program Files\\Adobe\\Illustrator.exe", true, 28},
      {"c:\\program files\\adobe\\ILLUSTRATOR.EXE", true, 28},
      {"C:/Program Files/Adobe/Illustrator.exe", true, 28},
      {"C:\\NoVersion\\Illustrator.exe", true, 0},
      {"C:\\Program Files\\Adobe", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files.FileExists(c.Path), c.Exists) << c.Path;
    EXPECT_EQ(files.ProductMajorVersion(c.Path), c.Major) << c.Path;
  }
  // Removal must match paths the same way as lookup does.
  files.RemoveFile("c:/program files/adobe/illustrator.exe");
  EXPECT_FALSE(files.FileExists("C:\\Program Files\\Adobe\\Illustrator.exe"));
}

}  // namespace
}  // namespace lumar::platform
