/*
 * Keeps one token for the whole process behind a mutex.
 */
#include "engine/users/HostLogonToken.h"

#include <openssl/crypto.h>

#include <mutex>
#include <string>

namespace rv {
namespace {

std::mutex gTokenMutex;
std::string gToken;

}  // namespace

void SetHostLogonToken(std::string_view token) {
  std::lock_guard guard(gTokenMutex);
  // Overwrites the old bytes first, since assign could leave them in memory.
  OPENSSL_cleanse(gToken.data(), gToken.size());
  gToken.assign(token);
}

bool MatchesHostLogonToken(std::string_view password) {
  std::lock_guard guard(gTokenMutex);
  // Sizes must match first, because CRYPTO_memcmp reads that many bytes from both.
  return !gToken.empty() && password.size() == gToken.size() &&
         CRYPTO_memcmp(password.data(), gToken.data(), gToken.size()) == 0;
}

}  // namespace rv
