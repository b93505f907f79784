// RVClient: the desktop client.
//
//   RVClient -RVLaunchPermit [--root <folder>] [--stand-alone | --server <host>:<port>] [--trace]
//            [--user=<name> --password=<password>] [--db=<database>]
//            [--sheet=<sheet>] [--model=<model> [--dashcode=<dash code>]]
//
// The launcher starts the client with its permit as the first argument; a
// start without it is refused ("Incorrect Boot Application").
// The client works on the install at --root (else the registered one, else
// the per-user default); a folder without an install is made from the demo
// install the program carries.  The communication mode is the preferences'
// unless --stand-alone (the engine in this process) or --server (the
// server at that address) chooses one for this run.  The log-on form comes
// first; with --user and --password it logs on by itself.  Then the
// database dialog (--db chooses that database by itself), and the main
// window with the master sheet; --sheet and --model select a sheet and a
// product once it is up.  The trace goes to
// stderr with --trace only.  SIGINT and SIGTERM close the window and end the
// program with 0.
#include <QDesktopServices>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "client/ClientSession.h"
#include "client/ClientStartUp.h"
#include "client/CommandLineLogon.h"
#include "client/FirstShowing.h"
#include "client/LogonPort.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientApplication.h"
#include "client/client_widgets/ClientLogonHost.h"
#include "client/client_widgets/BriefcaseWindows.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientOutputHooks.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/FmRVLauncher.h"
#include "client/client_widgets/MainWindowSession.h"
#include "client/client_widgets/StopSignals.h"
#include "client/client_widgets/UpdateRunWindow.h"
#include "client/program/LogonDialogs.h"
#include "core/data/VersionInfo.h"
#include "core/settings/InstallRoot.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/QtText.h"
#include "platform/win/TraceSink.h"
#include "sheets/sheets_widgets/ScreenEnvironment.h"

namespace {

struct TArguments {
  std::string Root;
  bool StandAlone = false;
  std::string Host;
  int Port = 0;
  bool Trace = false;
};

const char* const kUsage =
    "usage: RVClient -RVLaunchPermit [--root <folder>] [--stand-alone | --server <host>:<port>] [--trace]\n"
    "                [--user=<name> --password=<password>] [--db=<database>]\n"
    "                [--sheet=<sheet>] [--model=<model> [--dashcode=<dash code>]]\n";

// The switches read where they are used (Norv_GetParamValue).
bool IsValueSwitch(const std::string& a) {
  for (const char* name : {"--db=", "--sheet=", "--model=", "--dashcode="})
    if (a.rfind(name, 0) == 0) return true;
  return false;
}

bool ParseServer(const std::string& text, TArguments& args) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || port <= 0 || port > 65535) return false;
  args.Host = text.substr(0, colon);
  args.Port = static_cast<int>(port);
  return true;
}

