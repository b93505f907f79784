// Program files staged for an update count only when the update site's
// signed list names them with the SHA-256 of their bytes.  The list is the
// staging folder's "files.xml":
//   <Files><File Name="libRVSystem.so" SHA256="<64 hex digits>"/>...</Files>
// and its signature "files.xml.sig", the raw 64-byte Ed25519 signature of
// files.xml's exact bytes, checked with the site's public key (a PEM file
// that a setting names).  Nothing else is ever copied or run from staging.
#pragma once

#include <string>

namespace rv {

inline constexpr const char* kSignedListName = "files.xml";
inline constexpr const char* kSignedListSignatureName = "files.xml.sig";

// The SHA-256 of the file's bytes as 64 lower-case hexadecimal digits; ""
// when the file cannot be read.
std::string FileSha256Hex(const std::string& fileName);

// Whether folder's signed list, verified with the PEM public key in
// publicKeyFile, holds fileName (a bare name, compared exactly) with the
// SHA-256 of folder + fileName.  When not, why says what failed.
bool IsSignedStagedFile(const std::string& folder, const std::string& fileName, const std::string& publicKeyFile,
                        std::string& why);

}  // namespace rv
