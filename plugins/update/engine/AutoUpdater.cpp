/*
 * Runs an update: the site's signed list is fetched and compared with the files on disk, and the
 * files that differ are downloaded, verified and installed one by one. Update holds the order of
 * steps, DownloadAll the loop and DownloadOneFile the fate of a single file, while the HTTP class
 * supplies the list and the transfers. An error in building the lists ends the run with an
 * exception, but a file that fails is reported and the loop goes on. cancelled_ is shared by these
 * steps and, once set, stays set until the next run.
 */
#include "plugins/update/engine/AutoUpdater.h"

#include <ctime>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/base/ValueScope.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"
#include "platform/win/Digest.h"
#include "platform/win/SignedFileList.h"
#include "plugins/update/engine/DiskStamp.h"
#include "plugins/update/engine/FileListCompare.h"
#include "plugins/update/engine/SiteFileList.h"
#include "plugins/update/engine/UpdateInstall.h"

namespace rv {
namespace {

// "MMM D, YYYY  h:nn:ss am/pm"
std::string RunTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buffer[64];
  // The 12-hour clock has no hour 0: 0 and 12 both give 12, and 13 gives 1, so five past midnight
  // prints as 12:05:00 am.
  const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  std::snprintf(buffer, sizeof buffer, "%s %d, %d  %d:%02d:%02d %s", kMonths[t.tm_mon], t.tm_mday,
                t.tm_year + 1900, hour, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "am" : "pm");
  return buffer;
}


// Lets VerifyDownload accept a digest that the list spells in capitals; characters other than A to
// F pass unchanged.
std::string LowerHex(std::string hex) {
  for (char& c : hex)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c + 32);
  return hex;
}

}  // namespace

// The trailing separator matters because later code appends names directly, as in DiskRootDir() +
// "bin/".
void TvknAutoUpdater::SetDiskRootDir(const std::string& dir) { diskRootDir_ = IncludeTrailingSeparator(Trim(dir)); }
void TvknAutoUpdater::SetDiskUpdateDir(const std::string& dir) { diskUpdateDir_ = IncludeTrailingSeparator(Trim(dir)); }

void TvknAutoUpdater::Progress(int pos, int max, const std::string& msg, int kind) {
  if (OnProgress) OnProgress(pos, max, msg, kind);
}

// Each report leaves by two ways, OnReport and OnProgress with the debug kind, so a listener on
// both gets the text twice.
void TvknAutoUpdater::Report(const std::string& text) {
  if (OnReport) OnReport(text);
  Progress(-1, -1, text, kProgressDebug);
}

// The priority reaches OnDebugReport only; in OnProgress a debug line looks the same as a report.
void TvknAutoUpdater::DebugReport(const std::string& text, TDebugPriorityLevel priority) {
  if (OnDebugReport) OnDebugReport(text, priority);
  Progress(-1, -1, text, kProgressDebug);
}

void TvknAutoUpdater::Status(const std::string& text) {
  if (OnStatus) OnStatus(text);
}

void TvknAutoUpdater::FileProgress(std::int64_t done, std::int64_t total) {
  if (OnFileProgress) OnFileProgress({}, done, total);
}

void TvknAutoUpdater::DownloadProgress(const std::string& text, std::int64_t done, std::int64_t total) {
  if (OnDownloadProgress) OnDownloadProgress(text, done, total);
}

// A cancel is sticky: a later "go on" from OnContinue does not undo it, nor does it undo a call to
// Cancel.
bool TvknAutoUpdater::CheckContinue() {
  bool go = true;
  if (OnContinue) OnContinue(go);
  if (!go) cancelled_ = true;
  return !cancelled_;
}

// OnProgress gets the text twice, first with the given kind and then, through Report, with the
// debug kind.
void TvknAutoUpdater::Announce(const std::string& text, int kind) {
  Progress(-1, -1, text, kind);
  Report(text);
}

