// The retailer sheets of the current database as the user may see them:
// the forms folder's list (or the engine's, without SyncForms) narrowed by
// the edition's masks and the user's sheet rights, each sheet's Visible flag
// taken from the user's sheets file, and the defaults file pruned of the
// sections of sheets that are gone.
//
// A database without a rights entry in the user's record counts as having
// rights 0: only the master sheet stays.  The list is saved as the binary
// summary "RVQuoteSheets.bin" of the forms folder before it is narrowed.
// When the sheets or defaults file changes, the file on disk is first
// copied to its ".bak" twin, its change counter moves on, and it is written.
#pragma once

#include <string>
#include <vector>

#include "client/ClientOptions.h"
#include "client/SessionCommands.h"

namespace rv {

class TClientLogEvents;
class TMemIniFile;
class TRVClientPort;
class TRVDirs;
class TRVQuoteInfoList;
class TRVUserDef;

struct TSheetListSource {
  const TRVDirs* Dirs = nullptr;        // the forms folder
  TRVClientPort* Port = nullptr;        // asked for the list without SyncForms
  bool SyncForms = false;
  const TRVUserDef* User = nullptr;     // the logged-on user with rights
  std::string DatabaseName;             // the current database
  TMemIniFile* SheetsFile = nullptr;    // may be null: Visible stays as listed
  TMemIniFile* DefaultsFile = nullptr;  // may be null: nothing is pruned
  TClientLogEvents* Log = nullptr;      // may be null
};

struct TSheetListOutcome {
  int Result = 0;  // RESULT_OK (2000), or 3013 when no sheet is left
  // The sheets the user's rights mark obsolete (file names).
  std::vector<std::string> ObsoleteSheets;
  // What to show the user when Result is not RESULT_OK (no caption else).
  TClientMessage Error;
};

inline constexpr char kSheetsSection[] = "SHEETS";
inline constexpr char kFormsListFile[] = "FormsList.xml";
inline constexpr char kQuoteSheetsBinFile[] = "RVQuoteSheets.bin";

// Fills sheets (emptied first) for the source's database and user.  Errors
// of the engine, of reading a sheet or of writing a file pass out.
TSheetListOutcome FillSheetList(const TSheetListSource& source, TRVQuoteInfoList& sheets);

// A changed sheets or defaults file written: the file on disk is first
// copied to its ".bak" twin, then its change counter moves on.
void WriteIniWithBackup(TMemIniFile& file, TVersionWrap wrap);

// The steps of FillSheetList, each on its own.
// Edition masks; the master sheet always stays.
void ApplyEditionFilter(TRVQuoteInfoList& sheets);
// Sheet rights of the database; answers the obsolete sheets' file names.
std::vector<std::string> ApplyRightsFilter(TRVQuoteInfoList& sheets, const TRVUserDef* user,
                                           const std::string& databaseName);
// Visible flags from the file's "SHEETS" section, which then lists exactly
// the sheets given; true when the file changed (and was written).
bool ApplyShownSheets(TRVQuoteInfoList& sheets, TMemIniFile& sheetsFile);
// Erases the stale sheet sections of the current database; true when the
// file changed (and was written).
bool PruneStaleDefaults(const TRVQuoteInfoList& sheets, const std::string& databaseName, TMemIniFile& defaultsFile);

}  // namespace rv
