/*
 * Sends each briefcase database back to the server and removes the local copies of those the
 * server accepted. RunBriefcaseComparison finds the databases, takes them one at a time through
 * CompareOne and records each outcome in its line's State. That state alone decides the end of the
 * run: a line at dcsDone has its folders removed, and a line in another state makes the run
 * incomplete. CompareOne follows a fixed order of prepare, resolve conflicts, execute, reusing one
 * set of lists that it empties for each database.
 */
#include "client/BriefcaseCompare.h"

#include <algorithm>
#include <filesystem>

#include "client/BriefcaseDownload.h"
#include "client/BriefcasePort.h"
#include "client/DatabaseNames.h"
#include "client/SheetList.h"
#include "core/base/Guid.h"
#include "core/base/MessageMarkup.h"
#include "core/codes/RequestCodes.h"
#include "core/data/FileList.h"
#include "core/data/Products.h"
#include "core/data/SheetList.h"
#include "core/settings/Prefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Thrown for a server answer other than RESULT_OK; RunBriefcaseComparison catches it per database,
// so the line becomes dcsError and the next database still gets its turn.
class EUnexpectedAnswer : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

void CheckAnswer(const char* request, int result) {
  if (result != RESULT_OK)
    throw EUnexpectedAnswer(std::string("The server answered ") + std::to_string(result) + " to " + request);
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What one database needs of the run.
struct TRunLists {
  // Conflicts, Upload, Differing and LocalOnly belong to one database and are emptied by
  // CompareOne. Sheets is filled once before the loop and serves the whole run, so it must not be
  // cleared with them.
  TRVProductList Conflicts, Upload;
  TRVFileList Differing, LocalOnly;
  TRVQuoteInfoList Sheets;
};

// Compares one database; the line's new state.
int CompareOne(TCompareHost& host, TBriefcasePort& port, const TRVDirs& dirs, const std::string& name,
               TRunLists& lists) {
  // The previous database's entries must go first, or its products would be sent under this
  // database's name.
  lists.Conflicts.Clear();
  lists.Upload.Clear();
  lists.Differing.Clear();
  lists.LocalOnly.Clear();
  host.ClearViewLists();
  std::filesystem::create_directories(dirs.GetBackupsDir());
  // token has two uses: it goes into SyncPrepare as the path of the briefcase data folder and is
  // expected to come back as the server's comparison id.
  std::string token = BriefcaseDataFolder(dirs, name);
  if (token.empty()) throw std::runtime_error("The briefcase folder of " + name + " cannot be used");
  // The fresh GUID gives every attempt its own archive file, so a repeated comparison does not
  // overwrite an earlier copy.
  const std::string archiveCopy = dirs.GetBackupsDir() + name + "_" + GUIDToHexDigits(CreateGUID()) + "_SYNC.rvz";
  // The host's view lists are kept in the structure, and only these four pointers are aimed at the
  // run's own lists.
  TRVClientPort::TSyncLists sync = host.ViewLists();
  sync.Conflicts = &lists.Conflicts;
  sync.BriefcaseOnly = &lists.Upload;
  sync.PicturesDiffering = &lists.Differing;
  sync.PicturesMissing = &lists.LocalOnly;
  const int prepared = port.SyncPrepare(token, sync, archiveCopy);
  // RESULT_NEWDB must be tested before CheckAnswer, which would treat it as a failure. It skips
  // the conflict step and executes with an empty Upload list.
  if (prepared == RESULT_NEWDB) {
    lists.Upload.Clear();
    CheckAnswer("the upload of the new database", port.SyncExecute(token, lists.Upload, lists.Differing, lists.Sheets));
    return dcsDone;
  }
  CheckAnswer("the comparison", prepared);
  // The id is checked before it reaches the conflict dialog or SyncExecute, and a malformed one
  // ends this database as an error.
  if (!IsSyncToken(token)) throw std::runtime_error("The server's comparison id is not valid");
  if (lists.Conflicts.Count() > 0) {
    TRVProductList kept;
    // Cancelling returns before SyncExecute, so the briefcase folders stay and the whole run ends
    // incomplete.
    if (!host.ResolveConflicts(name, token, lists.Conflicts, kept)) return dcsSkipped;
    // Copies are needed because kept is destroyed at the end of this block while Upload is used
    // after it. Conflicts not in kept are not added to the upload.
    for (int i = 0; i < kept.Count(); ++i) lists.Upload.AddCopy(*kept.GetItem(i));
  }
  CheckAnswer("the update", port.SyncExecute(token, lists.Upload, lists.Differing, lists.Sheets));
  return dcsDone;
}

}  // namespace

