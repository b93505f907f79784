/*
 * Decides whether a staged file may be used by tracing its SHA-256 back to a list signed with an
 * Ed25519 key. Both public checks go through SignedDigestOf, which loads the list and its
 * signature, verifies them, and only then parses the same bytes from memory. DigestMatches then
 * compares the listed digest with one computed from the file or handed in by the caller. Along
 * this path an empty expected digest means failure, and the step that failed has already filled in
 * why.
 */
#include "platform/win/SignedFileList.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"
#include "platform/win/Digest.h"

namespace rv {
namespace {

// The list and its signature are small; anything larger is not a list.
constexpr std::streamsize kMaxListBytes = 4 << 20;

// Measures the file by seeking to its end; tellg gives -1 on failure, which the size test refuses.
// A file of exactly 4194304 bytes is still accepted, and an empty one reads as an empty string.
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


// The value of attribute name in an element's attribute text, with the
// five predefined entities decoded; nullopt when absent.
std::optional<std::string> Attribute(const std::string& attrs, const char* name) {
  // Only values in double quotes are recognised; blanks around the equals sign are allowed.
  static const std::regex kAttr(R"re(([A-Za-z_][\w.-]*)\s*=\s*"([^"]*)")re");
  for (std::sregex_iterator it(attrs.begin(), attrs.end(), kAttr), end; it != end; ++it) {
    if ((*it)[1].str() != name) continue;
    std::string raw = (*it)[2].str(), text;
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    // One pass from left to right that never looks again at decoded text, so "&amp;lt;" becomes
    // "&lt;" and not "<". Other references, such as numeric ones, stay as written.
    for (std::size_t i = 0; i < raw.size();) {
      bool decoded = false;
      for (const auto& [entity, c] : kEntities) {
        const std::size_t n = std::strlen(entity);
        if (raw.compare(i, n, entity) == 0) {
          text += c;
          i += n;
          decoded = true;
          break;
        }
      }
      if (!decoded) text += raw[i++];
    }
    return text;
  }
  return std::nullopt;
}

// The attribute texts of every element called name, in document order.
std::vector<std::string> ElementAttributes(const std::string& xml, const char* name) {
  // The word boundary keeps "File" from matching "<Files>" or "<Filelist>", where another letter
  // follows the name.
  const std::regex element(std::string("<") + name + R"re(\b([^<>]*?)/?>)re");
  std::vector<std::string> found;
  for (std::sregex_iterator it(xml.begin(), xml.end(), element), end; it != end; ++it) found.push_back((*it)[1].str());
  return found;
}

}  // namespace

std::vector<TSignedListEntry> ReadSignedListEntries(const std::string& xml) {
  std::vector<std::string> extensions;
  // An extension without a value still takes a place as "", because files refer to the table by
  // position and skipping it would shift every later number.
  for (const std::string& attrs : ElementAttributes(xml, "Extension"))
    extensions.push_back(Attribute(attrs, "value").value_or(""));
  std::vector<TSignedListEntry> entries;
  for (const std::string& attrs : ElementAttributes(xml, "File")) {
    const auto name = Attribute(attrs, "name");
    const auto ext = Attribute(attrs, "ext");
    auto sha = Attribute(attrs, "sha256");
    if (!name || !ext || !sha) continue;
    char* end = nullptr;
    const long index = std::strtol(ext->c_str(), &end, 10);
    // The empty test is needed because strtol turns "" into 0 with nothing left over, which would
    // pass as the first extension. Trailing characters, as in "1x", are refused through end.
    if (ext->empty() || *end != '\0' || index < 0 || static_cast<std::size_t>(index) >= extensions.size()) continue;
    // Lower-cased before the pattern test and stored that way, so that later comparisons can be
    // plain string equality.
    for (char& c : *sha) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::regex kHex("[0-9a-f]{64}");
    if (!std::regex_match(*sha, kHex)) continue;
    // With ".so" as extension 0, name "libRVSystem" and ext "0" become "libRVSystem.so".
    entries.push_back({*name + extensions[static_cast<std::size_t>(index)], *sha});
  }
  return entries;
}


bool VerifyEd25519Signature(const std::string& list, const std::string& signature, const std::string& publicKeyFile,
                            std::string& why) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(publicKeyFile.c_str(), "rb"), &std::fclose);
  if (!file) {
    why = "the update key " + publicKeyFile + " cannot be read";
    return false;
  }
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr),
                                                     &EVP_PKEY_free);
  // A PEM file can hold other kinds of public key, which would load without error, so the type is
  // checked as well.
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
    why = "the update key " + publicKeyFile + " is not an Ed25519 public key";
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Ed25519 does its own hashing and works in one shot, so no digest is named and there is no
  // update step. Only a result of 1 counts as good: a mismatch gives 0 and other errors may give
  // negative values.
  const bool good = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                    EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                     signature.size(), reinterpret_cast<const unsigned char*>(list.data()),
                                     list.size()) == 1;
  if (!good) why = "the signature does not match";
  return good;
}


namespace {

// The list's SHA-256 for fileName, or "" with why when there is none.
std::string SignedDigestOf(const std::string& dir, const std::string& fileName, const std::string& publicKeyFile,
                           std::string& why) {
  // The name is joined to the folder: "../x" would vouch for a file
  // outside staging that the list happens to name.
  if (!IsOnePathComponent(fileName)) {
    why = "\"" + fileName + "\" is not a plain file name";
    return {};
  }
  std::string list, signature;
  if (!ReadSmallFile(dir + kSignedListName, list) || !ReadSmallFile(dir + kSignedListSignatureName, signature)) {
    why = "no signed file list in " + dir;
    return {};
  }
  if (!VerifyEd25519Signature(list, signature, publicKeyFile, why)) return {};
  // The first entry with the name wins if the list holds duplicates.
  for (const TSignedListEntry& entry : ReadSignedListEntries(list))
    if (entry.FileName == fileName) return entry.Sha256;
  why = fileName + " is not in the signed file list";
  return {};
}

bool DigestMatches(const std::string& expected, const std::string& actual, const std::string& fileName,
                   std::string& why) {
  // Must come before the comparison: FileSha256Hex gives "" for a missing file, and two empty
  // digests would otherwise count as a match. The reason in why is left as SignedDigestOf set it.
  if (expected.empty()) return false;
  if (actual == expected) return true;
  why = fileName + " does not match its SHA-256 in the signed file list";
  return false;
}

}  // namespace

bool IsSignedStagedFile(const std::string& folder, const std::string& fileName, const std::string& publicKeyFile,
                        std::string& why) {
  const std::string dir = IncludeTrailingSeparator(folder);
  const std::string expected = SignedDigestOf(dir, fileName, publicKeyFile, why);
  // The file is hashed only once the list has vouched for its name. A listed file that is missing
  // hashes to "" and is reported as a mismatch.
  return DigestMatches(expected, expected.empty() ? std::string() : FileSha256Hex(dir + fileName), fileName, why);
}

// Compares sha256Hex exactly as given, so the caller must pass 64 lower-case digits; the staged
// file itself is not read here.
bool IsSignedStagedDigest(const std::string& folder, const std::string& fileName, const std::string& sha256Hex,
                          const std::string& publicKeyFile, std::string& why) {
  const std::string expected = SignedDigestOf(IncludeTrailingSeparator(folder), fileName, publicKeyFile, why);
  return DigestMatches(expected, sha256Hex, fileName, why);
}

}  // namespace rv
