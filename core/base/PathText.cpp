/*
 * Edits folder and file names purely as text, without looking at the disk. The extension functions
 * search backwards for a dot or a separator, whichever comes last, so a dot in a folder name is
 * not taken for an extension.
 */
#include "core/base/PathText.h"

#include "core/base/TextTrim.h"

namespace rv {

std::string Norv_AddTrailingChar(std::string_view text, char ch) {
  std::string s = Trim(text);
  if (!s.empty() && s.back() != ch) s += ch;
  return s;
}

std::string Norv_StripTrailingSlashes(std::string_view text) {
  std::string s = Trim(text);
  while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

std::string Norv_RemoveFileExt(std::string_view fileName) {
  // For "a.b/c" the search stops at the slash and the name is returned unchanged; ".cfg" is all
  // extension and leaves an empty name.
  const std::size_t dot = fileName.find_last_of(".\\/:");
  if (dot == std::string_view::npos || fileName[dot] != '.') return std::string(fileName);
  return std::string(fileName.substr(0, dot));
}

std::string Norv_ExtractFileName(std::string_view fileName) {
  // A colon does not separate here: "C:x.txt" is returned whole.
  const std::size_t slash = fileName.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

std::string Norv_ExtractFileExt(std::string_view fileName) {
  const std::size_t dot = fileName.find_last_of(".\\/:");
  if (dot == std::string_view::npos || fileName[dot] != '.') return {};
  return std::string(fileName.substr(dot));
}

}  // namespace rv
