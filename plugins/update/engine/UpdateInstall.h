// Where a downloaded site file goes in the disk tree, and its installation
// from the download folder (unpacking ".apz" copies).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "plugins/update/engine/UpdateFile.h"

namespace rv {

// The target path's part below the disk root, with '/' separators.  Without
// keepDirStructure only the site path's last folder is kept ("x/2024/bin/"
// gives "bin/"; "bin/" gives none), and a path beginning with "master" goes
// to "forms/".
std::string InstallRelativePath(const TRVUpdateFile& file, bool keepDirStructure);

// Raises EPathRefused unless the file's name and extension make one plain
// file name (no separator, not "..").
void CheckPlainUpdateName(const TRVUpdateFile& file);

// The bound on an ".apz" file's announced unpacked length.
inline constexpr std::int64_t kMaxUnpackedBytes = std::int64_t{1} << 30;

using TBlockProgress = std::function<void(std::int64_t block, std::int64_t blocks)>;

// The content of an ".apz" file: a 32-bit little-endian length, then a zlib
// stream of exactly that many bytes.  Raises "Cannot Decompress.  File Not
// Found." when it is missing, EStreamError for damaged data or a length
// outside 0..kMaxUnpackedBytes.
std::string UnpackApzFile(const std::string& fileName, const TBlockProgress& progress = {});

// Moves diskUpdateDir + remote name to its target below diskRootDir
// (unpacked when packed) and answers the target path.  The target is
// replaced atomically and the download is deleted.  A name or path that
// would leave diskRootDir raises EPathRefused.  With testing only the target
// is computed.
std::string InstallUpdateFile(const TRVUpdateFile& file, const std::string& diskRootDir,
                              const std::string& diskUpdateDir, bool keepDirStructure, bool testing,
                              const TBlockProgress& progress = {});

}  // namespace rv
