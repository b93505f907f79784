// The main window's first showing: the start-up sequence that takes the
// client from the log-on to a chosen database, and the texts it shows.
// The steps run over TFirstShowingHost, which the window implements and
// the tests record, so every failure's message and the order of the steps
// are checked without a window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/SessionCommands.h"

namespace rv {

class TRVClientPort;
class TRVDirs;
class TRVQuoteInfoList;

inline constexpr char kLaunchPermit[] = "-RVLaunchPermit";

// The first argument after the program's name is the launcher's permit,
// whatever its case.
bool HasLaunchPermit(const std::vector<std::string>& arguments);

TClientMessage RootNotFoundMessage(const std::string& title);
TClientMessage IncorrectBootMessage(const std::string& title);

class TFirstShowingHost {
public:
  virtual ~TFirstShowingHost() = default;
  virtual int ShowMessage(const TClientMessage& message) = 0;
  virtual void LogProcess(const std::string& text) = 0;
  virtual void ForceClose() = 0;
  // The log-on form; false unless it ended with OK.
  virtual bool RunLogon() = 0;
  virtual void ResetAlternateUpdateSite() = 0;
  // The comparison of the return from the road; false when it ended
  // incomplete (the program is being closed).
  virtual bool CompareOnReturn() = 0;
  // Step 6: the users file and the option files brought from the server.
  virtual void SyncUserFiles() = 0;
  virtual void ShowChangeReport(bool visible) = 0;
  virtual void LoadReportList() = 0;
  // The database dialog in its start-up mode; false when the program ends.
  virtual bool SelectFirstDatabase() = 0;
  virtual void ShowFormsUpdated() = 0;
  virtual void RestoreWindowPosition() = 0;
  // The keep-alive (remote only) and the auto-load timers; StartupDone.
  virtual void StartTimers() = 0;
  virtual bool IsRemote() const = 0;
};

// Runs the sequence; answers false when it stopped (the window closes).
bool RunFirstShowing(const std::vector<std::string>& arguments, const std::string& title, TFirstShowingHost& host);

// Step 6's file sync: the users file into the local Admin folder, then
// every "*.ini" of the local Preferences folder offered to the server,
// which replaces an older local file or is sent the local one when it
// answers 2017 or 2018.  Each file's failure is logged and skipped.
void SyncUserFiles(TRVClientPort& port, const TRVDirs& dirs, const std::function<void(const std::string&)>& logError);

// The captions of the sheets whose file (FileName + ".rvx", case ignored)
// is among the downloaded files.
std::vector<std::string> UpdatedFormCaptions(const TRVQuoteInfoList& sheets, const std::vector<std::string>& downloaded);

// The program's version text, as the caption shows it.
std::string ProgramVersionText();
// The window's caption and the network button's hint.
std::string MainWindowCaption(const std::string& title, const std::string& version, bool remote,
                              const std::string& database, const std::string& hostName);
std::string ConnectionHint(bool remote, bool standAlone, const std::string& database, const std::string& user,
                           const std::string& hostName);

// The connection's pictures: the session command's index in the menu
// images and the network button's first index in the status bar images.
struct TConnectionImages {
  int MenuImage;
  int StatusButtonImage;
};
TConnectionImages ConnectionImages(bool remote);

}  // namespace rv
