// Listing, finding, deleting and creating files and folders.  Names are
// native paths; file masks follow the Windows rules of platform/text
// (case-insensitive, "*.*" also matches names without a dot) as the file
// system's own search has them: "[" is a plain character, not a set.  Entries of a
// folder are taken in name order, ignoring case, so results do not depend on
// the order the file system lists them in.
//
// Deletion never follows a symbolic link: a link is removed as the link it
// is (a link to a folder counts as a sub-folder, so clearing files only
// leaves it), and what it points to is left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

// Adds the full paths (without trailing '/') of the folder's sub-folders.
// With includeSelf the folder's own path comes first; with recursive each
// sub-folder is followed by its own, depth first.  Links to folders are
// listed but not entered.
void Norv_ListSubFolders(const std::string& folder, std::vector<std::string>& list,
                         bool includeSelf, bool recursive);

enum : int {
  ffRecursive = 1,  // also search every sub-folder
  ffFullPaths = 2,  // add folder + name instead of the bare name
};

// Adds every file (not folder) matching path's mask ("folder/*.txt") to the
// list.  With ffRecursive each sub-folder's matches come where the
// sub-folder stands in the listing.
void Norv_FindFiles(const std::string& pathWithMask, std::vector<std::string>& list, int flags);

// Deletes the file, read-only or not; a missing file is no error.  Returns
// false when the file is there and could not be deleted (or is a folder).
bool Norv_DeleteFile(const std::string& fileName);
// Deletes every file matching the path's mask.  Returns false when one could
// not be deleted.
bool Norv_DeleteFiles(const std::string& pathWithMask);

// Deletes the folder with everything in it; a missing folder is no error.
// A link is removed itself.  Refuses (false, nothing deleted) the empty path,
// "/" and every protected folder.  Returns false when something stayed.
bool Norv_DeleteFolder(const std::string& folder);

// Creates the folder and every missing parent, unless the trimmed name is
// empty.  Returns true when the folder exists afterwards.
bool Norv_ForceFolder(const std::string& folder);

enum class TClearMode : int {
  cmEverything = 1,      // every file and sub-folder
  cmFilesOnly = 2,       // every file, also in sub-folders; folders stay
  cmSubFoldersOnly = 3,  // every sub-folder; files directly in it stay
};

// Empties the folder as the mode says; the folder itself stays.  Refuses
// (false, nothing deleted) the empty path, "/", a link and every protected
// folder.  Returns false when something that should go stayed.
bool Norv_ClearFolder(const std::string& folder, TClearMode mode);

// Marks a folder (the system's root folder) that Norv_DeleteFolder and
// Norv_ClearFolder must never delete or empty.
void Norv_ProtectFolder(const std::string& folder);

// The bytes of the files matching the path's mask, summed onto startSize.
// Every sub-folder whose name matches the mask is searched with the same
// mask, unless startSize is negative: then the sum starts from 0 and does not
// recurse.
std::int64_t Norv_GetFilesSize(const std::string& pathWithMask, std::int64_t startSize);

// Creates the file's folder, removes an old file and writes the lines
// (each ended by CR LF) atomically.
void SaveStringsToFile(const std::vector<std::string>& lines, const std::string& fileName);

}  // namespace rv
