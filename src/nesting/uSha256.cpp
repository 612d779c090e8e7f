/*
 * Hashes the whole text in one OpenSSL call and returns 64 lower-case hex digits for the 32 bytes,
 * throwing on failure.
 */
#include "nesting/internal/uSha256.h"

#include <openssl/evp.h>

#include "geometry/uExceptions.h"

namespace lumar {

std::string Sha256Hex(const std::string& Text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(Text.data(), Text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw Exception("SHA-256 özeti hesaplanamadı.");
  return HexText(digest, length);
}

}  // namespace lumar
