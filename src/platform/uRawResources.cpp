/*
 * Keeps a process-wide map from names to embedded bytes: static constructors fill it, lookups read
 * it, and both hold the table's lock meanwhile. The map stores views, so the bytes stay where the
 * registering code put them.
 */
#include "platform/uRawResources.h"

#include <map>
#include <mutex>

namespace lumar::platform {
namespace {

struct TResourceTable {
  std::mutex Lock;
  std::map<std::string, std::string_view> Entries;
};

// Function-local so that registrations from other translation units' static initialisers
// always find the table constructed.
TResourceTable& Table() {
  static TResourceTable table;
  return table;
}

}  // namespace

TRawResourceRegistration::TRawResourceRegistration(const char* Name, const unsigned char* Data,
                                                   std::size_t Size) {
  auto& table = Table();
  std::lock_guard<std::mutex> guard(table.Lock);
  // The explicit size keeps zero bytes inside the data; no terminator is expected.
  table.Entries.emplace(Name, std::string_view(reinterpret_cast<const char*>(Data), Size));
}

std::optional<std::string_view> FindRegisteredResource(const std::string& Name) {
  auto& table = Table();
  std::lock_guard<std::mutex> guard(table.Lock);
  auto found = table.Entries.find(Name);
  if (found == table.Entries.end()) return std::nullopt;
  return found->second;
}

}  // namespace lumar::platform
