// The comparison of the disk list with the site list by version stamp.
#pragma once

#include <string>
#include <vector>

#include "plugins/update/engine/UpdateFile.h"

namespace rv {

// Fills download with the site files that are newer than the disk's or
// missing on disk, and upload (when given) with disk files newer than the
// site's or unknown to it; upload only feeds reports, nothing is uploaded.
// Site entries are taken from the last to the first.  Raises
// std::invalid_argument for a stamp that is not hexadecimal and
// std::runtime_error for an empty site list against a non-empty disk with
// an upload list.
void CompareFileLists(TRVUpdateFileList& disk, const TRVUpdateFileList& site, TRVUpdateFileList* download,
                      TRVUpdateFileList* upload, std::vector<std::string>* report);

}  // namespace rv
