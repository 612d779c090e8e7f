/*
 * Turns registry entries into a list of usable installations and opens an automation session on
 * one of them. DiscoverIllustrator scans the 64-bit view and then the 32-bit view into one list,
 * where Collect merges repeats, and sorts the result. ConnectPreferredIllustrator picks entries
 * from such a list and leaves the attaching, starting and version check to ConnectIllustrator.
 * Nothing is cached between calls, so the list can be older than the registry by the time it is
 * used.
 */
#include "illustrator/uIllustratorConnection.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "geometry/uExceptions.h"

namespace lumar {
namespace {

using platform::IRegistry;
using platform::TRegistryView;

constexpr char kBaseProgID[] = "Illustrator.Application";
constexpr char kVersionedPrefix[] = "Illustrator.Application.";
constexpr char kServerName[] = "illustrator.exe";

// Folds ASCII letters only, whatever the locale: 'I' becomes 'i' even on a Turkish system, and the
// bytes of multi-byte characters stay as they are.
char Lower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

std::string LowerText(const std::string& Text) {
  std::string result = Text;
  for (char& c : result) c = Lower(c);
  return result;
}

bool SameText(const std::string& A, const std::string& B) {
  return A.size() == B.size() && LowerText(A) == LowerText(B);
}

bool StartsWithText(const std::string& Text, const std::string& Prefix) {
  return Text.size() >= Prefix.size() && SameText(Text.substr(0, Prefix.size()), Prefix);
}

bool LessText(const std::string& A, const std::string& B) { return LowerText(A) < LowerText(B); }

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits in either case.
bool IsClassIdText(const std::string& Text) {
  static const char kPattern[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  // sizeof counts the terminating zero, so the text must have exactly 38 characters.
  if (Text.size() != sizeof kPattern - 1) return false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (kPattern[i] == 'X') {
      const bool hex = (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'f');
      if (!hex) return false;
    } else if (c != kPattern[i]) {
      return false;
    }
  }
  return true;
}

std::string FileNameOf(const std::string& Path) {
  // Accepts both separators. A path without one is returned whole; a path ending in one gives an
  // empty name.
  const std::size_t cut = Path.find_last_of("\\/");
  return cut == std::string::npos ? Path : Path.substr(cut + 1);
}

// Candidate ProgIDs under Software\Classes of both roots, sorted, each once (letter case
// ignored).
std::vector<std::string> CandidateNames(const IRegistry& Registry, TRegistryView View) {
  std::vector<std::string> names;
  for (platform::TRegistryRoot root : {platform::rrLocalMachine, platform::rrCurrentUser}) {
    for (const std::string& name : Registry.SubkeyNames(root, View, "Software\\Classes")) {
      // The prefix ends in a dot, so a longer word that merely begins like the base name does not
      // match.
      if (SameText(name, kBaseProgID) || StartsWithText(name, kVersionedPrefix)) names.push_back(name);
    }
  }
  // unique drops only neighbours, so the names must first be sorted by the same case-blind order.
  // The stable sort keeps the local machine's spelling ahead of the current user's. The bare name
  // sorts before its versioned forms.
  std::stable_sort(names.begin(), names.end(), LessText);
  names.erase(std::unique(names.begin(), names.end(), SameText), names.end());
  return names;
}

// Adds Entry unless the same class and server are listed; a listed entry under the bare
// version-independent name gives way to a versioned one.
void Collect(std::vector<TIllustratorInstall>& List, const TIllustratorInstall& Entry) {
  for (TIllustratorInstall& listed : List) {
    if (!SameText(listed.ClassID, Entry.ClassID) || !SameText(listed.Server, Entry.Server)) continue;
    // Replaces the entry in place. With the bare name listed first, a versioned name for the same
    // class and server takes over its slot; a second versioned name is ignored.
    if (SameText(listed.ProgID, kBaseProgID) && !SameText(Entry.ProgID, kBaseProgID)) listed = Entry;
    return;
  }
  List.push_back(Entry);
}

void Scan(TRegistryView View, std::vector<TIllustratorInstall>& List) {
  const platform::TPlatform& system = platform::CurrentPlatform();
  const IRegistry& registry = *system.Registry;
  const std::vector<std::string> candidates = CandidateNames(registry, View);
  const std::string current =
      ReadDefault(registry, platform::rrClassesRoot, View, std::string(kBaseProgID) + "\\CurVer");

  for (const std::string& name : candidates) {
    TIllustratorInstall entry;
    entry.ClassID = ReadDefault(registry, platform::rrClassesRoot, View, name + "\\CLSID");
    // Checked before the text becomes part of the next registry path.
    if (entry.ClassID.empty() || !IsClassIdText(entry.ClassID)) continue;
    entry.Server = ServerFile(
        ReadDefault(registry, platform::rrClassesRoot, View, "CLSID\\" + entry.ClassID + "\\LocalServer32"));
    // Drops registrations whose server has another file name or is no longer on disk.
    if (!SameText(FileNameOf(entry.Server), kServerName) || !system.Files->FileExists(entry.Server)) continue;
    entry.ExpectedMajor = ServerMajor(entry.Server);
    entry.ProgID = name;
    // The bare name takes over the ProgID in CurVer only if that ProgID leads to the same class.
    // If CurVer names "Illustrator.Application.29" with a matching CLSID, the entry is listed
    // under that name, and the candidate of that name is later merged by Collect.
    if (SameText(name, kBaseProgID) && StartsWithText(current, kVersionedPrefix) &&
        SameText(ReadDefault(registry, platform::rrClassesRoot, View, current + "\\CLSID"), entry.ClassID)) {
      entry.ProgID = current;
    }
    Collect(List, entry);
  }
}

// The integer before the first "." of a version text; 0 when it is not one.
int VersionMajor(const std::string& Version) {
  // Without a dot, find returns npos and the whole text is kept. "29.0.0" gives 29; "29b.1" gives
  // 0, because the digits must reach the end of the head.
  const std::string head = Version.substr(0, Version.find('.'));
  int major = 0;
  const char* first = head.data();
  const char* last = head.data() + head.size();
  // from_chars does not accept a plus sign, so it is stepped over. A lone "+" leaves nothing to
  // read and yields 0.
  if (first != last && *first == '+') ++first;
  const auto result = std::from_chars(first, last, major);
  if (first == last || result.ec != std::errc() || result.ptr != last) return 0;
  return major;
}

// Pattern must contain exactly two %s. The first snprintf measures, the second writes; its extra
// byte is the string's own terminator.
std::string Fill(const char* Pattern, const std::string& First, const std::string& Second) {
  const int size = std::snprintf(nullptr, 0, Pattern, First.c_str(), Second.c_str());
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, Pattern, First.c_str(), Second.c_str());
  return text;
}

}  // namespace

