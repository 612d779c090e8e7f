#include "hostsim/uDuktapeHeap.h"

#include <duktape.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostsim/uDuktapeNatives.h"

namespace lumar::hostsim {

// Counts live bytes in a header before each block and refuses to grow past the limit.
struct TDuktapeHeap::TAllocator {
  std::size_t Limit;
  std::size_t InUse = 0;
  std::size_t Peak = 0;
  bool Refused = false;  // an allocation failed since the current call began
  bool AtLimit = false;  // one of them because the heap was full, not the process's memory
  int Refusals = 0;      // allocations failed since the current call began

  void BeginCall() {
    Refused = AtLimit = false;
    Refusals = 0;
  }
};

namespace {

constexpr std::size_t kHeader = alignof(std::max_align_t);
// The engine answers a failed allocation with a full garbage collection and tries again; on a
// heap that stays nearly full every allocation then costs a whole collection, and a script
// takes minutes to fail. After this many failures in one call every further allocation of the
// call fails at once, so the script ends with the engine's out-of-memory error in seconds.
constexpr int kRefusalsBeforeGivingUp = 4;

bool GivenUp(const TDuktapeHeap::TAllocator& Allocator) { return Allocator.Refusals >= kRefusalsBeforeGivingUp; }

void Refuse(TDuktapeHeap::TAllocator& Allocator, bool AtLimit) {
  Allocator.Refused = true;
  Allocator.AtLimit |= AtLimit;
  ++Allocator.Refusals;
}

void* Allocate(void* udata, duk_size_t size) {
  auto* allocator = static_cast<TDuktapeHeap::TAllocator*>(udata);
  if (size == 0) return nullptr;
  const bool at_limit = allocator->InUse + size > allocator->Limit;
  auto* block = GivenUp(*allocator) || at_limit ? nullptr : static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) {
    Refuse(*allocator, at_limit);
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  allocator->InUse += size;
  allocator->Peak = std::max(allocator->Peak, allocator->InUse);
  return block + kHeader;
}

void Free(void* udata, void* pointer) {
  if (!pointer) return;
  auto* allocator = static_cast<TDuktapeHeap::TAllocator*>(udata);
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  allocator->InUse -= size;
  std::free(block);
}

void* Reallocate(void* udata, void* pointer, duk_size_t size) {
  auto* allocator = static_cast<TDuktapeHeap::TAllocator*>(udata);
  if (!pointer) return Allocate(udata, size);
  if (size == 0) {
    Free(udata, pointer);
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  std::size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  const bool at_limit = size > old && allocator->InUse + (size - old) > allocator->Limit;
  auto* grown = at_limit || (size > old && GivenUp(*allocator))
                    ? nullptr
                    : static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (!grown) {
    Refuse(*allocator, at_limit);
    return nullptr;
  }
  std::memcpy(grown, &size, sizeof size);
  allocator->InUse = allocator->InUse - old + size;
  allocator->Peak = std::max(allocator->Peak, allocator->InUse);
  return grown + kHeader;
}

// Reached only for an error outside every protected call, which this adapter never makes.
void Fatal(void*, const char* message) {
  std::fprintf(stderr, "Duktape fatal error: %s\n", message ? message : "(none)");
  std::abort();
}

const char kHostKey[] = "lumarHost";

struct TEvaluation {
  const std::string* Code;
  const char* ChunkName;
  bool ExposeHost;
  bool KeepAsHost;
};

duk_ret_t EvaluateUnsafe(duk_context* ctx, void* udata) {
  auto* job = static_cast<TEvaluation*>(udata);
  if (job->ExposeHost) {
    duk_push_global_object(ctx);
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, kHostKey);
    duk_put_prop_string(ctx, -3, "host");
    duk_pop_2(ctx);
  }
  duk_push_string(ctx, job->ChunkName);
  duk_compile_lstring_filename(ctx, DUK_COMPILE_EVAL, job->Code->data(), job->Code->size());
  duk_call(ctx, 0);
  if (job->KeepAsHost) {
    duk_push_global_stash(ctx);
    duk_dup(ctx, -2);
    duk_put_prop_string(ctx, -2, kHostKey);
    duk_pop(ctx);
  }
  duk_to_string(ctx, -1);
  return 1;
}

duk_ret_t InstallNativesUnsafe(duk_context* ctx, void*) {
  InstallNumberText(ctx);
  InstallHostNatives(ctx);
  return 0;
}

duk_ret_t HideHostUnsafe(duk_context* ctx, void*) {
  duk_push_global_object(ctx);
  duk_del_prop_string(ctx, -1, "host");
  duk_pop(ctx);
  return 0;
}

struct THostCall {
  const std::string* Function;
  const std::vector<std::string>* Arguments;  // already CESU-8
};

duk_ret_t CallHostUnsafe(duk_context* ctx, void* udata) {
  auto* call = static_cast<THostCall*>(udata);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kHostKey);
  duk_get_prop_lstring(ctx, -1, call->Function->data(), call->Function->size());
  duk_dup(ctx, -2);
  for (const auto& argument : *call->Arguments) duk_push_lstring(ctx, argument.data(), argument.size());
  duk_call_method(ctx, static_cast<duk_idx_t>(call->Arguments->size()));
  duk_to_string(ctx, -1);
  return 1;
}

// Text of the error value on top of the stack. Runs protected, because reading an error's
// properties may throw, and so uses only the engine's strings (a throw skips C++ destructors).
duk_ret_t DescribeErrorUnsafe(duk_context* ctx, void* udata) {
  const char* chunk = static_cast<const char*>(udata);
  if (!duk_is_object(ctx, -1)) {
    duk_to_string(ctx, -1);
    return 1;
  }
  duk_get_prop_string(ctx, -1, "number");
  if (duk_is_number(ctx, -1)) {
    double number = duk_get_number(ctx, -1);
    duk_pop(ctx);
    duk_push_sprintf(ctx, "Error %.0f: ", number);
    duk_get_prop_string(ctx, -2, "message");
    duk_to_string(ctx, -1);
    duk_concat(ctx, 2);
  } else {
    duk_pop(ctx);
    duk_dup(ctx, -1);
    duk_to_string(ctx, -1);
  }
  // The running script's line: the first stack frame in its chunk.
  duk_get_prop_string(ctx, -2, "stack");
  const char* stack = duk_is_string(ctx, -1) ? duk_get_string(ctx, -1) : nullptr;
  char marker[80];
  std::snprintf(marker, sizeof marker, "(%s:", chunk);
  const char* at = stack ? std::strstr(stack, marker) : nullptr;
  const char* text = duk_get_string(ctx, -2);
  long line = at ? std::strtol(at + std::strlen(marker), nullptr, 10) : 0;
  duk_pop(ctx);
  if (line > 0 && text && !std::strstr(text, "(line ")) {
    duk_push_sprintf(ctx, " (line %ld)", line);
    duk_concat(ctx, 2);
  }
  return 1;
}

// The engine's texts for giving up on a full heap: an allocation that failed, or one that
// failed again while the error for it was being made.
bool IsOutOfMemoryText(const std::string& Text) {
  return Text.find("alloc failed") != std::string::npos || Text.find("error in error handling") != std::string::npos;
}

std::string OutOfMemory(const TDuktapeHeap::TAllocator& Allocator) {
  if (!Allocator.AtLimit) return "Betik motoruna bellek kalmadı: çizim bu makinenin belleğine sığmıyor.";
  return "Betik motorunun belleği yetmedi (en çok " + std::to_string(Allocator.Limit >> 20) +
         " MB): çizim bu iş için çok büyük.";
}

// Takes the error on top of the stack off it and raises it as EScriptError. When the heap
// refused memory during the call and the engine gave up (its out-of-memory texts, or no text
// could be had at all), the message says so in the user's words.
[[noreturn]] void RaiseTopError(duk_context* ctx, const char* chunk, const TDuktapeHeap::TAllocator& Allocator) {
  std::string text;
  if (duk_safe_call(ctx, DescribeErrorUnsafe, const_cast<char*>(chunk), 1, 1) == DUK_EXEC_SUCCESS &&
      duk_is_string(ctx, -1)) {
    duk_size_t length = 0;
    const char* data = duk_get_lstring(ctx, -1, &length);
    text = Cesu8ToUtf8(std::string(data, length));
  }
  duk_pop(ctx);
  if (Allocator.Refused && (text.empty() || IsOutOfMemoryText(text))) throw EScriptError(OutOfMemory(Allocator));
  throw EScriptError(text.empty() ? "Bilinmeyen betik hatası" : text);
}

std::string TakeString(duk_context* ctx) {
  duk_size_t length = 0;
  const char* data = duk_get_lstring(ctx, -1, &length);
  std::string text = Cesu8ToUtf8(std::string(data ? data : "", data ? length : 0));
  duk_pop(ctx);
  return text;
}

}  // namespace

