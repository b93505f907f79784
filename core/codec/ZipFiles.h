// Zip archives of files on disk (the users file's backups, the XML feed's
// backups).  The archive is built in memory and written the one way files
// are replaced (platform/stream/AtomicFile.h): two writers never share a
// temporary name, and a crash never leaves half an archive.
#pragma once

#include <string>
#include <vector>

namespace rv {

// Writes zipFileName holding each of the files that exists, under its bare
// name and with its modification time; files that do not exist are left
// out.  mode is WriteFileAtomic's (0600 for an archive of secrets).  Raises
// EStreamError with the reason when it cannot be written.
void ZipFileList(const std::vector<std::string>& files, const std::string& zipFileName, unsigned mode = 0);

// A zip archive of every file matching mask ("folder/*.txt"), as
// ZipFileList writes it.
void ZipFiles(const std::string& mask, const std::string& zipFileName, unsigned mode = 0);

}  // namespace rv
