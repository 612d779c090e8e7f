#include "hostsim/uDuktapeHeap.h"

#include <gtest/gtest.h>

namespace lumar::hostsim {
namespace {

TEST(Cesu8, NonBmpCharactersRoundTrip) {
  struct {
    std::string Utf8;
    std::string Cesu8;
  } const cases[] = {
      {"plain ascii", "plain ascii"},
      {"\xC3\xA7\xC4\x9F\xE2\x80\xA8", "\xC3\xA7\xC4\x9F\xE2\x80\xA8"},          // BMP stays as it is
      {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},                          // U+1F600
      {"a\xF4\x8F\xBF\xBFz", "a\xED\xAF\xBF\xED\xBF\xBFz"},                      // U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCesu8(c.Utf8), c.Cesu8);
    EXPECT_EQ(Cesu8ToUtf8(c.Cesu8), c.Utf8);
  }
  // Lone surrogates cannot be UTF-8.
  EXPECT_EQ(Cesu8ToUtf8("x\xED\xA0\xBDy"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(Cesu8ToUtf8("\xED\xB8\x80"), "\xEF\xBF\xBD");
  EXPECT_EQ(Cesu8ToUtf8("\xED\xA0"), "\xED\xA0");  // truncated: passed through
}

TEST(DuktapeHeap, ScriptErrorsCarryTheChunksLine) {
  TDuktapeHeap heap(64 << 20);
  try {
    heap.Evaluate("var a = 1;\nfunction f() { return missing; }\nf();", "chunk");
    FAIL() << "no error";
  } catch (const EScriptError& error) {
    EXPECT_STREQ(error.what(), "ReferenceError: identifier 'missing' undefined (line 2)");
  }
  EXPECT_EQ(heap.Evaluate("a + 1", "chunk"), "2");
}

TEST(DuktapeHeap, MemoryLimitStopsAllocatingScriptsAndTheHeapSurvives) {
  TDuktapeHeap heap(16 << 20);
  EXPECT_THROW(heap.Evaluate("var s = 'x'; var all = []; for (;;) { s = s + s; all.push(s); }", "greedy"),
               EScriptError);
  heap.Evaluate("s = null; all = null;", "cleanup");
  EXPECT_EQ(heap.Evaluate("var t = []; for (var i = 0; i < 1000; i++) t.push(i); t.length", "after"), "1000");
  EXPECT_LT(heap.BytesInUse(), std::size_t(16) << 20);
}

TEST(DuktapeHeap, HostCallsPassTextBothWays) {
  TDuktapeHeap heap(64 << 20);
  heap.LoadHost("({ echo: function (a, b) { return a + '|' + b + '|' + a.length; } })", "model");
  EXPECT_EQ(heap.CallHost("echo", {"\xF0\x9F\x98\x80", "\xC3\xA7"}), "\xF0\x9F\x98\x80|\xC3\xA7|2");
  EXPECT_THROW(heap.CallHost("missing"), EScriptError);
}

}  // namespace
}  // namespace lumar::hostsim
