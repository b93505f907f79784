/*
 * Takes the session from a list of databases to one that is loaded and current. ManageDatabases
 * reads the user, runs the dialog and learns the outcome from current_ and closed_, because the
 * choice itself arrives during the dialog through LoadDatabase and ActivateDatabase.
 * CreateNewDatabase and ManageDatabases hand over to each other, so a database just created is
 * still chosen in the dialog. Wherever the main window is closed, closed_ is set first, and a
 * false result tells the caller to stop.
 */
#include "client/DatabaseActivation.h"

#include "core/base/MessageMarkup.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

TClientMessage AbortError(const std::string& caption, const std::string& text) {
  return TClientMessage{.Kind = 0, .Caption = caption, .Text = text, .Buttons = {"Abort"}};
}

std::string RequiresDatabase(const std::string& title) {
  return "<><>Since " + title + " requires a database<>in order to work, the program will now exit";
}

}  // namespace

TDatabaseLists TDatabaseActivation::DatabaseLists(const std::vector<std::string>& databases, const TRVUserDef& user) {
  TDatabaseLists lists;
  for (const std::string& name : databases) {
    // A database without a rights entry, or with an entry whose Access is 0, is still added to the
    // lists, but as not available.
    const int index = user.Rights.IndexOfDatabase(name);
    lists.Add(name, index >= 0 && user.Rights.GetItem(index).Access != 0);
  }
  return lists;
}

int TDatabaseActivation::SheetRights(const TRVUserDef& user, const std::string& database, const std::string& sheet) {
  const int index = user.Rights.IndexOfDatabase(database);
  return index < 0 ? 0 : user.Rights.GetItem(index).GetSheetRights(sheet);
}

bool TDatabaseActivation::MasterEditAllowed(TRVClientPort& port, const TRVUserDef& user, const std::string& appType) {
  if (appType != RVBrenwickAppType) return user.AllowMasterEdit;
  // The setting belongs to the group when there is one: user "ann" in group "Sales" is looked up
  // as "Sales.EditMaster", and with a blank group as "ann.EditMaster".
  const std::string key = (Trim(user.Group).empty() ? user.Name : user.Group) + ".EditMaster";
  try {
    std::string value;
    if (!port.GetExtraClientVar("UserDefs", key, value, 3)) return true;
    return Norv_StrToBool(value);
  } catch (const std::exception&) {
    return user.AllowMasterEdit;
  }
}

void TDatabaseActivation::CloseWith(const std::string& caption, const std::string& text) {
  host_.ShowMessage(AbortError(caption, text));
  closed_ = true;
  host_.CloseMain();
}

void TDatabaseActivation::NoValidDatabase() {
  CloseWith("No Valid Database", "<>There are no databases available for use" + RequiresDatabase(Title));
}

// Reads the rights into the shared user_ again, so changes made on the server since the last read
// count. On failure the window is already closing when this returns false, and callers must go no
// further.
bool TDatabaseActivation::FetchUser() {
  try {
    port_.RetrieveUserInfo(user_);
    return true;
  } catch (const std::exception& e) {
    // The exception's text is escaped because the message text is markup, and characters in it
    // could otherwise be read as tags.
    CloseWith("No User Information", "<fs9>Unable to retrieve user information<Bfs9>" + EscapeMessageMarkup(e.what()) +
                                         "<><fs8>Please contact Norvane Software for assistance");
    return false;
  }
}

bool TDatabaseActivation::ManageDatabases(std::uint8_t mode) {
  host_.LogProcess("Manage Databases");
  host_.PostEdits();
  std::string preselect;
  // With a database open, its options are saved before the dialog can switch away from it, and it
  // is preselected. At start-up the last database from the preferences is preselected instead.
  if (!current_.empty()) {
    host_.SaveUserOptions();
    preselect = current_;
  } else {
    preselect = prefs_.LastDatabase;
  }
  if (!FetchUser()) return false;
  std::vector<std::string> databases;
  port_.GetAvailableDatabases(databases);
  TDatabaseDialogSetup setup{.Mode = mode, .Lists = DatabaseLists(databases, user_), .Preselect = preselect};
  // This also happens when databases exist but the user has access to none of them. The dialog
  // would have nothing to offer, so the user either creates a database or the program ends.
  if (setup.Lists.Available.empty()) {
    if (user_.AllowDatabaseFuncs) return CreateNewDatabase();
    CloseWith("No Databases Available", "<>There are no databases available, and you<>do not have permission to "
                                        "create a new one" + RequiresDatabase(Title));
    return false;
  }
  setup.UpdateHistoryVisible = host_.HistoryTracked();
  const int result = host_.RunDatabaseDialog(setup);
  // Tested before the result, since an activation run from inside the dialog may have closed the
  // window after current_ was already set.
  if (closed_) return false;
  switch (result) {
    case 2:
      // Cancelling keeps the open database. At start-up there is none to go back to, so the window
      // closes.
      if (current_.empty()) {
        closed_ = true;
        host_.CloseMain();
        return false;
      }
      return true;
    case 3:
      NoValidDatabase();
      return false;
    case 4:
      return CreateNewDatabase();
    default:
      // Whether a database was really activated is read from current_, not from the dialog's
      // result.
      return !current_.empty();
  }
}

