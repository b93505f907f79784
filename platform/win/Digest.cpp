#include "platform/win/Digest.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace rv {
namespace {

// One digest fed piece by piece.  OpenSSL fails here only when it runs out
// of memory or its build lacks the algorithm; both are raised, so that no
// caller mistakes an empty text for a digest.
class TDigester {
public:
  explicit TDigester(TDigestKind kind) : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    const EVP_MD* md = kind == TDigestKind::Md5 ? EVP_md5() : EVP_sha256();
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), md, nullptr) != 1) Fail();
  }
  void Add(const void* data, std::size_t size) {
    if (size > 0 && EVP_DigestUpdate(ctx_.get(), data, size) != 1) Fail();
  }
  std::string Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), digest, &length) != 1) Fail();
    return std::string(reinterpret_cast<const char*>(digest), length);
  }

private:
  [[noreturn]] static void Fail() { throw std::runtime_error("The digest cannot be computed"); }
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
};

}  // namespace

std::string DigestOf(TDigestKind kind, std::string_view bytes) {
  TDigester digester(kind);
  digester.Add(bytes.data(), bytes.size());
  return digester.Finish();
}

std::string HexDigits(std::string_view bytes, bool upperCase) {
  const char* const digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    text += digits[u >> 4];
    text += digits[u & 15];
  }
  return text;
}

std::string StreamMD5Hex(TStream& stream) {
  TDigester digester(TDigestKind::Md5);
  stream.SetPosition(0);
  char buffer[65536];
  for (std::size_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;) digester.Add(buffer, n);
  return HexDigits(digester.Finish(), true);
}

std::string FileSha256Hex(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  // Callers compare the text with a digest they were given: an empty one
  // matches nothing, which is the answer for a digest that cannot be made.
  try {
    TDigester digester(TDigestKind::Sha256);
    char buffer[65536];
    while (in) {
      in.read(buffer, sizeof buffer);
      digester.Add(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return {};
    return HexDigits(digester.Finish(), false);
  } catch (const std::runtime_error&) {
    return {};
  }
}

}  // namespace rv
