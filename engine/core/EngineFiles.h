// Files moving between the server's root folder and the clients: single
// files with their times, file lists and information, quote sheets with
// their associated and supplement files, per-user preference files and the
// system file list.  One rule (CheckRootAccess) decides what a caller may
// read and write under the root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/FileTime.h"
#include "engine/protocol/FileBodies.h"

namespace rv {

class TRVEngine;
class TRVSystemManager;
class TRVFileList;
struct TRVUserID;

enum class TRootAccess { Read, Write };

// Expands a request's path ("RVSYSTEM\..." or an absolute path), resolves
// it inside the root (no "..", no link out of it, names found ignoring
// case) into path, and decides the caller's access: 2000; 3013 for a path
// that is not inside the root; 3011 for a caller not logged on; 3012 when
// the rule refuses it.  Administrators read everything but secret settings
// and write everything but the programs folder; other users read the
// System folder, a few shared Admin files and their own event log, and
// write only their own preference files and event log.
// The path alone, without the access rule: 2000 or 3013.
int ResolveRootPath(const TRVEngine& engine, const std::string& requested, std::string& path);
// A file's bytes for a reply; raises for one larger than a reply may be.
std::string ReadLimitedFile(const std::string& path);

int CheckRootAccess(TRVEngine& engine, const TRVUserID& id, const std::string& requested, TRootAccess access,
                    std::string& path);

// client - server in 100-ns units: 3022 when the client's copy is older by
// more than ten seconds, 3023 when newer by more, else 2000.
int CompareFileTimes(const TFileTime& client, const TFileTime& server);

// Writes bytes as the new content of target through a temporary file whose
// last-write time is set (when given) before it replaces the target, so a
// failed write keeps the old file.
void ReplaceFileWithTime(const std::string& target, const std::string& bytes, const TFileTime* time);

int RetrieveFile(TRVEngine& engine, const TRVUserID& id, const std::string& path, const TFileTime& clientTime,
                 std::string& data, TFileTime& serverTime);
int SendFile(TRVEngine& engine, TRVSystemManager* manager, const TRVUserID& id, const std::string& path,
             const TFileTime& time, const std::string& data);
int RetrieveForm(TRVEngine& engine, const TRVUserID& id, const std::string& sheetName, std::uint64_t clientVersion,
                 std::uint64_t clientSupplementVersion, std::vector<TFormFile>& files);
// The files matching the mask of requested (a folder and a mask) that the
// caller may read, named relative to that folder.
int RetrieveFileList(TRVEngine& engine, const TRVUserID& id, const std::string& requested, bool recurse,
                     TRVFileList& list);
int RetrieveUserPrefs(TRVEngine& engine, const TRVUserID& id, const std::string& fileName,
                      std::int32_t clientVersion, std::string& data);

}  // namespace rv
