// The files of the XML feed: the drop folder's import order, the names a
// file takes while it is imported and once it is done, moving files and
// the zip archive of a finished file.
#pragma once

#include <string>
#include <vector>

namespace rv {

// Moves source to dest and answers whether it moved.  Raises
// "Norv_MoveFile: <source> does not exist." when source is missing.  With
// overwrite an existing dest is replaced in the same rename, so a move that
// fails leaves both files as they were; without it an existing dest is
// never touched and the answer is false.
bool Norv_MoveFile(const std::string& source, const std::string& dest, bool overwrite);

// The files to import from folder (ending in '/'), as full paths: those
// that "XMLOrder.txt" names, in its order, then the other "*.xml" files in
// the reverse order of the folder's listing.  "Addresses.xml" is never
// taken; names match ignoring case.  A line of the order file that names
// no "*.xml" file of the folder, or that is not a bare file name (a
// separator or ".."), is dropped.
std::vector<std::string> FeedImportList(const std::string& folder);

// Where a file goes while it is imported: folder + "Working/" + its name
// without extension + "_" + stamp + its extension.
std::string FeedWorkingName(const std::string& file, const std::string& stamp);
// Where a finished working file goes: its folder's sibling "Imported/" +
// the working name without extension + "_" + stamp + ext (".xml", ".zip"
// or ".old").
std::string FeedArchivedName(const std::string& workingFile, const std::string& stamp, const std::string& ext);
// The companion of a working file: the same name with ".old".
std::string FeedCompanionName(const std::string& workingFile);

// A database name as users may type it: 1 to 30 characters, only letters,
// digits, blank, "(", ")" and "_".
bool IsValidDatabaseName(const std::string& name);

}  // namespace rv
