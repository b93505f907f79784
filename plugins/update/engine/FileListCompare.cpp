/*
 * Splits two update lists by stamp into files to fetch, files the disk has ahead of the site, and
 * report lines. Each site entry is looked up on disk and a hit is flagged Matched in the caller's
 * disk list, so the closing pass can pick out the disk files the site does not know.
 */
#include "plugins/update/engine/FileListCompare.h"

#include <stdexcept>

namespace rv {

void CompareFileLists(TRVUpdateFileList& disk, const TRVUpdateFileList& site, TRVUpdateFileList* download,
                      TRVUpdateFileList* upload, std::vector<std::string>* report) {
  if (download) {
    download->Clear();
    if (disk.Count() == 0 && site.Count() > 0) {
      download->Assign(site);
      return;
    }
  }
  if (upload) {
    upload->Clear();
    if (site.Count() == 0 && disk.Count() > 0) throw std::runtime_error("Upload is not implemented as this time.");
  }
  for (int i = site.Count() - 1; i >= 0; --i) {
    const TRVUpdateFile& remote = site.Items(i);
    // The lookup uses the unpacked extension: a site entry "Quote" with ".rvx.apz" finds the
    // disk's "Quote" with ".rvx".
    TRVUpdateFile* local = disk.Find(remote.Name, remote.LocalExt());
    if (!local) {
      if (download) download->Add(remote);
      continue;
    }
    const std::int64_t siteVersion = remote.VersionNumber();
    const std::int64_t diskVersion = local->VersionNumber();
    if (siteVersion > diskVersion) {
      if (download) download->Add(remote);
      if (report) report->push_back("Disk\\" + local->LocalName());
    } else if (siteVersion < diskVersion) {
      if (upload) upload->Add(*local);
      if (report) report->push_back("Site\\" + remote.LocalName());
    }
    // Set whichever side is newer, equal stamps included; otherwise the closing pass would add a
    // known file to upload.
    local->Matched = true;
  }
  if (upload)
    for (int i = 0; i < disk.Count(); ++i)
      if (!disk.Items(i).Matched) upload->Add(disk.Items(i));
}

}  // namespace rv
