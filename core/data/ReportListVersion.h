// The version of a report-list file, read without loading its reports: the
// engine compares the system's report lists by it, and links no output
// library.
#pragma once

#include <string>

namespace rv {

// The value of the first attribute of the first element named
// "TRVReportList" (ignoring case); '' when the file has no such element.
// Reading stops at that element.  A missing file or an XML error before it
// raises the reader's error.  Re-entrant: the answer is kept in a local.
std::string ReadReportListFileVersion(const std::string& fileName);

}  // namespace rv
