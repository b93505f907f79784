// TDlgPreferences: the client preferences on six pages (sheet options,
// updates and proxy, networking, auto-backup, quoted history, reports).
// OK stores them; a changed connection mode closes with 4, so that the
// program ends and starts again in the new mode.  The proxy values are the
// Update task's saved parameters, the password a secret one (sealed,
// readable by its owner only).
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "client/Preferences.h"
#include "client/UpdatePlugin.h"
#include "core/base/CommunicationMode.h"
#include "core/settings/TaskParams.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace rv {

class TDialogPrompts;
class TDlgCreateUser;
class TProxySettingsBox;
class TRVPrefs;

// What the dialog needs from the program beside the preferences.
struct TPreferencesSetup {
  TUpdatePluginPlace UpdatePlace;
  bool RemotePort = false;                    // the client port talks to a server
  TRVCommunicationMode EditionMode = cmBoth;  // cmBoth: the user chooses the mode
  bool RetailEdition = false;
  bool QuotedHistoryOffered = true;
  bool InternetSettingsVisible = true;        // the main window's "Internet Settings..." action
  std::string ShortDateFormat;                // empty: the system's
  int* AutoDefaults = nullptr;                // the user's options file value
  std::function<void()> SaveAutoDefaults;
  IOwnRecordPort* OwnRecord = nullptr;
  TDialogPrompts* Prompts = nullptr;          // nullptr: the user is asked
  // The folder browser; answers the chosen folder, "" when cancelled.
  std::function<std::string(const std::string& start)> BrowseFolder;
};

class TDlgPreferences : public QDialog {
  Q_OBJECT
public:
  // The modal result of a changed connection mode.
  static constexpr int mrModeChanged = 4;

  TDlgPreferences(TRVPrefs& prefs, TPreferencesSetup setup, QWidget* parent = nullptr);
  ~TDlgPreferences() override;

  // Set by the main window from the user's Administrator right.
  bool Administrator = false;

  // What showing does: the controls from the preferences.
  void LoadFields();
  // What OK does: answers 1, or mrModeChanged.
  int SaveFields();
  void accept() override;

  void DeleteCachedPictures();
  void ChooseBackupFolder();
  void ChangeOwnRecord();

  QTabWidget* Pages() const { return pages_; }
  QWidget* SheetPage() const { return sheetPage_; }
  QWidget* UpdatesPage() const { return updatesPage_; }
  QWidget* NetworkPage() const { return networkPage_; }
  QWidget* BackupPage() const { return backupPage_; }
  QWidget* MiscPage() const { return miscPage_; }
  QWidget* ReportsPage() const { return reportsPage_; }
  bool PageShown(QWidget* page) const;

  QComboBox* MaxSize() const { return maxSize_; }
  QRadioButton* AskResize() const { return askResize_; }
  QRadioButton* NeverResize() const { return neverResize_; }
  QRadioButton* AlwaysResize() const { return alwaysResize_; }
  QCheckBox* CachePictures() const { return cachePictures_; }
  QLabel* DeleteCachedLink() const { return deleteCached_; }
  QRadioButton* DefaultDate() const { return defaultDate_; }
  QRadioButton* RegionalDate() const { return regionalDate_; }
  QLabel* RegionalSample() const { return regionalSample_; }
  QSpinBox* AutoDefaults() const { return autoDefaults_; }
  QSpinBox* ReminderDays() const { return reminderDays_; }
  TProxySettingsBox* Proxy() const { return proxy_; }
  QRadioButton* StandAlone() const { return standAlone_; }
  QRadioButton* Briefcase() const { return briefcase_; }
  QRadioButton* Connected() const { return connected_; }
  QLineEdit* HostName() const { return hostName_; }
  QSpinBox* HostPort() const { return hostPort_; }
  QPushButton* ChangeUserButton() const { return changeUser_; }
  QCheckBox* BackupEnabled() const { return backupEnabled_; }
  QLineEdit* BackupPath() const { return backupPath_; }
  QCheckBox* BackupPics() const { return backupPics_; }
  QSpinBox* BackupCount() const { return backupCount_; }
  QCheckBox* TrackHistory() const { return trackHistory_; }
  QRadioButton* ReportExport(int option) const { return reportExport_[option]; }
  TDlgCreateUser& CreateUserDialog() { return *createUser_; }
  const TTaskParamList& Params() const { return params_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QWidget* BuildSheetPage();
  QWidget* BuildUpdatesPage();
  QWidget* BuildNetworkPage();
  QWidget* BuildBackupPage();
  QWidget* BuildMiscPage();
  QWidget* BuildReportsPage();
  void ShowPage(QWidget* page, bool shown);
  void LoadSheetPage();
  void LoadUpdatesPage();
  void LoadNetworkPage();
  void LoadBackupPage();
  void SaveUpdatesPage();
  void SaveNetworkPage(bool& modeChanged);
  void EnableHostFields();
  void EnableBackupFields();
  TDialogPrompts& Prompts() const;
  int Say(std::uint8_t kind, const std::string& caption, const std::string& text,
          const std::vector<std::string>& buttons = {"OK"});

  TRVPrefs& prefs_;
  TPreferencesSetup setup_;
  TTaskParamList params_;
  bool regionalShown_ = false;  // the date choice as shown, to tell a change
  QTabWidget* pages_ = nullptr;
  QWidget *sheetPage_ = nullptr, *updatesPage_ = nullptr, *networkPage_ = nullptr, *backupPage_ = nullptr,
          *miscPage_ = nullptr, *reportsPage_ = nullptr;
  QComboBox* maxSize_ = nullptr;
  QRadioButton *askResize_ = nullptr, *neverResize_ = nullptr, *alwaysResize_ = nullptr;
  QCheckBox* cachePictures_ = nullptr;
  QLabel* deleteCached_ = nullptr;
  QRadioButton *defaultDate_ = nullptr, *regionalDate_ = nullptr;
  QLabel *defaultSample_ = nullptr, *regionalSample_ = nullptr;
  QSpinBox* autoDefaults_ = nullptr;
  QLabel *reminderLabel_ = nullptr, *reminderDaysLabel_ = nullptr;
  QSpinBox* reminderDays_ = nullptr;
  TProxySettingsBox* proxy_ = nullptr;
  QRadioButton *standAlone_ = nullptr, *briefcase_ = nullptr, *connected_ = nullptr;
  std::vector<QWidget*> modeLabels_[3];
  QLineEdit* hostName_ = nullptr;
  QSpinBox* hostPort_ = nullptr;
  std::vector<QWidget*> hostLabels_;
  QPushButton* changeUser_ = nullptr;
  QCheckBox* backupEnabled_ = nullptr;
  QLineEdit* backupPath_ = nullptr;
  QPushButton* browseBackup_ = nullptr;
  QCheckBox* backupPics_ = nullptr;
  QSpinBox* backupCount_ = nullptr;
  QGroupBox* historyBox_ = nullptr;
  QCheckBox* trackHistory_ = nullptr;
  QRadioButton* reportExport_[3] = {};
  std::unique_ptr<TDlgCreateUser> createUser_;
};

// The Tools menu's "Preferences" command: the dialog with the
// administrator flag set; a changed connection mode tells the user and
// closes the main window.
void ExecutePreferences(TDlgPreferences& dialog, bool administrator, QWidget& mainWindow);
void ExecutePreferences(TDlgPreferences& dialog, bool administrator, QWidget& mainWindow, TDialogPrompts& prompts);

}  // namespace rv
