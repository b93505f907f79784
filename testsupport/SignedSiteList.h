// The update site's signed file list as tests write it: files.xml with the
// given files (all under one path and address, each extension in the
// table once) and files.xml.sig made by openssl with an Ed25519 key.
#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ShellCommand.h"

namespace rv::test {

// name: the full file name ("libRVSystem.so"), split at its last '.' into
// the entry's name and extension; sha256: 64 hexadecimal digits.
struct TSignedEntry {
  std::string FileName;
  std::string Sha256;
};

inline std::string SiteListXml(const std::vector<TSignedEntry>& entries) {
  std::vector<std::string> exts;
  std::string files;
  for (const TSignedEntry& e : entries) {
    const std::size_t dot = e.FileName.rfind('.');
    const std::string name = dot == std::string::npos ? e.FileName : e.FileName.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : e.FileName.substr(dot);
    std::size_t index = 0;
    while (index < exts.size() && exts[index] != ext) ++index;
    if (index == exts.size()) exts.push_back(ext);
    files += "<File name=\"" + name + "\" version=\"1\" path=\"0\" url=\"0\" ext=\"" + std::to_string(index) +
             "\" sha256=\"" + e.Sha256 + "\"/>\n";
  }
  std::string xml = "<?xml version=\"1.0\"?>\n<Filelist>\n<Paths><Path value=\"bin/\"/></Paths>\n"
                    "<URLs><URL value=\"http://127.0.0.1\"/></URLs>\n<Extensions>";
  for (const std::string& ext : exts) xml += "<Extension value=\"" + ext + "\"/>";
  return xml + "</Extensions>\n<Files>\n" + files + "</Files>\n</Filelist>\n";
}

// Makes an Ed25519 key pair in folder (key.pem, public.pem) unless it is
// there; answers the public key's file.
inline std::string MakeUpdateKey(const std::string& folder) {
  const std::string key = folder + "/key.pem", pub = folder + "/public.pem";
  if (!std::ifstream(pub)) {
    RunCommand("openssl genpkey -algorithm ed25519 -out " + ShellQuote(key) + " 2>&1");
    RunCommand("openssl pkey -in " + ShellQuote(key) + " -pubout -out " + ShellQuote(pub) + " 2>&1");
  }
  return pub;
}

// Writes folder/files.xml with the entries and signs it with keyFolder's key.
inline bool WriteSignedSiteList(const std::string& folder, const std::string& keyFolder,
                                const std::vector<TSignedEntry>& entries) {
  const std::string list = folder + "/files.xml";
  std::ofstream(list, std::ios::binary) << SiteListXml(entries);
  return RunCommand("openssl pkeyutl -sign -rawin -inkey " + ShellQuote(keyFolder + "/key.pem") + " -in " +
                    ShellQuote(list) + " -out " + ShellQuote(folder + "/files.xml.sig") + " 2>&1")
             .exitCode == 0;
}

}  // namespace rv::test