std::string TIllustratorInstall::DisplayName() const {
  if (ExpectedMajor <= 0) return ProgID;
  return "Illustrator " + std::to_string(ExpectedMajor) + "  (" + ProgID + ")";
}

std::string ReadDefault(const IRegistry& Registry, platform::TRegistryRoot Root, TRegistryView View,
                        const std::string& Key) {
  // An empty key, or one made only of backslashes, gives an empty result without a registry call.
  const std::size_t start = Key.find_first_not_of('\\');
  if (start == std::string::npos) return {};
  return Registry.DefaultValue(Root, View, Key.substr(start)).value_or("");
}

std::string ServerFile(const std::string& Command) {
  std::size_t first = 0;
  std::size_t last = Command.size();
  while (first < last && static_cast<unsigned char>(Command[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(Command[last - 1]) <= ' ') --last;
  const std::string text = Command.substr(first, last - first);
  if (text.empty()) return {};
  if (text[0] == '"') {
    const std::size_t close = text.find('"', 1);
    // The text starts at index 1, so the length is close - 1: for "a.exe" in quotes, close is 6
    // and five characters are kept. Without a closing quote the rest is taken.
    return text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  // Lowercasing keeps the length, so the offset is valid in the original text. Cutting after the
  // extension rather than at a blank preserves unquoted paths with spaces.
  const std::size_t exe = LowerText(text).find(".exe");
  return exe == std::string::npos ? text : text.substr(0, exe + 4);
}

int ServerMajor(const std::string& FileName) {
  return platform::CurrentPlatform().Files->ProductMajorVersion(FileName);
}

std::vector<TIllustratorInstall> DiscoverIllustrator() {
  std::vector<TIllustratorInstall> list;
  Scan(platform::rv64, list);
  Scan(platform::rv32, list);
  std::stable_sort(list.begin(), list.end(), [](const TIllustratorInstall& A, const TIllustratorInstall& B) {
    // Entries with an unreadable version (0) follow those with a known one. The front entry is the
    // one launched when no index is chosen.
    if (A.ExpectedMajor != B.ExpectedMajor) return A.ExpectedMajor > B.ExpectedMajor;
    return LessText(A.ProgID, B.ProgID);
  });
  return list;
}

platform::TAutomationApp ConnectIllustrator(const TIllustratorInstall& Install, bool AllowLaunch,
                                            std::string& Version) {
  Version.clear();
  platform::IComRuntime& com = *platform::CurrentPlatform().Com;
  // Resolves the ProgID again, so a registration that changed since the scan is refused before
  // anything is attached or started.
  if (!SameText(com.ClassIdFromProgID(Install.ProgID), Install.ClassID))
    throw Exception("Illustrator COM kaydı değişti. Sürümleri yeniden tara.");

  platform::TAutomationApp app;
  try {
    app = com.GetActiveObject(Install.ProgID);
  } catch (const platform::EOleSysError& error) {
    if (!AllowLaunch) {
      throw Exception(Fill("%s için açık bir COM oturumu bulunamadı. Gerekirse Illustrator başlatma "
                           "seçeneğini işaretleyin. (%s)",
                           Install.ProgID, error.Message()));
    }
    app = com.CreateInstance(Install.ProgID);
  }

  Version = app->Version();
  const int major = VersionMajor(Version);
  // An unreadable reported version is refused even when no major is expected. Otherwise an
  // expected 0 accepts any major, while 29 refuses "28.7.1". Version keeps the reported text on
  // refusal.
  if (major == 0 || (Install.ExpectedMajor > 0 && Install.ExpectedMajor != major)) {
    throw Exception(Fill("%s için Illustrator %s döndü. Bağlantıyı ve sürümü kontrol edin.", Install.ProgID,
                         Version));
  }
  return app;
}

platform::TAutomationApp ConnectPreferredIllustrator(const std::vector<TIllustratorInstall>& Installs,
                                                     int SelectedIndex, bool AllowLaunch,
                                                     std::string& Version) {
  if (Installs.empty()) throw Exception("Kayıtlı Illustrator kurulumu bulunamadı.");
  if (SelectedIndex >= 0) {
    if (static_cast<std::size_t>(SelectedIndex) >= Installs.size())
      throw Exception("Seçilen Illustrator sürümü listede yok. Sürümleri yeniden tara.");
    return ConnectIllustrator(Installs[static_cast<std::size_t>(SelectedIndex)], AllowLaunch, Version);
  }

  std::string lastFailure;
  // Launching is held back during this pass, so an older version that is already running is
  // preferred to starting the newest. A version mismatch also moves on to the next entry; only the
  // last failure text is kept.
  for (const TIllustratorInstall& install : Installs) {
    try {
      return ConnectIllustrator(install, false, Version);
    } catch (const std::exception& failure) {
      lastFailure = failure.what();
    }
  }
  if (AllowLaunch) return ConnectIllustrator(Installs.front(), true, Version);
  throw Exception("Kayıtlı sürümlerde açık Illustrator COM oturumu bulunamadı. " + lastFailure);
}

}  // namespace lumar
