// The change reports as files: the server's list of report archives, the
// local copy of one (downloaded once into the admin folder's
// "Change Reports\" and used as it is from then on) and its unpacking into
// "Change Reports\temp\", where TChangeReportAdministrator reads it.
//
// Report names come from the server and entry names from the archive; both
// are outside input.  A report name must be one plain file name, and an
// archive is checked whole before anything is written: an entry that is
// absolute, climbs out with "..", is a link, or inflates beyond the size
// its directory announces refuses the archive, and the folder it would
// have gone to is left as it was.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class TRVAdminClientPort;
class TRVFileList;

// The server's report folder and its mask (1018).
inline constexpr const char* kChangeReportsRemoteFolder = "RVSYSTEM\\Admin\\Change Reports\\";
inline constexpr const char* kChangeReportsMask = "RVSystem\\Admin\\Change Reports\\*.zip";
// Below the admin folder.
inline constexpr const char* kChangeReportsFolder = "Change Reports/";
inline constexpr const char* kChangeReportsTempFolder = "Change Reports/temp/";

// A change report that cannot be fetched or unpacked.
class EChangeReportFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Whether a listed name may be used as a report's file name: one path
// component that the path guard accepts below a folder, ending in ".zip".
bool IsListableReportName(std::string_view name);

// The listed names fit to show, in list order; the others are traced.
std::vector<std::string> ListableReportNames(const TRVFileList& files);

// The report names on the server (1018), as ListableReportNames keeps them.
std::vector<std::string> FetchChangeReportNames(TRVAdminClientPort& port);

// adminFolder + kChangeReportsFolder + name, downloaded (1011) when it is
// not there yet; the report and temp folders are made when missing.
// Raises EChangeReportFileError for a name that IsListableReportName
// refuses or a report the server does not send.
std::string LocalChangeReport(TRVAdminClientPort& port, const std::string& adminFolder, const std::string& name);

struct TUnpackLimits {
  std::uint64_t MaxEntries = 1000;
  std::uint64_t MaxTotalBytes = 2048ull << 20;
};

// Unpacks every file of the archive into folder (made when missing).  The
// archive is read and checked whole first; then folder is emptied and the
// entries written, so nothing of an earlier report stays.  Raises
// EChangeReportFileError saying why, with folder untouched.
void UnpackChangeReport(const std::string& zipFile, const std::string& folder, const TUnpackLimits& limits = {});

}  // namespace rv
