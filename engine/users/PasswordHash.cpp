#include "engine/users/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/codec/Base64.h"

namespace rv {

namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha256$";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string Derive(std::string_view password, std::string_view salt, int iterations) {
  std::string out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1)
    throw std::runtime_error("Password hashing failed");
  return out;
}

bool SameBytes(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

struct TParsedHash {
  int iterations = 0;
  std::string salt, hash;
};

bool Parse(std::string_view stored, TParsedHash& out) {
  if (!stored.starts_with(kPrefix)) return false;
  stored.remove_prefix(kPrefix.size());
  const auto d1 = stored.find('$');
  if (d1 == std::string_view::npos) return false;
  const auto d2 = stored.find('$', d1 + 1);
  if (d2 == std::string_view::npos) return false;
  // The count is checked against the cap after every digit, so neither a
  // long count nor one just under the int range passes: a stored count
  // decides how long each log-on check takes.
  std::int64_t iterations = 0;
  for (char c : stored.substr(0, d1)) {
    if (c < '0' || c > '9') return false;
    iterations = iterations * 10 + (c - '0');
    if (iterations > kMaxPasswordHashIterations) return false;
  }
  out.iterations = static_cast<int>(iterations);
  out.salt = Base64Decode(stored.substr(d1 + 1, d2 - d1 - 1), 64);
  out.hash = Base64Decode(stored.substr(d2 + 1), 64);
  return iterations > 0 && !out.salt.empty() && out.hash.size() == kHashBytes;
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
  if (iterations < 1 || iterations > kMaxPasswordHashIterations)
    throw std::invalid_argument("Password hash iterations out of range: " + std::to_string(iterations));
  std::string salt(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
    throw std::runtime_error("No random bytes for a password salt");
  return std::string(kPrefix) + std::to_string(iterations) + "$" + Base64Encode(salt) + "$" +
         Base64Encode(Derive(password, salt, iterations));
}

std::string RandomPassword(int length) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // 248 is the largest multiple of 62 below 256: bytes above it are drawn
  // again, so no character is more likely than another.
  constexpr unsigned kLimit = 256 - 256 % kAlphabet.size();
  std::string text;
  while (static_cast<int>(text.size()) < length) {
    unsigned char byte = 0;
    if (RAND_bytes(&byte, 1) != 1) throw std::runtime_error("No random bytes for a password");
    if (byte < kLimit) text += kAlphabet[byte % kAlphabet.size()];
  }
  return text;
}

bool IsPasswordHash(std::string_view stored) {
  TParsedHash parsed;
  return Parse(stored, parsed);
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  if (password.empty() || stored.empty()) return false;
  TParsedHash parsed;
  if (Parse(stored, parsed)) return SameBytes(Derive(password, parsed.salt, parsed.iterations), parsed.hash);
  // A value in the hash form that does not parse is a damaged hash, not a
  // clear password: it matches nothing.
  if (stored.starts_with(kPrefix)) return false;
  return SameBytes(password, stored);
}

}  // namespace rv
