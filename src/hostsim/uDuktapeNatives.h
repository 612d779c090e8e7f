#pragma once

// Native functions a TDuktapeHeap installs before any script runs. Not thread-safe; call
// inside a protected call (they may throw on a full heap).

struct duk_hthread;

namespace lumar::hostsim {

// The global String (called as a function or a constructor) and Number.prototype.toString
// (radix 10) write numbers with NumberText (uNumberText.h); every other argument goes to the
// engine's own functions, which they replace seamlessly: same prototype, same constructor
// property, same static members, same name and length. Conversions the engine makes by
// itself ('' + x, join, property keys) keep the engine's slower path with the same result.
void InstallNumberText(duk_hthread* Context);

// The global object "LumarNative" for the code loaded as the host (the object model), which
// takes what it needs when it loads and removes the global before scripts run:
//   json(value): JSON text of plain data (objects, arrays, strings, finite numbers written by
//     NumberText, booleans, null), laid out as JSON.stringify lays it out, except that strings
//     are printable ASCII: other characters as \u escapes, unpaired surrogates too;
//   numbers(text): the space-separated tokens of text, each decimal number as a number and
//     any other token as its text.
void InstallHostNatives(duk_hthread* Context);

}  // namespace lumar::hostsim
