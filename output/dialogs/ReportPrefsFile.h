// The files that keep a user's values of a report's options: one per user
// and report in the preferences folder, holding the report's parameter list
// as TaskParams XML without GUI lines and component attributes.
#pragma once

#include <string>

namespace rv {

class TTaskParamList;

// folder + a flat name made of the user name, "_", the report title and
// ".rpf": separators (titles hold "\" between menu levels), characters a
// file name may not hold and ".." become "_", and the result is resolved
// inside folder.
std::string ReportPrefsFileName(const std::string& folder, const std::string& userName, const std::string& title);

// The file the values are read from: the flat name when it exists, else an
// older file named with the raw user name and title when that exists and
// lies inside folder; "" when neither does.
std::string FindReportPrefsFile(const std::string& folder, const std::string& userName, const std::string& title);

// Copies the saved values into the same-named parameters of params (others
// keep theirs); secret parameters keep their values.  A missing file
// changes nothing; a damaged one raises the list's error.
void LoadReportPrefs(TTaskParamList& params, const std::string& folder, const std::string& userName,
                     const std::string& title);

// Raises the list's Version by 1 and writes the file of the flat name
// (the folder is made when missing).
// Values of secret parameters are not written.
void SaveReportPrefs(TTaskParamList& params, const std::string& folder, const std::string& userName,
                     const std::string& title);

}  // namespace rv
