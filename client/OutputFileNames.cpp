/*
 * Composes the names of output files and folders as strings and creates nothing on disk.
 * ExportFileName starts from a pattern in the options, MultipleFilesFolderName from a path the
 * user chose, and CustomReportFileName from a key and a title placed under UserReportsFolder.
 */
#include "client/OutputFileNames.h"

#include "output/dialogs/FilenameTemplate.h"
#include "platform/text/DateText.h"
#include "platform/text/WinPath.h"
#include "platform/win/IniFile.h"

namespace rv {

namespace {

// True for an empty name as well, which is how ExportFileName catches a pattern that expands to
// nothing.
bool OnlyDots(std::string_view name) { return name.find_first_not_of('.') == std::string_view::npos; }

// Replaces byte by byte, so the length stays: "A-1 b" gives "A_1_b", and a two-byte UTF-8 letter
// gives two underscores.
std::string AlphaNumericOnly(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!keep) c = '_';
  }
  return out;
}

std::string ExtractBaseName(const std::string& path) {
  std::string name = FromWindowsPath(path);
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  // Only the last extension goes: "quotes.v2.xlsx" gives "quotes.v2". A dot in first place is
  // kept, since cutting there would leave no name.
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

std::string ExportFileName(const std::string& defaultName, TCustomIniFile* optionsIni, const std::string& sheetFile,
                           TDateTime when) {
  std::string name = defaultName;
  if (optionsIni != nullptr && !sheetFile.empty()) {
    const std::string pattern = optionsIni->ReadString(kExportFileNamesSection, sheetFile, defaultName);
    // Cleaning comes after the expansion, so that separators or colons a date template brings in
    // are replaced too.
    name = SafeFileNamePart(ExpandFilenameTemplate(pattern, when, StoredFormatSettings()));
  }
  if (OnlyDots(name)) return SafeFileNamePart(defaultName);
  return name;
}

std::string NormalizeExtension(std::string_view extension) {
  const auto first = extension.find_first_not_of('.');
  if (first == std::string_view::npos) return ".xls";
  return "." + std::string(extension.substr(first));
}

std::string MultipleFilesFolderName(const std::string& chosenFile, TDateTime when) {
  return SafeFileNamePart(ExtractBaseName(chosenFile)) + FormatDateTime("_yyyy-mm-dd_hh-nn-ss-am/pm", when);
}

std::string UserReportsFolder(const std::string& rootFolder) {
  return IncludeTrailingSeparator(JoinPath(rootFolder, "Admin/UserReports"));
}

std::string CustomReportFileName(const std::string& rootFolder, const std::string& sheetKey, const std::string& title) {
  return UserReportsFolder(rootFolder) + AlphaNumericOnly(sheetKey) + "_" + AlphaNumericOnly(title) + ".scrx";
}

}  // namespace rv
