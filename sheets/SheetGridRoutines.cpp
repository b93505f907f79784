/*
 * Takes a sheet file's version from the header loaded out of it; a Template that trims to nothing
 * counts as no template.
 */
#include "sheets/SheetGridRoutines.h"

#include <filesystem>
#include <system_error>

#include "core/base/TextTrim.h"
#include "core/data/QuoteInfo.h"

namespace rv {

std::uint64_t GetQuoteFileVersion(const std::string& fileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return 0;
  TRVQuoteInfo header;
  header.LoadFromFile(fileName);
  return Trim(header.Template).empty() ? header.FileVersion : header.TemplateVersion;
}

}  // namespace rv
