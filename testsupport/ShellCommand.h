// Shell commands run by tests that check our bytes with an outside tool
// (python3, sqlite3, openssl, ...), with what the command printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace rv::test {

struct TCommandResult {
  int exitCode;        // -1 when the command could not run or did not exit
  std::string output;  // standard output only; add " 2>&1" for the errors
};

inline TCommandResult RunCommand(const std::string& command) {
  TCommandResult r{-1, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  const int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The text without its final line breaks (LF or CR LF).
inline std::string TrimLineBreaks(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// One argument in single quotes, safe for any bytes but NUL.
inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace rv::test
