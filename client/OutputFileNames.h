// The names the main window's output gives its files: the export dialog's
// file name from the user's options, the sub-folder of a one-file-per-
// product export, the workbook extension and the file of a custom report.
// Every name that comes from a setting, a sheet or a user is cleaned here
// so that it stays one name inside the folder it is meant for.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/DateTime.h"

namespace rv {

class TCustomIniFile;

// The section of the user's options file that names each sheet's exports.
inline constexpr const char* kExportFileNamesSection = "EXPORT_FILENAMES";

// The export's file name (no folder, no extension): the sheet's entry in
// EXPORT_FILENAMES (the default name without one, or without an options
// file) with its date-time templates expanded at when.  Folder separators,
// drive colons and other characters a file name may not hold become "_",
// and a name left empty or made only of dots gives the default name, so
// the file stays inside the folder the user chooses.
std::string ExportFileName(const std::string& defaultName, TCustomIniFile* optionsIni, const std::string& sheetFile,
                           TDateTime when);

// The workbook extension with exactly one leading dot ("xls", ".xls" and
// "..xls" give ".xls"); an empty one gives ".xls".
std::string NormalizeExtension(std::string_view extension);

// The sub-folder a one-file-per-product export writes into: the chosen
// file's name without folder and extension plus
// "_YYYY-MM-DD_HH-NN-SS-am|pm" of when.
std::string MultipleFilesFolderName(const std::string& chosenFile, TDateTime when);

// The folder, with its separator, in which custom reports are kept.
std::string UserReportsFolder(const std::string& rootFolder);
// The file of a custom report: the user-reports folder + key + "_" + title
// + ".scrx", with every character of key and title other than 0-9, A-Z and
// a-z replaced by "_", so neither can lead out of the folder.
std::string CustomReportFileName(const std::string& rootFolder, const std::string& sheetKey, const std::string& title);

}  // namespace rv
