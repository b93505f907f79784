/*
 * Builds the list of sheets a user sees by narrowing one list in place. FillSheetList reads it
 * from the forms folder or the engine and saves it whole, then drops what the edition and after
 * that the user's rights do not allow. The order matters, since each step works on what the one
 * before left: a sheet hidden by rights also loses its line in the sheets file and its defaults
 * section for the current database. Both files are written only when something changed.
 */
#include "client/SheetList.h"

#include <algorithm>
#include <filesystem>

#include "client/ClientLogEvents.h"
#include "client/ClientOptions.h"
#include "client/LogonMessages.h"
#include "client/SheetDefaults.h"
#include "core/codes/RequestCodes.h"
#include "core/data/SheetList.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/check/Invariant.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/IniFile.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

bool IsMasterSheet(const TRVQuoteInfo& sheet) { return SameText(sheet.FileName, RVVersionInfo().MasterSheetName); }

bool StartsWithText(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

// The list as the forms folder has it: the cache first, then a rescan that
// rereads only what changed and writes the cache back.
void ReadFormsFolder(const TRVDirs& dirs, TRVQuoteInfoList& sheets) {
  const std::string forms = dirs.GetFormsDir();
  const std::string cache = forms + kFormsListFile;
  // Set before the exists check, so a first run without a cache file also tells the list where its
  // cache belongs.
  sheets.CacheFileName = cache;
  if (std::filesystem::exists(cache)) {
    try {
      sheets.LoadFromXMLFile(cache);
    } catch (const std::exception& e) {
      // Only a cache: a damaged one costs a full rescan.
      TraceWrite("The sheet list cache is not used: " + std::string(e.what()));
      // Loading may have failed halfway, so entries already read are dropped before the rescan.
      sheets.Clear();
    }
  }
  sheets.EnumSheets(forms, false);
}

TSheetListOutcome NoSheetsLeft() {
  TSheetListOutcome outcome;
  outcome.Result = ERROR_INVALIDFILENAME;
  outcome.Error = {logon::mkError, "Cannot Find Quote Forms",
                   "<>No valid quote forms installed<><>Please contact Norvane Software for assistance", {"Abort"}};
  return outcome;
}

}  // namespace

// The file on disk goes to its ".bak" twin before the file is rewritten,
// so the user's last good copy survives a bad write.
void WriteIniWithBackup(TMemIniFile& file, TVersionWrap wrap) {
  const std::filesystem::path path(file.FileName());
  // On a first save there is no file and so no backup. The extension is replaced, not appended:
  // "Sheets.ini" is copied to "Sheets.bak".
  if (std::filesystem::exists(path))
    WriteFileAtomic(std::filesystem::path(path).replace_extension(".bak").string(), ReadWholeFile(path.string()));
  // Must come before UpdateFile, so the new number is part of the same write.
  IncreaseVersionNumber(file, wrap);
  file.UpdateFile();
}

void ApplyEditionFilter(TRVQuoteInfoList& sheets) {
  // Runs backwards because a deletion moves the later sheets down; the indexes still to visit stay
  // valid.
  for (int i = sheets.Count() - 1; i >= 0; --i) {
    const TRVQuoteInfo& sheet = sheets.GetItem(i);
    if (IsMasterSheet(sheet)) continue;
    // A custom sheet is as allowed as the template it was made from.
    const std::string& name = StartsWithText(sheet.FileName, "Custom_") ? sheet.Template : sheet.FileName;
    // Both the file name and the main table must pass. A sheet "Custom_7" with the template "Bath"
    // is tested here as "Bath".
    if (!IsSheetFileAllowed(name) || !IsMainTableAllowed(sheet.MainTable)) sheets.Delete(i);
  }
}

std::vector<std::string> ApplyRightsFilter(TRVQuoteInfoList& sheets, const TRVUserDef* user,
                                           const std::string& databaseName) {
  // No user gives -1 as well, the same as a user without an entry for this database.
  const int entry = user ? user->Rights.IndexOfDatabase(databaseName) : -1;
  std::vector<std::string> obsolete;
  for (int i = sheets.Count() - 1; i >= 0; --i) {
    const TRVQuoteInfo& sheet = sheets.GetItem(i);
    // Without an entry for the database the user has no sheet rights.
    const int rights = entry >= 0 ? user->Rights.GetItem(entry).GetSheetRights(sheet.FileName) : 0;
    // The deleted bit wins over the view bit: a sheet with both set is hidden.
    const bool shown = (rights & srView) != 0 && (rights & srDeleted) == 0;
    if (!shown && !IsMasterSheet(sheet)) {
      sheets.Delete(i);
      continue;
    }
    // Inserting at the front undoes the backward walk, so the names come out in list order.
    if ((rights & srObsolete) != 0) obsolete.insert(obsolete.begin(), sheet.FileName);
  }
  return obsolete;
}

