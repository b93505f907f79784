/*
 * Describes the files on disk for comparison with the site's list. ListFilesBelow gathers the
 * paths, and MakeDiskUpdateFile splits a path and adds the version text from DiskFileStamp, which
 * picks its source by extension: a version kept in the file, its size or its time. The formats
 * differ by kind, so a stamp has meaning only against one of the same kind.
 */
#include "plugins/update/engine/DiskStamp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/base/FileCopy.h"
#include "core/base/FileTime.h"
#include "core/data/QuoteInfo.h"
#include "output/reports/RVReports.h"
#include "sheets/controls/RVRateList.h"

namespace rv {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

// digits is a minimum width: 10 with 4 digits gives "000A", and a larger value is not cut.
std::string Hex(std::uint64_t value, int digits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
  return buffer;
}

std::string SheetStamp(const std::string& fileName) {
  TRVQuoteInfo info;
  info.LoadFromFile(fileName);
  // A sheet that names a template is stamped with the template's version; 3 and 12 give
  // "0003000C".
  if (!info.Template.empty())
    return Hex(info.GetTemplateVersionMajor(), 4) + Hex(info.GetTemplateVersionMinor(), 4);
  return Hex(info.GetVersionMajor(), 4) + Hex(info.GetVersionMinor(), 4);
}

std::string TimeStamp(const std::string& fileName) {
  // Keeps four decimals of the file time: 45000.5 becomes 450005000, or "1AD28808". Smaller
  // differences can vanish in the rounding.
  const double stamp = std::round(Norv_GetFileDateTime(fileName) * 10000.0);
  return Hex(static_cast<std::uint64_t>(static_cast<std::int64_t>(stamp)), 8);
}

// An obsolete-file list may carry its version on its first line.
std::string VersionLineStamp(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // "#Version=7" gives "7", without '=' the stamp is empty, and any other first line falls back to
  // the file time.
  if (Lower(line.substr(0, 8)) == "#version") {
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
  }
  return TimeStamp(fileName);
}

}  // namespace

std::string DiskFileStamp(const std::string& fileName) {
  // A file that cannot be read gets an empty stamp, so it does not stop the listing of the others.
  try {
    const std::string ext = Lower(std::filesystem::path(fileName).extension().string());
    if (ext == ".rvx" || ext == ".rvt" || ext == ".suf") return SheetStamp(fileName);
    if (ext == ".exe" || ext == ".dll" || ext == ".rtp" || ext == ".so")
      return Hex(Norv_GetFileVersion(fileName), 16);
    if (ext == ".rtx") return TRVInternalRateList::ReadFileVersion(fileName);
    if (ext == ".rvr") return TRVReportList::ReadFileVersion(fileName);
    // Whole units of 128 bytes in decimal: 1000 bytes give "7".
    if (ext == ".jpg") return std::to_string(std::filesystem::file_size(fileName) / 128);
    if (ext == ".obs" || ext == ".del") return VersionLineStamp(fileName);
    return TimeStamp(fileName);
  } catch (const std::exception&) {
    return {};
  }
}

TRVUpdateFile MakeDiskUpdateFile(const std::string& fileName) {
  const std::filesystem::path path(fileName);
  TRVUpdateFile file;
  // Ext keeps its dot and its case: "/s/bin/a.exe" splits into "/s/bin/", "a" and ".exe".
  file.Ext = path.extension().string();
  file.Name = path.stem().string();
  file.Path = path.parent_path().string() + "/";
  file.Version = DiskFileStamp(fileName);
  return file;
}

std::vector<std::string> ListFilesBelow(const std::string& folder) {
  std::error_code ec;
  std::vector<std::string> names;
  // The error_code forms make a missing folder an empty list instead of an exception.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) names.push_back(it->path().string());
  std::sort(names.begin(), names.end());  // the same tree always gives the same list
  return names;
}

}  // namespace rv
