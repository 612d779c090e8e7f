#define NOMINMAX
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "geometry/uExceptions.h"
#include "nesting/internal/uSha256.h"

namespace lumar {
namespace {

// One provider for the process; BCrypt's algorithm handles may be shared between threads.
BCRYPT_ALG_HANDLE Sha256Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
      handle = nullptr;
    return handle;
  }();
  return provider;
}

}  // namespace

std::string Sha256Hex(const std::string& Text) {
  const BCRYPT_ALG_HANDLE provider = Sha256Provider();
  unsigned char digest[32];
  // BCryptHash takes the input length as a ULONG: longer texts go through a hash object.
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool done = provider && BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0));
  for (std::size_t offset = 0; done && offset < Text.size();) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(Text.size() - offset, 1u << 30));
    auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(Text.data() + offset));
    done = BCRYPT_SUCCESS(BCryptHashData(hash, bytes, chunk, 0));
    offset += chunk;
  }
  done = done && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
  if (hash) BCryptDestroyHash(hash);
  if (!done) throw Exception("SHA-256 özeti hesaplanamadı.");
  return HexText(digest, sizeof digest);
}

}  // namespace lumar