void TvknAutoUpdater::Finish(const std::string& text) {
  Announce(text, kProgressReport);
  Report("Auto-Update Completed on " + RunTime());
  Report("----------");
}

void TvknAutoUpdater::CreateFileListFromDisk(const std::string& folder, TRVUpdateFileList& list,
                                             const TCreateUpdateFile& onCreateUpdateFile) {
  if (!onCreateUpdateFile)
    throw std::logic_error("TvknAutoUpdater.CreateFileListFromDisk OnCreateUpdateFile is not Assigned");
  Norv_DebugStr("CreateFileListFromDisk " + folder);
  // A destructor writes the closing trace, so it also appears when listing or stamping a file
  // throws.
  struct TExitTrace {
    ~TExitTrace() { Norv_DebugStr("CreateFileListFromDisk exiting"); }
  } exitTrace;
  // The verified site list kept beside the programs is the updater's own
  // record, not a file of the install: listed, it would count as a file the
  // site lacks.
  const std::filesystem::path bin = std::filesystem::path(folder) / "bin";
  // Both sides are normalized so that spelling differences such as a doubled separator or "./"
  // cannot hide a match; the comparison is on text alone.
  const auto ownRecord = [&bin](const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(name).lexically_normal();
    return path == (bin / kSignedListName).lexically_normal() ||
           path == (bin / kSignedListSignatureName).lexically_normal();
  };
  for (const std::string& name : ListFilesBelow(folder))
    if (!ownRecord(name)) list.Add(onCreateUpdateFile(name));
}

void TvknAutoUpdater::Update(bool skipCompare, const TCreateUpdateFile& onCreateUpdateFile,
                             std::vector<std::string>* downloadReport, std::vector<std::string>* uploadReport) {
  // A nested call, for instance from a call-back, leaves the running update's state and reports
  // untouched.
  if (busy_) return;
  // An unset folder would let the files land wherever the process runs.
  if (diskRootDir_.empty() || diskUpdateDir_.empty())
    throw std::invalid_argument("The update has no folder to install into");
  // Nothing below sets busy_ back by hand, so the early return and the throws depend on this scope
  // object.
  const TValueScope busy(busy_, true);
  // A Cancel made before the run starts is dropped here; only one made during the run counts.
  cancelled_ = false;
  installed_.clear();
  Status("Checking for Updates... Please wait.");
  Report("-----------");
  Report("Auto-Update Started on " + RunTime());
  Report("Connecting to Norvane Software Inc. Ravlen Update Site.");
  Report("Finding New Files...");

  TRVUpdateFileList site, disk, download, upload;
  // Runs at both normal ends of the run but not when an exception leaves it. With skipCompare the
  // upload list stays empty, so uploadReport gains nothing.
  const auto fillReports = [&] {
    if (downloadReport)
      for (int i = 0; i < download.Count(); ++i)
        downloadReport->push_back(download.Items(i).Path + download.Items(i).VersionedName());
    if (uploadReport)
      for (int i = 0; i < upload.Count(); ++i)
        uploadReport->push_back(upload.Items(i).Path + upload.Items(i).LocalName());
  };
  if (CheckContinue()) {
    DebugReport("Creating Filelist from Site");
    // Without a site list there is nothing to compare, so the error is reported to both channels,
    // AfterDownloads still runs, and the caller gets the exception.
    try {
      CreateFileListFromSite(site);
    } catch (const std::exception& e) {
      Progress(-1, -1, "Download cancelled due to an Error.", kProgressError);
      Progress(-1, -1, e.what(), kProgressError);
      Report("Download cancelled due to an Error.");
      Report(e.what());
      Report("Auto-Update Completed on " + RunTime());
      Report("----------");
      AfterDownloads();
      throw;
    }
    DebugReport("Created Filelist from Site");
    if (!skipCompare) {
      try {
        DebugReport("Creating Filelist from Disk");
        CreateFileListFromDisk(diskRootDir_, disk, onCreateUpdateFile);
        DebugReport("Comparing Filelists");
        CompareFileLists(disk, site, &download, &upload, nullptr);
      } catch (const std::exception& e) {
        DebugReport(std::string("EXCEPTION: ") + e.what(), TDebugPriorityLevel::plError);
        throw;
      }
    } else {
      // Without a comparison the whole site list is downloaded, and onCreateUpdateFile is not
      // needed.
      download.Assign(site);
    }
    DebugReport("Update List created");
    Report("  " + std::to_string(download.Count()) + " New  Files.");
    for (int i = 0; i < download.Count(); ++i) Report("      " + download.Items(i).LocalName());
    // cancelled_ is tested first so that a run stopped while the lists were built ends with the
    // cancel message, not with "All Files Are Current."
    if (!cancelled_ && download.Count() == 0) {
      Finish("All Files Are Current.");
      fillReports();
      return;
    }
    if (!cancelled_) DownloadAll(download);
  }
  Finish(cancelled_ ? "Download cancelled at user's request." : "Auto-update has been successfully completed.");
  fillReports();
}

