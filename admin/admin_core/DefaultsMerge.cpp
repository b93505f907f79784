/*
 * Merges one user's defaults into another's by way of working copies on disk. The small functions
 * turn users into remote names and listed names back into users, which gives the choice of
 * sources. MergeUserDefaults runs the whole round: clear old copies, fetch both files, add the
 * missing keys, raise the version and send the target back.
 */
#include "admin/admin_core/DefaultsMerge.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "client/ClientOptions.h"
#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/FileList.h"
#include "engine/clientport/AdminClientPort.h"
#include "engine/protocol/ServerError.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"
#include "platform/win/IniFile.h"

namespace rv {

namespace {

constexpr std::string_view kDefaultsSuffix = "_Defaults.ini";
constexpr std::string_view kPreferencesFolder = "RVSYSTEM\\System\\Preferences\\";

// The listed name without the preferences folder the server may give it.
std::string_view WithoutPreferencesFolder(std::string_view name) {
  if (name.size() >= kPreferencesFolder.size() &&
      SameText(std::string(name.substr(0, kPreferencesFolder.size())), std::string(kPreferencesFolder)))
    name.remove_prefix(kPreferencesFolder.size());
  return name;
}

std::int64_t VersionNumberOf(TCustomIniFile& file) {
  const std::string text = file.ReadString(kVersionSection, kVersionKey, "0");
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number that fits: "12" gives 12, while "12a", an empty text or an
  // overflow gives 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

void RemoveIfPresent(const std::string& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

}  // namespace

std::string DefaultsRemoteName(const std::string& user) { return std::string(kPreferencesFolder) + user + std::string(kDefaultsSuffix); }

std::string DefaultsFileUser(const std::string& listedName) {
  const std::string_view name = WithoutPreferencesFolder(listedName);
  // The last underscore is the split, so a user name may hold others: "desk_2_Defaults.ini" gives
  // "desk_2".
  const std::size_t underscore = name.rfind('_');
  if (underscore == std::string_view::npos || !SameText(std::string(name.substr(underscore)), std::string(kDefaultsSuffix)))
    return {};
  const std::string user(name.substr(0, underscore));
  // The user becomes part of local paths and remote names, so a name that cleaning or trimming
  // would change is refused, not altered.
  if (!IsOnePathComponent(user) || SafeFileNamePart(user) != user || user != Trim(user)) {
    Norv_DebugStr("Defaults file left out of the merge list: " + listedName);
    return {};
  }
  return user;
}

std::vector<std::string> MergeSourceUsers(const TRVFileList& files, const std::string& target) {
  std::vector<std::string> users;
  for (int i = 0; i < files.Count(); ++i) {
    const std::string user = DefaultsFileUser(files.GetItem(i).FileName);
    if (!user.empty() && !SameText(user, target)) users.push_back(user);
  }
  return users;
}

void MergeDefaultsInto(TCustomIniFile& target, TCustomIniFile& source) {
  // Read before the loop, which copies the source's version into a target that has none; read
  // afterwards, the source's number would be advanced instead of 0.
  const std::int64_t version = VersionNumberOf(target);
  for (const std::string& section : source.ReadSections())
    for (const std::string& key : source.ReadSection(section))
      if (!target.ValueExists(section, key)) target.WriteString(section, key, source.ReadString(section, key, ""));
  target.WriteInteger(kVersionSection, kVersionKey, AdvanceVersionNumber(version, kMergeVersionStep));
}

void MergeUserDefaults(TRVAdminClientPort& port, const std::string& target, const std::string& source,
                       const std::string& workFolder) {
  const std::string sourceFile = IncludeTrailingSeparator(workFolder) + source + std::string(kDefaultsSuffix);
  const std::string targetFile = IncludeTrailingSeparator(workFolder) + target + std::string(kDefaultsSuffix);
  RemoveIfPresent(sourceFile);
  // A copy left from an earlier run would otherwise pass for the target when the server has none,
  // and be sent as such.
  RemoveIfPresent(targetFile);
  port.RetrieveFile(sourceFile, DefaultsRemoteName(source), false);
  try {
    port.RetrieveFile(targetFile, DefaultsRemoteName(target), false);
  } catch (const ERVServerError& e) {
    // Only this code means that the target has no file yet. Going on after another failure could
    // replace an existing file with one holding just the source's keys.
    if (e.ResultCode != ERROR_INVALIDFILENAME) throw;
    Norv_DebugStr("Defaults file for " + target + " does not exist.  Creating a new one.");
  }
  {
    // The inner block ends both ini objects before the file is sent.
    TIniFile targetIni(targetFile);
    TIniFile sourceIni(sourceFile);
    MergeDefaultsInto(targetIni, sourceIni);
  }
  // A refusal raises; a result that is no success must not pass as one.
  if (port.SendFile(targetFile, DefaultsRemoteName(target)) != RESULT_OK)
    throw std::runtime_error("The merged defaults of " + target + " were not sent.");
}

}  // namespace rv
