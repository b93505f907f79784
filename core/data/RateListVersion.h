// The version of a rate-list file, read without loading its rates: the
// system file list compares rate lists by it, below the sheet model.
#pragma once

#include <string>

namespace rv {

// The "FileVersion" attribute of the first "RateList" element with its two
// halves swapped (day part first, as the list's version text reads); '' when
// the file has no such element.  A missing file or an XML error before it
// raises the reader's error.
std::string ReadRateListFileVersion(const std::string& fileName);

}  // namespace rv
