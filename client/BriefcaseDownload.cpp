/*
 * Copies server databases and the user's option files to the local machine for work on the road,
 * and removes such copies again. Database names come from outside, so paths are built through
 * FolderIn, which gives an empty string for a name it will not use, and RemoveFolder treats that
 * as a failure. DownloadBriefcases tries each name, retries the failures once and reports what is
 * still missing, without undoing anything itself. Preferences are fetched on a best-effort basis
 * and report no errors to the caller.
 */
#include "client/BriefcaseDownload.h"

#include <filesystem>

#include "client/BriefcasePort.h"
#include "client/DatabaseNames.h"
#include "client/OptionFiles.h"
#include "client/UserFileName.h"
#include "core/base/FolderUtils.h"
#include "core/base/TextTrim.h"
#include "core/settings/Prefs.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"

namespace rv {

namespace {

// The name passes the rule alone (a name the server lists is never
// "taken" against itself).
bool FitName(const std::string& name) { return IsUsableDatabaseName(name, {}) && name == Trim(name); }

// An empty result means either that the name breaks the rule, for example by having outer blanks,
// or that the path was refused. Callers must test for it before using the path.
std::string FolderIn(const std::string& parent, const std::string& name, const char* extension) {
  if (!FitName(name)) return {};
  try {
    return ResolveInside(parent, name + extension, TNameCase::IgnoreCase);
  } catch (const EPathRefused&) {
    return {};
  }
}

bool RemoveFolder(const std::string& folder) {
  // An empty path comes from a refused name, and reporting success would claim a removal that
  // never took place.
  if (folder.empty()) return false;
  std::error_code ec;
  // A folder that is already gone counts as removed, so a removal can be repeated. symlink_status
  // looks at the entry itself, so a link whose target is missing still counts as existing.
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) return true;
  Norv_ClearFolder(folder, TClearMode::cmEverything);
  return Norv_DeleteFolder(folder);
}

// message is written only on failure.
bool TryDownload(TBriefcasePort& port, const std::string& name, bool withPictures, std::string& message) {
  try {
    port.DownloadDatabase(name, withPictures);
    return true;
  } catch (const std::exception& e) {
    message = e.what();
    return false;
  }
}

}  // namespace

std::vector<std::string> OfferedDatabases(const std::vector<std::string>& serverNames, const TRVUserRights& rights) {
  std::vector<std::string> offered;
  for (const std::string& name : serverNames) {
    if (!FitName(name)) continue;
    // A database is offered only if the user's rights list it with an Access other than 0; one
    // missing from the rights is left out. The server's order is kept.
    const int index = rights.IndexOfDatabase(name);
    if (index >= 0 && rights.GetItem(index).Access != 0) offered.push_back(name);
  }
  return offered;
}

std::string BriefcaseDataFolder(const TRVDirs& dirs, const std::string& name) {
  return FolderIn(dirs.DatabaseDir(), name, kBriefcaseExtension);
}

std::string BriefcasePictureFolder(const TRVDirs& dirs, const std::string& name) {
  return FolderIn(dirs.PictureDir(), name, kBriefcasePicturesExtension);
}

bool RemoveBriefcase(const TRVDirs& dirs, const std::string& name) {
  // Both removals run before the results are combined. Joining the calls with && would leave the
  // pictures in place whenever the data folder failed.
  const bool data = RemoveFolder(BriefcaseDataFolder(dirs, name));
  const bool pictures = RemoveFolder(BriefcasePictureFolder(dirs, name));
  return data && pictures;
}

TDownloadRun DownloadBriefcases(TBriefcasePort& port, const std::vector<std::string>& names, bool withPictures,
                                const TBriefcaseProgress& progress, const std::function<bool()>& keepGoing) {
  TDownloadRun run;
  const int count = static_cast<int>(names.size());
  std::size_t next = 0;
  // next outlives the loop because it marks how far the first pass got. The size test comes first,
  // so keepGoing is not asked once the names are used up.
  for (; next < names.size() && keepGoing(); ++next) {
    progress("Getting " + names[next], static_cast<int>(next), count - 1);
    std::string message;
    if (!TryDownload(port, names[next], withPictures, message)) {
      // FailedNames and Messages are parallel lists: entry i of one belongs to entry i of the
      // other, so both must be changed together.
      run.FailedNames.push_back(names[next]);
      run.Messages.push_back(message);
    }
  }
  // Goes backwards so that erasing entry i does not move the entries still to be tried. With A and
  // C failed, C is retried at 1 and erased, and A is still at 0. A name that fails again keeps its
  // first message.
  for (int i = static_cast<int>(run.FailedNames.size()) - 1; i >= 0 && keepGoing(); --i) {
    progress("Retrying " + run.FailedNames[i], 0, 0);
    std::string message;
    if (TryDownload(port, run.FailedNames[i], withPictures, message)) {
      run.FailedNames.erase(run.FailedNames.begin() + i);
      run.Messages.erase(run.Messages.begin() + i);
    }
  }
  // An abort leaves the road half prepared: every name not fetched is a
  // failure, so the caller undoes the whole download.
  if (next < names.size()) {
    run.Aborted = true;
    for (; next < names.size(); ++next) {
      run.FailedNames.push_back(names[next]);
      run.Messages.push_back("Not fetched: the download was aborted");
    }
  }
  return run;
}

void FetchUserPreferences(TBriefcasePort& port, const TRVDirs& dirs, const std::string& userName,
                          const TBriefcaseProgress& progress) {
  // The name becomes part of a file pattern and a prefix below, so one that is unfit for a file
  // name fetches nothing.
  if (!IsUserFileName(userName)) return;
  std::vector<std::string> names;
  try {
    names = port.RetrieveFileNames(kServerPreferencesFolder + userName + "_*.ini");
  } catch (const std::exception&) {
    return;
  }
  // The returned names are filtered again before they become local paths. For user "Ann" the
  // prefix is "ann_", so "ANN_Main.INI" passes, while "Anna_Main.ini" and a name containing a
  // folder do not.
  const std::string prefix = LowerCase(userName + "_");
  std::vector<std::string> own;
  for (const std::string& name : names)
    if (IsOnePathComponent(name) && LowerCase(name).starts_with(prefix) && LowerCase(name).ends_with(".ini"))
      own.push_back(name);
  std::error_code ec;
  // A failure is not reported here; the fetches below then fail one by one and are passed over.
  std::filesystem::create_directories(dirs.GetPreferencesDir(), ec);
  for (std::size_t i = 0; i < own.size(); ++i) {
    progress("Getting User Preferences", static_cast<int>(i), static_cast<int>(own.size()));
    // The try is inside the loop so that one refused path or failed transfer does not stop the
    // remaining files.
    try {
      port.RetrieveFile(ResolveInside(dirs.GetPreferencesDir(), own[i]), kServerPreferencesFolder + own[i]);
    } catch (const std::exception&) {
      // A missing option file only costs the user's settings on the road.
    }
  }
}

}  // namespace rv