void TvknAutoUpdater::DownloadAll(const TRVUpdateFileList& download) {
  DebugReport("Downloading...");
  Status("Downloading...");
  const int n = download.Count();
  for (int i = 1; i <= n; ++i) {
    // Passes the number of files already dealt with: for three files the positions are 0, 1 and 2
    // of 3, while DownloadOneFile reports items 1 to 3.
    DownloadProgress("Downloading file " + std::to_string(i) + " of " + std::to_string(n), i - 1, n);
    FileProgress(0, 100);
    if (!CheckContinue()) break;
    // A failed file alone does not end the loop; it ends only if the run was cancelled as well.
    if (!DownloadOneFile(download.Items(i - 1), i, n) && cancelled_) break;
  }
  AfterDownloads();
}

// One file of the loop; answers false when it was not installed.
bool TvknAutoUpdater::DownloadOneFile(const TRVUpdateFile& file, int i, int n) {
  // While this is set, Fetch passes its byte counts on as file progress. It is cleared on success
  // and on failure, so that other fetches do not move the file's bar.
  downloading_ = true;
  Report("Downloading " + file.Name);
  DebugReport("Downloading " + file.Name);
  Progress(i, n, "Updating " + std::to_string(i) + " of " + std::to_string(n) + " : " + file.LocalName(),
           kProgressItem);
  // Asks the host after announcing the error, so a "stop" given in answer to it is in cancelled_
  // when DownloadAll looks.
  const auto failed = [&] {
    Announce("Error getting " + file.RemoteName(), kProgressFileError);
    CheckContinue();
    return false;
  };
  // Stays empty when Testing or when the target is refused, which is why the clean-up below checks
  // it before removing.
  std::string downloaded;
  try {
    if (ForceDirs) std::filesystem::create_directories(DiskUpdateDir());
    if (!Testing) {
      downloaded = ResolveDownloadTarget(file);
      DownloadFile(file, downloaded);
    }
  } catch (const std::exception& e) {
    downloading_ = false;
    DebugReport(e.what(), TDebugPriorityLevel::plError);
    return failed();
  }
  downloading_ = false;
  std::error_code ec;
  // Last chance to stop before the install: the fetched file is removed and no file error is
  // announced. The error_code form keeps a failed removal from throwing.
  if (!CheckContinue()) {
    if (!downloaded.empty()) std::filesystem::remove(downloaded, ec);
    return false;
  }
  if (!Testing && !VerifyDownload(file, downloaded)) {
    std::filesystem::remove(downloaded, ec);
    return failed();
  }
  try {
    // The target is recorded only once InstallUpdateFile has returned, so a file whose install
    // throws is not counted.
    installed_.push_back(InstallUpdateFile(file, diskRootDir_, diskUpdateDir_, KeepDirStructure, Testing,
                                           [this](std::int64_t b, std::int64_t all) { FileProgress(b, all); }));
  } catch (const std::exception& e) {
    if (!downloaded.empty()) std::filesystem::remove(downloaded, ec);
    DebugReport(e.what(), TDebugPriorityLevel::plError);
    return failed();
  }
  return true;
}

