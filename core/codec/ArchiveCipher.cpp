/*
 * Encrypts and decrypts byte strings with a key derived from a password, keeping their length. The
 * constructor sets up the key and then the vector; after that both directions run through Chain,
 * which sends the whole blocks through CBC and masks the remaining bytes with one more encrypted
 * block. Each call starts again from the same vector and changes no member, so calls do not depend
 * on each other.
 */
#include "core/codec/ArchiveCipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/check/Invariant.h"
#include "platform/win/Digest.h"

namespace rv {

namespace {

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

[[noreturn]] void CipherFailed() { throw std::runtime_error("Archive encryption: the cipher failed"); }

// Runs AES-256 in the given mode without padding over whole blocks.
void RunCipher(const EVP_CIPHER* cipher, bool encrypt, const std::uint8_t* key, const std::uint8_t* iv,
               const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  TCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) != 1) CipherFailed();
  // With padding on, decryption would hold back the last block and the check of written below
  // would fail.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::size_t done = 0;
  // The context carries the CBC chaining from one piece to the next.
  while (done < n) {
    // EVP counts in int: large buffers go through in pieces of whole blocks.
    const std::size_t step = std::min<std::size_t>(n - done, 1u << 30);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out + done, &written, in + done, static_cast<int>(step)) != 1 ||
        static_cast<std::size_t>(written) != step)
      CipherFailed();
    done += step;
  }
}

}  // namespace

TArchiveCipher::TArchiveCipher(std::string_view password) {
  const std::string key = DigestOf(TDigestKind::Sha256, password);
  // The copy below writes key.size() bytes into the fixed array, so the lengths must agree.
  RV_ASSERT(key.size() == key_.size());
  std::copy(key.begin(), key.end(), reinterpret_cast<char*>(key_.data()));
  const TBlock zero{};
  // Needs key_ already filled, since EncryptBlock reads it.
  iv_ = EncryptBlock(zero.data());
}

TArchiveCipher::TBlock TArchiveCipher::EncryptBlock(const std::uint8_t* block) const {
  TBlock out;
  RunCipher(EVP_aes_256_ecb(), true, key_.data(), nullptr, block, 16, out.data());
  return out;
}

// For 20 bytes, whole is 16 and tail is 4: one CBC block, then four bytes XORed.
std::string TArchiveCipher::Chain(std::string_view input, bool encrypt) const {
  std::string out(input.size(), '\0');
  const auto* in = reinterpret_cast<const std::uint8_t*>(input.data());
  auto* o = reinterpret_cast<std::uint8_t*>(out.data());
  const std::size_t whole = input.size() / 16 * 16;
  if (whole) RunCipher(EVP_aes_256_cbc(), encrypt, key_.data(), iv_.data(), in, whole, o);
  if (const std::size_t tail = input.size() - whole) {
    // The last ciphertext block is the output's when encrypting and the
    // input's when decrypting.
    const std::uint8_t* last = whole == 0 ? iv_.data() : (encrypt ? o : in) + whole - 16;
    // Encrypts in both directions: XOR with the same pad undoes itself, so decryption needs the
    // same pad.
    const TBlock pad = EncryptBlock(last);
    for (std::size_t i = 0; i < tail; ++i) o[whole + i] = in[whole + i] ^ pad[i];
  }
  return out;
}

std::string TArchiveCipher::Encrypt(std::string_view plain) const { return Chain(plain, true); }
std::string TArchiveCipher::Decrypt(std::string_view encrypted) const { return Chain(encrypted, false); }

}  // namespace rv
