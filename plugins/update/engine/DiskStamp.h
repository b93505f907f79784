// The version stamps of the files on disk, by extension, and the disk list
// made from them.
#pragma once

#include <string>
#include <vector>

#include "plugins/update/engine/UpdateFile.h"

namespace rv {

// The stamp of one file ("" on any failure): sheet headers for sheets and
// templates, version resources for programs, the rate and report lists'
// own versions, record counts for pictures, "#Version=" lines for
// obsolete-file lists, else the last-write time.
std::string DiskFileStamp(const std::string& fileName);

// The disk entry of fileName: Name, Ext, Path (its folder with '/'), Version.
TRVUpdateFile MakeDiskUpdateFile(const std::string& fileName);

// Every file below folder, sub-folders included, as full paths in name
// order; an unreadable folder gives what could be read.
std::vector<std::string> ListFilesBelow(const std::string& folder);

}  // namespace rv