std::string TvknAutoUpdater::ResolveDownloadTarget(const TRVUpdateFile& file) const {
  // The comma runs the name check first and drops its result, so only an exception from it can
  // keep the path from being resolved.
  return (CheckPlainUpdateName(file), ResolveInside(diskUpdateDir_, file.RemoteName()));
}

// Every file, not only programs, must carry the SHA-256 that the signed
// list gives it: sheets and report lists hold scripts too.
bool TvknAutoUpdater::VerifyDownload(const TRVUpdateFile& file, const std::string& downloaded) {
  // A SHA-256 is 32 bytes, hence 64 hex digits; a missing or shortened digest fails before the
  // file is read.
  if (file.Sha256.size() == 64 && FileSha256Hex(downloaded) == LowerHex(file.Sha256)) return true;
  DebugReport(file.RemoteName() + " does not match its SHA-256 in the signed file list", TDebugPriorityLevel::plError);
  return false;
}

TvknAutoHTTPUpdater::TvknAutoHTTPUpdater() {
  // The lambda holds this, so the updater must not be moved or copied once built.
  ProxyInfo.OnChange = [this] {
    if (ProxyInfo.Enabled) clientProxy_.Assign(ProxyInfo);
  };
}

std::string TvknAutoHTTPUpdater::Fetch(const std::string& url) {
  return HttpGet(
      url, FetchOptions, clientProxy_,
      [this](std::int64_t done, std::int64_t total) {
        if (Downloading()) FileProgress(done, total);
        // Looks at the flag without asking OnContinue, so the host's answer is sought between
        // steps, not during a transfer.
        return !Cancelled();
      },
      [this](const std::string& line) { DebugReport(line); });
}

void TvknAutoHTTPUpdater::GetListFromSite(TRVUpdateFileList& list) {
  DebugReport("GetListFromSite " + AppType);
  // With AppType "abc" the list is read from "_lists/abc/files.zip" directly after UpdateSite,
  // which therefore has to end in '/'.
  const TSignedSiteList signedList = ReadSignedSiteList(Fetch(UpdateSite + "_lists/" + AppType + "/files.zip"),
                                                        PublicKeyFile);
  LoadSiteList(signedList.Xml, list);
  // The last verified pair stays beside the programs for later checks.
  const std::string bin = DiskRootDir() + "bin/";
  std::filesystem::create_directories(bin);
  // Written before Update lists the disk, so CreateFileListFromDisk must skip these same two
  // names.
  WriteFileAtomic(bin + kSignedListName, signedList.Xml);
  WriteFileAtomic(bin + kSignedListSignatureName, signedList.Signature);
}

void TvknAutoHTTPUpdater::DownloadFile(const TRVUpdateFile& file, const std::string& targetName) {
  const std::string address = file.DownloadAddress();
  std::string body;
  try {
    body = Fetch(address);
  } catch (const std::exception& e) {
    DebugReport(address + "\r\n" + e.what(), TDebugPriorityLevel::plError);
    throw;
  }
  // Reached only with the complete body in memory, so a failed fetch writes nothing to the target.
  WriteFileAtomic(targetName, body);
}

std::int64_t TvknAutoHTTPUpdater::DownloadSingleFile(const std::string& site, const std::string& remotePath,
                                                     const std::string& fileName) {
  // rfind from position 0 is a starts-with test; it is case-sensitive.
  const bool hasScheme = site.rfind("http://", 0) == 0 || site.rfind("https://", 0) == 0;
  const std::string body = Fetch((hasScheme ? site : "http://" + site) + "/" + remotePath);
  if (body.empty()) return 0;
  if (ForceDirs) std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
  WriteFileAtomic(fileName, body);
  return static_cast<std::int64_t>(body.size());
}

}  // namespace rv
