/*
 * Seals strings with AES-256-GCM and opens them again under a 32-byte key file. SealSecret and
 * OpenSecret both fetch the key through Key(), which makes the file if it is absent and otherwise
 * hands over to ReadKey. Nonce, ciphertext and tag travel as one run of hexadecimal digits behind
 * the prefix, so OpenSecret can cut them apart by their fixed sizes. The key is not cached, so
 * each call that seals or opens goes back to the file.
 */
#include "platform/win/SecretBox.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/stream/Stream.h"
#include "platform/stream/SystemError.h"
#include "platform/win/Digest.h"

namespace rv {
namespace {

constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

std::string ParentFolder(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// Recurses to the nearest existing parent, then makes folders on the way back: with only "/a"
// present, "/a/b/c" makes "/a/b" first. EEXIST is accepted because another process may make the
// folder between stat and mkdir.
void MakeFolders(const std::string& folder) {
  if (folder.empty()) return;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return;
  MakeFolders(ParentFolder(folder));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ThrowSystemError("Cannot make the key folder", folder);
}

// Reads the key; a file another process is still writing is waited for.
std::string ReadKey(const std::string& file) {
  // The maker's file is visible before its bytes are, so a wrong size is retried: 100 tries 10 ms
  // apart, about a second in all.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string key = ReadWholeFile(file);
    if (key.size() == kKeySize) return key;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw EStreamError("The secret key " + file + " is damaged.");
}

// The key, made once: O_EXCL lets exactly one process write it.
std::string Key() {
  const std::string file = SecretKeyFile();
  MakeFolders(ParentFolder(file));
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno != EEXIST) ThrowSystemError("Cannot make the secret key", file);
    return ReadKey(file);
  }
  std::string key(kKeySize, '\0');
  const bool ok = RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) == 1 &&
                  ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  // Saved here because close and unlink may overwrite errno before the error is raised.
  const int error = errno;
  ::close(fd);
  // A partial file left behind would make every later call take the EEXIST path and fail in
  // ReadKey.
  if (!ok) {
    ::unlink(file.c_str());
    ThrowSystemError("Cannot write the secret key", file, error);
  }
  return key;
}

using TCipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Takes lower-case digits only, the form SealSecret writes: "4a" gives 4 * 16 + 10 = 74. Malformed
// text gives an empty string, which OpenSecret's length check then refuses.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  if (hex.size() % 2) return bytes;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return {};
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return bytes;
}

unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
const unsigned char* U(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::string SecretKeyFile() {
  // A variable set to an empty string counts as unset, here and below.
  if (const char* own = std::getenv("RV_SECRET_KEY_FILE"); own && *own) return own;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
  else base = "/tmp";
  return base + "/ravlen/secret.key";
}

bool IsSealedSecret(std::string_view stored) { return stored.substr(0, kSealedSecretPrefix.size()) == kSealedSecretPrefix; }

std::string SealSecret(std::string_view clear) {
  if (clear.empty()) return {};
  std::string key = Key();
  // GCM adds no padding, so the ciphertext is exactly as long as the clear text. The nonce is
  // drawn anew for each call, since GCM must not repeat one under the same key.
  std::string nonce(kNonceSize, '\0'), text(clear.size(), '\0'), tag(kTagSize, '\0');
  TCipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0, tail = 0;
  if (!ctx || RAND_bytes(U(nonce), kNonceSize) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key), U(nonce)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), U(text), &len, U(clear), static_cast<int>(clear.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), U(text) + len, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
    throw EStreamError("A secret could not be sealed.");
  // A 5-byte secret gives 12 + 5 + 16 = 33 bytes, so 66 digits after the 8-character prefix.
  return std::string(kSealedSecretPrefix) + HexDigits(nonce + text + tag, false);
}

std::string OpenSecret(std::string_view stored) {
  if (!IsSealedSecret(stored)) return std::string(stored);
  std::string bytes = FromHex(stored.substr(kSealedSecretPrefix.size()));
  if (bytes.size() < kNonceSize + kTagSize) throw EStreamError("A sealed secret is damaged.");
  std::string key = Key();
  std::string nonce = bytes.substr(0, kNonceSize), tag = bytes.substr(bytes.size() - kTagSize);
  const std::string sealed = bytes.substr(kNonceSize, bytes.size() - kNonceSize - kTagSize);
  std::string clear(sealed.size(), '\0');
  TCipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0, tail = 0;
  // The tag must be set before the final step, which checks it; until that succeeds the decrypted
  // bytes are unproven and must not be returned.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key), U(nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), U(clear), &len, U(std::string_view(sealed)), static_cast<int>(sealed.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), U(clear) + len, &tail) != 1)
    throw EStreamError("A sealed secret cannot be opened with this user's key.");
  return clear;
}

}  // namespace rv
