// The folders the system asks the platform for, and safe temporary names.
#pragma once

#include <string>

namespace rv {

// The temporary folder ($TMPDIR when it names a folder, else /tmp), ending
// in '/'.
std::string Norv_GetTempDir();

// The special folder by index, ending in '/':
//   0 documents, 1 desktop, 2 Windows, 3 Windows system, 4 start-up,
//   5 start menu, 6 program files, 7 fonts, 8 favourites, 9 common desktop,
//   10 common start-up, 11 common start menu, 12 common programs.
// On Linux the user folders come from the XDG settings; folders that have no
// equivalent here (2, 3, 8, 9) are unknown.  An unknown or missing folder
// gives the current folder when currentAsDefault is set, else "".
std::string Norv_GetSpecialFolder(int index, bool currentAsDefault);

// Creates a new empty file with a unique name (mkstemp) in folder, whose name
// starts with prefix; returns its open descriptor and stores the name.
// Raises ENorvError when it cannot be made.
int Norv_CreateTempFile(const std::string& folder, const std::string& prefix, std::string* name);
// Creates a new private folder with a unique name (mkdtemp) in folder and
// returns its path ending in '/'.  Raises ENorvError when it cannot be made.
std::string Norv_CreateTempFolder(const std::string& folder, const std::string& prefix);

}  // namespace rv
