/*
 * Carries out what is offered as the main window closes: fetching databases for use away from the
 * server, or backing up the current one. ChooseExitOption picks the option and RunExitOptions
 * dispatches to it; windows go through the host and server requests through the port. The road
 * option asks for the connection, then refreshes the user and the users file, offers the databases
 * and downloads the checked ones. A cancel or failure on the way ends the run early, except that
 * missing sizes are tolerated. The outcome tells the caller whether to close, stay open or force
 * the close.
 */
#include "client/ExitOptions.h"

#include <filesystem>

#include "client/BriefcasePort.h"
#include "core/base/CommunicationMode.h"
#include "core/base/MessageMarkup.h"
#include "core/base/RecordLists.h"
#include "core/settings/Prefs.h"
#include "engine/users/UserDefs.h"
#include "platform/check/Invariant.h"

namespace rv {

namespace {

// These values go into TClientMessage::Kind unchanged, so the gap at 2 has to stay.
enum : std::uint8_t { kError = 0, kWarning = 1, kInformation = 3, kConfirmation = 4 };

const std::string kQuote = "\"";

TClientMessage Make(std::uint8_t kind, std::string caption, std::string text, std::vector<std::string> buttons) {
  return TClientMessage{.Kind = kind, .Caption = std::move(caption), .Text = std::move(text),
                        .Buttons = std::move(buttons)};
}

// Ends the progress window however the work inside it ends.
class TProgressScope {
public:
  TProgressScope(TExitOptionsHost& host, const std::string& caption) : host_(host) { host_.BeginProgress(caption); }
  ~TProgressScope() { host_.EndProgress(); }
  // A copy would end the progress window a second time from its own destructor.
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

private:
  TExitOptionsHost& host_;
};

// The offered databases with their sizes, as the check-list shows them.
TRVDatabaseSizeList OfferedSizes(TBriefcasePort& port, const std::vector<std::string>& offered) {
  TRVDatabaseSizeList sizes;
  for (const std::string& name : offered) sizes.Add(name, 0, 0);
  // The port fills a copy, so if it reorders the entries or throws part way, sizes still holds
  // every offered name in the offered order.
  TRVDatabaseSizeList measured = sizes;
  try {
    port.GetDatabaseSizes(measured);
    // Only the sizes are taken: the names stay the ones offered.
    for (int i = 0; i < sizes.Count(); ++i)
      for (int j = 0; j < measured.Count(); ++j)
        if (measured.GetName(j) == sizes.GetName(i)) {
          // Entries are matched by name, not by index. An offered name that the port did not
          // measure keeps its sizes of 0.
          sizes.SetDataSize(i, measured.GetItem(j).DataSize);
          sizes.SetPictureSize(i, measured.GetItem(j).PictureSize);
        }
  } catch (const std::exception&) {
    // The sizes only inform the choice; the list is offered without them.
  }
  return sizes;
}

TExitOutcome Download(TExitOptionsHost& host, const TExitContext& context, const std::vector<std::string>& names,
                      bool withPictures) {
  // Declared outside the block so the result outlives the progress scope, which ends before any of
  // the messages below is shown.
  TDownloadRun run;
  {
    TProgressScope scope(host, "Getting Databases...");
    host.Progress("Getting Databases", 0, 0);
    const TBriefcaseProgress progress = [&host](const std::string& text, int position, int count) {
      host.Progress(text, position, count);
    };
    run = DownloadBriefcases(*context.Port, names, withPictures, progress, [&host] { return host.ContinueFlag(); });
    // Preferences are fetched only after a successful run, while the progress window is still open
    // to show their progress.
    if (run.Succeeded()) FetchUserPreferences(*context.Port, *context.Dirs, context.User->Name, progress);
  }
  if (run.Succeeded()) {
    host.ShowMessage(GotDatabasesMessage(static_cast<int>(names.size())));
    return TExitOutcome::Close;
  }
  // Every requested name is removed, not only the failed ones: if one of three fails, all three
  // go. That is why the last message can say that no databases were fetched.
  for (const std::string& name : names) RemoveBriefcase(*context.Dirs, name);
  host.ShowErrors("Could Not Get Databases", "Errors prevented getting the following databases:", run.FailedNames,
                  run.Messages);
  host.ShowMessage(NoBriefcaseDatabasesMessage());
  return TExitOutcome::KeepOpen;
}

}  // namespace

// The two settings never mix: a remote client gets None outside cmBoth even when backupEnabled is
// true, and a local client ignores communicationMode.
TExitOption ChooseExitOption(bool remote, int communicationMode, bool backupEnabled) {
  if (remote) return communicationMode == cmBoth ? TExitOption::GoOnTheRoad : TExitOption::None;
  return backupEnabled ? TExitOption::Backup : TExitOption::None;
}

TExitOutcome GoOnTheRoad(TExitOptionsHost& host, const TExitContext& context) {
  RV_ASSERT(context.Port != nullptr && context.Dirs != nullptr && context.User != nullptr);
  bool briefcase = false;
  // Cancelling the dialog keeps the program open, while OK without the briefcase is an ordinary
  // exit with nothing fetched.
  if (!host.SelectConnection(briefcase)) return TExitOutcome::KeepOpen;
  if (!briefcase) return TExitOutcome::Close;

  TBriefcasePort& port = *context.Port;
  try {
    // This comes first because the refreshed Rights filter the offered databases further down. It
    // is also the only failure here that answers ForceClose; the later ones keep the window open.
    port.RetrieveUserInfo(*context.User);
  } catch (const std::exception& e) {
    host.ShowMessage(NoUserInformationMessage(e.what()));
    return TExitOutcome::ForceClose;
  }
  try {
    // The folder has to exist before the users file is written into it. An existing folder is no
    // error, and a failure to create it gives the same message as a failed retrieval.
    std::filesystem::create_directories(context.Dirs->GetAdminDir());
    port.RetrieveFile(context.Dirs->GetAdminDir() + "RVUsers.bin", "RVSystem\\Admin\\RVUsers.bin");
  } catch (const std::exception&) {
    host.ShowMessage(UsersFileErrorMessage(context.Title));
    return TExitOutcome::KeepOpen;
  }

  std::vector<std::string> offered;
  try {
    offered = OfferedDatabases(port.AvailableDatabases(), context.User->Rights);
  } catch (const std::exception& e) {
    host.ShowMessage(Make(kError, "Could Not Get Databases", "<Bfs9>ERROR: " + EscapeMessageMarkup(e.what()), {"OK"}));
    return TExitOutcome::KeepOpen;
  }
  const TRVDatabaseSizeList sizes = OfferedSizes(port, offered);
  // One unchecked entry per offered database, so index i means the same database in both lists.
  std::vector<bool> checked(static_cast<std::size_t>(sizes.Count()), false);
  bool withPictures = false;
  if (!host.ChooseDatabases(sizes, checked, withPictures)) return TExitOutcome::KeepOpen;

  std::vector<std::string> names;
  // The size test covers a host that hands back a shorter checked list; entries missing from it
  // count as unchecked.
  for (int i = 0; i < sizes.Count(); ++i)
    if (i < static_cast<int>(checked.size()) && checked[i]) names.push_back(sizes.GetName(i));
  // OK with nothing checked closes without a download or a message.
  if (names.empty()) return TExitOutcome::Close;
  return Download(host, context, names, withPictures);
}

TExitOutcome BackupOnExit(TExitOptionsHost& host, const TExitContext& context) {
  // The answer is a button index from BackupQuestion: 0 makes the backup, 1 exits without one, and
  // -1, the dialog closed without a button, cancels the exit.
  const int answer = host.ShowMessage(BackupQuestion(context.Database, context.BackupPath, context.Title));
  if (answer < 0) return TExitOutcome::KeepOpen;
  if (answer == 1) return TExitOutcome::Close;
  host.LogProcess("Backup Current Database");
  {
    TProgressScope scope(host, "Please wait...");
    host.Progress("Backup Database", 0, 0);
    // An exception from the backup leaves this function before Close is returned, so a failed
    // backup is not answered as a normal exit.
    host.BackupCurrentDatabase();
  }
  return TExitOutcome::Close;
}

// None asks nothing and lets the window close.
TExitOutcome RunExitOptions(TExitOption option, TExitOptionsHost& host, const TExitContext& context) {
  switch (option) {
    case TExitOption::GoOnTheRoad: return GoOnTheRoad(host, context);
    case TExitOption::Backup: return BackupOnExit(host, context);
    case TExitOption::None: break;
  }
  return TExitOutcome::Close;
}

// The error is outside text placed into mark-up, so it is escaped; otherwise a "<" in it could be
// taken for a tag.
TClientMessage NoUserInformationMessage(const std::string& error) {
  return Make(kError, "No User Information",
              "<fs9>Unable to retrieve user information<Bfs9>" + EscapeMessageMarkup(error) +
                  "<><fs8>Please contact Norvane Software for assistance",
              {"Abort"});
}

TClientMessage UsersFileErrorMessage(const std::string& title) {
  return Make(kError, "Error Getting User Information",
              "<Bfs9>Could not get user information from the server!<><fs9>User information is required in order "
              "to run<fs9>" +
                  EscapeMessageMarkup(title) +
                  " in Briefcase Mode.<><fs8>Try again, or contact Norvane Software for assistance.",
              {"OK"});
}

TClientMessage GotDatabasesMessage(int count) {
  return Make(kInformation, "Got Databases",
              "<Bfs9>" + std::to_string(count) +
                  " databases loaded for use in Briefcase Mode<><fs8>These databases will be the only ones "
                  "available<fs8>while you are on the road (disconnected from the server).",
              {"OK"});
}

TClientMessage NoBriefcaseDatabasesMessage() {
  return Make(kWarning, "No Briefcase Databases",
              "<Bfs9>Errors prevented any databases from being<Bfs9>fetched for use in Briefcase Mode<><fs8>Please "
              "try again, or contact your network administrator<fs8>or Norvane Software for further assistance",
              {"OK"});
}

// An empty backupPath reads as "your desktop". The order of the buttons matters, because
// BackupOnExit tests their indexes.
TClientMessage BackupQuestion(const std::string& database, const std::string& backupPath, const std::string& title) {
  const std::string where = backupPath.empty() ? std::string("your desktop") : EscapeMessageMarkup(backupPath);
  return Make(kConfirmation, "Backup Current Database",
              "<Bfs10>Would you like to make a backup of the current<Bfs10>database (" + EscapeMessageMarkup(database) +
                  ") before exiting?<><fs8>A compressed backup of this database will be made in a folder<fs8>called " +
                  kQuote + EscapeMessageMarkup(title) + " Backups" + kQuote + " on " + where +
                  ".<fs8>Please copy the backups in this folder to removable media (such<fs8>as recordable "
                  "CD-ROM). If your computer is ever stolen or damaged,<fs8>you will require these backups to "
                  "recover your databases!",
              {"Backup Database", "Exit"});
}

}  // namespace rv
