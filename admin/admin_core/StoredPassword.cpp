/*
 * Turns a password into Base64 text and back through an RC4 stream keyed with the SHA-256 digest
 * of a pass phrase. Both directions derive the key alike, so a text reads back only with the
 * phrase it was written with; another phrase gives other bytes, not an error.
 */
#include "admin/admin_core/StoredPassword.h"

#include <array>
#include <utility>

#include "core/codec/Base64.h"
#include "platform/win/Digest.h"

namespace rv {

// Written here because OpenSSL 3 keeps RC4 in its legacy provider, which a
// system may not load.
std::string Rc4(std::string_view key, std::string_view bytes) {
  std::array<unsigned char, 256> s{};
  for (int i = 0; i < 256; ++i) s[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  // An empty key leaves the table in its starting order; i % key.size() would divide by zero.
  if (!key.empty()) {
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
      j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
      std::swap(s[i], s[j]);
    }
  }
  std::string out(bytes);
  unsigned i = 0, j = 0;
  for (char& c : out) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[i] + s[j]) & 0xFF]);
  }
  return out;
}

std::string EncryptStoredPassword(std::string_view password, std::string_view passPhrase) {
  if (password.empty()) return {};
  return Base64Encode(Rc4(DigestOf(TDigestKind::Sha256, passPhrase), password));
}

std::string DecryptStoredPassword(std::string_view stored, std::string_view passPhrase) {
  if (stored.empty()) return {};
  return Rc4(DigestOf(TDigestKind::Sha256, passPhrase), Base64Decode(stored, 4096));
}

}  // namespace rv
