// The password encryption of archive entries: AES-256 (128-bit blocks) keyed
// by the SHA-256 digest of the password's bytes.  The initialisation vector
// is the encryption of sixteen 0 bytes; whole blocks are chained in CBC
// mode and a final partial block of n bytes is XORed with the first n bytes
// of the encryption of the last ciphertext block (of the vector when there
// is no whole block).  The encrypted bytes are exactly as many as the plain
// ones, so stored sizes are the same with and without a password.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rv {

class TArchiveCipher {
public:
  // The password as given; callers trim it first.
  explicit TArchiveCipher(std::string_view password);

  std::string Encrypt(std::string_view plain) const;
  std::string Decrypt(std::string_view encrypted) const;

  const std::array<std::uint8_t, 32>& Key() const { return key_; }
  const std::array<std::uint8_t, 16>& InitVector() const { return iv_; }

private:
  using TBlock = std::array<std::uint8_t, 16>;
  TBlock EncryptBlock(const std::uint8_t* block) const;
  std::string Chain(std::string_view input, bool encrypt) const;

  std::array<std::uint8_t, 32> key_{};
  TBlock iv_{};
};

}  // namespace rv