std::vector<std::string> FindBriefcaseDatabases(const TRVDirs& dirs) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code overload a folder that cannot be opened gives an iterator already at its
  // end, so the result is empty.
  for (const auto& entry : std::filesystem::directory_iterator(dirs.DatabaseDir(), ec)) {
    const std::string file = entry.path().filename().string();
    const std::size_t length = sizeof(kBriefcaseExtension) - 1;
    // A file named just ".RV5" is refused because no name would be left. "Main.rv5" has 8
    // characters, its last 4 match without regard to case, and the name becomes "Main".
    if (file.size() <= length || !SameText(file.substr(file.size() - length), kBriefcaseExtension)) continue;
    const std::string name = file.substr(0, file.size() - length);
    if (IsUsableDatabaseName(name, {})) names.push_back(name);
  }
  // Directory order is unspecified; sorting gives the lines and the comparisons a stable order.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsSyncToken(const std::string& token) {
  // The size test comes first because begin() + 3 here and end() - 32 below need that many
  // characters. With three digits assured, stoi cannot throw.
  if (token.size() < 3 + 32 || !std::all_of(token.begin(), token.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const std::size_t length = static_cast<std::size_t>(std::stoi(token.substr(0, 3)));
  // A token starting "005" must have 3 + 5 + 32 = 40 characters. "000" is refused, since the name
  // may not be empty.
  return length > 0 && token.size() == 3 + length + 32 && std::all_of(token.end() - 32, token.end(), IsHex);
}

bool RunBriefcaseComparison(TCompareHost& host, TBriefcasePort& port, const TRVDirs& dirs, const std::string& title) {
  std::vector<TBriefcaseLine> lines;
  for (const std::string& name : FindBriefcaseDatabases(dirs)) lines.push_back({name, dcsNotCompared});
  if (lines.empty()) return true;

  TRunLists lists;
  lists.Sheets.CacheFileName = dirs.GetFormsDir() + kFormsListFile;
  host.BeginProgress(lines);
  bool incomplete = false;
  try {
    host.Progress("Comparing Databases", 0, 1, true);
    try {
      lists.Sheets.EnumSheets(dirs.GetFormsDir(), false);
    } catch (const std::exception&) {
      // Sheet headers only tell the server which sheets the pictures belong
      // to; a sheet that cannot be read is left out.
    }
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
      // Stopping leaves this line and those after it at dcsNotCompared, so the loop below keeps
      // their folders. Databases already done are still removed.
      if (!host.ContinueFlag()) {
        incomplete = true;
        break;
      }
      TBriefcaseLine& line = lines[i];
      // The position runs from 0 to count - 1, so three databases give 0, 1 and 2 out of 2.
      host.Progress("Comparing Database " + line.Name, i, count - 1, true);
      line.State = dcsComparing;
      host.ShowLines(lines);
      try {
        line.State = CompareOne(host, port, dirs, line.Name, lists);
      } catch (const std::exception& e) {
        // Set before the message is shown, so the list already marks the failed database while the
        // user reads it.
        line.State = dcsError;
        host.ShowLines(lines);
        host.ShowMessage(CompareErrorMessage(e.what()));
      }
      host.ShowLines(lines);
    }
    for (const TBriefcaseLine& line : lines) {
      if (line.State != dcsDone) {
        incomplete = true;
        continue;
      }
      host.Progress("Removing Briefcase Database " + line.Name, 0, 0, false);
      RemoveBriefcase(dirs, line.Name);
    }
  } catch (...) {
    // Closes the progress window also when something outside the per-database handler throws, such
    // as a host call; the exception then goes on to the caller.
    host.EndProgress();
    throw;
  }
  host.EndProgress();
  if (incomplete) host.ShowMessage(CompareIncompleteMessage(title));
  return !incomplete;
}

TClientMessage CompareIncompleteMessage(const std::string& title) {
  return TClientMessage{
      .Kind = 1,
      .Caption = "Database Compare Incomplete!",
      .Text = "<Bfs9>You cannot connect to the server until ALL<Bfs9>Briefcase Mode databases have been "
              "compared!<><fs8>Because there were databases that could not be compared,<fs8>" +
              EscapeMessageMarkup(title) +
              " will now exit. You will only be able to run<fs8>in Briefcase Mode until database comparisons have "
              "been completed.",
      .Buttons = {"Abort"}};
}

TClientMessage CompareErrorMessage(const std::string& error) {
  return TClientMessage{.Kind = 0, .Caption = "Error", .Text = "<Bfs9>ERROR: " + EscapeMessageMarkup(error),
                        .Buttons = {"OK"}};
}

}  // namespace rv
