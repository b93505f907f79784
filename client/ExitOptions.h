// The exit options, offered when the main window closes (not forced): a
// connected client in the combined mode may take databases on the road, a
// local one may back up its current database.  The dialogs, the progress
// window and the backup run over TExitOptionsHost, which the main window
// implements and the tests record.
#pragma once

#include <string>
#include <vector>

#include "client/BriefcaseDownload.h"
#include "client/SessionCommands.h"

namespace rv {

class TBriefcasePort;
class TRVDatabaseSizeList;
class TRVDirs;
class TRVUserDef;

enum class TExitOption { None, GoOnTheRoad, Backup };
// remote: the port talks to a server; communicationMode: the client
// preference (cmBoth offers the road).
TExitOption ChooseExitOption(bool remote, int communicationMode, bool backupEnabled);

enum class TExitOutcome { Close, KeepOpen, ForceClose };

class TExitOptionsHost {
public:
  virtual ~TExitOptionsHost() = default;
  // The button's index, -1 when the dialog was closed without one.
  virtual int ShowMessage(const TClientMessage& message) = 0;
  virtual void LogProcess(const std::string& text) = 0;
  // The select-connection dialog in its exit wording; false unless OK.
  virtual bool SelectConnection(bool& briefcase) = 0;
  // The check-list dialog in its briefcase mode over sizes; false unless
  // OK.  checked is parallel to sizes.
  virtual bool ChooseDatabases(const TRVDatabaseSizeList& sizes, std::vector<bool>& checked,
                               bool& withPictures) = 0;
  // The multiple-errors dialog, shown modally.
  virtual void ShowErrors(const std::string& caption, const std::string& instruction,
                          const std::vector<std::string>& names, const std::vector<std::string>& messages) = 0;
  // The progress window in its plain mode (caption), its reports, its
  // continue flag, and its end (hidden, progress back to the status bar).
  virtual void BeginProgress(const std::string& caption) = 0;
  virtual void Progress(const std::string& text, int position, int count) = 0;
  virtual bool ContinueFlag() = 0;
  virtual void EndProgress() = 0;
  // The main window's backup of the current database (not quiet).
  virtual void BackupCurrentDatabase() = 0;
};

struct TExitContext {
  TBriefcasePort* Port = nullptr;
  const TRVDirs* Dirs = nullptr;
  TRVUserDef* User = nullptr;  // refreshed from the server before the road
  std::string Title;           // the product title
  std::string Database;        // the current database
  std::string BackupPath;      // the client preference
};

TExitOutcome GoOnTheRoad(TExitOptionsHost& host, const TExitContext& context);
TExitOutcome BackupOnExit(TExitOptionsHost& host, const TExitContext& context);
TExitOutcome RunExitOptions(TExitOption option, TExitOptionsHost& host, const TExitContext& context);

// The texts (public for the tests and the screenshots).
TClientMessage NoUserInformationMessage(const std::string& error);
TClientMessage UsersFileErrorMessage(const std::string& title);
TClientMessage GotDatabasesMessage(int count);
TClientMessage NoBriefcaseDatabasesMessage();
TClientMessage BackupQuestion(const std::string& database, const std::string& backupPath, const std::string& title);

}  // namespace rv
