/*
 * Takes the client from process start to a chosen database and builds the messages, captions and
 * hints shown on the way. RunFirstShowing calls the host one step at a time and stops at the first
 * step that answers false, so a later step can count on the earlier ones. SyncUserFiles works on
 * the port instead and turns exceptions into log lines, so a failed transfer does not stop the
 * start-up. The remaining functions only compute values from their arguments.
 */
#include "client/FirstShowing.h"

#include <filesystem>

#include "core/codes/RequestCodes.h"
#include "core/data/SheetList.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "client/OptionFiles.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

TClientMessage AbortError(const std::string& caption, const std::string& text) {
  return TClientMessage{.Kind = 0, .Caption = caption, .Text = text, .Buttons = {"Abort"}};
}

// The size test keeps the substr position from wrapping below zero and also refuses a file named
// just ".ini"; "a.ini" passes.
bool EndsWithIni(const std::string& name) {
  return name.size() > 4 && SameText(std::string_view(name).substr(name.size() - 4), ".ini");
}

}  // namespace

// The size is tested before the element is read, so a start without arguments simply answers
// false.
bool HasLaunchPermit(const std::vector<std::string>& arguments) {
  return arguments.size() > 1 && SameText(arguments[1], kLaunchPermit);
}

TClientMessage RootNotFoundMessage(const std::string& title) {
  return AbortError("Root Folder Not Found",
                    "<bfs9>Cannot locate " + title + " root folder<><fs8>The program will now exit");
}

TClientMessage IncorrectBootMessage(const std::string& title) {
  return AbortError("Incorrect Boot Application", "<>Please run the " + title + " launch application");
}

bool RunFirstShowing(const std::vector<std::string>& arguments, const std::string& title, TFirstShowingHost& host) {
  // Without the permit not even the log-on runs. The first two refusals close the window
  // themselves; CompareOnReturn and SelectFirstDatabase answer false when the program is already
  // ending, so no ForceClose follows them.
  if (!HasLaunchPermit(arguments)) {
    host.ShowMessage(IncorrectBootMessage(title));
    host.ForceClose();
    return false;
  }
  if (!host.RunLogon()) {
    host.ForceClose();
    return false;
  }
  host.LogProcess("Client Launcher Finished");
  host.ResetAlternateUpdateSite();
  if (!host.CompareOnReturn()) return false;
  host.SyncUserFiles();
  // IsRemote is asked only after the log-on, which settles the connection in use.
  host.ShowChangeReport(host.IsRemote());
  host.LoadReportList();
  host.LogProcess("Select First Database");
  if (!host.SelectFirstDatabase()) return false;
  host.ShowFormsUpdated();
  host.RestoreWindowPosition();
  host.StartTimers();
  return true;
}

void SyncUserFiles(TRVClientPort& port, const TRVDirs& dirs, const std::function<void(const std::string&)>& logError) {
  // Each step has its own guard, so a failed fetch of the users file does not keep the option
  // files from syncing. With an empty logError the failure is dropped silently.
  auto guarded = [&](const std::string& what, const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception& e) {
      if (logError) logError(what + ": " + e.what());
    }
  };
  guarded("Fetching the users file", [&] {
    std::filesystem::create_directories(dirs.GetAdminDir());
    port.RetrieveFile(dirs.GetAdminDir() + "RVUsers.bin", "RVSystem\\Admin\\RVUsers.bin", false);
  });
  // The names are collected before any transfer because syncing can replace files in this folder,
  // and whether an open directory iterator notices such changes is unspecified. If the listing
  // breaks off, the names found so far are still synced.
  std::vector<std::string> names;
  guarded("Listing the option files", [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dirs.GetPreferencesDir()))
      if (entry.is_regular_file() && EndsWithIni(entry.path().filename().string()))
        names.push_back(entry.path().filename().string());
  });
  for (const std::string& name : names) {
    guarded("Syncing the option file " + name, [&] {
      const int result = port.RetrieveUserPrefs(name);
      if (result == RESULT_USERPREFS_OLDFILE || result == RESULT_USERPREFS_INVALIDFILE)
        port.SendFile(dirs.GetPreferencesDir() + name, kServerPreferencesFolder + name);
    });
  }
}

std::vector<std::string> UpdatedFormCaptions(const TRVQuoteInfoList& sheets, const std::vector<std::string>& downloaded) {
  std::vector<std::string> captions;
  // Captions follow the order of the sheets, not of the downloads. The break below gives a sheet
  // one caption even when its file is listed twice.
  for (int i = 0; i < sheets.Count(); ++i) {
    const TRVQuoteInfo& sheet = sheets.GetItem(i);
    for (const std::string& file : downloaded) {
      if (SameText(sheet.FileName + ".rvx", file)) {
        captions.push_back(sheet.GetCaption());
        break;
      }
    }
  }
  return captions;
}

std::string MainWindowCaption(const std::string& title, const std::string& version, bool remote,
                              const std::string& database, const std::string& hostName) {
  const std::string head = title + "  Version " + version;
  if (remote) return head + "   [" + database + " on " + hostName + "]";
  return head + "   [Database: " + database + "]";
}

std::string ConnectionHint(bool remote, bool standAlone, const std::string& database, const std::string& user,
                           const std::string& hostName) {
  std::string hint = "Database: " + database + "\rUser: " + user;
  if (remote) return hint + "\rHost: Connected to " + hostName;
  // A local connection mentions the host only when one is configured and the client is not
  // stand-alone; otherwise there is nothing to be disconnected from.
  if (!hostName.empty() && !standAlone) hint += "\rHost: Not Connected (Briefcase Mode)";
  return hint;
}

TConnectionImages ConnectionImages(bool remote) { return remote ? TConnectionImages{17, 0} : TConnectionImages{18, 4}; }

}  // namespace rv
