#include "platform/win/SignedFileList.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace rv {
namespace {

// The list and its signature are small; anything larger is not a list.
constexpr std::streamsize kMaxListBytes = 4 << 20;

bool ReadSmallFile(const std::string& fileName, std::string& bytes) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamsize size = in.tellg();
  if (size < 0 || size > kMaxListBytes) return false;
  in.seekg(0);
  bytes.assign(static_cast<std::size_t>(size), '\0');
  return static_cast<bool>(in.read(bytes.data(), size));
}

std::string Folder(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

bool VerifySignature(const std::string& list, const std::string& signature, const std::string& publicKeyFile,
                     std::string& why) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(publicKeyFile.c_str(), "rb"), &std::fclose);
  if (!file) {
    why = "the update key " + publicKeyFile + " cannot be read";
    return false;
  }
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr),
                                                     &EVP_PKEY_free);
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
    why = "the update key " + publicKeyFile + " is not an Ed25519 public key";
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  const bool good = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                    EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                     signature.size(), reinterpret_cast<const unsigned char*>(list.data()),
                                     list.size()) == 1;
  if (!good) why = "the signature of the staged file list does not match";
  return good;
}

}  // namespace

std::string FileSha256Hex(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    if (in.gcount() > 0 && EVP_DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(in.gcount())) != 1) return {};
  }
  if (in.bad()) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return {};
  static const char* const kHex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

bool IsSignedStagedFile(const std::string& folder, const std::string& fileName, const std::string& publicKeyFile,
                        std::string& why) {
  const std::string dir = Folder(folder);
  std::string list, signature;
  if (!ReadSmallFile(dir + kSignedListName, list) || !ReadSmallFile(dir + kSignedListSignatureName, signature)) {
    why = "no signed file list in " + dir;
    return false;
  }
  if (!VerifySignature(list, signature, publicKeyFile, why)) return false;
  static const std::regex kEntry(R"re(<File\s+Name="([^"<>]*)"\s+SHA256="([0-9A-Fa-f]{64})"\s*/>)re");
  for (std::sregex_iterator it(list.begin(), list.end(), kEntry), end; it != end; ++it) {
    if ((*it)[1].str() != fileName) continue;
    std::string expected = (*it)[2].str();
    for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (FileSha256Hex(dir + fileName) == expected) return true;
    why = fileName + " does not match its SHA-256 in the signed file list";
    return false;
  }
  why = fileName + " is not in the signed file list";
  return false;
}

}  // namespace rv
