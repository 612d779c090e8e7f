/*
 * Exercises the script engine's wrapper: text conversion between UTF-8 and CESU-8, running
 * scripts, error texts, the memory limit and the native functions offered to scripts. Evaluate
 * returns the script's last value as text or throws EScriptError. Globals stay on the heap from
 * one call to the next, even after a failed call, so a later call can read them or must clear them
 * to free their memory. Each heap test makes its own heap with a limit in bytes.
 */
#include "hostsim/uDuktapeHeap.h"

#include <gtest/gtest.h>

namespace lumar::hostsim {
namespace {

// CESU-8 writes a character above U+FFFF as its two surrogates, each in three bytes, so four bytes
// of UTF-8 become six. U+1F600 is the pair D83D DE00, which gives ED A0 BD and ED B8 80.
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
  // A low surrogate on its own becomes U+FFFD, just as the high one above does.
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
  // The failed chunk had already set a, and the global outlives the exception.
  EXPECT_EQ(heap.Evaluate("a + 1", "chunk"), "2");
}

TEST(DuktapeHeap, MemoryLimitStopsAllocatingScriptsAndTheHeapSurvives) {
  TDuktapeHeap heap(16 << 20);
  // The string doubles on every round and the array keeps each copy reachable, so collecting
  // garbage cannot help. After 24 doublings the string alone would need 16 MB.
  EXPECT_THROW(heap.Evaluate("var s = 'x'; var all = []; for (;;) { s = s + s; all.push(s); }", "greedy"),
               EScriptError);
  // Both globals survive the failed call and still hold nearly all the memory. Without this step
  // the next script could run out as well.
  heap.Evaluate("s = null; all = null;", "cleanup");
  EXPECT_EQ(heap.Evaluate("var t = []; for (var i = 0; i < 1000; i++) t.push(i); t.length", "after"), "1000");
  EXPECT_LT(heap.BytesInUse(), std::size_t(16) << 20);
}

TEST(DuktapeHeap, RunningOutOfMemorySaysSoInTheUsersWords) {
  TDuktapeHeap heap(16 << 20);
  const char* greedy = "var s = 'x'; var all = []; for (;;) { s = s + s; all.push(s); }";
  try {
    heap.Evaluate(greedy, "greedy");
    FAIL() << "no error";
  } catch (const EScriptError& error) {
    // The limit in the message is the constructor's byte count in megabytes: 16 << 20 reads as 16
    // MB.
    EXPECT_STREQ(error.what(), "Betik motorunun belleği yetmedi (en çok 16 MB): çizim bu iş için çok büyük.");
  }
  // The flag is still set after the exception and is cleared by the next call that gets the memory
  // it needs, here the cleanup.
  EXPECT_TRUE(heap.MemoryRefused());
  heap.Evaluate("s = null; all = null;", "cleanup");
  EXPECT_FALSE(heap.MemoryRefused());
  // A call that ran out stays out of memory: whatever it does next fails at once (a nearly full
  // heap would otherwise make every allocation cost a whole collection), so its own error too.
  try {
    heap.Evaluate("(function () { var a = []; try { for (;;) a.push(new Array(10000)); } catch (e) { a = null; }\n"
                  "throw new Error('own'); })()", "recovered");
    FAIL() << "no error";
  } catch (const EScriptError& error) {
    EXPECT_STREQ(error.what(), "Betik motorunun belleği yetmedi (en çok 16 MB): çizim bu iş için çok büyük.");
  }
  // The next call has the memory the last one freed.
  try {
    heap.Evaluate("throw new Error('own');", "after");
    FAIL() << "no error";
  } catch (const EScriptError& error) {
    EXPECT_STREQ(error.what(), "Error: own (line 1)");
  }
  // The peak stays at its highest value although the memory has been freed since. It shows that
  // scripts can use almost the whole limit but never pass it.
  EXPECT_GT(heap.PeakBytesInUse(), std::size_t(15) << 20);
  EXPECT_LE(heap.PeakBytesInUse(), std::size_t(16) << 20);
}

TEST(DuktapeHeap, HostCallsPassTextBothWays) {
  TDuktapeHeap heap(64 << 20);
  // The host script evaluates to an object, whose functions CallHost then finds by name.
  heap.LoadHost("({ echo: function (a, b) { return a + '|' + b + '|' + a.length; } })", "model");
  // The engine sees the first argument as two surrogates, so its length is 2, yet the returned
  // text is four-byte UTF-8 again.
  EXPECT_EQ(heap.CallHost("echo", {"\xF0\x9F\x98\x80", "\xC3\xA7"}), "\xF0\x9F\x98\x80|\xC3\xA7|2");
  EXPECT_THROW(heap.CallHost("missing"), EScriptError);
}

// The native String and Number.prototype.toString stand in for the engine's functions
// everywhere a script could tell them apart.
TEST(DuktapeHeap, NativeNumberTextKeepsTheEnginesFunctions) {
  TDuktapeHeap heap(64 << 20);
  struct {
    const char* Code;
    const char* Result;
  } const cases[] = {
      {"String(0.1 + 0.2) + '|' + (0.1 + 0.2).toString() + '|' + (0.1 + 0.2).toString(10)",
       "0.30000000000000004|0.30000000000000004|0.30000000000000004"},
      {"String() + '|' + String(undefined) + '|' + String(null) + '|' + String(true) + '|' + String('s')",
       "|undefined|null|true|s"},
      {"String({ toString: function () { return 'own'; } })", "own"},
      {"var o = new String(2.5); typeof o + ' ' + (o instanceof String) + ' ' + o.length + ' ' + o", "object true 3 2.5"},
      {"typeof new String('ab') + ' ' + new String('ab').length", "object 2"},
      {"String.name + ' ' + String.length + ' ' + Number.prototype.toString.name + ' ' + Number.prototype.toString.length",
       "String 1 toString 1"},
      {"String.prototype.constructor === String && ''.constructor === String && String.prototype === Object.getPrototypeOf('')",
       "true"},
      {"String.fromCharCode(72, 105) + ' ' + typeof String.prototype.charCodeAt", "Hi function"},
      {"var d = Object.getOwnPropertyDescriptor(String, 'prototype'); d.writable + ' ' + d.configurable", "false false"},
      {"var g = Object.getOwnPropertyDescriptor(this, 'String'); g.writable + ' ' + g.enumerable", "true false"},
      {"(255).toString(16) + ' ' + (255).toString(2) + ' ' + new Number(0.5).toString() + ' ' + (7).toString('10')",
       "ff 11111111 0.5 7"},
      {"try { Number.prototype.toString.call('x'); 'no error' } catch (e) { e.name }", "TypeError"},
      {"Function.prototype.toString.call(String)", "function String() { [native code] }"},
  };
  // All cases run on the same heap, so globals such as o, d and g remain for the cases after them.
  for (const auto& c : cases) EXPECT_EQ(heap.Evaluate(c.Code, "natives"), c.Result) << c.Code;
}

// The host's JSON writer gives what JSON.stringify gives, for the plain data the model's state
// text holds, except that every character outside printable ASCII is escaped.
TEST(DuktapeHeap, HostJsonWriterMatchesJsonStringify) {
  TDuktapeHeap heap(64 << 20);
  // Some values have no JSON form of their own. NaN and infinities become null; undefined and
  // functions become null in an array but drop out of an object; a hole in an array counts as
  // undefined.
  const char* const values[] = {
      "null", "true", "-0", "0.1 + 0.2", "1e21", "-5e-324", "NaN", "-Infinity", "'plain'",
      R"('q\"b\\s/ \u0001\b\t\n\f\r\u001f \u007f \u00e7 \u2028 \u2029 \ud83d\ude00 \ud800 x\udfff')",
      "[]", "{}", "[1, [2, [3.5, null]], undefined, function () {}]",
      "{ a: 1, b: undefined, c: function () {}, d: { e: [true, false], f: '' }, 10: 'ten', g: NaN }",
      "(function () { var a = []; a[3] = 'hole'; return a; })()",
  };
  for (const char* value : values) {
    // The expected text is JSON.stringify's with each unit from U+007F up escaped, padded to four
    // digits: e7 becomes 000e7, then 00e7. On a mismatch the script returns both texts instead of
    // true, so the failure shows them.
    EXPECT_EQ(heap.Evaluate(std::string("var v = ") + value + "; var ascii = JSON.stringify(v);"
                            "if (ascii !== undefined) ascii = ascii.replace(/[\\u007f-\\uffff]/g, function (c) {"
                            "  return '\\\\u' + ('000' + c.charCodeAt(0).toString(16)).slice(-4); });"
                            "LumarNative.json(v) === ascii || LumarNative.json(v) + ' vs ' + ascii", "json"),
              "true")
        << value;
  }
  // Evaluate returns text, so typeof is needed to tell the value undefined from a string that
  // reads the same.
  EXPECT_EQ(heap.Evaluate("typeof LumarNative.json(undefined)", "json"), "undefined");
  // An array that contains itself must end in an error, not in endless recursion.
  EXPECT_THROW(heap.Evaluate("var c = []; c.push(c); LumarNative.json(c)", "json"), EScriptError);
}

TEST(DuktapeHeap, HostNumberReaderSplitsTokensIntoNumbersAndWords) {
  TDuktapeHeap heap(64 << 20);
  // Dividing 1 by the value is how the script recognises -0, which would otherwise print as 0. The
  // trailing space adds no empty token, and x1 stays a word because it is not a number as a whole.
  EXPECT_EQ(heap.Evaluate("var v = LumarNative.numbers('c 1.5 -2 S 1e-7 0.30000000000000004 -0 x1 '); var t = [];"
                          "for (var i = 0; i < v.length; i++) t.push(typeof v[i] + ':' + (1 / v[i] === -Infinity ? '-0' : v[i]));"
                          "t.join(' ')", "numbers"),
            "string:c number:1.5 number:-2 string:S number:1e-7 number:0.30000000000000004 number:-0 string:x1");
  // Empty text gives an empty list, not a list with one empty word.
  EXPECT_EQ(heap.Evaluate("LumarNative.numbers('').length", "numbers"), "0");
}

}  // namespace
}  // namespace lumar::hostsim