TDuktapeHeap::TDuktapeHeap(std::size_t MemoryLimitBytes) : FAllocator(new TAllocator{MemoryLimitBytes}) {
  FContext = duk_create_heap(Allocate, Reallocate, Free, FAllocator, Fatal);
  if (!FContext || duk_safe_call(FContext, InstallNativesUnsafe, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
    if (FContext) duk_destroy_heap(FContext);
    delete FAllocator;
    throw Exception("Betik motoru başlatılamadı.");
  }
  duk_pop(FContext);
}

TDuktapeHeap::~TDuktapeHeap() {
  duk_destroy_heap(FContext);
  delete FAllocator;
}

std::string TDuktapeHeap::Evaluate(const std::string& Code, const std::string& ChunkName, bool ExposeHost) {
  TEvaluation job{&Code, ChunkName.c_str(), ExposeHost, false};
  FAllocator->BeginCall();
  duk_int_t status = duk_safe_call(FContext, EvaluateUnsafe, &job, 0, 1);
  if (ExposeHost) {
    duk_safe_call(FContext, HideHostUnsafe, nullptr, 0, 1);
    duk_pop(FContext);
  }
  if (status != DUK_EXEC_SUCCESS) RaiseTopError(FContext, ChunkName.c_str(), *FAllocator);
  return TakeString(FContext);
}

void TDuktapeHeap::LoadHost(const std::string& Code, const std::string& ChunkName) {
  TEvaluation job{&Code, ChunkName.c_str(), false, true};
  FAllocator->BeginCall();
  if (duk_safe_call(FContext, EvaluateUnsafe, &job, 0, 1) != DUK_EXEC_SUCCESS)
    RaiseTopError(FContext, ChunkName.c_str(), *FAllocator);
  duk_pop(FContext);
}

std::string TDuktapeHeap::CallHost(const std::string& Function, const std::vector<std::string>& Arguments) {
  std::vector<std::string> arguments;
  arguments.reserve(Arguments.size());
  for (const auto& argument : Arguments) arguments.push_back(Utf8ToCesu8(argument));
  THostCall call{&Function, &arguments};
  FAllocator->BeginCall();
  if (duk_safe_call(FContext, CallHostUnsafe, &call, 0, 1) != DUK_EXEC_SUCCESS)
    RaiseTopError(FContext, "host", *FAllocator);
  return TakeString(FContext);
}

std::size_t TDuktapeHeap::BytesInUse() const { return FAllocator->InUse; }

std::size_t TDuktapeHeap::PeakBytesInUse() const { return FAllocator->Peak; }

bool TDuktapeHeap::MemoryRefused() const { return FAllocator->Refused; }

bool TDuktapeHeap::RanOutOfMemory(const std::string& Result) const {
  return FAllocator->Refused && IsOutOfMemoryText(Result);
}

std::string TDuktapeHeap::OutOfMemoryText() const { return OutOfMemory(*FAllocator); }

std::string Utf8ToCesu8(const std::string& Text) {
  // Most texts have no character beyond the BMP (lead bytes F0..F4) and pass as they are.
  const auto beyondBmp = [](char c) { return static_cast<unsigned char>(c) >= 0xF0; };
  if (std::find_if(Text.begin(), Text.end(), beyondBmp) == Text.end()) return Text;
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    unsigned char c = static_cast<unsigned char>(Text[i]);
    if (c >= 0xF0 && c <= 0xF4 && i + 3 < Text.size()) {
      unsigned code = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(Text[i + 1]) & 0x3Fu) << 12) |
                      ((static_cast<unsigned char>(Text[i + 2]) & 0x3Fu) << 6) |
                      (static_cast<unsigned char>(Text[i + 3]) & 0x3Fu);
      code -= 0x10000;
      for (unsigned unit : {0xD800u + (code >> 10), 0xDC00u + (code & 0x3FFu)}) {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
      }
      i += 4;
    } else {
      out += Text[i++];
    }
  }
  return out;
}