bool ParseArguments(const QStringList& list, TArguments& args, std::string& error) {
  for (int i = 1; i < list.size(); ++i) {
    const std::string a = list[i].toStdString();
    if (a == "--root" && i + 1 < list.size()) {
      args.Root = list[++i].toStdString();
    } else if (i == 1 && rv::HasLaunchPermit({"", a})) {
      // The launcher's permit: required by the start-up.
    } else if (IsValueSwitch(a)) {
      // read by the start-up
    } else if (a == "--trace") {
      args.Trace = true;
    } else if (rv::IsCommandLineLogonArgument(a)) {
      // read by TakeCommandLineLogon
    } else if (a == "--stand-alone") {
      args.StandAlone = true;
    } else if (a == "--server" && i + 1 < list.size()) {
      if (!ParseServer(list[++i].toStdString(), args)) {
        error = "--server wants <host>:<port>";
        return false;
      }
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  if (args.StandAlone && args.Port) {
    error = "--stand-alone and --server exclude each other";
    return false;
  }
  return true;
}

int Fail(const std::string& message) {
  std::cerr << "RVClient: " << message << std::endl;
  return 1;
}

// The install to work on; a new or empty folder is made from the demo
// install.  A demo made for a stand-alone client has no server on this
// computer, so its log-on does not turn to one.
std::string PrepareRoot(const TArguments& args, bool& made) {
  std::error_code ec;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  return rv::OpenInstallRoot(args.Root, program, [&made](const std::string& folder) {
    made = true;
    std::cout << "Making a new install in " << folder << " from the demo install" << std::endl;
  });
}

void ApplyArguments(const TArguments& args, bool madeRoot, rv::TRVPrefs& prefs) {
  if (args.StandAlone) {
    prefs.ClientPrefs.CommunicationMode = rv::cmStandAlone;
    if (madeRoot) {
      prefs.ServerPrefs.ServerEnabled = false;
      prefs.ServerPrefs.Save();
    }
  } else if (args.Port) {
    prefs.ClientPrefs.CommunicationMode = rv::cmRemote;
    prefs.ClientPrefs.HostName = args.Host;
    prefs.ClientPrefs.HostPort = args.Port;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rv;
  // Before anything keeps a copy of argv: the password leaves it here.
  const TCommandLineLogon logon = TakeCommandLineLogon(argc, argv);
  CatchStopSignals();
  // First: the screen, the fonts and the locale come with it.
  TClientApplication app(argc, argv);
  TArguments args;
  if (std::string error; !ParseArguments(app.arguments(), args, error)) {
    std::cerr << "RVClient: " << error << "\n" << kUsage;
    return 2;
  }
  if (!args.Trace) SetTraceSink([](std::string_view) {});
  std::function<void()> stopping;
  WatchStopSignals(app, stopping);
  SetScreenURLOpener([](const std::string& url) { QDesktopServices::openUrl(QUrl(ToQString(url))); });
  bool madeRoot = false;
  TClientStartEnvironment environment;
  try {
    environment.Root = PrepareRoot(args, madeRoot);
  } catch (const std::exception& e) {
    return Fail("the root folder cannot be used: " + std::string(e.what()));
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    environment.PixelsPerInchX = static_cast<int>(screen->logicalDotsPerInchX());
    environment.PixelsPerInchY = static_cast<int>(screen->logicalDotsPerInchY());
  }
  TDialogPrompts& prompts = UserPrompts();
  const bool started = RunClientStartUnits(ClientStartUnits(environment), [&](const std::string& message) {
    std::cerr << "RVClient: " << message << std::endl;
    prompts.ShowError(nullptr, message);
  });
  if (!started) return 1;
  TRVPrefs* prefs = RVPrefs();
  if (!prefs) {
    AskClientMessage(prompts, RootNotFoundMessage(RVVersionInfo().ProductTitle));
    return Fail("the root folder " + environment.Root + " holds no settings");
  }
  ApplyArguments(args, madeRoot, *prefs);

  TClientSession session(*prefs);
  TClientMainWindow window(session, prompts);
  InstallClientOutputHooks(&window);
  try {
    session.Open([&window](bool busy) { window.SetBusy(busy); });
  } catch (const std::exception& e) {
    prompts.ShowError(nullptr, e.what());
    return Fail(e.what());
  }
  // A stop closes without the exit options: nobody is there to answer.
  stopping = [&window] { window.CanClose = nullptr; };
  TClientSessionLogonPort logonPort(session);
  TClientLogonHost host(window);
  TFmRVLauncher launcher(*prefs, logonPort, host, prompts);
  launcher.SetCommandLineLogon(logon);
  BindLogonDialogs(launcher, prefs->Dirs.GetProgramsDir() + "LicenseAgreement.html");
  TMainWindowSession shell(window, host.CurrentUser());
  for (const QString& a : app.arguments()) shell.Arguments.push_back(a.toStdString());
  shell.RunLogonForm = [&] {
    if (launcher.exec() != QDialog::Accepted || host.ForceClosed()) return false;
    shell.UpdatedFiles = launcher.UpdatedFiles();
    return true;
  };
  shell.CompareReturn = [&] { return !launcher.CompareOnReturn() || CompareBriefcases(window); };
  shell.RunUpdate = [&](const std::string& altSite, std::vector<std::string>& lines) {
    TUpdateRun run;
    run.AltUpdateSite = altSite;
    run.AppType = RVVersionInfo().AppType;
    run.PrefsXml = prefs->GetXMLText();
    const std::int32_t code = RunUpdateInWindow(UpdatePluginPlace(prefs->Dirs), run, lines, &window);
    AppendUpdateLog(prefs->Dirs.GetUserEventLogsDir(), lines);
    return code;
  };
  host.BindUpdateCommand(shell);
  app.OnException = [&shell](std::exception_ptr error) { shell.HandleException(error); };
  app.PassingWindow = [&window] { return window.ShownProgressWindow(); };
  const bool permitted = HasLaunchPermit(shell.Arguments);
  if (!permitted) std::cerr << "RVClient: Incorrect Boot Application: start it with -RVLaunchPermit" << std::endl;
  const std::string road = session.Port.IsRemote() ? "connected" : "stand-alone";
  auto announce = [&environment, road] {
    std::cout << "RVClient started on " << environment.Root << " (" << road << ")" << std::endl;
  };
  QTimer::singleShot(0, &window, [&] {
    if (!shell.Start()) return;
    if (window.Painted()) return announce();
    QObject::connect(&window, &TClientMainWindow::FirstPainted, announce);
  });
  window.show();
  const int status = app.exec();
  return permitted ? status : 1;
}
