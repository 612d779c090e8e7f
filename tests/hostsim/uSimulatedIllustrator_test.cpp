/*
 * Pins down how the simulated Illustrator runs scripts and keeps its documents. Most tests send
 * JavaScript through the fixture's Js and then look at the returned text or at App, the same
 * application seen from C++. Globals and documents outlive a run, so later calls in a test build
 * on earlier ones and their order matters. Script failures reach C++ as EOleSysError, which the
 * tests catch directly or read through ScriptError.
 */
#include "hostsim/uSimulatedIllustrator.h"

#include <gtest/gtest.h>

#include "hostsim/uModelFixture.h"

namespace lumar::hostsim {
namespace {

using SimulatedIllustrator = ModelTest;

// The completion value is that of the last statement that yields one. A var statement yields none,
// so "var y = 5; y * 2; var z = 1;" gives 10, while a lone "var x = 5;" gives undefined. The two
// emoji cases check that text crosses as UTF-8 but is counted in UTF-16 units, hence length 2.
TEST_F(SimulatedIllustrator, ReturnsTheCompletionValueAsText) {
  struct {
    const char* Code;
    const char* Result;
  } const cases[] = {
      {"1 + 1", "2"},
      {"'text'", "text"},
      {"0.1 + 0.2", "0.30000000000000004"},
      {"var x = 5;", "undefined"},
      {"var y = 5; y * 2; var z = 1;", "10"},
      {"undefined", "undefined"},
      {"null", "null"},
      {"true", "true"},
      {"[1, [2, 3]]", "1,2,3"},
      {"({})", "[object Object]"},
      {"(function () { return 'from a function'; })()", "from a function"},
      {"'\\u00e7\\u011f \\ud83d\\ude00'", "\xC3\xA7\xC4\x9F \xF0\x9F\x98\x80"},
      {"'\xF0\x9F\x98\x80'.length", "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Js(c.Code), c.Result) << c.Code;
}

TEST_F(SimulatedIllustrator, OffersOnlyWhatExtendScriptHas) {
  const char* const missing[] = {
      "JSON", "[].indexOf", "[].lastIndexOf", "[].forEach", "[].map", "[].filter", "[].some", "[].every",
      "[].reduce", "[].reduceRight", "Array.isArray", "''.trim", "''.startsWith", "Object.keys",
      "Object.create", "Object.defineProperty", "Object.getPrototypeOf", "Object.freeze",
      "Function.prototype.bind", "Date.now", "new Date().toISOString", "Proxy", "Symbol", "Reflect",
      "Duktape", "globalThis", "Promise", "Uint8Array", "Math.trunc", "Number.isInteger", "LumarNative"};
  // typeof on an undeclared name gives "undefined" instead of throwing, so bare globals such as
  // JSON can be probed the same way as missing methods.
  for (const char* expression : missing)
    EXPECT_EQ(Js(std::string("typeof ") + expression), "undefined") << expression;
  const char* const present[] = {"[].push", "[].slice", "[].join", "''.charCodeAt", "''.split",
                                 "Math.atan2", "parseFloat", "String.fromCharCode", "app", "ElementPlacement"};
  for (const char* expression : present)
    EXPECT_NE(Js(std::string("typeof ") + expression), "undefined") << expression;
}

TEST_F(SimulatedIllustrator, RemovesRestoredExtrasBeforeEveryRun) {
  // Since globals persist, these two assignments would still be there in the next run if the host
  // did not strip them first. A script that needs a shim must therefore install it in the same run
  // that uses it.
  Js("Array.prototype.indexOf = function () { return 7; }; JSON = {};");
  EXPECT_EQ(Js("typeof [].indexOf + ' ' + typeof JSON"), "undefined undefined");
  // A script may still bring its own shim within one run, as ExtendScript scripts do.
  EXPECT_EQ(Js("Array.prototype.indexOf = function () { return 7; }; [].indexOf(1)"), "7");
}

TEST_F(SimulatedIllustrator, KeepsGlobalsAndDocumentsBetweenRuns) {
  Js("var counter = 1; app.documents.add();");
  EXPECT_EQ(Js("counter += 1; counter"), "2");
  EXPECT_EQ(App.DocumentsCount(), 1);
  // Overwriting a host global lasts for this run at most: the next one sees app and
  // ElementPlacement again, and app still holds the document added earlier.
  Js("app = null; ElementPlacement = 0;");
  EXPECT_EQ(Js("app.documents.length + ' ' + ElementPlacement.PLACEATEND"), "1 ElementPlacement.PLACEATEND");
}

TEST_F(SimulatedIllustrator, ScriptFailuresBecomeComErrorsWithTheScriptsText) {
  struct {
    const char* Code;
    const char* Text;
  } const cases[] = {
      {"throw new Error('boom');", "Error: boom (line 1)"},
      {"\n\nundefinedName.x", "ReferenceError: identifier 'undefinedName' undefined (line 3)"},
      {"function f( {", "SyntaxError"},
      {"return 1;", "SyntaxError"},
      {"throw 'plain text';", "plain text"},
      {"app.activeDocument", "Error 1302: No such element (line 1)"},
      {"var d = app.documents.add();\nd.pathItems[3]", "Error 1302: No such element (line 2)"},
      {"var e = new Error('numbered'); e.number = 8705; throw e;", "Error 8705: numbered (line 1)"},
  };
  for (const auto& c : cases) {
    std::string text = ScriptError(c.Code);
    EXPECT_NE(text.find(c.Text), std::string::npos) << c.Code << " gave " << text;
  }
  // A failed run must leave the engine able to take the next script.
  EXPECT_EQ(Js("'still usable'"), "still usable");
}

// The bridge returns every error as its reply, the engine's "alloc failed" included; the
// application still reports the script as failed, in the user's words.
TEST(SimulatedIllustratorMemory, AScriptThatRanOutOfMemoryFailsInTurkishEvenWhenItCaughtTheError) {
  // The second argument caps the script heap in bytes: 48 shifted left by 20 is 48 MB, the figure
  // the expected message names.
  TSimulatedIllustrator app({}, std::size_t(48) << 20);
  const std::string out_of_memory = "Betik motorunun belleği yetmedi (en çok 48 MB): çizim bu iş için çok büyük.";
  // Turns the outcome into text, so a script that finishes normally shows up as "no error" in the
  // comparison.
  auto failure = [&](const char* Code) -> std::string {
    try {
      app.DoJavaScript(Code);
    } catch (const platform::EOleSysError& error) {
      return error.what();
    }
    return "no error";
  };
  // The outer array keeps each block reachable, so garbage collection cannot free them and the
  // heap must run out.
  EXPECT_EQ(failure("(function () { var a = []; for (;;) a.push(new Array(10000)); })()"), out_of_memory);
  // This script swallows the error, drops its array to make room and returns an ordinary string.
  // Seen from its result alone the run succeeded, so the application has to notice the exhausted
  // heap by itself.
  EXPECT_EQ(failure("(function () { var b = []; try { for (;;) b.push(new Array(10000)); } catch (e) { b = null;"
                    " return '{\"error\":\"' + e.message + '\"}'; } })()"),
            out_of_memory);
  EXPECT_EQ(app.DoJavaScript("'still usable'"), "still usable");
  // The scripts filled the heap up to its cap, never past it.
  EXPECT_GT(app.ScriptHeapPeakBytes(), std::size_t(40) << 20);
  EXPECT_LE(app.ScriptHeapPeakBytes(), std::size_t(48) << 20);
}

TEST_F(SimulatedIllustrator, ReportsVersionDocumentsAndDocumentIdentity) {
  EXPECT_EQ(App.Version(), "29.0.0");
  EXPECT_EQ(Js("app.version + ' ' + app.buildNumber + ' ' + app.name"),
            "29.0.0 simulated Lumar Simulated Illustrator");
  EXPECT_EQ(App.DocumentsCount(), 0);
  EXPECT_THROW(App.ActiveDocumentIdentity(), platform::EOleSysError);

  Js("var first = app.documents.add();");
  // The identity must stay equal across repeated reads and edits of the same document, and differ
  // between documents, so callers can tell whether the active document has changed.
  auto first = App.ActiveDocumentIdentity();
  EXPECT_EQ(App.ActiveDocumentIdentity(), first);
  Js("first.layers.add(); first.pathItems.rectangle(0, 0, 10, 10);");
  EXPECT_EQ(App.ActiveDocumentIdentity(), first);

  Js("var second = app.documents.add();");
  auto second = App.ActiveDocumentIdentity();
  EXPECT_NE(second, first);
  EXPECT_EQ(App.DocumentsCount(), 2);
  Js("first.activate();");
  EXPECT_EQ(App.ActiveDocumentIdentity(), first);
  Js("app.activeDocument = second;");
  EXPECT_EQ(App.ActiveDocumentIdentity(), second);
  // Closing the active document makes the remaining one active again, under its old identity.
  Js("second.close(SaveOptions.DONOTSAVECHANGES);");
  EXPECT_EQ(App.ActiveDocumentIdentity(), first);
  EXPECT_EQ(App.DocumentsCount(), 1);
}

TEST_F(SimulatedIllustrator, ReportsItsOwnInfo) {
  TSimulatedIllustrator old(TSimulatedAppInfo{"25.4.1", "undefined", "Old", "C:\\Old"});
  EXPECT_EQ(old.Version(), "25.4.1");
  EXPECT_EQ(old.DoJavaScript("app.version + '|' + app.buildNumber + '|' + app.path"), "25.4.1|undefined|C:\\Old");
}

TEST_F(SimulatedIllustrator, CountsCallsAndKeepsTheLastScript) {
  Js("1");
  App.RunFixtureScript("2");
  Js("'last'");
  // The two Js runs count; the fixture script between them does not.
  EXPECT_EQ(App.ScriptCalls(), 2);
  EXPECT_EQ(App.LastScript(), "'last'");
}

TEST_F(SimulatedIllustrator, FixtureScriptsSeeTheHostObjectOnlyWhileTheyRun) {
  EXPECT_EQ(App.RunFixtureScript("typeof host.build"), "function");
  EXPECT_EQ(Js("typeof host"), "undefined");
  // A fixture script that throws must also take host away again, which the next line checks.
  EXPECT_THROW(App.RunFixtureScript("host.nothing()"), platform::EOleSysError);
  EXPECT_EQ(Js("typeof host"), "undefined");
}

TEST_F(SimulatedIllustrator, DisconnectedApplicationFailsEveryCall) {
  App.Disconnect();
  try {
    App.DoJavaScript("1");
    FAIL() << "no error";
  } catch (const platform::EOleSysError& error) {
    EXPECT_EQ(error.Code, platform::kHrServerUnavailable);
  }
  EXPECT_THROW(App.Version(), platform::EOleSysError);
  EXPECT_THROW(App.DocumentsCount(), platform::EOleSysError);
}

TEST_F(SimulatedIllustrator, InjectedFaultFailsTheNthCallOnly) {
  Js("var d = app.documents.add(); var r = d.pathItems.rectangle(10, 0, 10, 10); var target = d.layers.add();");
  // Counting starts at this call and carries on across runs: the two duplicates below pass, the
  // third fails, and the fourth passes because the fault is spent. The failed one adds no item, so
  // the final count is 3.
  App.InjectFault("duplicate", 3, "Injected duplicate failure");
  EXPECT_EQ(Js("r.duplicate(target, ElementPlacement.PLACEATEND); r.duplicate(target, ElementPlacement.PLACEATEND);"
               "target.pageItems.length"),
            "2");
  std::string text = ScriptError("r.duplicate(target, ElementPlacement.PLACEATEND);");
  EXPECT_NE(text.find("Injected duplicate failure"), std::string::npos) << text;
  EXPECT_EQ(Js("r.duplicate(target, ElementPlacement.PLACEATEND); target.pageItems.length"), "3");

  App.InjectFault("transform", 1, "no transform");
  // Without this, the first transform below would hit the pending fault.
  App.ClearFaults();
  EXPECT_EQ(Js("r.transform(app.getIdentityMatrix()); 'ok'"), "ok");
}

TEST_F(SimulatedIllustrator, InjectedFaultCanBreakTheCleanupToo) {
  Js("var d = app.documents.add(); var extra = d.layers.add();");
  App.InjectFault("layer.remove", 1, "cannot remove");
  EXPECT_NE(ScriptError("extra.remove();").find("cannot remove"), std::string::npos);
  // The failed removal leaves the layer in place: the document's initial one plus extra make 2.
  // The fault is then used up, so the retry brings the count to 1.
  EXPECT_EQ(App.LayerCount(), 2);
  EXPECT_EQ(Js("extra.remove(); d.layers.length"), "1");
}

TEST_F(SimulatedIllustrator, DocumentStateTextChangesWithTheDocumentOnly) {
  Js("var d = app.documents.add(); var r = d.pathItems.rectangle(100, 10, 50, 20); r.name = 'a';");
  const std::string before = App.DocumentState();
  // Reading properties must not alter the state text, or comparing it before and after an
  // operation would report changes that never happened.
  Js("r.geometricBounds; d.selection; d.layers[0].pageItems.length; app.coordinateSystem;");
  EXPECT_EQ(App.DocumentState(), before);
  Js("r.translate(1, 0);");
  EXPECT_NE(App.DocumentState(), before);
  // Moving back by the same amount restores the exact text, so the state describes the document's
  // content and not its edit history. Selection is part of it too, as the next step shows.
  Js("r.translate(-1, 0);");
  EXPECT_EQ(App.DocumentState(), before);
  Js("r.selected = true;");
  EXPECT_NE(App.DocumentState(), before);
  EXPECT_NE(before.find("\"name\":\"a\""), std::string::npos) << before;
}

}  // namespace
}  // namespace lumar::hostsim
