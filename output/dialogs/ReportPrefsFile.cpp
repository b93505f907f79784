/*
 * Stores a user's report options in a file and brings them back. Saving uses the flat name, while
 * loading tries that first and then the older raw name, so a newly saved file takes precedence
 * over an old one. Secret values are blanked in the written copy and shielded from the loaded one.
 */
#include "output/dialogs/ReportPrefsFile.h"

#include <filesystem>

#include "core/settings/TaskParams.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// One path component whatever the text holds.
std::string FlatPart(const std::string& text) {
  std::string part = SafeFileNamePart(text);
  // The search resumes at the replacement, which is no dot, so the loop ends: "a...b" becomes
  // "a_.b".
  for (std::size_t at = part.find(".."); at != std::string::npos; at = part.find("..", at)) part.replace(at, 2, "_");
  return part;
}

bool IsFile(const std::string& path) {
  // The error_code overload makes a missing or unreachable path answer false instead of raising.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string ReportPrefsFileName(const std::string& folder, const std::string& userName, const std::string& title) {
  return ResolveInside(folder, FlatPart(userName + "_" + title) + ".rpf");
}

std::string FindReportPrefsFile(const std::string& folder, const std::string& userName, const std::string& title) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return {};  // nothing saved yet
  const std::string flat = ReportPrefsFileName(folder, userName, title);
  if (IsFile(flat)) return flat;
  // Files written before the names were made flat: "\" in a title made a
  // sub-folder, which is still read when it stays inside the folder.
  try {
    // For user "ann" and title "Sales\East" this looks for "East.rpf" in the sub-folder
    // "ann_Sales". A refused path counts as no file.
    const std::string raw = ResolveInside(folder, userName + "_" + title + ".rpf");
    if (IsFile(raw)) return raw;
  } catch (const EPathRefused&) {
  }
  return {};
}

void LoadReportPrefs(TTaskParamList& params, const std::string& folder, const std::string& userName,
                     const std::string& title) {
  const std::string file = FindReportPrefsFile(folder, userName, title);
  if (file.empty()) return;
  TTaskParamList saved;
  // Reading into a separate list means a damaged file raises before params is touched.
  saved.LoadFromFile(file);
  // The secrets are set aside before AssignValues, which could overwrite them, and put back after
  // it. The flag comes from the live list, whatever the file says.
  std::vector<std::pair<std::string, std::string>> secrets;
  for (int i = 0; i < params.Count(); ++i)
    if (params.GetParam(i).Secret) secrets.emplace_back(params.GetParam(i).Name, params.GetParam(i).Value);
  params.AssignValues(saved);
  for (const auto& [name, value] : secrets) params.Find(name)->Value = value;
}

void SaveReportPrefs(TTaskParamList& params, const std::string& folder, const std::string& userName,
                     const std::string& title) {
  std::filesystem::create_directories(folder);  // raises when it cannot be made
  const std::string file = ReportPrefsFileName(folder, userName, title);
  ++params.Version;
  // Blanking happens on a copy made through XML, so the caller's secret values survive the save.
  // The live list's Secret flag is consulted as well as the copy's.
  TTaskParamList written;
  written.LoadFromXML(params.GetXML(false, false));
  for (int i = 0; i < written.Count(); ++i) {
    TTaskParam& p = written.GetParam(i);
    const TTaskParam* source = params.Find(p.Name);
    if (p.Secret || (source && source->Secret)) p.Value.clear();
  }
  written.SaveToFile(file, false, false);
}

}  // namespace rv
