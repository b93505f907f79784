// The comparison on return from the road: every briefcase database in the
// database folder is uploaded and compared with the server, the user
// resolves the products changed on both sides, the local changes are sent,
// and only a database the server took (SyncExecute answering 2000) loses
// its briefcase folders.  Any other outcome keeps the folders, so no local
// edit is lost, and the run ends incomplete: the program closes.
#pragma once

#include <string>
#include <vector>

#include "client/ClientProgressLayout.h"
#include "client/SessionCommands.h"
#include "engine/clientport/ClientPort.h"

namespace rv {

class TBriefcasePort;
class TRVDirs;

struct TBriefcaseLine {
  std::string Name;
  int State = dcsNotCompared;
  std::string Text() const { return Name + "=" + std::to_string(State); }
};

class TCompareHost {
public:
  virtual ~TCompareHost() = default;
  virtual int ShowMessage(const TClientMessage& message) = 0;
  // The progress window in list mode, shown with the lines.
  virtual void BeginProgress(const std::vector<TBriefcaseLine>& lines) = 0;
  virtual void Progress(const std::string& text, int position, int count, bool abortable) = 0;
  virtual void ShowLines(const std::vector<TBriefcaseLine>& lines) = 0;
  virtual bool ContinueFlag() = 0;
  virtual void EndProgress() = 0;
  // The view dialog's six master-data lists, emptied for each database.
  virtual void ClearViewLists() = 0;
  virtual TRVClientPort::TSyncLists ViewLists() = 0;
  // The sync dialog over a copy of the conflicts; false on Cancel.  On OK
  // kept holds the entries whose local version the server takes.
  virtual bool ResolveConflicts(const std::string& database, const std::string& token,
                                const TRVProductList& conflicts, TRVProductList& kept) = 0;
};

// The briefcase databases: entries of the database folder ending in ".RV5"
// (case ignored) whose name passes the name rule, sorted.
std::vector<std::string> FindBriefcaseDatabases(const TRVDirs& dirs);

// Whether a comparison id has its form: three digits n, n bytes of name,
// 32 hexadecimal digits.
bool IsSyncToken(const std::string& token);

// The run; true when every briefcase database was compared and removed
// (or there was none), false when the user was told it is incomplete.
bool RunBriefcaseComparison(TCompareHost& host, TBriefcasePort& port, const TRVDirs& dirs, const std::string& title);

TClientMessage CompareIncompleteMessage(const std::string& title);
TClientMessage CompareErrorMessage(const std::string& error);

}  // namespace rv
