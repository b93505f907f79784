// Merging one user's defaults file into another's on the server.  A
// defaults file is user + "_Defaults.ini" in the server's preferences
// folder; its [INCREMENTING_VERSION] VERSION_NUMBER tells the clients to
// fetch it again.  Working copies go in a private folder of the caller's;
// remote names are always built from a user name that the listing gave
// and that is fit to be a file name, never taken from the listing as is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

class TCustomIniFile;
class TRVFileList;
class TRVAdminClientPort;

inline constexpr const char* kDefaultsMask = "RVSYSTEM\\System\\Preferences\\*_Defaults.ini";
inline constexpr std::int32_t kMergeVersionStep = 10;

// "RVSYSTEM\System\Preferences\" + user + "_Defaults.ini".
std::string DefaultsRemoteName(const std::string& user);
// The user a listed file belongs to (the part of its name before the last
// "_"), "" when the name is no defaults file or the user could not be one
// path component of a file name (traced).
std::string DefaultsFileUser(const std::string& listedName);
// The users of the listed files but target (ignoring case), in list order.
std::vector<std::string> MergeSourceUsers(const TRVFileList& files, const std::string& target);
// Every key of source that target lacks, section by section in source's
// order; target's keys keep their values, also empty ones.  VERSION_NUMBER
// becomes target's (0 when missing) + 10, wrapped as the clients expect.
void MergeDefaultsInto(TCustomIniFile& target, TCustomIniFile& source);
// Fetches both files into workFolder (ending in '/'), merges source into
// target and sends target back (1011, 1012).  A target without a file on
// the server gets a new one; every other failure propagates.
void MergeUserDefaults(TRVAdminClientPort& port, const std::string& target, const std::string& source,
                       const std::string& workFolder);

}  // namespace rv
