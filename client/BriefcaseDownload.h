// Going on the road: the server databases the user may take, their download
// into briefcase folders with one retry pass, and the removal of briefcase
// folders, which undoes a download that did not fully succeed.
//
// A briefcase database is the folder "<name>.RV5" in the database folder
// and "<name>.PC5" in the picture folder.  Names come from the server, so
// only names that pass the database name rule are offered or removed, and
// each folder is resolved through the path guard inside its own folder
// before anything is deleted.
#pragma once

#include <functional>
#include <string>
#include <vector>


namespace rv {

class TBriefcasePort;
class TRVDirs;
class TRVUserRights;

// A step of a long briefcase operation: the caption and its position of
// count (count 0: no position).
using TBriefcaseProgress = std::function<void(const std::string& caption, int position, int count)>;

inline constexpr char kBriefcaseExtension[] = ".RV5";
inline constexpr char kBriefcasePicturesExtension[] = ".PC5";

// The server's names that pass the name rule and have a rights entry whose
// access flag is set, in the server's order.
std::vector<std::string> OfferedDatabases(const std::vector<std::string>& serverNames, const TRVUserRights& rights);

// The briefcase folders of a database, found ignoring case; "" when the
// name is unfit or the folder would lie outside its parent.
std::string BriefcaseDataFolder(const TRVDirs& dirs, const std::string& name);
std::string BriefcasePictureFolder(const TRVDirs& dirs, const std::string& name);

// Empties and deletes both folders of the database; errors are ignored
// (false when something stayed or the name was refused).
bool RemoveBriefcase(const TRVDirs& dirs, const std::string& name);

struct TDownloadRun {
  std::vector<std::string> FailedNames;  // in the order they failed
  std::vector<std::string> Messages;     // parallel to FailedNames
  bool Aborted = false;
  bool Succeeded() const { return FailedNames.empty() && !Aborted; }
};

// Downloads every name in order, then retries the failed ones from the last
// to the first, while keepGoing answers true.  Names never fetched because
// the user aborted count as failed, so a partial download is undone.
TDownloadRun DownloadBriefcases(TBriefcasePort& port, const std::vector<std::string>& names, bool withPictures,
                                const TBriefcaseProgress& progress, const std::function<bool()>& keepGoing);

// The user's own option files ("<user>_*.ini") from the server's
// preferences folder into the local one; each failure skips that file.
void FetchUserPreferences(TBriefcasePort& port, const TRVDirs& dirs, const std::string& userName,
                          const TBriefcaseProgress& progress);

}  // namespace rv