bool TDatabaseActivation::CreateNewDatabase() {
  host_.LogProcess("Create New Database");
  std::vector<std::string> existing;
  port_.GetAvailableDatabases(existing);
  std::string name;
  if (host_.AskNewDatabaseName(existing, name)) {
    port_.CreateDatabase(Trim(name));
    return ManageDatabases();
  }
  // After a cancel the dialog is offered again if there are databases to choose from; with none at
  // all the program cannot go on.
  if (!existing.empty()) return ManageDatabases();
  NoValidDatabase();
  return false;
}

bool TDatabaseActivation::LoadDatabase(const std::string& name) {
  host_.LogProcess("Load Database");
  return ActivateDatabase(name);
}

void TDatabaseActivation::ApplyGroups() {
  bool commonDefaults = false;
  // A failed read counts as no common defaults, so AlternateDefaults then depends on the user's
  // own permission alone.
  try {
    commonDefaults = port_.UseCommonDefaults();
  } catch (const std::exception&) {
  }
  const std::pair<const char*, bool> groups[] = {
      {"CustomSheets", user_.AllowCustomQuoteCreation},
      {"DatabaseManagement", user_.AllowDatabaseFuncs},
      {"Preferences", user_.AllowPrefChanges},
      {"MultiItemFunctions", user_.AllowMultiItemEdit},
      {"AlternateDefaults", user_.AllowAltDefaults && !commonDefaults},
      {"InternetUpdates", !port_.IsRemote()},
  };
  for (const auto& [group, on] : groups) host_.SetGroup(group, on);
}

bool TDatabaseActivation::ActivateDatabase(const std::string& name) {
  host_.LogProcess("Client Activate Database");
  host_.PostEdits();
  if (!FetchUser()) return false;
  std::string appType;
  try {
    port_.GetServerApplicationType(appType);
  } catch (const std::exception&) {
  }
  // The answer replaces the value in the user record and decides below whether the master sheet is
  // read-only. FetchUser reads the record anew at each activation, so it has to be worked out
  // again after every fetch.
  user_.AllowMasterEdit = MasterEditAllowed(port_, user_, appType);
  ApplyGroups();
  host_.ShowStatusProgress(name, "Activating Database");
  host_.ClearSheets();
  if (!host_.LoadMasterForm()) {
    closed_ = true;
    host_.CloseMain();
    return false;
  }
  const std::string master = RVVersionInfo().MasterSheetName;
  // Without a rights entry for this database SheetRights gives 0, so the pictures are locked.
  const bool picturesLocked = (SheetRights(user_, name, master) & srPictures) == 0;
  // The master sheet is prepared first, as its version is what the port is given, and this happens
  // before the port changes database. current_ follows only once ChangeDatabase has returned, so
  // an exception there leaves the previous name in place.
  port_.SetMasterVersion(host_.PrepareMasterSheet(!user_.AllowMasterEdit, picturesLocked));
  port_.ChangeDatabase(name);
  current_ = name;
  // Nothing else of the preferences changes here: an unchanged choice
  // leaves them as stored.
  if (prefs_.LastDatabase != name) {
    prefs_.LastDatabase = name;
    prefs_.Save();
  }
  host_.LoadUserOptions();
  host_.ClearDatabaseViews();
  host_.ShowStatusProgress(name, "Retrieving Products");
  // Any answer but RESULT_OK ends the program, although the port has changed database and the
  // preferences may already hold the new name.
  if (host_.FillSheetList() != RESULT_OK) {
    closed_ = true;
    host_.CloseMain();
    return false;
  }
  host_.DatabaseActivated(name);
  return true;
}

}  // namespace rv