std::string Cesu8ToUtf8(const std::string& Text) {
  // Surrogates are the only sequences that differ, and all of them start with ED.
  if (Text.find('\xED') == std::string::npos) return Text;
  auto surrogateAt = [&](std::size_t i, unsigned low, unsigned high) -> unsigned {
    if (i + 2 >= Text.size()) return 0;
    unsigned char a = static_cast<unsigned char>(Text[i]);
    unsigned char b = static_cast<unsigned char>(Text[i + 1]);
    unsigned char c = static_cast<unsigned char>(Text[i + 2]);
    if (a != 0xED || (b & 0xC0) != 0x80 || (c & 0xC0) != 0x80) return 0;
    unsigned unit = 0xD000u | ((b & 0x3Fu) << 6) | (c & 0x3Fu);
    return unit >= low && unit <= high ? unit : 0;
  };
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    if (unsigned high = surrogateAt(i, 0xD800, 0xDBFF)) {
      if (unsigned low = surrogateAt(i + 3, 0xDC00, 0xDFFF)) {
        unsigned code = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
        i += 6;
        continue;
      }
      out += "\xEF\xBF\xBD";
      i += 3;
      continue;
    }
    if (surrogateAt(i, 0xDC00, 0xDFFF)) {
      out += "\xEF\xBF\xBD";
      i += 3;
      continue;
    }
    out += Text[i++];
  }
  return out;
}

}  // namespace lumar::hostsim
