/*
 * Imitates COM activation with maps guarded by one lock. A ProgID is resolved to a class ID
 * through the registry, and that ID then selects a running object or a factory. GetActiveObject
 * and CreateInstance first require that the calling thread has called InitializeApartment
 * successfully. FLock is not recursive, so it is held only for short map accesses and released
 * before calling another method that takes it.
 */
#include "platform/portable/uProcessComRuntime.h"

#include <cctype>
#include <cstdio>
#include <random>

#include "platform/portable/uSystemErrorTexts.h"
#include "platform/uComErrors.h"

namespace lumar::platform {

void RaiseSubstituteError(std::int32_t Code) { throw EOleSysError(SubstituteErrorText(Code), Code); }

std::optional<std::string> NormaliseClassId(const std::string& Text) {
  static const char kPattern[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  // sizeof counts the terminating zero, so the text must have exactly 38 characters, braces
  // included.
  if (Text.size() != sizeof kPattern - 1) return std::nullopt;
  std::string result = Text;
  for (std::size_t i = 0; i < result.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(result[i]);
    if (kPattern[i] == 'X') {
      if (!std::isxdigit(c)) return std::nullopt;
      result[i] = static_cast<char>(std::toupper(c));
    } else if (c != static_cast<unsigned char>(kPattern[i])) {
      return std::nullopt;
    }
  }
  return result;
}

std::string ServerExecutable(const std::string& Command) {
  std::size_t first = 0, last = Command.size();
  while (first < last && static_cast<unsigned char>(Command[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(Command[last - 1]) <= ' ') --last;
  std::string text = Command.substr(first, last - first);
  if (!text.empty() && text[0] == '"') {
    // For "C:\My App\a.exe" /x in quotes as shown, this returns C:\My App\a.exe without them. With
    // no closing quote, everything after the opening one is returned.
    std::size_t close = text.find('"', 1);
    return text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The search uses the lower-case copy but the cut uses the original, so C:\App\A.EXE /x gives
  // C:\App\A.EXE with its case kept.
  std::size_t exe = lower.find(".exe");
  return exe == std::string::npos ? text : text.substr(0, exe + 4);
}

TProcessComRuntime::TProcessComRuntime(const IRegistry& Registry, const IFileSystem& Files)
    : FRegistry(Registry), FFiles(Files) {}

namespace {

// Text that is not a class ID is used unchanged as the key, so registering and revoking it still
// match.
std::string Key(const std::string& ClassID) {
  auto normal = NormaliseClassId(ClassID);
  return normal ? *normal : ClassID;
}

}  // namespace

void TProcessComRuntime::RegisterClassFactory(const std::string& ClassID, TClassFactory Factory) {
  std::lock_guard<std::mutex> guard(FLock);
  FFactories[Key(ClassID)] = std::move(Factory);
}

void TProcessComRuntime::RevokeClassFactory(const std::string& ClassID) {
  std::lock_guard<std::mutex> guard(FLock);
  FFactories.erase(Key(ClassID));
}

void TProcessComRuntime::RegisterActiveObject(const std::string& ClassID, TAutomationApp App) {
  std::lock_guard<std::mutex> guard(FLock);
  FRunning[Key(ClassID)] = std::move(App);
}

void TProcessComRuntime::RevokeActiveObject(const std::string& ClassID) {
  std::lock_guard<std::mutex> guard(FLock);
  FRunning.erase(Key(ClassID));
}

TAutomationApp TProcessComRuntime::ActiveObject(const std::string& ClassID) const {
  std::lock_guard<std::mutex> guard(FLock);
  auto found = FRunning.find(Key(ClassID));
  return found == FRunning.end() ? nullptr : found->second;
}

void TProcessComRuntime::FailInitialization(std::optional<std::int32_t> Code) {
  std::lock_guard<std::mutex> guard(FLock);
  FInitFailure = Code;
}

std::int32_t TProcessComRuntime::InitializeApartment() {
  std::lock_guard<std::mutex> guard(FLock);
  // A forced failure leaves the count alone, so it gives the thread no apartment and needs no
  // matching Uninitialize.
  if (FInitFailure) return *FInitFailure;
  int& count = FApartments[std::this_thread::get_id()];
  // The first call on a thread gives kHrOk and later ones kHrFalse. Both are counted, so each
  // needs its own Uninitialize.
  return ++count == 1 ? kHrOk : kHrFalse;
}

void TProcessComRuntime::Uninitialize() {
  std::lock_guard<std::mutex> guard(FLock);
  auto found = FApartments.find(std::this_thread::get_id());
  // The entry must go when the count reaches zero, because RequireApartment tests only whether it
  // exists. A call without an apartment does nothing.
  if (found != FApartments.end() && --found->second <= 0) FApartments.erase(found);
}

std::string TProcessComRuntime::ErrorText(std::int32_t Code) const {
  return SubstituteErrorText(Code);
}

void TProcessComRuntime::RequireApartment() const {
  std::lock_guard<std::mutex> guard(FLock);
  if (FApartments.count(std::this_thread::get_id()) == 0) RaiseSubstituteError(kHrNotInitialized);
}

std::string TProcessComRuntime::ClassIdFromProgID(const std::string& ProgID) {
  if (ProgID.empty()) RaiseSubstituteError(kHrInvalidClassString);
  // A 64-bit process sees its own view first; a ProgID without CLSID follows its CurVer once.
  for (TRegistryView view : {rv64, rv32}) {
    std::string name = ProgID;
    // The first pass reads the ProgID's own CLSID and the second that of its CurVer target. If
    // "A.B" has only CurVer "A.B.2", the class ID comes from "A.B.2\CLSID".
    for (int hop = 0; hop < 2 && !name.empty(); ++hop) {
      if (auto classId = FRegistry.DefaultValue(rrClassesRoot, view, name + "\\CLSID")) {
        if (auto normal = NormaliseClassId(*classId)) return *normal;
        // A malformed class ID ends the search at once, without trying CurVer or the other view.
        RaiseSubstituteError(kHrInvalidClassString);
      }
      name = FRegistry.DefaultValue(rrClassesRoot, view, name + "\\CurVer").value_or("");
    }
  }
  RaiseSubstituteError(kHrInvalidClassString);
}

TAutomationApp TProcessComRuntime::GetActiveObject(const std::string& ProgID) {
  RequireApartment();
  std::string classId = ClassIdFromProgID(ProgID);
  if (auto app = ActiveObject(classId)) return app;
  RaiseSubstituteError(kHrUnavailable);
}

TAutomationApp TProcessComRuntime::CreateInstance(const std::string& ProgID) {
  RequireApartment();
  std::string classId = ClassIdFromProgID(ProgID);
  std::optional<std::string> command;
  for (TRegistryView view : {rv64, rv32}) {
    command = FRegistry.DefaultValue(rrClassesRoot, view, "CLSID\\" + classId + "\\LocalServer32");
    if (command) break;
  }
  if (!command) RaiseSubstituteError(kHrClassNotRegistered);
  if (!FFiles.FileExists(ServerExecutable(*command))) RaiseSubstituteError(kHrFileNotFound);
  TClassFactory factory;
  {
    std::lock_guard<std::mutex> guard(FLock);
    auto found = FFactories.find(classId);
    if (found == FFactories.end()) RaiseSubstituteError(kHrServerExecFailure);
    // The factory is copied so that it can be called after the lock is released. It may then
    // register its object itself, and revoking it meanwhile does not affect this call.
    factory = found->second;
  }
  TAutomationApp app = factory();
  if (!app) RaiseSubstituteError(kHrServerExecFailure);
  std::lock_guard<std::mutex> guard(FLock);
  // emplace leaves an already registered instance in place, so the caller can receive a new object
  // while GetActiveObject keeps giving the earlier one.
  FRunning.emplace(classId, app);
  return app;
}

std::string TProcessComRuntime::NewGuid() {
  std::random_device source;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(byte(source));
  // The mask keeps the low four bits and sets the high four to 4, so 0xAB becomes 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // The text takes 38 characters and a terminating zero, so 39 bytes are needed.
  char text[40];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

}  // namespace lumar::platform
