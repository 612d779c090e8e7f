#include "hostsim/uDuktapeNatives.h"

#include <duktape.h>

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "hostsim/uNumberText.h"
#include "illustrator/uScriptText.h"

namespace lumar::hostsim {
namespace {

const char kEngineFunction[] = "\xFF" "engineFunction";  // a hidden symbol: scripts cannot reach it

void PushNumberText(duk_context* ctx, double Value) {
  char text[kNumberTextCapacity];
  duk_push_lstring(ctx, text, WriteNumberText(text, Value));
}

// Calls the engine's own function that the running native replaced, with the same this
// binding and arguments, as a constructor when the native was called as one.
duk_ret_t CallEngineFunction(duk_context* ctx) {
  const duk_idx_t arguments = duk_get_top(ctx);
  const bool construct = duk_is_constructor_call(ctx) != 0;
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, kEngineFunction);
  duk_remove(ctx, -2);
  if (construct) {
    duk_insert(ctx, 0);
    duk_new(ctx, arguments);
  } else {
    duk_push_this(ctx);
    duk_insert(ctx, 0);
    duk_insert(ctx, 0);
    duk_call_method(ctx, arguments);
  }
  return 1;
}

duk_ret_t StringFunction(duk_context* ctx) {
  if (duk_get_top(ctx) == 0 || !duk_is_number(ctx, 0)) return CallEngineFunction(ctx);
  PushNumberText(ctx, duk_get_number(ctx, 0));
  if (duk_is_constructor_call(ctx)) duk_to_object(ctx, -1);
  return 1;
}

// Number.prototype.toString on a number primitive in radix 10; Number objects and other
// radixes go to the engine.
duk_ret_t NumberToString(duk_context* ctx) {
  const bool decimal = duk_get_top(ctx) == 0 || duk_is_undefined(ctx, 0) ||
                       (duk_is_number(ctx, 0) && duk_get_number(ctx, 0) == 10);
  duk_push_this(ctx);
  const bool primitive = duk_is_number(ctx, -1) != 0;
  const double value = primitive ? duk_get_number(ctx, -1) : 0;
  duk_pop(ctx);
  if (!decimal || !primitive) return CallEngineFunction(ctx);
  PushNumberText(ctx, value);
  return 1;
}

void DefineValue(duk_context* ctx, duk_idx_t Object, const char* Name, duk_uint_t Flags) {
  Object = duk_normalize_index(ctx, Object);
  duk_push_string(ctx, Name);
  duk_insert(ctx, -2);
  duk_def_prop(ctx, Object, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE | Flags);
}

constexpr duk_uint_t kBuiltInMember =
    DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE;
constexpr duk_uint_t kFixed = DUK_DEFPROP_CLEAR_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE | DUK_DEFPROP_CLEAR_CONFIGURABLE;
constexpr duk_uint_t kFunctionMeta =
    DUK_DEFPROP_CLEAR_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE;

// Pushes a native function that stands in for Engine (at index Engine): its name and length,
// and the engine's function kept for everything the native leaves to it.
void PushReplacement(duk_context* ctx, duk_c_function Function, duk_idx_t Engine) {
  Engine = duk_normalize_index(ctx, Engine);
  duk_push_c_function(ctx, Function, DUK_VARARGS);
  for (const char* meta : {"name", "length"}) {
    duk_get_prop_string(ctx, Engine, meta);
    DefineValue(ctx, -2, meta, kFunctionMeta);
  }
  duk_dup(ctx, Engine);
  DefineValue(ctx, -2, kEngineFunction, kFixed);
}

void ReplaceString(duk_context* ctx) {
  duk_push_global_object(ctx);
  duk_get_prop_string(ctx, -1, "String");  // [global engine]
  PushReplacement(ctx, StringFunction, -1);  // [global engine native]
  // The engine's static members (String.fromCharCode, ...) and its prototype, whose
  // constructor becomes the native.
  duk_enum(ctx, -2, DUK_ENUM_OWN_PROPERTIES_ONLY | DUK_ENUM_INCLUDE_NONENUMERABLE);
  while (duk_next(ctx, -1, 1)) {  // [... enum key value]
    const char* key = duk_get_string(ctx, -2);
    if (std::strcmp(key, "name") == 0 || std::strcmp(key, "length") == 0) {
      duk_pop_2(ctx);
      continue;
    }
    DefineValue(ctx, -4, key, std::strcmp(key, "prototype") == 0 ? kFixed : kBuiltInMember);
    duk_pop(ctx);
  }
  duk_pop(ctx);
  duk_get_prop_string(ctx, -1, "prototype");
  duk_dup(ctx, -2);
  DefineValue(ctx, -2, "constructor", kBuiltInMember);
  duk_pop(ctx);
  DefineValue(ctx, -3, "String", kBuiltInMember);
  duk_pop_2(ctx);
}

void ReplaceNumberToString(duk_context* ctx) {
  duk_push_global_object(ctx);
  duk_get_prop_string(ctx, -1, "Number");
  duk_get_prop_string(ctx, -1, "prototype");  // [global Number prototype]
  duk_get_prop_string(ctx, -1, "toString");
  PushReplacement(ctx, NumberToString, -1);
  DefineValue(ctx, -3, "toString", kBuiltInMember);
  duk_pop_n(ctx, 4);
}

// ---------------------------------------------------------------- host natives

// An engine error unwinds past the natives below without running C++ destructors, so they
// keep their text in this buffer, which outlives any such unwinding.
thread_local std::string tJsonText;

// A JSON string in printable ASCII, lone surrogates included (uScriptText.h), so the text
// leaves the engine unchanged.
void AppendJsonString(std::string& Out, const char* Text, duk_size_t Length) {
  AppendAsciiLiteral(Out, std::string_view(Text, Length), {.LowerCaseHex = true});
}

// Appends the JSON text of the value at Index; false for what JSON leaves out (undefined,
// functions), which a caller writes as null in arrays and skips in objects.
bool AppendJson(duk_context* ctx, duk_idx_t Index, std::string& Out, int Depth) {
  Index = duk_normalize_index(ctx, Index);
  switch (duk_get_type(ctx, Index)) {
    case DUK_TYPE_NULL:
      Out += "null";
      return true;
    case DUK_TYPE_BOOLEAN:
      Out += duk_get_boolean(ctx, Index) ? "true" : "false";
      return true;
    case DUK_TYPE_NUMBER: {
      const double value = duk_get_number(ctx, Index);
      if (value - value != 0) {  // NaN and infinities
        Out += "null";
      } else {
        char text[kNumberTextCapacity];
        Out.append(text, WriteNumberText(text, value));
      }
      return true;
    }
    case DUK_TYPE_STRING: {
      duk_size_t length = 0;
      const char* text = duk_get_lstring(ctx, Index, &length);
      AppendJsonString(Out, text, length);
      return true;
    }
    case DUK_TYPE_OBJECT:
      break;
    default:
      return false;
  }
  if (duk_is_function(ctx, Index)) return false;
  if (Depth > 1000) (void)duk_range_error(ctx, "JSON: nesting too deep");
  duk_require_stack(ctx, 8);
  if (duk_is_array(ctx, Index)) {
    Out += '[';
    const duk_size_t length = duk_get_length(ctx, Index);
    for (duk_size_t i = 0; i < length; ++i) {
      if (i) Out += ',';
      duk_get_prop_index(ctx, Index, static_cast<duk_uarridx_t>(i));
      if (!AppendJson(ctx, -1, Out, Depth + 1)) Out += "null";
      duk_pop(ctx);
    }
    Out += ']';
    return true;
  }
  Out += '{';
  bool first = true;
  duk_enum(ctx, Index, DUK_ENUM_OWN_PROPERTIES_ONLY);
  while (duk_next(ctx, -1, 1)) {
    const std::size_t mark = Out.size();
    duk_size_t length = 0;
    const char* key = duk_get_lstring(ctx, -2, &length);
    if (!first) Out += ',';
    AppendJsonString(Out, key, length);
    Out += ':';
    if (AppendJson(ctx, -1, Out, Depth + 1))
      first = false;
    else
      Out.resize(mark);
    duk_pop_2(ctx);
  }
  duk_pop(ctx);
  Out += '}';
  return true;
}

duk_ret_t JsonText(duk_context* ctx) {
  tJsonText.clear();
  if (!AppendJson(ctx, 0, tJsonText, 0)) return 0;  // undefined
  duk_push_lstring(ctx, tJsonText.data(), tJsonText.size());
  tJsonText.clear();
  tJsonText.shrink_to_fit();
  return 1;
}

duk_ret_t Numbers(duk_context* ctx) {
  duk_size_t length = 0;
  const char* text = duk_require_lstring(ctx, 0, &length);
  const char* const end = text + length;
  duk_push_array(ctx);
  duk_uarridx_t count = 0;
  for (const char* at = text; at < end;) {
    const char* stop = at;
    while (stop < end && *stop != ' ') ++stop;
    double value = 0;
    const auto read = std::from_chars(at, stop, value);
    if (read.ec == std::errc() && read.ptr == stop)
      duk_push_number(ctx, value);
    else
      duk_push_lstring(ctx, at, static_cast<duk_size_t>(stop - at));
    duk_put_prop_index(ctx, -2, count++);
    at = stop + 1;
  }
  return 1;
}

}  // namespace

void InstallNumberText(duk_hthread* Context) {
  ReplaceString(Context);
  ReplaceNumberToString(Context);
}

void InstallHostNatives(duk_hthread* Context) {
  duk_push_global_object(Context);
  duk_push_object(Context);
  duk_push_c_function(Context, JsonText, 1);
  duk_put_prop_string(Context, -2, "json");
  duk_push_c_function(Context, Numbers, 1);
  duk_put_prop_string(Context, -2, "numbers");
  DefineValue(Context, -2, "LumarNative", kBuiltInMember);
  duk_pop(Context);
}

}  // namespace lumar::hostsim
