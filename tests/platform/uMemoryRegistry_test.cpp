/*
 * Exercises the in-memory registry that stands in for the Windows one. Values are stored by root,
 * 32 or 64 bit view and path, and read back through DefaultValue and SubkeyNames. The classes root
 * has no store of its own: reads merge the Software\Classes keys of the current user and the local
 * machine, while writes and removals reach the local machine's. Each test starts with a new, empty
 * registry.
 */
#include "platform/portable/uMemoryRegistry.h"

#include <gtest/gtest.h>

namespace lumar::platform {
namespace {

using Names = std::vector<std::string>;

TEST(MemoryRegistry, LooksUpWithoutRegardToCaseAndKeepsTheCreatedCase) {
  TMemoryRegistry registry;
  registry.SetDefault(rrLocalMachine, rv64, "Software\\Classes\\Illustrator.Application.29\\CLSID", "{A}");
  EXPECT_EQ(registry.DefaultValue(rrLocalMachine, rv64, "SOFTWARE\\classes\\illustrator.application.29\\clsid"),
            "{A}");
  // A leading backslash in the path is ignored.
  EXPECT_EQ(registry.DefaultValue(rrLocalMachine, rv64, "\\Software\\Classes\\Illustrator.Application.29\\CLSID"),
            "{A}");
  // Lists direct children only, so CLSID is not included, and gives names in the case they were
  // created with, not that of the query.
  EXPECT_EQ(registry.SubkeyNames(rrLocalMachine, rv64, "software\\classes"), Names{"Illustrator.Application.29"});
}

TEST(MemoryRegistry, KeysWithoutValueAndMissingKeysDiffer) {
  TMemoryRegistry registry;
  registry.AddKey(rrCurrentUser, rv64, "Software\\Empty");
  // A key without a default value reads like a missing one. The parent's list of subkeys is what
  // shows that it exists.
  EXPECT_EQ(registry.DefaultValue(rrCurrentUser, rv64, "Software\\Empty"), std::nullopt);
  EXPECT_EQ(registry.SubkeyNames(rrCurrentUser, rv64, "Software"), Names{"Empty"});
  EXPECT_TRUE(registry.SubkeyNames(rrCurrentUser, rv64, "Software\\Missing").empty());
  // An empty string is a value in its own right and must not be turned into "no value".
  registry.SetDefault(rrCurrentUser, rv64, "Software\\Empty", "");
  EXPECT_EQ(registry.DefaultValue(rrCurrentUser, rv64, "Software\\Empty"), "");
}

TEST(MemoryRegistry, ViewsAndRootsAreSeparate) {
  TMemoryRegistry registry;
  registry.SetDefault(rrLocalMachine, rv32, "Software\\Classes\\A", "32");
  EXPECT_EQ(registry.DefaultValue(rrLocalMachine, rv32, "Software\\Classes\\A"), "32");
  EXPECT_EQ(registry.DefaultValue(rrLocalMachine, rv64, "Software\\Classes\\A"), std::nullopt);
  EXPECT_EQ(registry.DefaultValue(rrCurrentUser, rv32, "Software\\Classes\\A"), std::nullopt);
}

TEST(MemoryRegistry, ClassesRootMergesCurrentUserOverLocalMachine) {
  TMemoryRegistry registry;
  registry.SetDefault(rrLocalMachine, rv64, "Software\\Classes\\Shared\\CLSID", "machine");
  registry.SetDefault(rrCurrentUser, rv64, "Software\\Classes\\Shared\\CLSID", "user");
  registry.SetDefault(rrLocalMachine, rv64, "Software\\Classes\\OnlyMachine", "m");
  registry.SetDefault(rrCurrentUser, rv64, "Software\\Classes\\onlyuser", "u");
  EXPECT_EQ(registry.DefaultValue(rrClassesRoot, rv64, "Shared\\CLSID"), "user");
  EXPECT_EQ(registry.DefaultValue(rrClassesRoot, rv64, "OnlyMachine"), "m");
  // Shared exists under both roots but is listed once. The order ignores case: by byte value,
  // onlyuser would come after Shared. The extra parentheses keep the commas from splitting the
  // macro's arguments.
  EXPECT_EQ(registry.SubkeyNames(rrClassesRoot, rv64, ""), (Names{"OnlyMachine", "onlyuser", "Shared"}));
  // Only the 64 bit view was filled, and merging the roots must not mix the views.
  EXPECT_TRUE(registry.SubkeyNames(rrClassesRoot, rv32, "").empty());
  // Writing to the classes root writes the local machine's classes.
  registry.SetDefault(rrClassesRoot, rv64, "Written", "w");
  EXPECT_EQ(registry.DefaultValue(rrLocalMachine, rv64, "Software\\Classes\\Written"), "w");
}

TEST(MemoryRegistry, RemoveKeyDeletesTheSubtreeOnly) {
  TMemoryRegistry registry;
  registry.SetDefault(rrLocalMachine, rv64, "Software\\Classes\\A\\CLSID", "x");
  registry.SetDefault(rrLocalMachine, rv64, "Software\\Classes\\B", "y");
  // Removes the local machine's key A through the classes root, with a name in another case. Its
  // CLSID subkey goes too, while its sibling B stays.
  registry.RemoveKey(rrClassesRoot, rv64, "a");
  EXPECT_EQ(registry.DefaultValue(rrClassesRoot, rv64, "A\\CLSID"), std::nullopt);
  EXPECT_EQ(registry.SubkeyNames(rrLocalMachine, rv64, "Software\\Classes"), Names{"B"});
  registry.RemoveKey(rrLocalMachine, rv64, "Software\\Nothing\\Here");  // no effect, no failure
}

}  // namespace
}  // namespace lumar::platform
