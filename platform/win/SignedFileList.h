// Program files staged for an update count only when the update site's
// signed list names them with the SHA-256 of their bytes.  The list is the
// update site's own file list, kept by the update task as the staging
// folder's "files.xml" (only the parts read here are shown):
//   <Filelist>
//     <Extensions><Extension value=".so"/>...</Extensions>
//     <Files><File name="libRVSystem" ext="0" sha256="<64 hex digits>" .../>...</Files>
//   </Filelist>
// A file's name is its name followed by its extension from the table (by
// number, from 0); a packed entry (".apz") names the packed download, so it
// never vouches for an unpacked file.  The list's signature is
// "files.xml.sig", the raw 64-byte Ed25519 signature of
// files.xml's exact bytes, checked with the site's public key (a PEM file
// that a setting names).  Nothing else is ever copied or run from staging.
#pragma once

#include <string>
#include <vector>

namespace rv {

inline constexpr const char* kSignedListName = "files.xml";
inline constexpr const char* kSignedListSignatureName = "files.xml.sig";

// Whether signature is the raw 64-byte Ed25519 signature of bytes under the
// PEM public key in publicKeyFile.  When not, why says what failed.
bool VerifyEd25519Signature(const std::string& bytes, const std::string& signature,
                            const std::string& publicKeyFile, std::string& why);

struct TSignedListEntry {
  std::string FileName;  // name + extension
  std::string Sha256;    // 64 lower-case hexadecimal digits
};

// The entries of a signed list's text with a name, an extension number
// inside the table and a well-formed SHA-256; others are left out.  The
// text is not verified here.
std::vector<TSignedListEntry> ReadSignedListEntries(const std::string& xml);

// Whether folder's signed list, verified with the PEM public key in
// publicKeyFile, holds fileName (one plain path component, compared
// exactly; any other name is refused) with the SHA-256 of folder +
// fileName.  When not, why says what failed.
bool IsSignedStagedFile(const std::string& folder, const std::string& fileName, const std::string& publicKeyFile,
                        std::string& why);
// The same check for bytes read elsewhere: the list holds fileName with the
// SHA-256 sha256Hex (of a copy of the staged file, say).
bool IsSignedStagedDigest(const std::string& folder, const std::string& fileName, const std::string& sha256Hex,
                          const std::string& publicKeyFile, std::string& why);

}  // namespace rv
