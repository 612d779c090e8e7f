#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/uExceptions.h"

struct duk_hthread;

namespace lumar::hostsim {

// A script that did not compile or threw. The message is what a host reports for it:
// "Error <number>: <message>" for errors that carry an Illustrator error number, the
// engine's "<Name>: <message>" otherwise, followed by " (line N)" of the running script.
class EScriptError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EScriptError"; }
};

// One Duktape heap. Strings cross the boundary as UTF-8 (Duktape keeps CESU-8 inside, so
// characters outside the Basic Multilingual Plane are converted both ways). Every call into
// the engine is protected: script errors become EScriptError, never a crash. The heap refuses
// allocations beyond its memory limit, which bounds runaway scripts that allocate; a script
// that loops without allocating is not bounded (this Duktape build has no execution timeout).
// A call that ran out of memory (the limit or the process's) fails with a Turkish text; after
// 4 failed allocations in one call every further one fails at once, so a nearly full heap
// cannot make each allocation cost a whole garbage collection for minutes.
// Before any code runs, String() and Number.prototype.toString write numbers natively and the
// global LumarNative offers native helpers to the host code (uDuktapeNatives.h).
// Not thread-safe.
class TDuktapeHeap {
 public:
  explicit TDuktapeHeap(std::size_t MemoryLimitBytes);
  ~TDuktapeHeap();
  TDuktapeHeap(const TDuktapeHeap&) = delete;
  TDuktapeHeap& operator=(const TDuktapeHeap&) = delete;

  // Runs Code as global code under the chunk name ChunkName; returns String(completion value).
  // With ExposeHost, the host object is the global "host" while the code runs.
  std::string Evaluate(const std::string& Code, const std::string& ChunkName, bool ExposeHost = false);
  // Runs Code (the object model) and keeps its completion value as the host object.
  void LoadHost(const std::string& Code, const std::string& ChunkName);
  // Calls host[Function](Arguments...) with string arguments; returns String(result).
  std::string CallHost(const std::string& Function, const std::vector<std::string>& Arguments = {});

  std::size_t BytesInUse() const;
  // The most bytes the heap has held at once since it was created.
  std::size_t PeakBytesInUse() const;
  // Whether the heap refused an allocation during the last call (the engine may have gone on
  // after collecting garbage, or a script may have caught the engine's error).
  bool MemoryRefused() const;
  // Whether the last call ran out of memory although it completed with Result: the heap refused
  // memory and Result holds the engine's out-of-memory text (a script caught the error).
  bool RanOutOfMemory(const std::string& Result) const;
  // The user's text for the last call's running out of memory: the heap's limit, or the
  // process's memory.
  std::string OutOfMemoryText() const;

  struct TAllocator;

 private:
  duk_hthread* FContext = nullptr;
  TAllocator* FAllocator = nullptr;
};

// Conversions between UTF-8 and the CESU-8 Duktape uses for non-BMP characters (surrogate
// pairs as two three-byte sequences). Lone surrogates become U+FFFD on the way out.
std::string Utf8ToCesu8(const std::string& Text);
std::string Cesu8ToUtf8(const std::string& Text);

}  // namespace lumar::hostsim
