// Shared helpers of the XML tests: outside tools that check our output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace rv::xmltest {

inline std::filesystem::path TempDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "rvxmlXXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return std::filesystem::path(made ? made : "/tmp");
  }();
  return dir;
}

inline std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const auto path = TempDir() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// Runs a command and answers its exit code.
inline int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Runs a command and answers what it printed (trailing line breaks cut),
// or "command failed".
inline std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "command failed";
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (pclose(pipe) != 0) return "command failed";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Adds an input to the fuzz corpus folder when RV_XML_CORPUS names one
// (the fuzz check seeds its corpus from the tests).
inline void Seed(const std::string& name, const std::string& document) {
  if (const char* corpus = std::getenv("RV_XML_CORPUS")) {
    std::ofstream(std::filesystem::path(corpus) / name, std::ios::binary) << document;
  }
}

// True when xmllint finds the document well-formed.
inline bool XmllintAccepts(const std::string& name, const std::string& document) {
  Seed(name, document);
  return Run("xmllint --noout '" + WriteTemp(name, document) + "'") == 0;
}

}  // namespace rv::xmltest
