/*
 * Opens the preferences dialog over the window's session. The first call creates a holder object
 * as a child of the window, which keeps the dialog, the own-record port and a copy of the
 * automatic defaults; later calls find that holder again. The rest of the setup, such as the
 * edition and the remote flag, is read once at creation, while the automatic defaults are copied
 * in before each showing.
 */
#include "client/client_widgets/PreferencesCommand.h"

#include <QAction>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgPreferences.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

// The dialog and the port it changes the own record through, owned by the
// window.
class TPreferencesHolder : public QObject {
public:
  explicit TPreferencesHolder(TClientMainWindow& window) : QObject(&window), own_(window.Session().Port) {
    // The class has no Q_OBJECT macro, so findChild sees a plain QObject and only this name makes
    // its cast valid; it must match the name looked up in ShowPreferences.
    setObjectName("PreferencesCommand");
    TClientSession& session = window.Session();
    const TRVVersionInfo& version = RVVersionInfo();
    QAction* internet = window.Actions().Action(TClientAction::InternetSettings);
    TPreferencesSetup setup{.UpdatePlace = UpdatePluginPlace(session.Prefs.Dirs),
                            .RemotePort = session.Road() != cmStandAlone,
                            .EditionMode = version.AllowedModes,
                            .RetailEdition = version.VersionType == vtRetailSpecific,
                            .InternetSettingsVisible = internet && internet->isVisible(),
                            .AutoDefaults = &autoDefaults_,
                            .SaveAutoDefaults = [this, &window] { window.SetAutoDefaults(autoDefaults_); },
                            .OwnRecord = &own_};
    dialog_ = new TDlgPreferences(session.Prefs, std::move(setup), &window);
  }
  TDlgPreferences& Dialog(const TClientMainWindow& window) {
    // The setup carries the address of this field, so the window's current value has to be in it
    // before the dialog runs.
    autoDefaults_ = window.Options().AutoDefaults;
    return *dialog_;
  }

private:
  TClientPortOwnRecord own_;
  int autoDefaults_ = 4;
  TDlgPreferences* dialog_ = nullptr;
};

}  // namespace

void ShowPreferences(TClientMainWindow& window, const TRVUserDef& user) {
  auto* holder = window.findChild<TPreferencesHolder*>("PreferencesCommand", Qt::FindDirectChildrenOnly);
  if (!holder) holder = new TPreferencesHolder(window);
  ExecutePreferences(holder->Dialog(window), user.Administrator, window);
}

}  // namespace rv