bool ApplyShownSheets(TRVQuoteInfoList& sheets, TMemIniFile& sheetsFile) {
  std::vector<std::string> seen = sheetsFile.ReadSection(kSheetsSection);
  bool changed = false;
  for (int i = 0; i < sheets.Count(); ++i) {
    TRVQuoteInfo& sheet = sheets.GetItem(i);
    const auto known =
        std::find_if(seen.begin(), seen.end(), [&](const std::string& key) { return SameText(key, sheet.FileName); });
    if (known != seen.end()) {
      // Any value other than TRUE hides the sheet, an empty one included.
      sheet.Visible = SameText(sheetsFile.ReadString(kSheetsSection, sheet.FileName, ""), "TRUE");
      seen.erase(known);
    } else {
      // A sheet the file does not know yet starts out visible and is recorded as such.
      sheetsFile.WriteString(kSheetsSection, sheet.FileName, "TRUE");
      sheet.Visible = true;
      changed = true;
    }
  }
  // What is left were sheets that are gone.
  for (const std::string& key : seen) sheetsFile.DeleteKey(kSheetsSection, key);
  // The keys just deleted are still in seen, so a removal alone also counts as a change.
  changed = changed || !seen.empty();
  if (changed) WriteIniWithBackup(sheetsFile, TVersionWrap::ToOne);
  return changed;
}

bool PruneStaleDefaults(const TRVQuoteInfoList& sheets, const std::string& databaseName, TMemIniFile& defaultsFile) {
  auto kept = [&](const std::string& section) {
    if (SameText(section, kVersionSection)) return true;
    // With the database "Main", a section "Other>Bath" belongs to another database and is kept.
    // "Main>Bath", a name without ">" or one starting with it must match a listed sheet to stay.
    const std::size_t split = section.find('>');
    if (split != std::string::npos && split > 0 && !SameText(section.substr(0, split), databaseName)) return true;
    for (int i = 0; i < sheets.Count(); ++i)
      if (SameText(section, SheetDefaultsSection(databaseName, sheets.GetItem(i).FileName))) return true;
    return false;
  };
  // Collected first and erased afterwards, so a file with nothing stale is left unwritten.
  std::vector<std::string> stale;
  for (const std::string& section : defaultsFile.ReadSections())
    if (!kept(section)) stale.push_back(section);
  if (stale.empty()) return false;
  for (const std::string& section : stale) defaultsFile.EraseSection(section);
  WriteIniWithBackup(defaultsFile, TVersionWrap::ToZero);
  return true;
}

TSheetListOutcome FillSheetList(const TSheetListSource& source, TRVQuoteInfoList& sheets) {
  // Needed even when the engine supplies the list, because the binary summary goes to the forms
  // folder.
  RV_ASSERT(source.Dirs != nullptr);
  if (source.Log) source.Log->Add("Client Fill Retailer Sheets", lkProcess);
  sheets.Clear();
  if (source.SyncForms) {
    ReadFormsFolder(*source.Dirs, sheets);
  } else {
    RV_ASSERT(source.Port != nullptr);
    source.Port->GetQuoteList(sheets);
  }
  // Checked before the save, so an empty list does not replace the summary already on disk.
  if (sheets.Count() == 0) return NoSheetsLeft();
  sheets.SaveToBinFile(source.Dirs->GetFormsDir() + kQuoteSheetsBinFile);

  ApplyEditionFilter(sheets);
  TSheetListOutcome outcome;
  outcome.ObsoleteSheets = ApplyRightsFilter(sheets, source.User, source.DatabaseName);
  // Only the master sheet is never filtered out; a list without it can
  // still come out empty.
  if (sheets.Count() == 0) return NoSheetsLeft();
  if (source.SheetsFile) ApplyShownSheets(sheets, *source.SheetsFile);
  if (source.DefaultsFile) PruneStaleDefaults(sheets, source.DatabaseName, *source.DefaultsFile);
  outcome.Result = RESULT_OK;
  return outcome;
}

}  // namespace rv
