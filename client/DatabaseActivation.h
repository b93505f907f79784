// Choosing and activating the session's database: the database dialog at
// start-up and on demand, the first database of a fresh install, and the
// activation that loads the master sheet, the user's option files, the
// sheet list and the product list of the chosen database.  The steps run
// over TActivationHost (the main window; a recording fake in the tests)
// and the client port, so the linked engine carries them in the tests as
// the server does in a connected run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/DatabaseOperations.h"
#include "client/SessionCommands.h"

namespace rv {

class TRVClientPort;
class TRVClientPrefs;
class TRVUserDef;

// What the database dialog is given; Execute answers its result
// (TDlgSelectDatabase's: 2 cancelled, 3 exit, 4 create, 6 used).
struct TDatabaseDialogSetup {
  std::uint8_t Mode = 0;  // 0 start-up, 1 select, 2 management
  TDatabaseLists Lists;
  std::string Preselect;
  bool UpdateHistoryVisible = false;
};

class TActivationHost {
public:
  virtual ~TActivationHost() = default;
  virtual int ShowMessage(const TClientMessage& message) = 0;
  virtual void LogProcess(const std::string& text) = 0;
  // Closes the main window (the program ends with it).
  virtual void CloseMain() = 0;
  virtual void PostEdits() = 0;
  virtual void SaveUserOptions() = 0;
  // The database dialog; its database choice comes back through
  // TDatabaseActivation::LoadDatabase before it returns.
  virtual int RunDatabaseDialog(const TDatabaseDialogSetup& setup) = 0;
  // The create-database dialog in mode 0; false when cancelled.
  virtual bool AskNewDatabaseName(const std::vector<std::string>& existing, std::string& name) = 0;
  virtual void SetGroup(const std::string& group, bool on) = 0;
  virtual void ShowStatusProgress(const std::string& caption, const std::string& title) = 0;
  virtual void ClearSheets() = 0;
  virtual bool LoadMasterForm() = 0;
  // The master sheet after loading: read-only unless the user may edit it,
  // its pictures locked unless the rights carry 4; answers its version.
  virtual std::int64_t PrepareMasterSheet(bool readOnly, bool picturesLocked) = 0;
  // The user's option files opened, the stored defaults on the master sheet.
  virtual void LoadUserOptions() = 0;
  // The product and retailer trees and the side bar's review and find
  // emptied, the lists of the old database dropped.
  virtual void ClearDatabaseViews() = 0;
  // FillSheetList's answer: 2000, or 3013 when no sheet is left.
  virtual int FillSheetList() = 0;
  // The recent sheets, the connection display, the address lists and the
  // product tree of the new database.
  virtual void DatabaseActivated(const std::string& name) = 0;
  virtual bool HistoryTracked() = 0;
};

class TDatabaseActivation {
public:
  TDatabaseActivation(TRVClientPort& port, TRVUserDef& user, TRVClientPrefs& prefs, TActivationHost& host)
      : port_(port), user_(user), prefs_(prefs), host_(host) {}

  std::string Title = "Ravlen Enterprise";

  // Runs the database dialog; answers whether a database is current
  // afterwards (false: the main window was closed).
  bool ManageDatabases(std::uint8_t mode = 0);
  bool CreateNewDatabase();
  // The dialog's choice: activates it; false when the window was closed.
  bool LoadDatabase(const std::string& name);
  bool ActivateDatabase(const std::string& name);

  // The lists of the dialog: each database available when the user's
  // rights entry for it exists and grants access.
  static TDatabaseLists DatabaseLists(const std::vector<std::string>& databases, const TRVUserDef& user);
  // A database without a rights entry has no rights at all.
  static int SheetRights(const TRVUserDef& user, const std::string& database, const std::string& sheet);
  // The application type "Brenwick" takes AllowMasterEdit from the server
  // (default true); a failed read keeps the user record's value.
  static bool MasterEditAllowed(TRVClientPort& port, const TRVUserDef& user, const std::string& appType);

private:
  bool FetchUser();
  void CloseWith(const std::string& caption, const std::string& text);
  void NoValidDatabase();
  void ApplyGroups();

  TRVClientPort& port_;
  TRVUserDef& user_;
  TRVClientPrefs& prefs_;
  TActivationHost& host_;
  std::string current_;
  bool closed_ = false;
};

}  // namespace rv
