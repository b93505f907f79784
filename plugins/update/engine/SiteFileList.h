// The update site's file list: "files.zip" holds "files.xml" and its
// Ed25519 signature "files.xml.sig".  Only a list whose signature verifies
// against the install's public key is read.
//
//   <Filelist>
//     <Paths><Path value="x/2024/bin/"/>...</Paths>
//     <URLs><URL value="http://site/2024"/>...</URLs>
//     <Extensions><Extension value=".rvx.apz"/>...</Extensions>
//     <Files><File name="n" version="hex" path="0" url="0" ext="0" sha256="..."/>...</Files>
//   </Filelist>
#pragma once

#include <stdexcept>
#include <string>

#include "plugins/update/engine/UpdateFile.h"

namespace rv {

class EUpdateListError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TSignedSiteList {
  std::string Xml;        // the exact bytes of files.xml
  std::string Signature;  // files.xml.sig
};

// Takes files.xml and files.xml.sig out of the archive's bytes and checks
// the signature with the PEM key in publicKeyFile.  Raises EUpdateListError
// for an unreadable archive, a missing entry or a signature that fails.
TSignedSiteList ReadSignedSiteList(const std::string& zipBytes, const std::string& publicKeyFile);

// Clears list and fills it from files.xml's text.  Raises EUpdateListError
// for malformed XML, and for a table number that is not an integer or out
// of range.
void LoadSiteList(const std::string& xml, TRVUpdateFileList& list);

}  // namespace rv
