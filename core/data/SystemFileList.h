// The versioned name list of an install's System folder (sheets, templates,
// rate and report lists, program files, help and news), where a list entry
// lives on this machine and on the server, and the listing of one mask.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rv {

class TRVQuoteInfoList;

// Every file matching mask (a folder and a Windows mask) in that folder and
// all below it, each as its sub-folder path below the mask's folder +
// nameOf(full path), "/" between sub-folders; sorted ignoring case.  Raises
// without nameOf.
void CreateFileListFromDisk(const std::string& mask, std::vector<std::string>& list,
                            const std::function<std::string(const std::string&)>& nameOf);

// Fills list with the versioned names of the System folder (its Forms,
// bin and News folders, as the folder layout names them): the sheets of the
// forms folder (from sheets, the forms folder's header list, when given:
// the caller holds it current; else from the folder's cached list,
// refreshed), templates, rate and report lists, program files, help files
// and news.  A non-zero clientVersion prefixes every entry with its folder
// below the System folder and "\".  2000.
int GetLocalRVSystemFiles(std::vector<std::string>& list, std::uint64_t clientVersion, const std::string& systemFolder,
                          TRVQuoteInfoList* sheets = nullptr);

// Where a list entry lives on this machine: an entry with a folder part
// below the System folder (through the path guard, so it never leaves it),
// sheets and lists in the forms folder, program files in the bin folder;
// '' for anything else.
std::string LocalSystemPath(const std::string& entry, const std::string& systemFolder);
// The same on the server, as a "RVSYSTEM\System\..." path.
std::string RemoteSystemPath(const std::string& entry);

}  // namespace rv
