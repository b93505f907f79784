/*
 * Decides which feed files are imported and in what order, and where each one goes. FeedImportList
 * gives the order; for each file FeedWorkingName is applied first and FeedArchivedName to its
 * result, as the second expects a path inside the working folder. The naming functions only build
 * strings and create nothing; Norv_MoveFile is what changes the disk.
 */
#include "plugins/xmlfeed/files/FeedFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/base/FolderUtils.h"
#include "core/base/TextTrim.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace fs = std::filesystem;

namespace {

// Refusing both kinds of slash and the dot names keeps an order line from pointing outside the
// folder.
bool IsBareFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // The equal case handles text ending in a newline: the last piece is empty and dropped, then
  // from passes the end. "a\n\nb" gives "a" and "b".
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(from, end - from));
    if (!line.empty()) lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

bool Norv_MoveFile(const std::string& source, const std::string& dest, bool overwrite) {
  std::error_code ec;
  // Looks at a link itself and not its target, so a dangling link can still be moved. A missing
  // source throws, while a move the system refuses returns false.
  if (!fs::exists(fs::symlink_status(source, ec)))
    throw std::runtime_error("Norv_MoveFile: " + source + " does not exist.");
  // rename() replaces dest in one step; renameat2 with RENAME_NOREPLACE
  // refuses an existing dest without a window between check and move.
  if (overwrite) return ::rename(source.c_str(), dest.c_str()) == 0;
  return ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0;
}

// Keeps order and matched in step, index by index. With the lines b.xml and c.xml and the files
// A.xml and B.xml, B.xml takes the first place, A.xml is appended and c.xml is dropped, giving
// B.xml, A.xml.
std::vector<std::string> FeedImportList(const std::string& folder) {
  std::vector<std::string> order;
  std::vector<bool> matched;
  const std::string orderFile = folder + "XMLOrder.txt";
  std::error_code ec;
  if (fs::is_regular_file(orderFile, ec)) {
    for (const std::string& line : SplitLines(ReadWholeFile(orderFile)))
      // A line stays only when a file of the listing below takes its place:
      // names match ignoring case, as the folder's own search does.
      if (IsBareFileName(line)) order.push_back(line);
  }
  matched.assign(order.size(), false);
  std::vector<std::string> listing;
  Norv_FindFiles(folder + "*.xml", listing, ffFullPaths);
  // Going backwards means files the order file does not name follow in reverse listing order.
  for (auto it = listing.rbegin(); it != listing.rend(); ++it) {
    const std::string name = FileNameOf(*it);
    // Skipped even when the order file names it, as its line then stays unmatched.
    if (SameText(name, "Addresses.xml")) continue;
    bool found = false;
    for (std::size_t i = 0; i < order.size() && !found; ++i) {
      // A line takes one file: of a.xml and A.xml, the second to come is appended. A repeated line
      // stays unmatched and drops out.
      if (!matched[i] && SameText(order[i], name)) {
        order[i] = *it;
        matched[i] = found = true;
      }
    }
    if (!found) {
      order.push_back(*it);
      matched.push_back(true);
    }
  }
  std::vector<std::string> files;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (matched[i]) files.push_back(order[i]);
  return files;
}

std::string FeedWorkingName(const std::string& file, const std::string& stamp) {
  const fs::path path(file);
  return (path.parent_path() / "Working" / (path.stem().string() + "_" + stamp + path.extension().string())).string();
}

// Goes up two levels, out of the working folder, to reach Imported beside it.
std::string FeedArchivedName(const std::string& workingFile, const std::string& stamp, const std::string& ext) {
  const fs::path path(workingFile);
  return (path.parent_path().parent_path() / "Imported" / (path.stem().string() + "_" + stamp + ext)).string();
}

std::string FeedCompanionName(const std::string& workingFile) {
  return fs::path(workingFile).replace_extension(".old").string();
}

// Takes 1 to 30 ASCII characters: "Shop_1 (old)" passes, "Shop-1" fails at the hyphen, and bytes
// of accented letters fail too.
bool IsValidDatabaseName(const std::string& name) {
  if (name.empty() || name.size() > 30) return false;
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                    c == '(' || c == ')' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace rv
